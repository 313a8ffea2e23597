/*
 * Turns pages with two holders: Start fills both, Move refills the one away from x = 0 and slides
 * the pair, and the end of the slide puts the off-centre one away. The holders' local x is the
 * record of which one is shown, so Move and PutAwayWaitingHolder both go by it. `_moving` bars a
 * second move until the slide completes.
 */
#include "screens/LevelController.h"
#include "platform/i18n/Translation.h"

#include "platform/render/Label.h"
#include "platform/ui/Button.h"
#include "progress/UserData.h"
#include "screens/LevelItemButton.h"

#include <cmath>
#include <fmt/format.h>
#include <string>

namespace quorvale {

static_assert(LevelController::MAX_LEVEL == UserData::MAX_STAGE);

namespace {

void DisableButtons(SceneObject& object) {
    for (Button* button : object.GetComponents<Button>()) button->SetEnabled(false);
    for (Transform* child : object.GetTransform().Children()) DisableButtons(child->Object());
}

}  // namespace

void LevelController::FillPage(const std::vector<LevelItemButton*>& buttons, int page) {
    for (int i = ITEM_PER_PAGE - 1; i >= 0; --i) {
        if (i >= static_cast<int>(buttons.size()) || !buttons[i]) continue;
        // Pages count from 1 and slots from 0: slot 0 of page 2 is (2 - 1) * 9 + 0 + 1 = stage 10.
        const int stage = (page - 1) * ITEM_PER_PAGE + i + 1;
        if (stage > MAX_LEVEL) {
            buttons[i]->Object().SetActive(false);
        } else {
            buttons[i]->Object().SetActive(true);
            buttons[i]->UpdateValue(stage);
        }
    }
}

void LevelController::Start() {
    // Rounds up: 9 stages give 8 / 9 + 1 = 1 page, 10 stages give 9 / 9 + 1 = 2.
    _maxPage = (MAX_LEVEL - 1) / ITEM_PER_PAGE + 1;
    _level = UserData::GetCurrentStage();
    _page = (_level - 1) / ITEM_PER_PAGE + 1;
    FillPage(PageA, _page);
    FillPage(PageB, _page + 1);
    UpdateArrows();
    PutAwayWaitingHolder();
}


void LevelController::OnDestroy() {
    Engine* engine = Engine::Current();
    if (!engine) return;
    // The slide's callbacks hold raw Transform pointers, so they must not run on once the screen
    // goes.
    if (TabA) engine->Tweens().Kill(&TabA->GetTransform());
    if (TabB) engine->Tweens().Kill(&TabB->GetTransform());
}

void LevelController::MoveRight() { Move(1); }

void LevelController::MoveLeft() { Move(-1); }

void LevelController::Move(int step) {
    if (_moving || !TabA || !TabB) return;
    _moving = true;
    _page += step;
    const bool useA = TabA->GetTransform().LocalPosition().x != 0.0f;
    SceneObject& hidden = useA ? *TabA : *TabB;
    hidden.SetActive(true);
    // Placed before the slides are made, since each takes its target from the position it finds:
    // for step 1 this holder goes from 450 to 0 and the shown one from 0 to -450.
    hidden.GetTransform().SetLocalPosition({step * PAGE_DISTANCE, 0.0f, 0.0f});
    FillPage(useA ? PageA : PageB, _page);

    TweenScheduler& tweens = Engine::Current()->Tweens();
    const auto slide = [&tweens, step](SceneObject& tab) {
        Transform* transform = &tab.GetTransform();
        return tweens.TweenFloat(
            transform, [transform] { return transform->LocalPosition().x; },
            [transform](float x) { transform->SetLocalPositionX(x); }, transform->LocalPosition().x - step * PAGE_DISTANCE,
            PAGE_TIME);
    };
    slide(*TabA);
    // Both slides start together and last PAGE_TIME, so the end of the second serves for the pair.
    slide(*TabB).OnComplete([this] {
        _moving = false;
        PutAwayWaitingHolder();
    });
    UpdateArrows();
}

void LevelController::UpdateArrows() {
    const bool first = _page == 1;
    const bool last = !first && _page == _maxPage;
    if (ButtonLeft) ButtonLeft->SetActive(!first);
    if (ButtonRight) ButtonRight->SetActive(!last);
    if (PageLabel) PageLabel->text = fmt::format(fmt::runtime(Tr("Page {} / {}")), _page, _maxPage);
}

void LevelController::PutAwayWaitingHolder() {
    for (SceneObject* tab : {TabA, TabB})
        if (tab && tab->GetTransform().LocalPosition().x != 0.0f) tab->SetActive(false);
}

void LevelController::ShowLoadingUI() {
    // The grid stays under the loading panel; none of its buttons may choose again meanwhile.
    DisableButtons(Object());
    if (LoadingUI) LoadingUI->SetActive(true);
}


}  // namespace quorvale
