#pragma once
// PNG decoding of pictures from outside, with caps: the header is read first, and a picture wider
// or taller than the cap is refused before any pixel memory is taken; text, colour-profile and
// other ancillary chunks are skipped unread (never inflated); and decoding gives up past a time
// bound or when its cancel flag is raised. Safe on any thread.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

struct DecodedImage {
    int width = 0;
    int height = 0;
    // Rows top to bottom, RGBA, straight alpha.
    std::vector<std::uint8_t> rgba;
};

struct PngLimits {
    int maxWidth = 4096;
    int maxHeight = 4096;
    // Decoding that takes longer is abandoned.
    std::chrono::milliseconds maxTime{2000};
    // Decoding is abandoned when this is raised.
    const std::atomic<bool>* cancel = nullptr;
};

// The picture, or nothing with `error` saying why.
std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string& error, PngLimits limits = {});

}  // namespace quorvale
