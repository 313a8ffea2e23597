/*
 * Turns a font pattern into a file path, from a fixed folder in the browser and by asking
 * fontconfig elsewhere. On the desktop, Prefetch starts one task that fills a map from pattern to
 * result; Find waits for that map, and calls Lookup itself for a pattern the map lacks or when
 * nothing was prefetched. The mutex guards only the shared future, not the lookups.
 */
#include "platform/gl/FontLocator.h"

#ifdef __EMSCRIPTEN__
#include <filesystem>
#else
#include <fontconfig/fontconfig.h>
#endif

#include <future>
#include <map>
#include <mutex>
#include <utility>

namespace quorvale {

#ifdef __EMSCRIPTEN__
// The page has no font configuration: the fonts are packed with its data under /fonts, named
// after the family with the spaces taken out ("DejaVu Sans:bold" is /fonts/DejaVuSans-Bold.ttf).
std::optional<std::string> FontLocator::Find(const std::string& pattern) {
    // Without a colon, npos makes substr take the whole pattern. A style other than exactly "bold"
    // is dropped, so the plain file is looked for.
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

// The packed fonts are found at once: nothing to look up ahead.
void FontLocator::Prefetch(std::vector<std::string>) {}
#else

namespace {

using Found = std::map<std::string, std::optional<std::string>>;

std::mutex s_prefetchLock;
std::shared_future<Found> s_prefetched;

std::optional<std::string> Lookup(const std::string& pattern) {
    if (!FcInit()) return std::nullopt;
    FcPattern* query = FcNameParse(reinterpret_cast<const FcChar8*>(pattern.c_str()));
    if (!query) return std::nullopt;
    // FcFontMatch needs both substitutions done first.
    FcConfigSubstitute(nullptr, query, FcMatchPattern);
    FcDefaultSubstitute(query);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, query, &result);
    FcPatternDestroy(query);
    if (!match) return std::nullopt;
    std::optional<std::string> file;
    FcChar8* path = nullptr;
    // The string belongs to match, so it is copied before match is destroyed.
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = std::string(reinterpret_cast<const char*>(path));
    FcPatternDestroy(match);
    return file;
}

}  // namespace

void FontLocator::Prefetch(std::vector<std::string> patterns) {
    const std::lock_guard<std::mutex> lock(s_prefetchLock);
    if (s_prefetched.valid()) return;
    // The future is kept because dropping the last handle to an async task waits for the task to
    // end.
    s_prefetched = std::async(std::launch::async, [patterns = std::move(patterns)] {
                       Found found;
                       for (const std::string& pattern : patterns) found[pattern] = Lookup(pattern);
                       return found;
                   }).share();
}

std::optional<std::string> FontLocator::Find(const std::string& pattern) {
    std::shared_future<Found> prefetched;
    {
        const std::lock_guard<std::mutex> lock(s_prefetchLock);
        prefetched = s_prefetched;
    }
    if (prefetched.valid()) {
        // This waits for the whole map, outside the lock. A stored nullopt is an answer too and is
        // returned without a second lookup.
        const Found& found = prefetched.get();
        if (const auto it = found.find(pattern); it != found.end()) return it->second;
    }
    return Lookup(pattern);
}

#endif

}  // namespace quorvale
