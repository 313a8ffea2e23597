#include "platform/i18n/Translation.h"

#ifdef __EMSCRIPTEN__
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <vector>
#else
#include <libintl.h>

#include <clocale>
#endif

namespace quorvale {

#ifdef __EMSCRIPTEN__
// The page's C library has no working gettext: the catalogue of the player's language is read
// here, once, from the same compiled .mo files the desktop uses.
namespace {

struct Catalogue {
    // Each original's first form to its translated forms, NUL-separated as in the file.
    std::unordered_map<std::string, std::string> texts;
    // The languages whose plural rule is "n > 1" (French); the others the catalogues carry use n != 1.
    bool pluralAboveOne = false;
};
Catalogue s_catalogue;

std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

// A catalogue's texts; empty when the file is missing or is no little-endian .mo file.
bool ReadCatalogue(const std::filesystem::path& file, Catalogue& catalogue) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 28 || Word(bytes, 0) != 0x950412deU) return false;
    const std::uint32_t count = Word(bytes, 8), originals = Word(bytes, 12), translations = Word(bytes, 16);
    const auto text = [&bytes](std::uint32_t table, std::uint32_t index, std::string& out) {
        const std::size_t entry = static_cast<std::size_t>(table) + static_cast<std::size_t>(index) * 8;
        const std::uint32_t length = Word(bytes, entry), offset = Word(bytes, entry + 4);
        if (entry + 8 > bytes.size() || static_cast<std::size_t>(offset) + length > bytes.size()) return false;
        out.assign(bytes, offset, length);
        return true;
    };
    for (std::uint32_t i = 0; i < count; ++i) {
        std::string original, translated;
        if (!text(originals, i, original) || !text(translations, i, translated)) return false;
        if (original.empty()) {
            catalogue.pluralAboveOne = translated.find("plural=(n > 1)") != std::string::npos;
            continue;
        }
        catalogue.texts[original.substr(0, original.find('\0'))] = std::move(translated);
    }
    return true;
}

// The first language the environment asks for, as gettext reads it.
std::string WantedLanguage() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string language(value);
        language = language.substr(0, language.find(':'));
        language = language.substr(0, language.find('.'));
        language = language.substr(0, language.find('@'));
        if (!language.empty()) return language;
    }
    return "C";
}

}  // namespace

void Translation::Open(const std::filesystem::path& localeFolder) {
    s_catalogue = Catalogue{};
    const std::string language = WantedLanguage();
    if (language == "C" || language == "POSIX") return;
    const std::string file = std::string(kDomain) + ".mo";
    // ll_CC first, then ll.
    for (const std::string& name : {language, language.substr(0, language.find('_'))})
        if (ReadCatalogue(localeFolder / name / "LC_MESSAGES" / file, s_catalogue)) return;
    s_catalogue = Catalogue{};
}

const char* Tr(const char* text) {
    const auto it = s_catalogue.texts.find(text);
    return it == s_catalogue.texts.end() || it->second.empty() ? text : it->second.c_str();
}

std::string TrN(const char* singular, const char* plural, unsigned long n) {
    const bool other = s_catalogue.pluralAboveOne ? n > 1 : n != 1;
    const auto it = s_catalogue.texts.find(singular);
    if (it == s_catalogue.texts.end()) return other ? plural : singular;
    const std::string& forms = it->second;
    const std::size_t split = forms.find('\0');
    if (split == std::string::npos) return forms;
    return other ? forms.substr(split + 1, forms.find('\0', split + 1) - split - 1) : forms.substr(0, split);
}
#else
void Translation::Open(const std::filesystem::path& localeFolder) {
    // Messages only: the numbers the game prints keep the C locale's format.
    std::setlocale(LC_MESSAGES, "");
    std::setlocale(LC_CTYPE, "");
    bindtextdomain(kDomain, localeFolder.c_str());
    bind_textdomain_codeset(kDomain, "UTF-8");
}

const char* Tr(const char* text) { return dgettext(Translation::kDomain, text); }

std::string TrN(const char* singular, const char* plural, unsigned long n) {
    return dngettext(Translation::kDomain, singular, plural, n);
}
#endif

}  // namespace quorvale
