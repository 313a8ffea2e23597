#pragma once
// The desktop's PNG encoder, built on libpng; registered with Png by the desktop backend.
#include "platform/render/Png.h"

namespace quorvale {

class PngEncoder {
public:
    static std::optional<Png::Bytes> Encode(const RgbImage& image);
    // Makes Png use this encoder.
    static void Register() { Png::SetEncoder(&PngEncoder::Encode); }
};

}  // namespace quorvale
