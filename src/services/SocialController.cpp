/*
 * Keeps scores and times in a LocalLeaderboard built on first use, turns the stored rows and the
 * saved progress into the panel's text lines, and composes the share text. ShowLeaderboard stores
 * the composed lines in _lines and gives them to the view with a callback that returns through
 * HideLeaderboard. ShareScreenshot takes its text from ComposeShareText and then looks at the same
 * screenshot path again to choose the notice. The data folder has to be set before the first call
 * that reaches the leaderboard, since the store is constructed once, with the folder of that
 * moment.
 */
#include "services/SocialController.h"
#include "platform/i18n/Translation.h"
#include "platform/files/DataFile.h"

#include "platform/log/Log.h"
#include "platform/native/Clipboard.h"
#include "platform/native/NativeServices.h"
#include "platform/runtime/Engine.h"
#include "progress/UserData.h"
#include "services/Config.h"
#include "services/DailyDate.h"
#include "services/Ultility.h"

#include <cstdint>
#include <cstdio>
#include <fmt/format.h>
#include <filesystem>
#include <map>
#include <vector>

namespace quorvale {

namespace {

// A function-local static, so the map exists before its first user, whichever file's start-up code
// that is.
std::map<int, SocialController::GetRanking>& RankingListeners() {
    static std::map<int, SocialController::GetRanking> listeners;
    return listeners;
}

// Rows of times on the panel, the daily stage's heading and days included.
constexpr std::size_t kRowsShown = 12;
// Days before today whose daily best is shown.
constexpr std::size_t kEarlierDays = 3;

// Rounds to two decimals and leaves minutes in seconds: 75.5 becomes "75.50 s". snprintf cuts a
// longer number to fit the buffer.
std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

// The first listener gets id 1, the next 2. Removal does not free an id for reuse, so an old id
// cannot remove a later listener.
int SocialController::AddOnGetUserRankingComplete(GetRanking listener) {
    static int next = 0;
    RankingListeners()[++next] = std::move(listener);
    return next;
}

// Erasing an id that is not in the map does nothing, so removing twice is harmless.
void SocialController::RemoveOnGetUserRankingComplete(int id) { RankingListeners().erase(id); }

void SocialController::Awake() {
    KeepOnlyTheFirst(*this);
}

// The store waits for the first use rather than the constructor, which lets the data folder be set
// in between. The pointer is not replaced afterwards, so the reference holds for the controller's
// lifetime.
LocalLeaderboard& SocialController::Leaderboard() {
    if (!_leaderboard) _leaderboard = std::make_unique<LocalLeaderboard>(Ultility::DataFolder());
    return *_leaderboard;
}

void SocialController::ReportScore(std::int64_t score, std::int32_t type) {
    // One board for every type, as the game has only one.
    (void)type;
    if (Leaderboard().ReportScore(Config::Leaderboard_id, score))
        Log::Info("Reported score successfully");
    else
        Log::Info("Failed to report score");
}

// Unlike ReportScore, logs a failure but not a success; the caller learns of neither.
void SocialController::ReportStageTime(int stage, double seconds) {
    if (!Leaderboard().ReportStageTime(stage, seconds)) Log::Info("Failed to report the time of stage {}", stage);
}

void SocialController::ReportDailyTime(const std::string& day, double seconds) {
    if (!Leaderboard().ReportDailyTime(day, seconds)) Log::Info("Failed to report the time of the daily stage {}", day);
}

std::optional<double> SocialController::BestDailyTime(const std::string& day) { return Leaderboard().BestDailyTime(day); }

// The daily rows are built first although they are shown below the stage rows, because their
// number decides how many stage rows fit.
std::vector<std::string> SocialController::ComposeLines() {
    std::vector<std::string> lines;
    const std::vector<StageTime> times = Leaderboard().BestTimes();
    int cleared = 0;
    int stars = 0;
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage) {
        // The rate of a stage that is not cleared is left out of the stars.
        if (UserData::GetStageIsClear(stage) == 1) {
            ++cleared;
            stars += UserData::GetStageRate(stage);
        }
    }
    // Summed over all the times, before the list is cut to the rows that fit, so the total also
    // covers stages not shown.
    double total = 0.0;
    for (const StageTime& time : times) total += time.seconds;
    // The daily stage: today's best, then the latest days before it that have one.
    const std::string today = DailyDate::Today();
    std::vector<std::string> daily;
    daily.push_back(Tr("Daily stage"));
    const auto todayBest = Leaderboard().BestDailyTime(today);
    daily.push_back(fmt::format(fmt::runtime(Tr("Today, {}")), DailyDate::Shown(today)) + "\t" +
                    (todayBest ? SecondsText(*todayBest) : std::string(Tr("not yet"))));
    const std::vector<DailyTime> days = Leaderboard().BestDailyTimes();
    // Reads from the back, relying on the newest day being last. The limit counts the heading and
    // today's row, so it stops at 5 entries; a skipped day uses up no row.
    for (auto day = days.rbegin(); day != days.rend() && daily.size() < 2 + kEarlierDays; ++day)
        if (day->day != today && DailyDate::IsDay(day->day))
            daily.push_back(DailyDate::Shown(day->day) + "\t" + SecondsText(day->seconds));
    // The most recent stages the player reached are the interesting ones: the last rows.
    const std::size_t stageRows = kRowsShown - daily.size();
    // With three earlier days, 12 - 5 leaves 7 stage rows: of 30 times, indexes 23 to 29 are
    // shown. The comparison comes first because an unsigned subtraction would wrap when there are
    // fewer times than rows.
    const std::size_t first = times.size() > stageRows ? times.size() - stageRows : 0;
    for (std::size_t i = first; i < times.size(); ++i)
        lines.push_back(fmt::format(fmt::runtime(Tr("Stage {}")), times[i].stage) + "\t" + SecondsText(times[i].seconds));
    if (times.empty()) lines.push_back(Tr("No best times yet: clear a stage"));
    lines.insert(lines.end(), daily.begin(), daily.end());
    lines.push_back(fmt::format(fmt::runtime(Tr("Stages cleared: {} / {} \u00b7 Stars: {}")), cleared, UserData::MAX_STAGE,
                                stars));
    const auto score = Leaderboard().BestScore(Config::Leaderboard_id);
    lines.push_back(score ? fmt::format(fmt::runtime(Tr("Best times total: {} \u00b7 Score: {}")), SecondsText(total), *score)
                          : fmt::format(fmt::runtime(Tr("Best times total: {}")), SecondsText(total)));
    return lines;
}

void SocialController::ShowLeaderboard() {
    _lines = ComposeLines();
    if (!View) return;
    // The view is shared and can outlive this controller, while the callback holds a bare `this`.
    // _life dies with the controller, so an expired pointer tells the callback not to touch it.
    std::weak_ptr<char> life = _life;
    View->Show(_lines, [this, life] {
        if (!life.expired()) HideLeaderboard();
    });
}

void SocialController::HideLeaderboard() {
    if (View) View->Hide();
}

bool SocialController::IsLeaderboardShowing() const { return View && View->IsShowing(); }

Button* SocialController::LeaderboardCloseButton() const { return View ? View->CloseButton() : nullptr; }

std::string SocialController::ComposeShareText() const {
    const std::filesystem::path path = Ultility::DataFolder() / Ultility::ScreenshotName;
    std::error_code error;
    // With the error code the check does not throw; a path that cannot be examined counts as no
    // screenshot and gives the plain text.
    if (!std::filesystem::exists(path, error)) return Tr(message.c_str()) + url;
    // The stage in the text is the last one cleared: the one before the current stage.
    std::string text = Tr(screenshotMessage.c_str());
    // Looked up after translation, since a language may put the number elsewhere. A text without
    // the placeholder stays as it is.
    const auto at = text.find("{0}");
    // At stage 5 the text says 4; at stage 1 it says 1 rather than 0.
    const int stage = UserData::GetCurrentStage() > 1 ? UserData::GetCurrentStage() - 1 : 1;
    if (at != std::string::npos) text.replace(at, 3, std::to_string(stage));
    return text + url;
}

void SocialController::ShareScreenshot() {
    const std::string text = ComposeShareText();
    const std::filesystem::path path = Ultility::DataFolder() / Ultility::ScreenshotName;
    std::error_code error;
    const bool picture = std::filesystem::exists(path, error);
    const bool copied = Clipboard::SetText(text);
    Log::Info("Share text {}: {}", copied ? "copied to the clipboard" : "not copied (no clipboard)", text);
    std::string note = copied ? Tr("The share text is on the clipboard.") : Tr("There is no clipboard to put the text on.");
    note += " ";
    // Without a folder for the player's pictures (the browser), the picture is offered instead.
    if (picture && Ultility::OfferPicture()) {
        std::string bytes, why;
        const bool read = ReadDataFile(path, 16 * 1024 * 1024, bytes, why);
        // A failed read skips the offer, so no partial picture is handed over, and the player gets
        // the "could not be offered" sentence.
        const bool offered = read && Ultility::OfferPicture()(std::vector<std::uint8_t>(bytes.begin(), bytes.end()),
                                                               path.filename().string());
        note += offered ? Tr("The picture is offered as a download.") : Tr("The picture could not be offered as a download.");
        Native::Services().ShowNotice(note);
        return;
    }
    note += picture ? fmt::format(fmt::runtime(Tr("The picture is {} in {}.")), path.filename().string(),
                                  Ultility::ShownPath(path.parent_path()))
                    : Tr("Press F12 to save a picture first.");
    Native::Services().ShowNotice(note);
}

}  // namespace quorvale
