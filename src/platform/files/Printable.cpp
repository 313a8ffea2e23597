/*
 * Turns bytes into printable text one character at a time. Printable asks Utf8Length what stands
 * at the front, copies a well-formed multibyte character whole, and otherwise handles a single
 * byte, so after a bad byte the scan resumes at the very next one.
 */
#include "platform/files/Printable.h"

#include <cstdio>

namespace quorvale {

std::size_t Utf8Length(std::string_view text) {
    if (text.empty()) return 0;
    const auto byte = [&text](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) return 1;
    std::size_t length = 0;
    // Some lead bytes narrow this range: e0 80 80 fails because 80 is below a0.
    unsigned char low = 0x80, high = 0xbf;  // the range of the second byte
    if (lead >= 0xc2 && lead <= 0xdf) {
        length = 2;
    } else if (lead >= 0xe0 && lead <= 0xef) {
        length = 3;
        if (lead == 0xe0) low = 0xa0;   // no overlong forms
        if (lead == 0xed) high = 0x9f;  // no surrogates
    } else if (lead >= 0xf0 && lead <= 0xf4) {
        length = 4;
        if (lead == 0xf0) low = 0x90;
        if (lead == 0xf4) high = 0x8f;  // nothing above U+10FFFF
    } else {
        return 0;
    }
    // The size test comes first, so a character cut off at the end gives 0 and byte(1) stays
    // inside the text.
    if (text.size() < length || byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xbf) return 0;
    return length;
}

std::string Printable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](unsigned char c) {
        char code[5];
        std::snprintf(code, sizeof code, "\\x%02x", c);
        out += code;
    };
    while (!text.empty()) {
        const auto c = static_cast<unsigned char>(text.front());
        std::size_t length = Utf8Length(text);
        // U+0080..U+009F are control characters too.
        const bool c1 = length == 2 && c == 0xc2 && static_cast<unsigned char>(text[1]) < 0xa0;
        // U+0085 (c2 85) is well-formed but fails here: c2 is escaped alone, then 85 is a stray
        // byte, giving \xc2\x85.
        if (length > 1 && !c1) {
            out.append(text.substr(0, length));
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c == '\r') {
            out += "\\r";
        } else if (c < 0x20 || c >= 0x7f) {
            escape(c);
            length = 1;
        } else {
            out += static_cast<char>(c);
        }
        // A bad byte has length 0; one byte must still go or the loop would not end.
        text.remove_prefix(length > 1 && !c1 ? length : 1);
    }
    return out;
}

}  // namespace quorvale
