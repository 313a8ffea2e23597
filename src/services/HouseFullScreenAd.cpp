/*
 * Runs one full-screen ad from Open to Close. Take decides at once whether an event belongs to the
 * ad and queues those it must act on; BeginFrame later counts the video down and plays the queue
 * into the router, whose only widget is the Close button. _root is the mark of an ad being up, so
 * each way of ending one clears it along with the button pointer and the router's widgets.
 */
#include "services/HouseFullScreenAd.h"

#include "platform/i18n/Translation.h"
#include "platform/log/Log.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Panel.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

#include <fmt/format.h>

#include <string>
#include <utility>

namespace quorvale {

namespace {

const glm::vec4 kDim{0.05f, 0.06f, 0.10f, 0.72f};

// The layout is built anew for each call, so a window resized while the ad is up still maps clicks
// correctly.
glm::vec2 ToCanvas(const glm::vec2& screen) {
    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    return layout.ToCanvas(screen);
}

}  // namespace

// Expects no ad to be up, as _root and both callbacks are overwritten; the views check this before
// they call. An interstitial gets zero seconds, which keeps BeginFrame out of the countdown.
void HouseFullScreenAd::Open(const HouseAdLoad& outcome, bool video, std::function<void()> onClosed,
                             std::function<void()> onRewarded) {
    const std::string name = houseads::CreativeName(outcome);
    _onClosed = std::move(onClosed);
    _onRewarded = std::move(onRewarded);
    _videoLeft = video ? kVideoSeconds : 0.0f;
    SceneObject& root = _engine.CreateObject(video ? "Ad Video" : "Ad Interstitial");
    // Keeps the ad up across a scene load.
    _engine.DontDestroyOnLoad(root);
    _root = &root;
    Transform* parent = &root.GetTransform();
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);

    auto& dim = _engine.CreateObject("Ad Dim", parent).AddComponent<Panel>();
    dim.position = centre;
    dim.size = {CanvasLayout::kWidth * 3.0f, CanvasLayout::kHeight * 3.0f};
    dim.color = kDim;
    dim.layer = kLayer;
    auto& card = _engine.CreateObject("Ad Card", parent).AddComponent<Sprite>();
    card.spriteName = "panel";
    card.position = centre;
    card.size = {700.0f, 900.0f};
    card.layer = kLayer;
    houseads::AddPicture(_engine.CreateObject("Ad Creative", parent), outcome, false, centre + glm::vec2(0.0f, 60.0f),
               {624.0f, 520.0f}, kLayer);
    // This is the picture's own corner: its centre is 60 up and its box 624 by 520, so the corner
    // lies 312 to the left and 60 + 260 = 320 up.
    houseads::AddTag(_engine, parent, centre + glm::vec2(-312.0f, 320.0f), kLayer);

    auto& close = _engine.CreateObject("Ad Close", parent).AddComponent<Button>();
    // The 3 has to agree with kVideoSeconds; BeginFrame rewrites the text from the time left.
    close.text = video ? fmt::format(fmt::runtime(Tr("Close ({})")), 3) : std::string(Tr("Close"));
    close.position = centre + glm::vec2(0.0f, -330.0f);
    close.size = {300.0f, 100.0f};
    close.layer = kLayer;
    close.SetEnabled(!video);
    close.isDefault = true;
    close.OnClick([this] { Close(); });
    _closeButton = &close;
    _router.SetWidgets({_closeButton});
    Log::Info("KVD {} shown: {}", video ? "video" : "interstitial", name);
}

bool HouseFullScreenAd::Close() {
    if (!_root) return false;
    // Cleared before the destroy, so IsShowing is already false and OnObjectDestroyed finds no
    // match for this root.
    SceneObject* root = std::exchange(_root, nullptr);
    _closeButton = nullptr;
    _router.SetWidgets({});
    _engine.Destroy(*root);
    // Raised on the main thread, as the network's other events, once this frame's work is done.
    auto closed = std::exchange(_onClosed, {});
    // Closing before the countdown ends gives up the reward.
    _onRewarded = {};
    std::weak_ptr<char> life = _life;
    _engine.MainThread().Post([life, closed = std::move(closed)] {
        if (!life.expired() && closed) closed();
    });
    return true;
}

bool HouseFullScreenAd::Take(const InputEvent& event) {
    const bool showing = IsShowing();
    switch (event.kind) {
        case InputEvent::Kind::PointerDown:
            // A pointer event made from a touch is swallowed but not queued, because the touch
            // arrives as its own event and would otherwise press twice.
            if (!showing || event.fromTouch) return showing;
            _ownsPointer = true;
            _taken.push_back(event);
            return true;
        case InputEvent::Kind::PointerUp:
            if (event.fromTouch) return showing;
            // A press that began before the ad opened gets its release passed on beneath. In turn,
            // a press the ad took keeps its release even if the ad has closed since.
            if (!_ownsPointer) return false;
            _ownsPointer = false;
            _taken.push_back(event);
            return true;
        case InputEvent::Kind::PointerMove:
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::Touch:
            if (showing) _taken.push_back(event);
            return showing;
        case InputEvent::Kind::Tap:
        case InputEvent::Kind::Text: return showing;
    }
    return false;
}

void HouseFullScreenAd::BeginFrame(float deltaTime) {
    // Swapped out first, so the queue is emptied each frame even when no ad is up.
    std::vector<InputEvent> events;
    events.swap(_taken);
    if (_root && _videoLeft > 0.0f) {
        _videoLeft -= deltaTime > 0.0f ? deltaTime : 0.0f;
        if (_closeButton) {
            // Rounds up to whole seconds: 2.5 left shows 3, 2.0 shows 2 and 0.3 shows 1.
            const int left = static_cast<int>(_videoLeft + 0.999f);
            _closeButton->text = left > 0 ? fmt::format(fmt::runtime(Tr("Close ({})")), left) : std::string(Tr("Close"));
        }
        if (_videoLeft <= 0.0f) {
            _videoLeft = 0.0f;
            if (_closeButton) _closeButton->SetEnabled(true);
            // Emptied before the call, so the reward is raised once at most. The button is tested
            // again below because the callback may have closed the ad.
            if (auto rewarded = std::exchange(_onRewarded, {})) rewarded();
        }
    }
    // The close button takes the focus once it can be pressed.
    if (_closeButton) _router.SetWidgets({_closeButton});
    for (const InputEvent& event : events) {
        // An earlier event in the queue may have closed the ad; the rest are then dropped.
        if (!_root) break;
        switch (event.kind) {
            case InputEvent::Kind::PointerMove: _router.PointerMove(ToCanvas(event.position)); break;
            case InputEvent::Kind::PointerDown: _router.PointerDown(ToCanvas(event.position)); break;
            case InputEvent::Kind::PointerUp: _router.PointerUp(ToCanvas(event.position)); break;
            case InputEvent::Kind::Touch:
                if (event.touch.phase == TouchPhase::Began) _router.PointerDown(ToCanvas(event.touch.position), true);
                if (event.touch.phase == TouchPhase::Ended) _router.PointerUp(ToCanvas(event.touch.position), true);
                if (event.touch.phase == TouchPhase::Canceled) _router.PointerCancel();
                break;
            case InputEvent::Kind::KeyDown:
                if (event.key == KeyCode::Escape) {
                    // Escape obeys the same lock as the button, so it cannot skip a video.
                    if (_closeButton && _closeButton->IsEnabled()) Close();
                } else {
                    _router.Key(event.key);
                }
                break;
            default: break;
        }
    }
}

// Handles a root destroyed from outside, such as by a teardown, so that no pointer to it or its
// button remains.
void HouseFullScreenAd::OnObjectDestroyed(SceneObject& object) {
    if (&object != _root) return;
    _root = nullptr;
    _closeButton = nullptr;
    _router.SetWidgets({});
}

}  // namespace quorvale
