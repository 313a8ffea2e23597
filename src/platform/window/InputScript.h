#pragma once
// Timed input for end-to-end runs of the window. A text file, one event a line; blank lines and
// lines starting with '#' are skipped. Each line is a time in seconds since the window's first
// frame, then the event:
//     0.5  key Right                   a key press: Right Left Up Down W A S D Escape Return R F9 F11 F12
//                                      Tab BackTab (Shift+Tab) Space Backspace, and the editor's
//                                      1 to 6, Z Y C P Delete
//     0.6  pad A                       a game controller's button, sent through the window as a
//                                      controller event: A B Y Start Up Down Left Right
//     1.0  swipe R                     a touch swiping 100 points from the window's centre (R L U D);
//                                      it begins that frame and ends the next
//     1.5  touch-and-mouse swipe L     the same swipe also reported as a pointer press made from a
//                                      touch, as a touch screen reports it
//     1.6  mouse swipe U               the swipe made with the pointer button instead
//     2.0  doubletap                   a double tap
//     2.2  click 375 520               a left click at a point of the 750 x 1334 UI canvas (origin
//                                      bottom-left, y up): the pointer moves there and presses that
//                                      frame, and releases the next, sent through the window as
//                                      mouse events at the window position the canvas is drawn at
//     2.3  hover 375 520               the pointer moves to a canvas point without pressing
//     2.5  screenshot shot.png         writes that frame, once drawn, as PNG (relative to the
//                                      working folder)
//     2.6  state now.json              writes how the game stands after that frame as JSON (what the
//                                      run's state writer reports: scene, panels, stage, switches…)
//     2.7  type 15                     types the text (the rest of the line) as the keyboard would
//     3.0  quit                        ends the run after that frame
//     3.1  settle                      holds the script until the game is at rest (nothing moving,
//                                      fading, loading or due within kSettleHorizon seconds; the
//                                      decorations and a running clock do not count), at most
//                                      kLongestSettle seconds; the lines after it count their
//                                      times from the frame it came to rest in
// Times never go back: each line's time is at least the one before it (after a settle, at least 0).
#include "platform/input/Input.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvale {

struct ScriptEvent {
    enum class Kind { Key, Swipe, DoubleTap, Screenshot, Quit, Click, Hover, State, Type, Pad, Settle };
    enum class Device { Touch, TouchAndMouse, Mouse };

    double time = 0.0;  // seconds since the first frame, or since the settle before it
    Kind kind = Kind::Key;
    KeyCode key = KeyCode::None;
    char direction = 'R';  // R, L, U or D for a swipe
    Device device = Device::Touch;
    std::filesystem::path file;  // a screenshot's or state's file
    float x = 0.0f, y = 0.0f;    // a click's or hover's canvas point
    std::string text;            // typed text
    int line = 0;
};

class InputScript {
public:
    // Swipes cover this many points.
    static constexpr float kSwipeLength = 100.0f;
    // Longer script files are refused unread.
    static constexpr std::size_t MAX_SCRIPT_BYTES = 1 << 20;
    // A settle waits at most this many seconds for the game to come to rest.
    static constexpr double kLongestSettle = 20.0;
    // At rest, nothing timed is due within this many seconds: longer waits (an ad's cooldown, the
    // analytics' next batch) are the game standing still, shorter ones (a panel shown a second
    // after a clear) are part of what the settle waits for.
    static constexpr double kSettleHorizon = 5.0;

    // Parses a script; on the first bad line, nothing, with "line N: what is wrong" in error.
    static std::optional<InputScript> Parse(std::string_view text, std::string& error);
    // Reads and parses a file; a file that cannot be read, is no regular file or is larger than
    // MAX_SCRIPT_BYTES is an error naming it.
    static std::optional<InputScript> Load(const std::filesystem::path& path, std::string& error);
    // The game's key of a name as scripts spell it ("Right", "Return", "F12"…), or None.
    static KeyCode KeyNamed(std::string_view name);

    const std::vector<ScriptEvent>& Events() const { return _events; }
    // The events due by `seconds` (since the first frame) that were not taken before, in order.
    // A settle that comes due stops there: nothing more is due until EndSettle.
    std::vector<ScriptEvent> TakeDue(double seconds);
    bool IsFinished() const { return _next >= _events.size() && !_settling; }
    // The time of the next event not yet taken (while settling, when the settle came due), or infinity.
    double NextTime() const;
    // Whether a settle came due and waits for the game to come to rest; its line and when it came due.
    bool IsSettling() const { return _settling; }
    int SettleLine() const { return _settleLine; }
    double SettleStarted() const { return _settleStarted; }
    // Ends the settle: the lines after it count from `seconds`.
    void EndSettle(double seconds);

private:
    std::vector<ScriptEvent> _events;
    std::size_t _next = 0;
    // When the current stretch of lines (the whole script, or the lines after a settle) starts.
    double _offset = 0.0;
    bool _settling = false;
    int _settleLine = 0;
    double _settleStarted = 0.0;
};

}  // namespace quorvale
