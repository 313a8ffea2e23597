#include "platform/net/PngDecoder.h"

#include <png.h>

#include <cstring>

namespace quorvale {

std::optional<DecodedImage> DecodePng(const std::string& bytes, std::string& error, PngLimits limits) {
    if (bytes.size() < 8 || png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) {
        error = "not a PNG image";
        return std::nullopt;
    }
    // The header chunk comes first: its size is checked before the library reads anything more.
    if (bytes.size() >= 24 && bytes.compare(12, 4, "IHDR") == 0) {
        auto read32 = [&bytes](std::size_t at) {
            std::uint32_t value = 0;
            for (std::size_t i = 0; i < 4; ++i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
            return value;
        };
        const std::uint32_t width = read32(16), height = read32(20);
        if (width > static_cast<std::uint32_t>(limits.maxWidth) || height > static_cast<std::uint32_t>(limits.maxHeight)) {
            error = "PNG image of " + std::to_string(width) + " x " + std::to_string(height) + " pixels is larger than " +
                    std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight);
            return std::nullopt;
        }
    }
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
        error = std::string("PNG image cannot be read: ") + image.message;
        return std::nullopt;
    }
    if (image.width == 0 || image.height == 0 || image.width > static_cast<png_uint_32>(limits.maxWidth) ||
        image.height > static_cast<png_uint_32>(limits.maxHeight)) {
        error = "PNG image of " + std::to_string(image.width) + " x " + std::to_string(image.height) +
                " pixels is larger than " + std::to_string(limits.maxWidth) + " x " + std::to_string(limits.maxHeight);
        png_image_free(&image);
        return std::nullopt;
    }
    image.format = PNG_FORMAT_RGBA;
    DecodedImage decoded;
    decoded.width = static_cast<int>(image.width);
    decoded.height = static_cast<int>(image.height);
    decoded.rgba.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, decoded.rgba.data(), 0, nullptr)) {
        error = std::string("PNG image cannot be decoded: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return decoded;
}

}  // namespace quorvale
