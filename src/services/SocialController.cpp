#include "services/SocialController.h"

#include "platform/log/Log.h"
#include "platform/native/Clipboard.h"
#include "platform/native/NativeServices.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"
#include "services/Config.h"
#include "services/Ultility.h"

#include <cstdio>
#include <filesystem>
#include <map>

namespace quorvale {

namespace {

std::map<int, SocialController::GetRanking>& RankingListeners() {
    static std::map<int, SocialController::GetRanking> listeners;
    return listeners;
}

const glm::vec4 kTitle{0.20f, 0.24f, 0.36f, 1.0f};
const glm::vec4 kText{0.29f, 0.32f, 0.45f, 1.0f};
const glm::vec4 kDim{0.05f, 0.06f, 0.10f, 0.55f};
constexpr int kRowsShown = 12;

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", seconds);
    return text;
}

}  // namespace

int SocialController::AddOnGetUserRankingComplete(GetRanking listener) {
    static int next = 0;
    RankingListeners()[++next] = std::move(listener);
    return next;
}

void SocialController::RemoveOnGetUserRankingComplete(int id) { RankingListeners().erase(id); }

void SocialController::Awake() {
    KeepOnlyTheFirst(*this);
}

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

void SocialController::ReportStageTime(int stage, double seconds) {
    if (!Leaderboard().ReportStageTime(stage, seconds)) Log::Info("Failed to report the time of stage {}", stage);
}

std::vector<std::string> SocialController::ComposeLines() {
    std::vector<std::string> lines;
    const std::vector<StageTime> times = Leaderboard().BestTimes();
    int cleared = 0;
    int stars = 0;
    for (int stage = 1; stage <= UserData::MAX_STAGE; ++stage) {
        if (UserData::GetStageIsClear(stage) == 1) {
            ++cleared;
            stars += UserData::GetStageRate(stage);
        }
    }
    double total = 0.0;
    for (const StageTime& time : times) total += time.seconds;
    // The most recent stages the player reached are the interesting ones: the last rows.
    const std::size_t first = times.size() > kRowsShown ? times.size() - kRowsShown : 0;
    for (std::size_t i = first; i < times.size(); ++i)
        lines.push_back("Stage " + std::to_string(times[i].stage) + "\t" + SecondsText(times[i].seconds));
    if (times.empty()) lines.push_back("No best times yet: clear a stage");
    lines.push_back("Stages cleared: " + std::to_string(cleared) + " / " + std::to_string(UserData::MAX_STAGE) +
                    " \u00b7 Stars: " + std::to_string(stars));
    const auto score = Leaderboard().BestScore(Config::Leaderboard_id);
    lines.push_back("Best times total: " + SecondsText(total) + (score ? " \u00b7 Score: " + std::to_string(*score) : ""));
    return lines;
}

void SocialController::ShowLeaderboard() {
    if (_panel) HideLeaderboard();
    Engine& engine = *Engine::Current();
    _lines = ComposeLines();
    SceneObject& root = engine.CreateObject("Leaderboard Panel");
    engine.DontDestroyOnLoad(root);
    _panel = &root;
    Transform* parent = &root.GetTransform();
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);
    const float rowHeight = 54.0f;
    const float height = 150.0f + rowHeight * static_cast<float>(_lines.size()) + 170.0f;

    auto& dim = engine.CreateObject("Leaderboard Dim", parent).AddComponent<Panel>();
    dim.position = centre;
    dim.size = {CanvasLayout::kWidth * 3.0f, CanvasLayout::kHeight * 3.0f};
    dim.color = kDim;
    dim.layer = kLayer;
    auto& card = engine.CreateObject("Leaderboard Card", parent).AddComponent<Sprite>();
    card.spriteName = "panel";
    card.position = centre;
    card.size = {640.0f, height};
    card.layer = kLayer;
    float y = centre.y + height * 0.5f - 80.0f;
    auto& title = engine.CreateObject("Leaderboard Title", parent).AddComponent<Label>();
    title.text = "Leaderboard";
    title.position = {centre.x, y};
    title.size = 52.0f;
    title.color = kTitle;
    title.layer = kLayer;
    y -= 90.0f;
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        const bool totals = i + 2 >= _lines.size();
        // A stage row is two columns: the stage on the left, its time on the right.
        const auto tab = _lines[i].find('\t');
        SceneObject& row = engine.CreateObject("Leaderboard Line", parent);
        auto addText = [&](const std::string& text, float x, TextAlignment alignment) {
            auto& line = row.AddComponent<Label>();
            line.text = text;
            line.position = {x, y};
            line.size = totals ? 28.0f : 34.0f;
            line.bold = totals;
            line.color = totals ? kTitle : kText;
            line.alignment = alignment;
            if (alignment == TextAlignment::Centre) line.box = {580.0f, rowHeight};
            line.layer = kLayer;
        };
        if (tab == std::string::npos) {
            addText(_lines[i], centre.x, TextAlignment::Centre);
        } else {
            addText(_lines[i].substr(0, tab), centre.x - 210.0f, TextAlignment::Left);
            addText(_lines[i].substr(tab + 1), centre.x + 210.0f, TextAlignment::Right);
        }
        y -= rowHeight;
    }
    auto& close = engine.CreateObject("Leaderboard Close", parent).AddComponent<Button>();
    close.text = "Close";
    close.position = {centre.x, centre.y - height * 0.5f + 90.0f};
    close.size = {280.0f, 96.0f};
    close.layer = kLayer;
    std::weak_ptr<char> life = _life;
    close.OnClick([this, life] {
        if (!life.expired()) HideLeaderboard();
    });
    _closeButton = &close;
}

void SocialController::HideLeaderboard() {
    if (!_panel) return;
    Engine::Current()->Destroy(*std::exchange(_panel, nullptr));
    _closeButton = nullptr;
}

std::string SocialController::ComposeShareText() const {
    const std::filesystem::path path = Ultility::DataFolder() / Ultility::ScreenshotName;
    std::error_code error;
    if (!std::filesystem::exists(path, error)) return message + url;
    // The stage in the text is the last one cleared: the one before the current stage.
    std::string text = screenshotMessage;
    const auto at = text.find("{0}");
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
    std::string note = copied ? "The share text is on the clipboard." : "There is no clipboard to put the text on.";
    note += picture ? " The screenshot is saved at " + path.string() + "."
                    : " Press F12 to save a screenshot first.";
    Native::Services().ShowAlert("Share", note, "OK", "", "", [](int) {});
}

}  // namespace quorvale
