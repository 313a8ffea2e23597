#pragma once
// emcc 3.1.6's libc++ has std::from_chars and std::to_chars for integers only; these are the
// floating-point forms the game uses, on the C library's conversions in the "C" locale that the
// page always has. Shortest round trip for to_chars, as the standard asks.
#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

namespace quorvale_compat {
template <typename T>
from_chars_result FromChars(const char* first, const char* last, T& value) {
    // strtod needs its text ended; the standard form takes no leading blanks or plus sign.
    if (first == last || *first == ' ' || *first == '+' || *first == '\t' || *first == '\n')
        return {first, errc::invalid_argument};
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double parsed = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, errc::invalid_argument};
    const char* stop = first + (end - text.c_str());
    if (errno == ERANGE && std::isinf(parsed)) return {stop, errc::result_out_of_range};
    value = static_cast<T>(parsed);
    return {stop, errc{}};
}

template <typename T>
to_chars_result ToChars(char* first, char* last, T value) {
    char buffer[64];
    int length = 0;
    for (int digits = 1; digits <= 17; ++digits) {
        length = std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
        if (static_cast<T>(std::strtod(buffer, nullptr)) == value) break;
    }
    if (length < 0 || length > last - first) return {last, errc::value_too_large};
    std::memcpy(first, buffer, static_cast<std::size_t>(length));
    return {first + length, errc{}};
}
}  // namespace quorvale_compat

inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return quorvale_compat::FromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return quorvale_compat::FromChars(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, float value) { return quorvale_compat::ToChars(first, last, value); }
inline to_chars_result to_chars(char* first, char* last, double value) { return quorvale_compat::ToChars(first, last, value); }

}  // namespace std
#endif
