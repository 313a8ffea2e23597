/*
 * Edits UTF-8 text by whole characters: a byte of the form 10xxxxxx belongs to the character
 * before it, so typing and deleting both move by full sequences.
 */
#include "platform/ui/InputField.h"

namespace quorvale {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

std::size_t CodePoints(const std::string& text) {
    std::size_t count = 0;
    for (const char c : text)
        if (!IsContinuation(static_cast<unsigned char>(c))) ++count;
    return count;
}

}  // namespace

void InputField::Type(const std::string& typed) {
    std::size_t count = CodePoints(text);
    std::size_t at = 0;
    while (at < typed.size()) {
        std::size_t end = at + 1;
        while (end < typed.size() && IsContinuation(static_cast<unsigned char>(typed[end]))) ++end;
        const auto first = static_cast<unsigned char>(typed[at]);
        const bool control = first < 0x20 || first == 0x7F;
        if (!control) {
            // With a limit of 5 and "abcd" held, typing "éf" adds the é and drops the f.
            if (characterLimit > 0 && count >= characterLimit) break;
            text.append(typed, at, end - at);
            ++count;
        }
        at = end;
    }
}

void InputField::Backspace() {
    if (text.empty()) return;
    // For "aé", 3 bytes, end steps from 2 back to 1, the lead byte, and "a" remains.
    std::size_t end = text.size() - 1;
    while (end > 0 && IsContinuation(static_cast<unsigned char>(text[end]))) --end;
    text.erase(end);
}

void InputField::Submit() {
    if (_onSubmit) _onSubmit(text);
}

}  // namespace quorvale
