#pragma once
// Text that came from outside (a command line, a file) made safe to print on a terminal.
#include <string>
#include <string_view>

namespace quorvale {

// The text with every byte a terminal could act on shown as an escape: control bytes (\n, \t, \r,
// \x1b…), DEL, the C1 controls and every byte that is not part of well-formed UTF-8 become "\xNN"
// (or "\n", "\t", "\r"), and a backslash becomes "\\". Printable ASCII and well-formed UTF-8
// characters stay as they are.
std::string Printable(std::string_view text);

// The length of the well-formed UTF-8 character at the start of text, or 0 when there is none.
std::size_t Utf8Length(std::string_view text);

}  // namespace quorvale
