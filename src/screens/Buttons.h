#pragma once
// The small buttons of the screens, each a ButtonAssisstant with its own action: play, next, retry,
// reset, home, settings, start, info, rate, privacy, share and ranking.
#include "screens/ButtonAssisstant.h"
#include "services/Config.h"

namespace quorvale {

// Starts the current stage in the present scene.
class PlayButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// Loads the game scene again; the clear has already moved the current stage on. After a guest
// stage (a daily, shared or own stage) it opens the stage grid, back on the shipped stages; after
// a play-test, the editor.
class NextButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// Plays the stage just played again.
class RetryButton : public ButtonAssisstant {
public:
    // On the clear panel, where the current stage has moved on; false on the game-over panel.
    bool IsClear = true;
    // The stage this scene was built to play (0 when not known). Clearing the last stage leaves the
    // current stage where it is, so "the one before the current" is right only when it moved.
    int StagePlayed = 0;

protected:
    void OnClickButton() override;
};

// Starts the same stage again, at once: on a press beginning on it as well as on a click, and
// only once either way.
class ResetGameButton : public ButtonAssisstant {
public:
    void Awake() override;

protected:
    void OnClickButton() override;

private:
    void Reset();
    bool _done = false;
};

// Back to the title panels through a reload; to the stage grid from the daily stage chosen there.
class HomeButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

class SettingButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// Only the click feedback.
class StartGameButton : public ButtonAssisstant {};

// The About page; the game's store page in a scene without one.
class InfoButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// The game's store page, to rate it.
class RateButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// The local privacy page; the privacy web page in a scene without one.
class PrivacyButton : public ButtonAssisstant {
public:
    static constexpr const char* PRIVACY_URL = Config::PRIVACY_URL;

protected:
    void OnClickButton() override;
};

// Make on the title: the stage editor.
class EditorButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

// Saves the screen as the share picture, then shares it (SocialController.ShareScreenshot).
class ShareButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

class RankingButton : public ButtonAssisstant {
protected:
    void OnClickButton() override;
};

}  // namespace quorvale
