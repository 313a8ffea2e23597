#include "platform/native/Clipboard.h"

namespace quorvale::Clipboard {

namespace {
std::function<bool(const std::string&)>& Writer() {
    static std::function<bool(const std::string&)> writer;
    return writer;
}
}  // namespace

void SetWriter(std::function<bool(const std::string& text)> writer) { Writer() = std::move(writer); }

std::string& Last() {
    static std::string last;
    return last;
}

bool SetText(const std::string& text) {
    Last() = text;
    return Writer() && Writer()(text);
}

const std::string& LastText() { return Last(); }

}  // namespace quorvale::Clipboard
