#pragma once
// PNG decoding with a cap on the picture's size: the header is read first, and a picture wider
// or taller than the cap is refused before any pixel memory is taken.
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
};

// The picture, or nothing with `error` saying why.
std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string& error, PngLimits limits = {});

}  // namespace quorvale
