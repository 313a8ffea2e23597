#pragma once
// Real PNG files made in memory for tests: w × h pixels of one grey level.
#include <png.h>
#include <zlib.h>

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

// A w × h picture with `chunks` zTXt and iTXt chunks after its header, each inflating to
// `inflatedBytes` of text: small on the wire, costly to a decoder that inflates text.
inline std::string MakeTextBombPng(int w, int h, int chunks, std::size_t inflatedBytes) {
    const std::string plain = MakePng(w, h);
    const std::string text(inflatedBytes, 'a');
    uLongf packedSize = compressBound(static_cast<uLong>(text.size()));
    std::string packed(packedSize, '\0');
    compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(text.data()),
              static_cast<uLong>(text.size()), 9);
    packed.resize(packedSize);
    auto chunk = [](const std::string& type, const std::string& data) {
        std::string out;
        const auto length = static_cast<std::uint32_t>(data.size());
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((length >> shift) & 0xff);
        const std::string body = type + data;
        out += body;
        const auto crc = static_cast<std::uint32_t>(
            crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
        for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((crc >> shift) & 0xff);
        return out;
    };
    std::string extra;
    for (int i = 0; i < chunks; ++i) {
        const std::string keyword = "Comment" + std::to_string(i);
        if (i % 2 == 0)
            extra += chunk("zTXt", keyword + std::string(1, '\0') + std::string(1, '\0') + packed);
        else  // compressed iTXt: flag 1, method 0, no language, no translated keyword
            extra += chunk("iTXt", keyword + std::string(1, '\0') + std::string("\x01\x00", 2) + std::string(2, '\0') + packed);
    }
    // After the signature (8 bytes) and the header chunk (25 bytes).
    return plain.substr(0, 33) + extra + plain.substr(33);
}

}  // namespace quorvale::test
