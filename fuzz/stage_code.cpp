// The share-code decoder on any text: it decodes or refuses with a message, and a stage it decodes
// has a code of its own that decodes to the same stage.
#include "puzzle/StageCode.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto stage = quorvale::DecodeStageCode(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!stage) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    const auto code = quorvale::EncodeStageCode(*stage, error);
    if (!code) __builtin_trap();
    const auto again = quorvale::DecodeStageCode(*code, error);
    if (!again || *again != *stage) __builtin_trap();
    return 0;
}
