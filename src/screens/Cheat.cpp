/*
 * Makes a typed stage number the current stage and loads the game scene. Submit, reached through
 * the field's submit callback, first asks Refusal, which parses the text with ParseWhole and
 * checks the range; a refusal goes to Message and nothing is stored. Enabling and disabling the
 * panel take and give back the keyboard focus.
 */
#include "screens/Cheat.h"
#include "platform/i18n/Translation.h"

#include "platform/input/Input.h"
#include "platform/render/Label.h"
#include "platform/runtime/SceneObject.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"
#include "progress/UserData.h"
#include "screens/SceneNames.h"
#include "screens/SceneNavigator.h"

#include <fmt/format.h>

#include <cctype>
#include <limits>

namespace quorvale {

namespace {
// isspace is undefined for negative char values, so the bytes of non-ASCII text are cast first.
bool IsBlank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
}  // namespace

std::optional<long long> Cheat::ParseWhole(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A lone sign ends here. Blanks after a sign fail the digit test below, so "- 5" is no number.
    if (text.empty()) return std::nullopt;
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        // Far past any stage number: keep it large without overflowing.
        if (value < std::numeric_limits<long long>::max() / 10 - 10) value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

std::string Cheat::Refusal(std::string_view text) {
    const std::optional<long long> number = ParseWhole(text);
    if (!number) return Tr("Type a stage number.");
    if (*number < 1 || *number > UserData::MAX_STAGE) return fmt::format(fmt::runtime(Tr("Stages go from 1 to {}.")), UserData::MAX_STAGE);
    return "";
}

void Cheat::Awake() {
    if (inputfield) inputfield->OnSubmit([this](const std::string&) { Submit(); });
}

void Cheat::OnEnable() {
    if (Message) Message->text.clear();
    if (!inputfield) return;
    // The field takes the keyboard at once, so a number can be typed straight away.
    if (UiSystem* ui = UiSystem::Current()) ui->Router().FocusField(inputfield);
    // Filled on the first opening only: later openings keep what was typed.
    if (_filled) return;
    _filled = true;
    inputfield->text = std::to_string(UserData::GetCurrentStage());
}

void Cheat::OnDisable() {
    UiSystem* ui = UiSystem::Current();
    // Focus is released only when this field holds it, so another field's focus is left alone.
    if (ui && inputfield && ui->Router().FocusedField() == inputfield) ui->Router().FocusField(nullptr);
}

void Cheat::Submit() {
    if (!inputfield) return;
    const std::string refusal = Refusal(inputfield->text);
    if (Message) Message->text = refusal;
    if (!refusal.empty()) return;
    // An empty refusal means the text parsed and lies in 1 to MAX_STAGE, so the optional holds a
    // value here.
    UserData::ChooseStage(static_cast<int>(*ParseWhole(inputfield->text)));
    if (SceneNavigator* navigator = SceneNavigator::Instance()) navigator->LoadScene(SceneNames::Game);
}

void CheatKey::Update() {
    if (Panel && Input::TakeKeyDown(KeyCode::F9)) Panel->SetActive(true);
}

}  // namespace quorvale
