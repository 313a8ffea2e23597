#pragma once
// The in-play line (stage, coins left, play time), the line that says how the attempt ended, and
// the keys that go on from there: Enter plays (from the title) or loads the next attempt, R retries.
#include "platform/runtime/Behaviour.h"

#include <string>

namespace quorvale {

class Label;

class PlayStatus : public Behaviour {
public:
    Label* StageLabel = nullptr;
    Label* CoinsLabel = nullptr;
    Label* TimeLabel = nullptr;
    Label* ClearStars = nullptr;
    Label* ClearTime = nullptr;
    Label* OverTime = nullptr;

    void Update() override;

    // Stars as shapes, filled for earned and hollow for the rest: "★★☆".
    static std::string StarText(int stars);

private:
    void Retry();
    int _stagePlayed = 0;
};

}  // namespace quorvale
