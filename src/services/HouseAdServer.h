#pragma once
// The ad server's side of the house ad network: creatives.json is fetched, read with a cap on its
// size and nesting (values are looked at in place, never copied), and each creative's two PNG
// pictures beside it are fetched and decoded. Every step stops early when the caller's stop flag
// rises, and a list names at most kMaxAttempts creatives that are tried, whether they load or not.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

// A creative from the ad server: its two pictures, decoded.
struct ServedCreative {
    std::string name;
    int bannerWidth = 0, bannerHeight = 0;
    std::vector<std::uint8_t> banner;
    int cardWidth = 0, cardHeight = 0;
    std::vector<std::uint8_t> card;
};
using ServedCreatives = std::vector<ServedCreative>;

// One usable entry of creatives.json: a name and the file names of its two pictures.
struct CreativeEntry {
    std::string name;
    std::string banner;
    std::string card;
};

class HouseAdServer {
public:
    // Deeper JSON is refused before it is built.
    static constexpr int kMaxDepth = 16;
    static constexpr std::size_t kMaxListBytes = 2 * 1024 * 1024;
    // Entries of the list tried at most (loaded or not) and creatives kept at most.
    static constexpr std::size_t kMaxAttempts = 8;

    // The usable entries of a creatives.json body, in order, at most kMaxAttempts of them; nothing,
    // with `error`, when the body is not a list or none of it is usable.
    static std::optional<std::vector<CreativeEntry>> ParseList(const std::string& body, std::string& error);
    // The server's creatives, fetched and decoded; null with `error` when none could be had.
    static std::shared_ptr<const ServedCreatives> Fetch(const std::string& server, const std::atomic<bool>& stop,
                                                        std::string& error);
};

// True when the JSON text nests arrays and objects no deeper than maxDepth (strings are skipped).
bool JsonDepthWithin(const std::string& text, int maxDepth);

}  // namespace quorvale
