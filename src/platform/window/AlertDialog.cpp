/*
 * Queues alerts and shows the front one as a card of scene objects with a router of its own. Route
 * only sets aside the events the dialog claims; BeginFrame feeds them to the router, and a click
 * or key there ends in Close. Close removes the card, posts the answer to the main thread and
 * builds the next alert in the queue. Ownership of the pointer and of fingers is kept between
 * frames, so a gesture ends in the layer where it began.
 */
#include "platform/window/AlertDialog.h"

#include "platform/render/CanvasLayout.h"
#include "platform/render/Label.h"
#include "platform/render/Panel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Sprite.h"

#include <glm/common.hpp>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <utility>

namespace quorvale {

namespace {

constexpr float kCardWidth = 640.0f;
constexpr float kPadding = 48.0f;
// 640 - 2 * 48 = 544, shared by the message's wrapping and the row of buttons.
constexpr float kInnerWidth = kCardWidth - 2.0f * kPadding;
constexpr float kTitleSize = 46.0f;
constexpr float kMessageSize = 34.0f;
constexpr float kMessageLineHeight = 46.0f;
constexpr float kButtonHeight = 92.0f;
constexpr float kButtonGap = 20.0f;
constexpr float kButtonTextSize = 34.0f;
// Large enough to cover any window shape around the centred canvas.
constexpr glm::vec2 kDimSize{CanvasLayout::kWidth * 8.0f, CanvasLayout::kHeight * 4.0f};

constexpr glm::vec4 kDim{0.09f, 0.11f, 0.17f, 0.55f};
constexpr glm::vec4 kTitleColour{0.17f, 0.21f, 0.32f, 1.0f};
constexpr glm::vec4 kMessageColour{0.36f, 0.40f, 0.49f, 1.0f};
constexpr glm::vec4 kPrimaryText{1.0f, 1.0f, 1.0f, 1.0f};
constexpr glm::vec4 kSecondaryText{0.24f, 0.29f, 0.41f, 1.0f};
const ButtonSprites kPrimarySprites{"button_normal", "button_pressed", "button_hover", "button_disabled"};
const ButtonSprites kSecondarySprites{"button_light_normal", "button_light_pressed", "button_light_hover",
                                      "button_light_disabled"};

// The lines the message wraps to, estimated from an average glyph width, so the card fits it.
int EstimatedLines(std::string_view text) {
    // Zero lines makes Build leave out the message label and the gap above it.
    if (text.empty()) return 0;
    // 34 * 0.52 = 17.68 units a character, so 30 characters (530.4) fit in 544 and 31 (548.08) do
    // not. Lengths are in bytes, so multi-byte UTF-8 text is estimated wider.
    const float glyph = kMessageSize * 0.52f;
    int lines = 0;
    std::size_t start = 0;
    // The test includes the end position so that a trailing newline adds an empty line: "a" and a
    // newline give 2.
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        float width = 0.0f;
        int wrapped = 1;
        std::size_t word = 0;
        while (word < line.size()) {
            const std::size_t space = std::min(line.find(' ', word), line.size());
            const float wordWidth = static_cast<float>(space - word) * glyph;
            // A word after the first also pays for the space before it: 20 and 10 letters need
            // 353.6 + 17.68 + 176.8 = 548.08 and wrap, while 20 and 9 need 530.4 and stay
            // together.
            const float needed = width > 0.0f ? width + glyph + wordWidth : wordWidth;
            // A word wider than the line is not broken: at the start of a line it is accepted
            // whole and counts as one line.
            if (needed > kInnerWidth && width > 0.0f) {
                ++wrapped;
                width = wordWidth;
            } else {
                width = needed;
            }
            word = space + 1;
        }
        lines += wrapped;
        start = end + 1;
    }
    return lines;
}

// Returns the label so that Build can add wrapping and a box to the message alone.
Label& AddLabel(SceneObject& object, const std::string& text, const glm::vec2& at, float size, bool bold,
                const glm::vec4& colour) {
    auto& label = object.AddComponent<Label>();
    label.text = text;
    label.position = at;
    label.size = size;
    label.bold = bold;
    label.color = colour;
    label.layer = AlertDialog::kLayer;
    return label;
}

Panel& AddPanel(SceneObject& object, const glm::vec2& centre, const glm::vec2& size, float radius,
                const glm::vec4& colour) {
    auto& panel = object.AddComponent<Panel>();
    panel.position = centre;
    panel.size = size;
    panel.cornerRadius = radius;
    panel.color = colour;
    panel.layer = AlertDialog::kLayer;
    return panel;
}

}  // namespace

AlertDialog::AlertDialog(Engine& engine) : _engine(engine) {}

void AlertDialog::Present(AlertRequest request) {
    _alerts.push_back(std::move(request));
    // A size of one means the queue was empty; later alerts wait until Close reaches them.
    if (_alerts.size() == 1) Build();
}

bool AlertDialog::Take(const InputEvent& event) {
    const bool showing = IsShowing();
    switch (event.kind) {
        case InputEvent::Kind::PointerMove:
            // Under a dialog the game's buttons show no hover: the pointer is the dialog's.
            if (showing && !event.fromTouch) _taken.push_back(event);
            return showing;
        case InputEvent::Kind::PointerDown:
        case InputEvent::Kind::PointerUp: {
            // Pointer events made up from touches: the dialog reads the finger itself.
            if (event.fromTouch) return showing;
            if (event.kind == InputEvent::Kind::PointerDown) {
                if (!showing) return false;
                // Remembered so that the matching release is taken even if the dialog has closed
                // by then.
                _ownsPointer = true;
            } else {
                // A press that began before the dialog ends in the game, which saw it begin.
                if (!_ownsPointer) return false;
                _ownsPointer = false;
            }
            _taken.push_back(event);
            return true;
        }
        case InputEvent::Kind::Touch: {
            const auto finger = std::find(_fingers.begin(), _fingers.end(), event.touch.fingerId);
            if (event.touch.phase == TouchPhase::Began) {
                if (!showing) return false;
                // The check keeps a repeated Began from listing a finger twice, which would leave
                // one entry behind after its end.
                if (finger == _fingers.end()) _fingers.push_back(event.touch.fingerId);
            } else {
                // A finger that was down before the dialog appeared is not listed, so the rest of
                // its gesture goes to the game.
                if (finger == _fingers.end()) return false;
                if (event.touch.phase == TouchPhase::Ended || event.touch.phase == TouchPhase::Canceled)
                    _fingers.erase(finger);
            }
            _taken.push_back(event);
            return true;
        }
        case InputEvent::Kind::KeyDown:
            if (showing) _taken.push_back(event);
            return showing;
        case InputEvent::Kind::Tap:
        // Used up without being kept, as the dialog has no text fields and reads touches directly.
        case InputEvent::Kind::Text: return showing;
    }
    return false;
}

void AlertDialog::Route(InputFrame& frame) {
    for (std::size_t i = 0; i < frame.Events().size(); ++i)
        if (!frame.IsUsed(i) && Take(frame.Events()[i])) frame.Use(i);
}

glm::vec2 AlertDialog::ToCanvas(const glm::vec2& screen) const {
    const CanvasLayout layout(static_cast<float>(Input::screenWidth()), static_cast<float>(Input::screenHeight()));
    return layout.ToCanvas(screen);
}

void AlertDialog::BeginFrame() {
    std::vector<InputEvent> events;
    // Takes the whole batch, so events left over when the loop stops early are dropped, not
    // replayed in the next frame.
    events.swap(_taken);
    _router.SetWidgets(_buttons);
    // Whatever follows an answer in the same frame was aimed at the dialog that closed.
    _closed = false;
    for (const InputEvent& event : events) {
        // Close may already have built the next alert, so _closed is what keeps the rest of this
        // batch off it.
        if (_closed || !IsShowing()) break;
        switch (event.kind) {
            case InputEvent::Kind::PointerMove: _router.PointerMove(ToCanvas(event.position)); break;
            case InputEvent::Kind::PointerDown:
                // One press at a time: a finger already on the dialog keeps it.
                if (!_finger) _router.PointerDown(ToCanvas(event.position));
                break;
            case InputEvent::Kind::PointerUp:
                if (!_finger) _router.PointerUp(ToCanvas(event.position));
                break;
            case InputEvent::Kind::Touch: {
                const Touch& touch = event.touch;
                // Only the first finger drives the router; others are taken from the game but do
                // nothing here.
                if (touch.phase == TouchPhase::Began && !_finger) {
                    _finger = touch.fingerId;
                    _router.PointerDown(ToCanvas(touch.position), true);
                } else if (_finger && *_finger == touch.fingerId) {
                    if (touch.phase == TouchPhase::Ended) {
                        // Cleared before the release is passed on, because that can click a button
                        // and run Close, which may build the next alert.
                        _finger.reset();
                        _router.PointerUp(ToCanvas(touch.position), true);
                    } else if (touch.phase == TouchPhase::Canceled) {
                        _finger.reset();
                        _router.PointerCancel();
                    }
                }
                break;
            }
            case InputEvent::Kind::KeyDown:
                if (event.key == KeyCode::Escape) {
                    // No code means the handler is dropped without being called.
                    Close(std::nullopt);
                } else if (!_router.Key(event.key) && event.key == KeyCode::Return && !_alerts.front().positive.empty()) {
                    Close(AlertButton::Positive);
                }
                break;
            default: break;
        }
    }
}

void AlertDialog::OnObjectDestroyed(SceneObject& object) {
    // Close nulls _root before destroying it, so this branch is for a root destroyed by something
    // else. Dropping the buttons here keeps the router from holding dead pointers.
    if (&object == _root) {
        _root = nullptr;
        _buttons.clear();
        _router.SetWidgets({});
        return;
    }
    for (auto it = _buttons.begin(); it != _buttons.end();)
        it = &(*it)->Object() == &object ? _buttons.erase(it) : it + 1;
}

void AlertDialog::Build() {
    // Needs a non-empty queue; both Present and Close check before calling. The reference holds
    // because nothing here removes the alert.
    const AlertRequest& alert = _alerts.front();
    SceneObject& root = _engine.CreateObject("Alert Dialog");
    _engine.DontDestroyOnLoad(root);
    _root = &root;
    Transform* parent = &root.GetTransform();

    const int messageLines = EstimatedLines(alert.message);
    const float titleHeight = alert.title.empty() ? 0.0f : 60.0f;
    const float messageHeight = static_cast<float>(messageLines) * kMessageLineHeight;
    // The gap exists only between a title and a message, not beside one alone.
    const float between = titleHeight > 0.0f && messageLines > 0 ? 22.0f : 0.0f;
    // Top margin, title, gap, message, space above the buttons, buttons, bottom margin. A title
    // with two message lines gives 44 + 60 + 22 + 92 + 48 + 92 + 44 = 402.
    const float cardHeight = 44.0f + titleHeight + between + messageHeight + 48.0f + kButtonHeight + 44.0f;
    const glm::vec2 centre(CanvasLayout::kWidth * 0.5f, CanvasLayout::kHeight * 0.5f);
    const float top = centre.y + cardHeight * 0.5f;

    AddPanel(_engine.CreateObject("Alert Dim", parent), centre, kDimSize, 0.0f, kDim);
    // The card's picture has its shadow inside its box: a little larger than the card it frames.
    auto& card = _engine.CreateObject("Alert Card", parent).AddComponent<Sprite>();
    card.spriteName = "panel";
    card.position = centre + glm::vec2(0.0f, -6.0f);
    card.size = glm::vec2(kCardWidth + 24.0f, cardHeight + 30.0f);
    card.layer = kLayer;

    // Runs down the card from below the top margin; y points up, so each part placed is
    // subtracted.
    float y = top - 44.0f;
    if (titleHeight > 0.0f) {
        AddLabel(_engine.CreateObject("Alert Title", parent), alert.title, {centre.x, y - titleHeight * 0.5f},
                 kTitleSize, true, kTitleColour);
        y -= titleHeight + between;
    }
    if (messageLines > 0) {
        Label& message = AddLabel(_engine.CreateObject("Alert Message", parent), alert.message,
                                  {centre.x, y - messageHeight * 0.5f}, kMessageSize, false, kMessageColour);
        message.wrapWidth = kInnerWidth;
        // Half a line taller than the estimate: two lines get 92 + 23 = 115.
        message.box = {kInnerWidth, messageHeight + kMessageLineHeight * 0.5f};
        y -= messageHeight;
    }

    const std::pair<AlertButton, const std::string*> captions[] = {{AlertButton::Positive, &alert.positive},
                                                                   {AlertButton::Negative, &alert.negative},
                                                                   {AlertButton::Neutral, &alert.neutral}};
    int count = 0;
    for (const auto& caption : captions) count += caption.second->empty() ? 0 : 1;
    // One button gets 544, two get (544 - 20) / 2 = 262 and three get (544 - 40) / 3 = 168. With
    // no captions the test avoids dividing by zero.
    const float width =
        count > 0 ? (kInnerWidth - kButtonGap * static_cast<float>(count - 1)) / static_cast<float>(count) : 0.0f;
    // The row's centre sits 44 + 46 = 90 above the card's bottom edge.
    const float buttonY = top - cardHeight + 44.0f + kButtonHeight * 0.5f;
    // Centre of the leftmost button: with two, 272 - 131 = 141 left of the middle, and the step of
    // 282 puts the other 141 right of it.
    float x = centre.x - kInnerWidth * 0.5f + width * 0.5f;
    _buttons.clear();
    for (const auto& [code, text] : captions) {
        // An empty caption leaves no hole: x moves on only for buttons that are made.
        if (text->empty()) continue;
        const bool primary = code == AlertButton::Positive;
        auto& button = _engine.CreateObject("Alert Button", parent).AddComponent<Button>();
        button.position = {x, buttonY};
        button.size = {width, kButtonHeight};
        button.layer = kLayer;
        button.sprites = primary ? kPrimarySprites : kSecondarySprites;
        button.text = *text;
        button.textSize = kButtonTextSize;
        button.textColor = primary ? kPrimaryText : kSecondaryText;
        button.isDefault = primary;
        // Captures this, so the dialog must outlive its buttons. _closed stops a second click from
        // answering again, which would take the next alert off the queue.
        button.OnClick([this, answer = code] {
            if (!_closed) Close(answer);
        });
        _buttons.push_back(&button);
        x += width + kButtonGap;
    }
    _router.SetWidgets(_buttons);
}

void AlertDialog::Close(std::optional<AlertButton> code) {
    // Moved out first, because pop_front destroys the request that holds it. The queue must not be
    // empty here.
    std::function<void(int)> handler = std::move(_alerts.front().onAnswer);
    _alerts.pop_front();
    _closed = true;
    _finger.reset();
    // The list and the router let go of the buttons before the root is destroyed.
    _buttons.clear();
    _router.SetWidgets({});
    if (_root) {
        SceneObject& root = *_root;
        _root = nullptr;
        _engine.Destroy(root);
    }
    // Posted instead of called here, where the router may still be in the middle of the click that
    // led to Close.
    if (handler && code)
        _engine.MainThread().Post([handler = std::move(handler), answer = *code] { handler(static_cast<int>(answer)); });
    // Comes last, since Build sets _root, _buttons and the router's widgets that the steps above
    // clear.
    if (!_alerts.empty()) Build();
}

}  // namespace quorvale
