#pragma once
// What the desktop services hand an alert to: the window's in-game dialog shows it and answers it.
#include "platform/native/NativeServices.h"

#include <functional>
#include <string>

namespace quorvale {

struct AlertRequest {
    std::string title;
    std::string message;
    // An empty caption leaves that button out.
    std::string positive;
    std::string negative;
    std::string neutral;
    // Receives the chosen AlertButton code on the main thread, once the dialog has closed.
    std::function<void(int buttonCode)> onAnswer;
};

class AlertPresenter {
public:
    virtual ~AlertPresenter() = default;
    // Shows the alert, or queues it behind the one on screen.
    virtual void Present(AlertRequest request) = 0;
};

}  // namespace quorvale
