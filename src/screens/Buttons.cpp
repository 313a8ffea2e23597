#include "screens/Buttons.h"

#include "platform/native/NativeServices.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/runtime/Engine.h"
#include "platform/ui/Button.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/DailyStageButton.h"
#include "screens/EditorSession.h"
#include "screens/InfoPage.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"
#include "screens/UiController.h"
#include "services/AdsController.h"
#include "services/SocialController.h"
#include "services/Ultility.h"

#include <fmt/format.h>

namespace quorvale {

namespace {

// The end of a play-test (Next or Home) goes back to the editor, where it was left.
bool BackToEditor() {
    if (!GameController::GuestRecord().empty()) {
        // One of the player's own stages was chosen from the grid: the run goes back to the shipped ones.
        GameController::SetGuestStage(nullptr);
        GameController::SetGuestRecord("");
        UserData::ShowTitle = true;
        return false;
    }
    if (!EditorSession::Get().testing) return false;
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Editor);
    return true;
}

void LoadGame() {
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Game);
}

// Back to the stage grid, the run on the shipped stages again.
void BackToGrid() {
    DailyStageButton::Leave();
    GameController::SetGuestStage(nullptr);
    GameController::SetGuestRecord("");
    GameController::SetGuestDay("");
    UserData::ShowTitle = true;
    UiController::OpenAtGrid = true;
    LoadGame();
}

void LogEvent(const std::string& event) {
    if (AdsController* ads = AdsController::Instance()) ads->LogEvent(event);
}

}  // namespace

void PlayButton::OnClickButton() {
    if (GameController* game = GameController::Instance()) game->StartGame();
}

void NextButton::OnClickButton() {
    Engine::Current()->Tweens().KillAll();
    const bool guest = GameController::PlaysGuestStage();
    if (BackToEditor()) return;
    // A guest stage has no next one: the grid follows it.
    if (guest) {
        BackToGrid();
        return;
    }
    LoadGame();
}

void RetryButton::OnClickButton() {
    const int current = UserData::GetCurrentStage();
    LogEvent(fmt::format("RETRY_STAGE_{}", current));
    int stage = current;
    if (IsClear && StagePlayed != current) stage = current - 1;
    UserData::ChooseStage(stage);
    LoadGame();
}

void ResetGameButton::Awake() {
    ButtonAssisstant::Awake();
    // A press beginning on the button resets at once, without the click feedback.
    if (_button) _button->OnPress([this] { Reset(); });
}

void ResetGameButton::OnClickButton() { Reset(); }

void ResetGameButton::Reset() {
    // The press already reset; the click that completes it must not log or load a second time.
    if (_done) return;
    _done = true;
    Engine::Current()->Tweens().KillAll();
    if (AdsController* ads = AdsController::Instance()) ads->ShowInterstitial();
    LogEvent(fmt::format("RESET_STAGE_{}", UserData::GetCurrentStage()));
    LoadGame();
}

void HomeButton::OnClickButton() {
    if (DailyStageButton::IsPlayedFromGrid()) {
        BackToGrid();
        return;
    }
    if (BackToEditor()) return;
    UserData::ShowTitle = true;
    LoadGame();
}

void EditorButton::OnClickButton() {
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Editor);
}

void SettingButton::OnClickButton() {
    if (UiController* ui = UiController::Instance()) ui->ShowSettingUI();
}

void InfoButton::OnClickButton() {
    if (InfoPage* page = InfoPage::Find(InfoPage::Kind::About))
        page->Open();
    else
        Native::Services().OpenStorePage(Config::Package);
}

void RateButton::OnClickButton() { Native::Services().OpenStorePage(Config::Package); }

void PrivacyButton::OnClickButton() {
    if (InfoPage* page = InfoPage::Find(InfoPage::Kind::Privacy))
        page->Open();
    else
        Native::Services().OpenWebPage(PRIVACY_URL);
}

void ShareButton::OnClickButton() {
    // The picture is the screen as it stands, the clear panel on it.
    Engine::Current()->Routines().Start(Ultility::Screenshot([] {
        if (SocialController* social = SocialController::Instance()) social->ShareScreenshot();
    }));
}

void RankingButton::OnClickButton() {
    if (SocialController* social = SocialController::Instance()) social->ShowLeaderboard();
    LogEvent("Title_Ranking");
}

}  // namespace quorvale
