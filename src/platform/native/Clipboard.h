#pragma once
// The desktop clipboard, as a hook the window run installs; without one, text goes nowhere.
#include <functional>
#include <string>

namespace quorvale::Clipboard {

// Installs the writer (null removes it). Main thread only.
void SetWriter(std::function<bool(const std::string& text)> writer);
// False when there is no clipboard or it refused the text.
bool SetText(const std::string& text);
// Installs the reader of the clipboard's text (null removes it).
void SetReader(std::function<std::string()> reader);
// The clipboard's text; empty without a reader.
std::string GetText();
// The text last handed to SetText, taken or not (the state dump of scripted runs shows it).
const std::string& LastText();

}  // namespace quorvale::Clipboard
