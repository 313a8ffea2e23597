/*
 * Keeps one registered page per kind in a static table, and shows or hides a page by switching its
 * panel.
 */
#include "screens/InfoPage.h"

#include "platform/runtime/SceneObject.h"

namespace quorvale {

namespace {
// Indexed by Kind, so a new kind needs another slot.
InfoPage* g_pages[2] = {nullptr, nullptr};
}

void InfoPage::SetKind(Kind kind) { g_pages[static_cast<int>(kind)] = this; }

void InfoPage::OnDestroy() {
    for (InfoPage*& page : g_pages)
        if (page == this) page = nullptr;
}

void InfoPage::Open() {
    if (Panel) Panel->SetActive(true);
}

void InfoPage::Close() {
    if (IsOpen()) Panel->SetActive(false);
}

bool InfoPage::IsOpen() const { return Panel && Panel->ActiveSelf(); }

InfoPage* InfoPage::Find(Kind kind) { return g_pages[static_cast<int>(kind)]; }

}  // namespace quorvale
