#pragma once
// PNG encoding for game code that must not see the image library: a backend registers an encoder
// (the desktop backend registers one built on its image library); with none, encoding fails.
// Header only, so game services can use it without linking a backend.
#include "platform/render/RgbImage.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <vector>

namespace quorvale {

class Png {
public:
    using Bytes = std::vector<std::uint8_t>;
    using Encoder = std::optional<Bytes> (*)(const RgbImage& image);

    static void SetEncoder(Encoder encoder) { _encoder = encoder; }

    // The PNG file's bytes, or nothing when there is no encoder or it failed.
    static std::optional<Bytes> Encode(const RgbImage& image) {
        if (!_encoder || image.IsEmpty()) return std::nullopt;
        return _encoder(image);
    }

    // Writes bytes to a file, replacing it. False when the file cannot be written.
    static bool WriteFile(const Bytes& bytes, const std::filesystem::path& path) {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (!file) return false;
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        file.close();
        return static_cast<bool>(file);
    }

    // Encodes and writes; false when either fails.
    static bool Save(const RgbImage& image, const std::filesystem::path& path) {
        const auto bytes = Encode(image);
        return bytes && WriteFile(*bytes, path);
    }

private:
    static inline Encoder _encoder = nullptr;
};

}  // namespace quorvale
