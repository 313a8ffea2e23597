#pragma once
// The player's standing among players. Until a leaderboard service is attached, it shows the
// player's own record (stages cleared, stars earned) in the game's alert dialog.
#include <string>

namespace quorvale {

class SocialController {
public:
    static void ShowLeaderboard();
    // The text the leaderboard dialog shows: the counts read from the progress store.
    static std::string StandingText();
    // Stages cleared at least once, and the best stars of the cleared stages summed.
    static int StagesCleared();
    static int StarsEarned();
};

}  // namespace quorvale
