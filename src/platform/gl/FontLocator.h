#pragma once
// Finds font files through fontconfig, by a pattern such as "DejaVu Sans:bold".
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class FontLocator {
public:
    // The file of the best installed match, or nothing when fontconfig has no font at all.
    static std::optional<std::string> Find(const std::string& pattern);
    // Starts looking these patterns up on a worker thread, so that a later Find of one of them
    // only waits for what is left of it: fontconfig reads its whole configuration the first time,
    // which can run while the window opens. Once per process; later calls do nothing.
    static void Prefetch(std::vector<std::string> patterns);
};

}  // namespace quorvale
