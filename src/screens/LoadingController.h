#pragma once
// The loading panel of the stage selection: once shown it builds "Game" in the background, shows
// the progress as a bar and a percentage, and lets the new scene take over only when the build is
// nearly done and the panel has been up for at least MINIMUM_TIME seconds. The rectangle
// advertisement is shown while it is up.
#include "platform/runtime/Behaviour.h"
#include "platform/timing/Routine.h"

#include <string>

namespace quorvale {

class Label;
class ProgressBar;

class LoadingController : public Behaviour {
public:
    static constexpr float MINIMUM_TIME = 3.0f;
    // The progress a held-back load stops at until it may take over.
    static constexpr float READY_PROGRESS = 0.9f;

    ProgressBar* LoadingBar = nullptr;
    Label* LoadingLabel = nullptr;

    void Start() override;
    // However the panel goes, the rectangle advertisement goes with it.
    void OnDisable() override;
    void OnDestroy() override;

    bool Finished() const { return _finish; }

    // Progress as the label shows it: the percentage in the shortest general form with at most
    // seven significant digits, then "%" (0.9 shows "90%").
    static std::string PercentText(float progress);

private:
    Routine Load();

    bool _finish = false;
};

}  // namespace quorvale
