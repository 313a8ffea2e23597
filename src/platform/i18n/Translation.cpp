#include "platform/i18n/Translation.h"

#include <libintl.h>

#include <clocale>

namespace quorvale {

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

}  // namespace quorvale
