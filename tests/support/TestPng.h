#pragma once
// Real PNG files made in memory for tests: w × h pixels of one grey level.
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quorvale::test {

inline std::string MakePng(int w, int h, std::uint8_t level = 0x80) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w * h * 4), level);
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::string bytes(size, '\0');
    png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr);
    bytes.resize(size);
    return bytes;
}

}  // namespace quorvale::test
