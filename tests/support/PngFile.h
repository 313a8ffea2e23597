#pragma once
// Reads PNG files for tests with libpng: screenshots as 8-bit RGB, top row first, and as SDL
// surfaces for the tests that look at pixels through SDL.
#include "platform/render/RgbImage.h"

#include <SDL.h>
#include <png.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <optional>
#include <vector>

namespace quorvale::test {

// The image in a PNG held in memory, or nothing when it does not decode.
inline std::optional<RgbImage> DecodePng(const void* data, std::size_t size) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, data, size)) return std::nullopt;
    png.format = PNG_FORMAT_RGB;
    RgbImage image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.pixels.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) {
        png_image_free(&png);
        return std::nullopt;
    }
    return image;
}

inline std::optional<RgbImage> ReadPngFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodePng(bytes.data(), bytes.size());
}

// The file as an RGB24 surface the caller frees, or null when it cannot be read.
inline SDL_Surface* LoadPngSurface(const std::filesystem::path& file) {
    const auto image = ReadPngFile(file);
    if (!image) return nullptr;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, image->width, image->height, 24, SDL_PIXELFORMAT_RGB24);
    if (!surface) return nullptr;
    for (int y = 0; y < image->height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(surface->pixels) + y * surface->pitch,
                    image->pixels.data() + static_cast<std::size_t>(y) * image->width * 3,
                    static_cast<std::size_t>(image->width) * 3);
    }
    return surface;
}

}  // namespace quorvale::test
