#pragma once
// The panels of the game scene: title, stage selection and settings on one sliding strip, and the
// in-play, clear, game-over and tutorial groups that are shown and hidden.
#include "platform/runtime/Singleton.h"

#include <vector>

namespace quorvale {

class UiController : public Singleton<UiController> {
public:
    static constexpr float MOVE_DISTANCE = 750.0f;
    static constexpr float MOVE_TIME = 0.25f;

    // The next game scene that shows the menus opens on the stage grid, not the title (back from a
    // stage chosen there); it is taken when that scene starts.
    static inline bool OpenAtGrid = false;

    std::vector<SceneObject*> Title;
    std::vector<SceneObject*> Level;
    std::vector<SceneObject*> Setting;
    std::vector<SceneObject*> Game;
    std::vector<SceneObject*> Clear;
    std::vector<SceneObject*> Over;
    SceneObject* Tutorial = nullptr;

    void Start() override;

    void ShowTitleUI();
    void ShowLevelUI();
    void ShowSettingUI();
    void ShowGameUI();
    void ShowClearUI();
    void ShowGameOverUI();
    void ShowTutorial();

    bool IsGameOver() const { return _isGameOver; }

    // Which panel of the strip is on the canvas: the title (the result panel after a loss), the
    // stage grid or the settings; Moving while the strip slides.
    enum class Strip { Title, Level, Setting, Moving };
    Strip StripShown() const;

private:
    static void Show(const std::vector<SceneObject*>& group);
    static void Hide(const std::vector<SceneObject*>& group);
    // Slides the object's local x to an absolute value.
    static void SlideTo(SceneObject* object, float x);
    // Slides the object's local x by an amount from where it is now.
    static void SlideBy(SceneObject* object, float dx);
    static void SlideGroupTo(const std::vector<SceneObject*>& group, float x);
    static void SlideGroupBy(const std::vector<SceneObject*>& group, float dx);

    bool _isGameOver = false;
};

}  // namespace quorvale
