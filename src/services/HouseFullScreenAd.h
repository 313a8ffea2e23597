#pragma once
// The full-screen ad on screen, an interstitial or a rewarded video: a dimmed canvas, the
// creative on a card and a Close button (a video's counts down its seconds first). It owns the
// player's input while it is up: the network, as a layer of the input chain, hands it every event,
// and nothing beneath it sees them. Its Close button closes it (click, Return), and so does Escape
// (the controller's B button arrives as Escape) once the button can be pressed.
#include "platform/input/Input.h"
#include "platform/ui/UiRouter.h"
#include "services/HouseAdViews.h"

#include <functional>
#include <memory>
#include <vector>

namespace quorvale {

class Button;
class Engine;
class SceneObject;

class HouseFullScreenAd {
public:
    static constexpr int kLayer = 90;
    // Seconds a rewarded video plays before it rewards.
    static constexpr float kVideoSeconds = 3.0f;

    explicit HouseFullScreenAd(Engine& engine) : _engine(engine) {}

    void Open(const HouseAdLoad& load, bool video, std::function<void()> onClosed, std::function<void()> onRewarded);
    // Closes it as its Close button does; false when none is up. The closed event is raised on
    // the main thread once this frame's work is done.
    bool Close();
    bool IsShowing() const { return _root != nullptr; }
    Button* CloseButton() const { return _closeButton; }

    // True when the event is the ad's: nothing beneath it may then see it.
    bool Take(const InputEvent& event);
    // Counts a video down and handles the events taken since the last frame.
    void BeginFrame(float deltaTime);
    void OnObjectDestroyed(SceneObject& object);

private:
    Engine& _engine;
    SceneObject* _root = nullptr;
    Button* _closeButton = nullptr;
    std::function<void()> _onClosed;
    std::function<void()> _onRewarded;
    float _videoLeft = 0.0f;
    std::vector<InputEvent> _taken;
    UiRouter _router;
    bool _ownsPointer = false;
    // Gone with the ad, so a closed event posted after it went is dropped.
    std::shared_ptr<char> _life = std::make_shared<char>();
};

}  // namespace quorvale
