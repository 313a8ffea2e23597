#pragma once
// The stage selection: the stages nine to a page on two page holders that take turns. The one at
// local x = 0 is the page shown; on a page move the other is filled with the new page, put
// PAGE_DISTANCE to the side and both slide over in PAGE_TIME. A move while one slides is ignored.
// While no slide runs the waiting holder is put away, so its buttons take no input.
#include "core/Stage.h"
#include "platform/runtime/Singleton.h"

#include <vector>

namespace quorvale {

class Label;
class LevelItemButton;

class LevelController : public Singleton<LevelController> {
public:
    static constexpr int ITEM_PER_PAGE = 9;
    static constexpr int MAX_LEVEL = STAGE_COUNT;
    static constexpr float PAGE_DISTANCE = 450.0f;
    static constexpr float PAGE_TIME = 0.25f;

    // The buttons of TabA and TabB, in stage order (slot 0 shows the lowest stage of the page).
    std::vector<LevelItemButton*> PageA;
    std::vector<LevelItemButton*> PageB;
    SceneObject* TabA = nullptr;
    SceneObject* TabB = nullptr;
    SceneObject* ButtonLeft = nullptr;
    SceneObject* ButtonRight = nullptr;
    // The loading panel; inactive until a stage is chosen.
    SceneObject* LoadingUI = nullptr;
    // Shows "Page p / n" when set.
    Label* PageLabel = nullptr;

    void Start() override;
    void OnDestroy() override;

    void MoveLeft();
    void MoveRight();
    void ShowLoadingUI();

    int Page() const { return _page; }
    int MaxPage() const { return _maxPage; }
    bool IsMoving() const { return _moving; }

    // Fills the nine buttons with page `page`: stages past the last are hidden.
    static void FillPage(const std::vector<LevelItemButton*>& buttons, int page);

private:
    void Move(int step);
    void UpdateArrows();
    void PutAwayWaitingHolder();

    int _page = 1;
    int _level = 0;
    int _maxPage = 0;
    bool _moving = false;
};

}  // namespace quorvale
