/*
 * Keeps a pointer to the page that awoke last, through which the help buttons reach it, and opens
 * or closes by switching the panel object.
 */
#include "screens/Help.h"

#include "platform/input/Input.h"
#include "platform/runtime/Engine.h"
#include "platform/runtime/SceneObject.h"

namespace quorvale {

namespace {
HelpPage* g_current = nullptr;
}

void HelpPage::Awake() { g_current = this; }

void HelpPage::OnDestroy() {
    // A newer page may have registered already; its pointer must survive.
    if (g_current == this) g_current = nullptr;
}

void HelpPage::Update() {
    if (Panel && Input::TakeKeyDown(KeyCode::F1)) Open();
}

void HelpPage::Open() {
    if (Panel) Panel->SetActive(true);
}

void HelpPage::Close() {
    if (IsOpen()) Panel->SetActive(false);
}

bool HelpPage::IsOpen() const { return Panel && Panel->ActiveSelf(); }

HelpPage* HelpPage::Current() { return g_current; }

void HelpButton::OnClickButton() {
    if (HelpPage* page = HelpPage::Current()) page->Open();
}

}  // namespace quorvale
