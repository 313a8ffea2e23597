/*
 * Reads a text script into a list of timed events and hands them out as the clock reaches them.
 * Parse checks one line at a time and gives up at the first bad one, while Load adds the file
 * reading and puts the path in front of the error. Afterwards TakeDue moves a single position
 * forward through the list, so an event is taken once. A settle blocks that position until
 * EndSettle, which also makes its own time the new zero for the lines that follow.
 */
#include "platform/window/InputScript.h"

#include "platform/files/InputFile.h"
#include <limits>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <cmath>

namespace quorvale {

namespace {

// Runs of blanks count as one separator, so no word is empty. The words are views into the line
// and hold only as long as its text does.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// The whole word has to be a number, so "1.5s" is refused. The finite test is needed because
// from_chars also accepts "inf" and "nan".
std::optional<double> ParseSeconds(std::string_view word) {
    double value = 0.0;
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (status != std::errc() || end != word.data() + word.size() || !std::isfinite(value) || value < 0.0)
        return std::nullopt;
    return value;
}

// Unlike a time, a coordinate may be negative.
std::optional<float> ParseCoordinate(std::string_view word) {
    float value = 0.0f;
    const auto [end, status] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (status != std::errc() || end != word.data() + word.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// Names match exactly, including case: "right" gives None, which Parse reports as an unknown key.
KeyCode InputScript::KeyNamed(std::string_view name) {
    struct Named {
        std::string_view name;
        KeyCode key;
    };
    static constexpr Named kKeys[] = {{"Right", KeyCode::Right}, {"Left", KeyCode::Left},   {"Up", KeyCode::Up},
                                      {"Down", KeyCode::Down},   {"W", KeyCode::W},         {"A", KeyCode::A},
                                      {"S", KeyCode::S},         {"D", KeyCode::D},         {"Escape", KeyCode::Escape},
                                      {"Return", KeyCode::Return}, {"R", KeyCode::R},       {"F11", KeyCode::F11},
                                      {"F12", KeyCode::F12},
                                      {"F9", KeyCode::F9},
                                      {"H", KeyCode::H},
                                      {"F1", KeyCode::F1},
                                      {"Tab", KeyCode::Tab},     {"Space", KeyCode::Space}, {"Backspace", KeyCode::Backspace},
                                      {"BackTab", KeyCode::BackTab},
                                      {"1", KeyCode::Digit1}, {"2", KeyCode::Digit2}, {"3", KeyCode::Digit3},
                                      {"4", KeyCode::Digit4}, {"5", KeyCode::Digit5}, {"6", KeyCode::Digit6},
                                      {"Z", KeyCode::Z}, {"Y", KeyCode::Y}, {"C", KeyCode::C}, {"P", KeyCode::P},
                                      {"Delete", KeyCode::Delete}};
    for (const Named& named : kKeys)
        if (named.name == name) return named.key;
    return KeyCode::None;
}

std::optional<InputScript> InputScript::Parse(std::string_view text, std::string& error) {
    InputScript script;
    double previous = 0.0;
    int number = 0;
    while (!text.empty()) {
        const std::size_t newline = text.find('\n');
        const std::string_view raw = text.substr(0, newline);
        // The last line may lack a newline; then all remaining text is removed, which ends the
        // loop.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        ++number;
        const std::string_view line = Trim(raw);
        if (line.empty() || line.front() == '#') continue;
        // Returns nullopt so that a caller can set the error and leave Parse in one statement.
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        };
        // The line is trimmed and not empty here, so there is at least one word and words[0] is
        // valid.
        const auto words = Words(line);
        const auto time = ParseSeconds(words[0]);
        if (!time) return fail(std::string(1, '\'').append(words[0]).append("' is not a time in seconds"));
        if (*time < previous) return fail("the time goes back from " + std::to_string(previous));
        previous = *time;
        if (words.size() < 2) return fail("no event after the time");

        ScriptEvent event;
        event.time = *time;
        event.line = number;
        const std::string_view verb = words[1];
        // Number of words the line may have, counting time and verb; each branch raises it to fit
        // its event. "3.0 quit now" has three words against 2, so 'now' is reported after the
        // branches.
        std::size_t expected = 2;
        if (verb == "pad") {
            expected = 3;
            static constexpr std::string_view kPad[] = {"A", "B", "Y", "Start", "Up", "Down", "Left", "Right"};
            if (words.size() < 3 || std::find(std::begin(kPad), std::end(kPad), words[2]) == std::end(kPad))
                return fail("pad needs a button: A B Y Start Up Down Left Right");
            event.kind = ScriptEvent::Kind::Pad;
            event.text = std::string(words[2]);
        } else if (verb == "key") {
            expected = 3;
            if (words.size() < 3) return fail("key needs a key name");
            event.kind = ScriptEvent::Kind::Key;
            event.key = KeyNamed(words[2]);
            if (event.key == KeyCode::None) return fail("unknown key '" + std::string(words[2]) + "'");
        } else if (verb == "swipe" || verb == "touch-and-mouse" || verb == "mouse") {
            std::size_t at = 2;
            event.kind = ScriptEvent::Kind::Swipe;
            event.device = verb == "swipe" ? ScriptEvent::Device::Touch
                           : verb == "mouse" ? ScriptEvent::Device::Mouse
                                             : ScriptEvent::Device::TouchAndMouse;
            if (verb != "swipe") {
                if (words.size() < 3 || words[2] != "swipe") return fail(std::string(verb) + " is followed by swipe");
                at = 3;
            }
            // In "1.0 swipe R" the direction is word 2 and three words are expected; in "1.6 mouse
            // swipe U" it is word 3 and four are expected.
            expected = at + 1;
            if (words.size() < expected) return fail("swipe needs a direction: R, L, U or D");
            const std::string_view direction = words[at];
            // The length is tested first, so direction[0] is read only from a word of exactly one
            // character.
            if (direction.size() != 1 || std::string_view("RLUD").find(direction[0]) == std::string_view::npos)
                return fail("unknown swipe direction '" + std::string(direction) + "'; use R, L, U or D");
            event.direction = direction[0];
        } else if (verb == "doubletap") {
            event.kind = ScriptEvent::Kind::DoubleTap;
        } else if (verb == "screenshot" || verb == "state") {
            event.kind = verb == "screenshot" ? ScriptEvent::Kind::Screenshot : ScriptEvent::Kind::State;
            // The file is the rest of the line, so names may hold spaces.
            const std::size_t verbAt = line.find(verb, words[0].size());
            // Cut from the line rather than the word list, which would lose the blanks: "2.5
            // screenshot my shot.png" gives "my shot.png".
            const std::string_view file = Trim(line.substr(verbAt + verb.size()));
            if (file.empty()) return fail(std::string(verb) + " needs a file name");
            event.file = std::filesystem::path(std::string(file));
            // The name may span several words, so the count is set to match and the check for
            // extra words passes.
            expected = words.size();
        } else if (verb == "click" || verb == "hover") {
            expected = 4;
            event.kind = verb == "click" ? ScriptEvent::Kind::Click : ScriptEvent::Kind::Hover;
            if (words.size() < 4) return fail(std::string(verb) + " needs a canvas point: X Y");
            const auto x = ParseCoordinate(words[2]), y = ParseCoordinate(words[3]);
            if (!x || !y) return fail("'" + std::string(words[2]) + " " + std::string(words[3]) + "' is not a canvas point");
            event.x = *x;
            event.y = *y;
        } else if (verb == "type") {
            event.kind = ScriptEvent::Kind::Type;
            // The text is the rest of the line after one blank, so it may hold blanks itself.
            const std::size_t verbAt = line.find(verb, words[0].size());
            std::string_view rest = line.substr(verbAt + verb.size());
            // Just the one separating blank goes, so a second one is typed. Blanks at the end of
            // the line were already trimmed and are not typed.
            if (!rest.empty()) rest.remove_prefix(1);
            if (rest.empty()) return fail("type needs some text");
            event.text = std::string(rest);
            expected = words.size();
        } else if (verb == "quit") {
            event.kind = ScriptEvent::Kind::Quit;
        } else if (verb == "settle") {
            event.kind = ScriptEvent::Kind::Settle;
            // The lines after it count from the rest it waits for.
            previous = 0.0;
        } else {
            return fail("unknown event '" + std::string(verb) + "'");
        }
        if (words.size() > expected) return fail("unexpected '" + std::string(words[expected]) + "'");
        script._events.push_back(std::move(event));
    }
    return script;
}

std::optional<InputScript> InputScript::Load(const std::filesystem::path& path, std::string& error) {
    std::string text;
    if (!ReadInputFile(path, MAX_SCRIPT_BYTES, text, error)) {
        // The error text on the right is read before the assignment replaces it, so the reason for
        // the failure is kept at the end.
        error = "cannot read " + path.string() + ": " + error;
        return std::nullopt;
    }
    auto script = Parse(text, error);
    // Gives the form "path: line N: what is wrong".
    if (!script) error = path.string() + ": " + error;
    return script;
}

// Returns copies in script order, and several at once if a long frame passed more than one time.
// Events ahead of a settle are still returned by the call that meets it; the settle itself is not
// in the list but shows through IsSettling.
std::vector<ScriptEvent> InputScript::TakeDue(double seconds) {
    std::vector<ScriptEvent> due;
    while (!_settling && _next < _events.size() && _events[_next].time + _offset <= seconds) {
        const ScriptEvent& event = _events[_next++];
        if (event.kind == ScriptEvent::Kind::Settle) {
            _settling = true;
            _settleLine = event.line;
            // This is the time of the call, which may be later than the settle's own line asks
            // for.
            _settleStarted = seconds;
            break;
        }
        due.push_back(event);
    }
    return due;
}

double InputScript::NextTime() const {
    // This moment has already been reached. A due time of zero or less makes FramePacer::Next plan
    // frames at the target rate, without sleeping.
    if (_settling) return _settleStarted;
    // Infinity after the last event means a finished script puts no limit on a wait.
    return _next < _events.size() ? _events[_next].time + _offset : std::numeric_limits<double>::infinity();
}

void InputScript::EndSettle(double seconds) {
    // Without a pending settle the offset must stay as it is, or the remaining events would shift.
    if (!_settling) return;
    _settling = false;
    // If the settle ends at 7.2 s, a following line marked 0.5 comes due at 7.7 s.
    _offset = seconds;
}

}  // namespace quorvale
