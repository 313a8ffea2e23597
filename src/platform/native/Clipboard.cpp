#include "platform/native/Clipboard.h"

namespace quorvale::Clipboard {

namespace {
std::function<bool(const std::string&)>& Writer() {
    static std::function<bool(const std::string&)> writer;
    return writer;
}
}  // namespace

void SetWriter(std::function<bool(const std::string& text)> writer) { Writer() = std::move(writer); }

bool SetText(const std::string& text) { return Writer() && Writer()(text); }

}  // namespace quorvale::Clipboard
