/*
 * Passes clipboard text to an installed writer and reader, both empty until set, and remembers the
 * last text given to SetText.
 */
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
    // Stored before the writer is tried, so LastText has the text even if there is no writer or it
    // returns false.
    Last() = text;
    return Writer() && Writer()(text);
}

const std::string& LastText() { return Last(); }

namespace {
std::function<std::string()>& Reader() {
    static std::function<std::string()> reader;
    return reader;
}
}  // namespace

void SetReader(std::function<std::string()> reader) { Reader() = std::move(reader); }

std::string GetText() { return Reader() ? Reader()() : std::string(); }

}  // namespace quorvale::Clipboard
