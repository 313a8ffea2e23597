#pragma once
// A short notice drawn in the game, at the bottom of the canvas above the board and the panels:
// what a screenshot saved, what is on the clipboard, a page that could not be opened. It takes no
// input and goes by itself after a few seconds; a new notice replaces the one on screen. Its
// objects belong to the persistent scene, so a scene load leaves it up.
#include "platform/runtime/Engine.h"

#include <string>

namespace quorvale {

class NoticeBar : public EngineSystem {
public:
    // Above the game's panels, below the dialog.
    static constexpr int kLayer = 99;
    static constexpr float kSeconds = 6.0f;

    explicit NoticeBar(Engine& engine) : _engine(engine) {}

    void Show(std::string text);
    bool IsShowing() const { return _root != nullptr; }
    // The notice on screen; empty when none is.
    const std::string& Text() const { return _text; }

    void BeginFrame() override;
    void OnObjectDestroyed(SceneObject& object) override;
    double SecondsUntilDue() const override;

private:
    void Hide();

    Engine& _engine;
    SceneObject* _root = nullptr;
    std::string _text;
    float _until = 0.0f;
};

}  // namespace quorvale
