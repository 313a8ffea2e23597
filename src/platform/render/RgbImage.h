#pragma once
// An image of 24-bit RGB pixels, 3 bytes each, rows top-down with no padding.
#include <cstdint>
#include <vector>

namespace quorvale {

struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;

    bool IsEmpty() const { return width <= 0 || height <= 0 || pixels.empty(); }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    }
};

}  // namespace quorvale
