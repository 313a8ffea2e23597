/*
 * Reads the current stage once, in Start, and lights one picture per digit in the display that
 * fits.
 */
#include "screens/StageNumberController.h"

#include "platform/runtime/SceneObject.h"
#include "progress/UserData.h"

#include <string>

namespace quorvale {

namespace {

void Light(const std::vector<SceneObject*>& pictures, char digit) {
    // '7' - '0' is 7; an index without a picture lights nothing.
    const int index = digit - '0';
    if (index >= 0 && index < static_cast<int>(pictures.size()) && pictures[index]) pictures[index]->SetActive(true);
}

}  // namespace

void StageNumberController::Start() {
    _stage = UserData::GetCurrentStage();
    const std::string digits = std::to_string(_stage);
    if (_stage > 99) {
        if (Digit3) Digit3->SetActive(true);
        Light(D3, digits[0]);
        Light(D4, digits[1]);
        Light(D5, digits[2]);
        return;
    }
    if (Digit2) Digit2->SetActive(true);
    if (_stage < 10) {
        // Stage 7 has the single digit "7", so the tens place gets its 0 here.
        Light(D1, '0');
        Light(D2, digits[0]);
    } else {
        Light(D1, digits[0]);
        Light(D2, digits[1]);
    }
}

}  // namespace quorvale
