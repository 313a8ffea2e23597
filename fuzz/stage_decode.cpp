// The stage decoder on any bytes: it decodes or refuses, and what it decodes encodes to a text it
// decodes again to the same stage.
#include "puzzle/StageDataObject.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto stage = quorvale::StageDataObject::Decode(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!stage) return 0;
    const std::string text = stage->Encode();
    const auto again = quorvale::StageDataObject::Decode(text, error);
    if (!again || again->Encode() != text) __builtin_trap();
    return 0;
}
