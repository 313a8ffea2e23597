/*
 * Turns an ad server's address into decoded creatives held in memory. Fetch downloads the list,
 * hands its body to ParseList for the size, depth and shape checks, then downloads and decodes two
 * pictures for each entry that came through. A broken list ends the whole fetch, while a broken
 * picture costs only its own creative. The stop flag goes into each request and each decode and is
 * looked at between creatives, so raising it ends the work with a null result.
 */
#include "services/HouseAdServer.h"

#include "platform/net/HttpClient.h"
#include "platform/net/PngDecoder.h"

#include <nlohmann/json.hpp>

namespace quorvale {

namespace {

const HttpLimits kLimits{3000, 8000, HouseAdServer::kMaxListBytes, 3};

// A file name beside the list: nothing is fetched from elsewhere.
bool IsPlainName(const std::string& file) {
    return !file.empty() && file.size() <= 200 && file.find('/') == std::string::npos &&
           file.find(':') == std::string::npos && file.find('\\') == std::string::npos;
}

// The string under key, looked at in place; null when absent or not a string.
const std::string* StringAt(const nlohmann::json& object, const char* key) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_string()) return nullptr;
    return found->get_ptr<const std::string*>();
}

}  // namespace

// Counts open brackets in one pass and builds nothing. With maxDepth 2, [[1]] passes and [[[ fails
// at its third bracket. Whether the brackets match is left to the parser.
bool JsonDepthWithin(const std::string& text, int maxDepth) {
    int depth = 0;
    bool inString = false, escaped = false;
    for (const char c : text) {
        if (inString) {
            // The character after a backslash is passed over whatever it is, so an escaped quote
            // does not end the string and an escaped backslash does not escape what follows it.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<std::vector<CreativeEntry>> HouseAdServer::ParseList(const std::string& body, std::string& error) {
    if (body.size() > kMaxListBytes) {
        error = "creatives.json is larger than " + std::to_string(kMaxListBytes) + " bytes";
        return std::nullopt;
    }
    if (!JsonDepthWithin(body, kMaxDepth)) {
        error = "creatives.json nests deeper than " + std::to_string(kMaxDepth) + " levels";
        return std::nullopt;
    }
    // With exceptions off, malformed text gives a discarded value, which is not an array, so the
    // next check covers syntax errors too.
    const nlohmann::json parsed = nlohmann::json::parse(body, nullptr, false);
    if (!parsed.is_array() || parsed.empty()) {
        error = "creatives.json is not a list of creatives";
        return std::nullopt;
    }
    std::vector<CreativeEntry> entries;
    for (const nlohmann::json& entry : parsed) {
        // Counts the entries kept, not those looked at: three unusable entries followed by ten
        // good ones still give the first eight good ones.
        if (entries.size() >= kMaxAttempts) break;
        if (!entry.is_object()) continue;
        const std::string* banner = StringAt(entry, "banner");
        const std::string* card = StringAt(entry, "card");
        if (!banner || !card || !IsPlainName(*banner) || !IsPlainName(*card)) continue;
        const std::string* name = StringAt(entry, "name");
        entries.push_back(CreativeEntry{name ? name->substr(0, 200) : "served", *banner, *card});
    }
    if (entries.empty()) {
        error = "creatives.json names no creative with a banner and a card";
        return std::nullopt;
    }
    return entries;
}

std::shared_ptr<const ServedCreatives> HouseAdServer::Fetch(const std::string& server, const std::atomic<bool>& stop,
                                                             std::string& error) {
    std::string base = server;
    if (!base.empty() && base.back() != '/') base += '/';
    const HttpResponse list = HttpClient::Perform(HttpRequest(base + "creatives.json"), kLimits, &stop);
    if (list.networkError || list.HttpError()) {
        error = list.error;
        return nullptr;
    }
    auto entries = ParseList(list.body, error);
    if (!entries) return nullptr;
    auto served = std::make_shared<ServedCreatives>();
    // Writes the size and pixels only after a successful decode. The limits come by value, so the
    // cancel pointer is set on this call's copy.
    const auto fetch = [&](const std::string& file, PngLimits caps, int& w, int& h, std::vector<std::uint8_t>& rgba) {
        const HttpResponse picture = HttpClient::Perform(HttpRequest(base + file), kLimits, &stop);
        if (picture.networkError || picture.HttpError()) return false;
        caps.cancel = &stop;
        std::string why;
        auto decoded = DecodePng(picture.body, why, caps);
        if (!decoded) return false;
        w = decoded->width;
        h = decoded->height;
        rgba = std::move(decoded->rgba);
        return true;
    };
    for (const CreativeEntry& entry : *entries) {
        if (stop) break;
        ServedCreative creative;
        creative.name = entry.name;
        // Both pictures are needed, and when the banner fails the card is not even requested.
        if (fetch(entry.banner, PngLimits{1500, 300}, creative.bannerWidth, creative.bannerHeight, creative.banner) &&
            fetch(entry.card, PngLimits{1200, 1000}, creative.cardWidth, creative.cardHeight, creative.card))
            served->push_back(std::move(creative));
    }
    // Tested before the empty check, so a stop is reported as a cancel and not as a failed fetch;
    // creatives already loaded are dropped.
    if (stop) {
        error = "cancelled";
        return nullptr;
    }
    if (served->empty()) {
        error = "no creative of creatives.json could be fetched";
        return nullptr;
    }
    return served;
}

}  // namespace quorvale
