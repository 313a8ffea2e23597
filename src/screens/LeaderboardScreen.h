#pragma once
// The leaderboard screen: a modal overlay over whatever is on screen, with the best times per stage
// in two columns, the player's totals and a Close button; Escape closes it too. It is built on
// objects that survive scene loads, since the social controller that opens it does.
#include "services/LeaderboardView.h"

#include <memory>

namespace quorvale {

class SceneObject;

class LeaderboardScreen : public LeaderboardView {
public:
    // Canvas layer: over the game's panels and the inline ads, under a full-screen ad and dialogs.
    static constexpr int kLayer = 85;

    void Show(const std::vector<std::string>& lines, std::function<void()> onClose) override;
    void Hide() override;
    bool IsShowing() const override;
    Button* CloseButton() const override;

private:
    SceneObject* _root = nullptr;
    Button* _closeButton = nullptr;
    // The root's life: a scene teardown that took it leaves nothing dangling here.
    std::weak_ptr<char> _rootLife;
};

}  // namespace quorvale
