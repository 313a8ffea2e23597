#pragma once
// The title's About and Privacy pages, each a modal overlay of the game scene's canvas: Info opens
// the About page (version, licence, data folder, how to report a problem), Privacy the page on
// what is kept where and what is sent where. Escape (a gamepad's B) and Close close them.
#include "platform/runtime/Behaviour.h"

namespace quorvale {

class SceneObject;

class InfoPage : public Behaviour {
public:
    enum class Kind { About, Privacy };
    // The overlay, inactive while the page is closed.
    SceneObject* Panel = nullptr;

    // Makes it the scene's page of that kind.
    void SetKind(Kind kind);
    void OnDestroy() override;

    void Open();
    void Close();
    bool IsOpen() const;

    // The running scene's page of that kind, if it has one.
    static InfoPage* Find(Kind kind);
};

}  // namespace quorvale
