// The input-script parser on any bytes: it parses or names the bad line, and the events it gives
// never go back in time (after a settle the times count again from 0).
#include "platform/window/InputScript.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    const auto script = quorvale::InputScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size), error);
    if (!script) {
        if (error.rfind("line ", 0) != 0) __builtin_trap();
        return 0;
    }
    double previous = 0.0;
    for (const quorvale::ScriptEvent& event : script->Events()) {
        if (event.time < previous || event.time < 0.0) __builtin_trap();
        previous = event.kind == quorvale::ScriptEvent::Kind::Settle ? 0.0 : event.time;
    }
    return 0;
}
