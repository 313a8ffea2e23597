#include "platform/gl/FontLocator.h"

#ifdef __EMSCRIPTEN__
#include <filesystem>
#else
#include <fontconfig/fontconfig.h>
#endif

namespace quorvale {

#ifdef __EMSCRIPTEN__
// The page has no font configuration: the fonts are packed with its data under /fonts, named
// after the family with the spaces taken out ("DejaVu Sans:bold" is /fonts/DejaVuSans-Bold.ttf).
std::optional<std::string> FontLocator::Find(const std::string& pattern) {
    const std::size_t colon = pattern.find(':');
    std::string name;
    for (char c : pattern.substr(0, colon))
        if (c != ' ') name += c;
    if (colon != std::string::npos && pattern.substr(colon + 1) == "bold") name += "-Bold";
    const std::string file = "/fonts/" + name + ".ttf";
    std::error_code failure;
    if (!std::filesystem::is_regular_file(file, failure)) return std::nullopt;
    return file;
}
#else

std::optional<std::string> FontLocator::Find(const std::string& pattern) {
    if (!FcInit()) return std::nullopt;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query) return std::nullopt;
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    FcPatternDestroy(query);
    if (!match) return std::nullopt;
    std::optional<std::string> file;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = std::string(reinterpret_cast<const char*>(path));
    FcPatternDestroy(match);
    return file;
}

#endif

}  // namespace quorvale
