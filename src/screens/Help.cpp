#include "screens/Help.h"

#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/UiSystem.h"

namespace quorvale {

namespace {
HelpPage* g_current = nullptr;
}

void HelpPage::Awake() { g_current = this; }

void HelpPage::OnDestroy() {
    if (g_current == this) g_current = nullptr;
}

void HelpPage::Update() {
    if (!Panel) return;
    if (Input::GetKeyDown(KeyCode::Escape) && IsOpen()) {
        Close();
        return;
    }
    if (!Input::GetKeyDown(KeyCode::F1)) return;
    if (UiSystem* ui = UiSystem::Current(); ui && ui->IsTyping()) return;
    if (IsOpen()) Close();
    else Open();
}

void HelpPage::Open() {
    if (Panel) Panel->SetActive(true);
}

void HelpPage::Close() {
    if (!IsOpen()) return;
    Panel->SetActive(false);
    _closedOnFrame = Time::frameCount();
}

bool HelpPage::IsOpen() const { return Panel && Panel->ActiveSelf(); }

HelpPage* HelpPage::Current() { return g_current; }

bool HelpPage::TookEscape() {
    const HelpPage* page = g_current;
    return page && (page->IsOpen() || page->_closedOnFrame == Time::frameCount());
}

void HelpButton::OnClickButton() {
    if (HelpPage* page = HelpPage::Current()) page->Open();
}

}  // namespace quorvale
