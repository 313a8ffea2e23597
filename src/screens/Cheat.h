#pragma once
// The developer's stage-jump panel: a field with the current stage; submitting a stage number
// makes it the current stage (its status too, so the store names one current stage) and loads the
// game scene. Only stages 1 to the last are taken;
// anything else is refused with a message on the panel and nothing is stored. F9 opens and closes
// the panel (CheatKey, on an object that is always active); the panel is a modal overlay, so F9,
// Escape and its Close button close it and nothing under it sees the keys typed.
#include "platform/runtime/Behaviour.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvale {

class InputField;
class Label;
class SceneObject;

class Cheat : public Behaviour {
public:
    InputField* inputfield = nullptr;
    // Where a refusal is shown.
    Label* Message = nullptr;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // Reads the field: a whole stage number (optional sign, surrounding blanks) jumps there.
    void Submit();

    // The whole decimal number in the text, or nothing: "  +15 " is 15, "15a", "1.5" and "" are not.
    static std::optional<long long> ParseWhole(std::string_view text);
    // The refusal for a text, or empty when it names a stage.
    static std::string Refusal(std::string_view text);

private:
    bool _filled = false;
};

// Opens the stage-jump panel on F9, when nothing above the shortcuts took the key.
class CheatKey : public Behaviour {
public:
    SceneObject* Panel = nullptr;

    void Update() override;
};

}  // namespace quorvale
