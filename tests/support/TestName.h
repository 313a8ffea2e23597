#pragma once
// Readable, stable names for parameterised cases: CTest selects a case by its name, so a name is
// made from what the case is about, never from its bytes or its place in the list.
#include <cctype>
#include <string>
#include <string_view>

namespace quorvale::test {

// Letters and digits are kept; every other run of characters becomes one underscore.
inline std::string TestName(std::string_view text) {
    std::string name;
    for (const char c : text) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '_') {
            name += '_';
        }
    }
    while (!name.empty() && name.back() == '_') name.pop_back();
    return name.empty() ? std::string("empty") : name;
}

}  // namespace quorvale::test
