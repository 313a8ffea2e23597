/*
 * Shows one notice at a time, as a panel and a label under a root object kept across scene loads.
 * _root doubles as the sign that a notice is up: Show sets it, and Hide or OnObjectDestroyed
 * clears it together with the text. BeginFrame takes the notice down once the engine's time
 * reaches _until.
 */
#include "platform/window/NoticeBar.h"

#include "platform/log/Log.h"
#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"

#include <limits>
#include <utility>

namespace quorvale {

namespace {

constexpr float kWidth = 700.0f;
constexpr float kHeight = 170.0f;
constexpr float kBottom = 130.0f;
constexpr float kTextSize = 28.0f;

}  // namespace

// The text is taken by value, so passing Text() itself still works after Hide clears _text.
void NoticeBar::Show(std::string text) {
    Hide();
    Log::Info("Notice: {}", text);
    _text = std::move(text);
    _until = _engine.Time() + kSeconds;
    SceneObject& root = _engine.CreateObject("Notice");
    _engine.DontDestroyOnLoad(root);
    _root = &root;
    // Above the banner's strip at the bottom of the canvas.
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, kBottom + kHeight * 0.5f);
    auto& panel = root.AddComponent<Panel>();
    panel.position = centre;
    panel.size = {kWidth, kHeight};
    panel.cornerRadius = 24.0f;
    panel.color = {0.12f, 0.15f, 0.22f, 0.92f};
    panel.layer = kLayer;
    auto& label = _engine.CreateObject("Notice Text", &root.GetTransform()).AddComponent<Label>();
    label.text = _text;
    label.position = centre;
    label.size = kTextSize;
    label.color = {1.0f, 1.0f, 1.0f, 1.0f};
    // Leaves 24 on either side, so lines wrap at 652 of the panel's 700.
    label.wrapWidth = kWidth - 48.0f;
    label.box = {kWidth - 48.0f, kHeight - 20.0f};
    label.layer = kLayer;
}

void NoticeBar::BeginFrame() {
    if (_root && _engine.Time() >= _until) Hide();
}

void NoticeBar::OnObjectDestroyed(SceneObject& object) {
    if (&object == _root) {
        _root = nullptr;
        _text.clear();
    }
}

double NoticeBar::SecondsUntilDue() const {
    if (!_root) return std::numeric_limits<double>::infinity();
    // An overdue notice gives 0, not a negative wait.
    return std::max(0.0, static_cast<double>(_until - _engine.Time()));
}

void NoticeBar::Hide() {
    if (!_root) return;
    SceneObject& root = *_root;
    _root = nullptr;
    _text.clear();
    // _root is already null here, so OnObjectDestroyed finds no match for this object.
    _engine.Destroy(root);
}

}  // namespace quorvale
