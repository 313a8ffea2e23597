#pragma once
// The result display of a finished attempt: its time with three decimals and, after a clear, the
// stars earned, revealed one by one with the rating sound and a short vibration each.
#include "platform/runtime/Behaviour.h"

#include <string>

namespace quorvale {

class Label;
class Routine;
class Sprite;

class EndingController : public Behaviour {
public:
    static constexpr float kFirstWait = 0.5f;
    static constexpr float kStepWait = 0.25f;
    static constexpr int kStarVibration = 50;

    // The clear panel shows time and stars; the game-over panel only the time.
    bool IsClear = true;
    Sprite* Rating = nullptr;
    Label* TimerLabel = nullptr;

    void OnEnable() override;
    void OnDisable() override;

    // The time as the display writes it: 12.5 s is "12.500".
    static std::string TimeText(float seconds);
    // The sprite name of the picture with this many stars.
    static std::string RatingSprite(int stars);

private:
    Routine ShowRating();
    bool _shown = false;
};

}  // namespace quorvale
