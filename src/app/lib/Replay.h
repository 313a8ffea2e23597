#pragma once
// Plays one stage headless through the real "Game" scene, feeding moves as touch swipes, and
// reports what happened as one JSON object.
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

namespace quorvale {

struct ReplayOptions {
    int stage = 1;
    std::optional<std::filesystem::path> stageFile;
    std::string moves;  // letters R, L, U, D
    bool eager = false;
    // Where progress is kept; a fresh temporary folder when not given.
    std::optional<std::filesystem::path> dataDir;
};

// Reads a stage file for a replay: its size is checked before a byte is read, and a file that is
// not a regular one or is larger than a stage file may be is refused with the reason in `error`.
bool ReadStageFile(const std::filesystem::path& file, std::string& text, std::string& error);

// False, with a message, when the moves hold a letter other than R, L, U and D.
bool ValidateMoves(const std::string& moves, std::string& error);

// Runs the replay. The assets root must be set already; it is switched to a temporary copy of the
// stage file for the run when one is given (a file that cannot be read leaves no board).
nlohmann::json RunReplay(const ReplayOptions& options);

}  // namespace quorvale
