#pragma once
// The player's language: every text the player reads goes through the game's gettext catalogues
// ("quorvale" in <prefix>/share/locale), chosen by LANGUAGE, LC_ALL, LC_MESSAGES and LANG as
// gettext does. Only the messages follow the language: numbers (times) keep one format.
#include <filesystem>
#include <string>

namespace quorvale {

namespace Translation {
// The catalogues' text domain.
inline constexpr const char* kDomain = "quorvale";
// Binds the domain to the folder of catalogues and takes the language from the environment.
void Open(const std::filesystem::path& localeFolder);
}  // namespace Translation

// Marks a text for the catalogues where it is kept untranslated (tables); Tr translates it where
// it is shown.
constexpr const char* TrNoop(const char* text) { return text; }

// The text in the player's language; the text itself when its catalogue has none.
const char* Tr(const char* text);
// The singular or plural form for n in the player's language.
std::string TrN(const char* singular, const char* plural, unsigned long n);

}  // namespace quorvale
