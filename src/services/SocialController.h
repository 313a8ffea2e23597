#pragma once
// The social side of the game: scores and best times go to the player's own leaderboard (SQLite
// in the data folder), which ShowLeaderboard shows on the view the scene gives it; the share text is composed, put on
// the clipboard and the player told where the screenshot is. One controller lives from the first
// scene that holds it to the end of the run; a copy brought in by a reloaded scene removes itself.
#include "platform/i18n/Translation.h"
#include "platform/runtime/Singleton.h"
#include "platform/prefs/LocalLeaderboard.h"
#include "services/LeaderboardView.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvale {

class Button;
class SceneObject;

class SocialController : public Singleton<SocialController> {
public:
    // Where the leaderboard shows; without one, ShowLeaderboard only composes its lines.
    std::shared_ptr<LeaderboardView> View;

    // The share texts, as the catalogues have them; they are shown in the player's language.
    std::string message = TrNoop("Just try to move the box to it position. Don't hesitate and lose your patient !\nPlay Now \u27a1 ");
    std::string screenshotMessage = TrNoop("I just solved stage {0} in #v.e.l.t #impossible ! Do you want to try ?\n");
    std::string url = "https://morbrant.example/quorvale";

    // Listeners of a ranking value; nothing raises it on this platform.
    using GetRanking = std::function<void(std::int32_t ranking)>;
    static int AddOnGetUserRankingComplete(GetRanking listener);
    static void RemoveOnGetUserRankingComplete(int id);

    void Awake() override;

    // Keeps the score on the leaderboard "dribbet_leaderboard_1" (the higher one stays) and logs
    // the outcome; every type goes to the same board.
    void ReportScore(std::int64_t score, std::int32_t type);
    // Keeps the stage's best time (the lower one stays).
    void ReportStageTime(int stage, double seconds);
    // Keeps the best time of the daily stage of `day` ("YYYY-MM-DD"; the lower one stays).
    void ReportDailyTime(const std::string& day, double seconds);
    std::optional<double> BestDailyTime(const std::string& day);
    // Shows the leaderboard panel: best times per stage, the daily stage's best today and on the
    // last days before, and the player's totals; its Close button
    // (or a second call to HideLeaderboard) removes it.
    void ShowLeaderboard();
    void HideLeaderboard();
    bool IsLeaderboardShowing() const;
    Button* LeaderboardCloseButton() const;
    // Composes the share text (the screenshot text when a screenshot file exists, the plain one
    // otherwise, the link after either), puts it on the clipboard and tells the player where the
    // screenshot is.
    void ShareScreenshot();
    std::string ComposeShareText() const;
    void GetUserRanking() {}
    void ShowRatingDialog() {}

    LocalLeaderboard& Leaderboard();
    // The panel's text lines, top to bottom (for tests).
    const std::vector<std::string>& LeaderboardLines() const { return _lines; }

private:
    void AuthenticateToGameCenter() {}
    std::vector<std::string> ComposeLines();

    std::unique_ptr<LocalLeaderboard> _leaderboard;
    std::vector<std::string> _lines;
    std::shared_ptr<char> _life = std::make_shared<char>();
};

}  // namespace quorvale
