/*
 * Packs tightly stored 8-bit RGB pixels into an in-memory PNG through libpng's simplified API,
 * giving nullopt and a log entry when libpng refuses.
 */
#include "platform/gl/PngEncoder.h"

#include "platform/log/Log.h"

#include <png.h>

#include <cstring>

namespace quorvale {

std::optional<Png::Bytes> PngEncoder::Encode(const RgbImage& image) {
    // Widening the width first makes the product a size_t; a 4 by 2 image needs 4 * 2 * 3 = 24
    // bytes, and with fewer libpng would read past the buffer.
    if (image.IsEmpty() || image.pixels.size() < static_cast<std::size_t>(image.width) * image.height * 3)
        return std::nullopt;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    // The first call measures, the second writes.
    png_alloc_size_t size = 0;
    if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.pixels.data(), 0, nullptr)) {
        Log::Error("PNG encoding: {}", png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    Png::Bytes bytes(size);
    if (!png_image_write_to_memory(&png, bytes.data(), &size, 0, image.pixels.data(), 0, nullptr)) {
        Log::Error("PNG encoding: {}", png.message);
        png_image_free(&png);
        return std::nullopt;
    }
    bytes.resize(size);
    return bytes;
}

}  // namespace quorvale
