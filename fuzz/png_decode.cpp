// The PNG decoder on any bytes, with the caps pictures from outside get: a picture or a reason,
// never a crash, and a picture is exactly as large as it says and within the caps.
#include "platform/net/PngDecoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const quorvale::PngLimits limits{512, 512, std::chrono::milliseconds(500)};
    const auto image = quorvale::DecodePng(bytes, error, limits);
    if (!image) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (image->width < 1 || image->height < 1 || image->width > limits.maxWidth || image->height > limits.maxHeight ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 4)
        std::abort();
    return 0;
}
