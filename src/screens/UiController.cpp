/*
 * Moves the game scene between its panel groups. Title, settings and stage grid lie side by side,
 * 750 units apart, and slide together, while the play, clear and game-over groups are switched on
 * and off in place. Start chooses between going straight into play and showing the strip. A loss
 * sets _isGameOver, after which the strip consists of the result panel and the grid.
 */
#include "screens/UiController.h"

#include "progress/UserData.h"
#include "puzzle/GameController.h"

namespace quorvale {

void UiController::Start() {
    // ShowTitle is cleared once the menus are shown, so unless something sets it again the next
    // start goes straight into play. OpenAtGrid stays untouched on that path.
    if (!UserData::ShowTitle) {
        if (GameController* game = GameController::Instance()) game->StartGame();
        return;
    }
    UserData::ShowTitle = false;
    Show(Title);
    Show(Setting);
    Show(Level);
    if (OpenAtGrid) {
        // Where ShowLevelUI slides the strip to, at once.
        OpenAtGrid = false;
        auto shift = [](SceneObject* object) {
            object->GetTransform().SetLocalPositionX(object->GetTransform().LocalPosition().x - MOVE_DISTANCE);
        };
        if (!Title.empty()) shift(Title.front());
        for (SceneObject* object : Setting) shift(object);
        for (SceneObject* object : Level) shift(object);
    }
}

// The comparisons are exact, so a panel counts only once its slide has landed: at -749.9 the
// answer is still Moving.
UiController::Strip UiController::StripShown() const {
    const std::vector<SceneObject*>& anchor = _isGameOver ? Over : Title;
    if (anchor.empty()) return Strip::Moving;
    const float x = anchor.front()->GetTransform().LocalPosition().x;
    if (x == 0.0f) return Strip::Title;
    if (x == -MOVE_DISTANCE) return Strip::Level;
    if (x == MOVE_DISTANCE && !_isGameOver) return Strip::Setting;
    return Strip::Moving;
}

void UiController::ShowTitleUI() {
    if (!_isGameOver) {
        if (!Title.empty()) SlideTo(Title.front(), 0.0f);
        SlideGroupTo(Setting, -MOVE_DISTANCE);
        SlideGroupTo(Level, MOVE_DISTANCE);
    } else {
        SlideGroupBy(Level, MOVE_DISTANCE);
        SlideGroupBy(Over, MOVE_DISTANCE);
    }
}

// These slides add to the current position, so they need the strip at rest: begun at -300, the
// title would aim for -1050 and StripShown would answer Moving.
void UiController::ShowLevelUI() {
    if (!_isGameOver) {
        if (!Title.empty()) SlideBy(Title.front(), -MOVE_DISTANCE);
        SlideGroupBy(Setting, -MOVE_DISTANCE);
        SlideGroupBy(Level, -MOVE_DISTANCE);
    } else {
        SlideGroupBy(Level, -MOVE_DISTANCE);
        SlideGroupBy(Over, -MOVE_DISTANCE);
    }
}

void UiController::ShowSettingUI() {
    if (!Title.empty()) SlideBy(Title.front(), MOVE_DISTANCE);
    SlideGroupBy(Setting, MOVE_DISTANCE);
    SlideGroupBy(Level, MOVE_DISTANCE);
}

void UiController::ShowGameUI() {
    Hide(Title);
    Hide(Setting);
    Hide(Level);
    Show(Game);
}

void UiController::ShowClearUI() {
    Hide(Game);
    Show(Clear);
}

void UiController::ShowGameOverUI() {
    _isGameOver = true;
    Hide(Game);
    Show(Over);
    // ShowLevelUI later slides the grid by -750, so it must wait at 750 to land on 0, wherever the
    // menus left it.
    for (SceneObject* object : Level) {
        object->GetTransform().SetLocalPosition({MOVE_DISTANCE, 0.0f, 0.0f});
        object->SetActive(true);
    }
}

void UiController::ShowTutorial() {
    if (Tutorial) Tutorial->SetActive(true);
}

void UiController::Show(const std::vector<SceneObject*>& group) {
    for (SceneObject* object : group) object->SetActive(true);
}

void UiController::Hide(const std::vector<SceneObject*>& group) {
    for (SceneObject* object : group) object->SetActive(false);
}

void UiController::SlideTo(SceneObject* object, float x) {
    Transform* transform = &object->GetTransform();
    Engine::Current()->Tweens().TweenFloat(
        transform, [transform] { return transform->LocalPosition().x; },
        [transform](float value) { transform->SetLocalPositionX(value); }, x, MOVE_TIME);
}

void UiController::SlideBy(SceneObject* object, float dx) { SlideTo(object, object->GetTransform().LocalPosition().x + dx); }

void UiController::SlideGroupTo(const std::vector<SceneObject*>& group, float x) {
    for (SceneObject* object : group) SlideTo(object, x);
}

void UiController::SlideGroupBy(const std::vector<SceneObject*>& group, float dx) {
    for (SceneObject* object : group) SlideBy(object, dx);
}

}  // namespace quorvale
