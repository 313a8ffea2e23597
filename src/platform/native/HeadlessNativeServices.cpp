/*
 * Records alerts, pages and vibrations in lists instead of performing them. AnswerAlert plays the
 * part of the user: it picks the newest open alert and sends the answer through the engine's
 * main-thread queue, so the alert's handler does not run inside the call.
 */
#include "platform/native/HeadlessNativeServices.h"

#include "platform/runtime/Engine.h"

#include <cassert>
#include <thread>
#include <utility>

namespace quorvale {

HeadlessNativeServices::HeadlessNativeServices(std::string packageId) : _packageId(std::move(packageId)) {}

void HeadlessNativeServices::ShowAlert(std::string_view title, std::string_view message, std::string_view positive,
                                       std::string_view negative, std::string_view neutral,
                                       std::function<void(int buttonCode)> onAnswer) {
    _alerts.push_back({std::string(title), std::string(message), std::string(positive), std::string(negative),
                       std::string(neutral)});
    // Added in step with _alerts, empty handlers included, so that one index fits both lists.
    _handlers.push_back(std::move(onAnswer));
}

void HeadlessNativeServices::OpenStorePage(std::string_view packageId) {
    _pages.push_back({OpenedPage::Kind::Store, std::string(packageId)});
}

void HeadlessNativeServices::OpenWebPage(std::string_view url) {
    _pages.push_back({OpenedPage::Kind::Web, std::string(url)});
}

bool HeadlessNativeServices::Vibrate(std::int64_t milliseconds) {
    // A failing vibrator leaves no record.
    if (_vibratorFails) return false;
    _vibrations.push_back(milliseconds);
    return true;
}

bool HeadlessNativeServices::HasPendingAlert() const {
    for (const ShownAlert& alert : _alerts)
        if (!alert.answered) return true;
    return false;
}

bool HeadlessNativeServices::AnswerAlert(int buttonCode) {
    // The dialog shown last is the one on top.
    std::size_t index = _alerts.size();
    while (index > 0 && _alerts[index - 1].answered) --index;
    if (index == 0) return false;
    // The index was one past the open alert. With three alerts and the last one answered, it stops
    // at 2 and becomes 1.
    --index;
    _alerts[index].answered = true;

    Engine* engine = Engine::Current();
    assert(engine && "a dialog answer needs an engine to deliver it");
    if (!engine) return false;
    std::function<void(int)> handler = std::move(_handlers[index]);
    // An alert without a handler still counts as answered.
    if (!handler) return true;
    MainThreadQueue& queue = engine->MainThread();
    // Posts from another thread, as a system dialog might. The join below keeps the captured
    // references valid and ensures the answer is queued before this returns.
    std::thread interfaceThread([&queue, &handler, buttonCode] {
        queue.Post([handler = std::move(handler), buttonCode] { handler(buttonCode); });
    });
    interfaceThread.join();
    return true;
}

}  // namespace quorvale
