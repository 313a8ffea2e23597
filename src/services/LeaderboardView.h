#pragma once
// Where the player's leaderboard is shown: a screen of the UI, which the scene holding the social
// controller gives it. The controller composes the lines; the view draws them and a Close button.
#include <functional>
#include <string>
#include <vector>

namespace quorvale {

class Button;

class LeaderboardView {
public:
    virtual ~LeaderboardView() = default;
    // Shows the lines (a stage row is "Stage N\tTIME"; the last two are the totals), replacing any
    // shown; `onClose` runs when the player closes it.
    virtual void Show(const std::vector<std::string>& lines, std::function<void()> onClose) = 0;
    virtual void Hide() = 0;
    virtual bool IsShowing() const = 0;
    // The Close button while shown (for tests and scripted clicks), or null.
    virtual Button* CloseButton() const = 0;
};

}  // namespace quorvale
