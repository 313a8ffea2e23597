#pragma once
// Finds font files through fontconfig, by a pattern such as "DejaVu Sans:bold".
#include <optional>
#include <string>

namespace quorvale {

class FontLocator {
public:
    // The file of the best installed match, or nothing when fontconfig has no font at all.
    static std::optional<std::string> Find(const std::string& pattern);
};

}  // namespace quorvale
