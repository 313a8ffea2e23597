#pragma once
// A one-line text input on the canvas. Clicking it (or reaching it with the keyboard focus) gives
// it the keyboard: typed characters go in, Backspace removes the last character, Return submits.
// An empty field shows its placeholder.
#include "platform/ui/Widget.h"

#include <cstddef>
#include <functional>
#include <string>

namespace quorvale {

class InputField : public Widget {
public:
    std::string text;
    std::string placeholder;
    // At most this many characters (UTF-8 code points); 0 for no limit.
    std::size_t characterLimit = 0;
    float textSize = 40.0f;
    glm::vec4 textColor{0.17f, 0.21f, 0.32f, 1.0f};
    glm::vec4 placeholderColor{0.55f, 0.58f, 0.66f, 1.0f};
    glm::vec4 background{1.0f, 1.0f, 1.0f, 1.0f};

    bool IsFocused() const { return _focused; }
    void SetFocused(bool focused) { _focused = focused; }
    // Appends typed text, up to the limit; control characters are left out.
    void Type(const std::string& typed);
    // Removes the last character (a whole UTF-8 sequence).
    void Backspace();
    // Runs the submit listener with the text.
    void Submit();
    void OnSubmit(std::function<void(const std::string&)> listener) { _onSubmit = std::move(listener); }

private:
    bool _focused = false;
    std::function<void(const std::string&)> _onSubmit;
};

}  // namespace quorvale
