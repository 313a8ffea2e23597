/*
 * Parses short scripts of timed input events and checks the events, the error messages and the
 * order in which they are handed out. Parse and Load return something false on failure and put the
 * reason in the error string. A parsed script is then driven by a clock the test supplies: TakeDue
 * returns what has come due, and a settle blocks everything behind it until EndSettle is called
 * with the current time.
 */
#include "platform/window/InputScript.h"
#include "support/TestName.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvale {
namespace {

TEST(InputScript, ReadsEveryKindOfEvent) {
    std::string error;
    // Fifteen lines give thirteen events, since the comment and the blank line yield none. The
    // swipe line ends in a carriage return and the screenshot line has spaces on both sides, so
    // both kinds of stray whitespace must be dropped.
    const auto script = InputScript::Parse(
        "# stage one\n"
        "\n"
        "0.5 key Right\n"
        "1   swipe U\r\n"
        "1.5 touch-and-mouse swipe L\n"
        "1.5 mouse swipe D\n"
        "2 doubletap\n"
        "  2.5   screenshot shots/at rest.png  \n"
        "3 quit\n"
        "3.5 click 375 120.5\n"
        "3.6 hover -10 1400\n"
        "3.7 key Tab\n"
        "3.8 key Space\n"
        "3.9 state out/state now.json\n"
        "4.0 type 15 or so\n",
        error);
    ASSERT_TRUE(script) << error;
    const auto& e = script->Events();
    // Stops the test here on a wrong count, because the checks below index up to e[12].
    ASSERT_EQ(e.size(), 13u);
    EXPECT_EQ(e[12].kind, ScriptEvent::Kind::Type);
    EXPECT_EQ(e[12].text, "15 or so");
    EXPECT_EQ(e[11].kind, ScriptEvent::Kind::State);
    EXPECT_EQ(e[11].file, "out/state now.json");
    EXPECT_EQ(e[7].kind, ScriptEvent::Kind::Click);
    EXPECT_FLOAT_EQ(e[7].x, 375.0f);
    EXPECT_FLOAT_EQ(e[7].y, 120.5f);
    EXPECT_EQ(e[8].kind, ScriptEvent::Kind::Hover);
    EXPECT_FLOAT_EQ(e[8].x, -10.0f) << "points off the canvas are allowed (the letterbox)";
    EXPECT_EQ(e[9].key, KeyCode::Tab);
    EXPECT_EQ(e[10].key, KeyCode::Space);
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Key);
    EXPECT_EQ(e[0].key, KeyCode::Right);
    EXPECT_DOUBLE_EQ(e[0].time, 0.5);
    EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Swipe);
    EXPECT_EQ(e[1].direction, 'U');
    // A swipe with no device in front of it counts as touch.
    EXPECT_EQ(e[1].device, ScriptEvent::Device::Touch);
    EXPECT_EQ(e[2].device, ScriptEvent::Device::TouchAndMouse);
    EXPECT_EQ(e[2].direction, 'L');
    EXPECT_EQ(e[3].device, ScriptEvent::Device::Mouse);
    EXPECT_EQ(e[4].kind, ScriptEvent::Kind::DoubleTap);
    EXPECT_EQ(e[5].kind, ScriptEvent::Kind::Screenshot);
    // The space inside the path survives; the ones around it do not.
    EXPECT_EQ(e[5].file, "shots/at rest.png");
    EXPECT_EQ(e[6].kind, ScriptEvent::Kind::Quit);
    EXPECT_EQ(e[6].line, 9);
}

// A faulty script line and a fragment its error message must contain.
struct BadLine {
    const char* text;
    const char* error;
};

class InputScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(InputScriptErrors, NameTheLineAndWhatIsWrong) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse(std::string("0 key Up\n") + GetParam().text + "\n", error));
    EXPECT_EQ(error.rfind("line 2: ", 0), 0u) << error;
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// Each case is named after its script line, so two cases need texts that still differ after
// TestName, as GoogleTest rejects duplicate names.
INSTANTIATE_TEST_SUITE_P(
    Lines, InputScriptErrors,
    ::testing::Values(BadLine{"soon key Up", "not a time"}, BadLine{"-1 key Up", "not a time"},
                      BadLine{"1.2.3 quit", "not a time"}, BadLine{"1", "no event"}, BadLine{"1 jump", "unknown event"},
                      BadLine{"1 key", "needs a key"}, BadLine{"1 key Spacebar", "unknown key 'Spacebar'"},
                      BadLine{"1 click 10", "needs a canvas point"}, BadLine{"1 click ten 10", "not a canvas point"},
                      BadLine{"1 hover 1 2 3", "unexpected '3'"},
                      BadLine{"1 swipe", "needs a direction"}, BadLine{"1 swipe X", "unknown swipe direction"},
                      BadLine{"1 swipe RL", "unknown swipe direction"},
                      BadLine{"1 touch-and-mouse L", "followed by swipe"}, BadLine{"1 screenshot", "needs a file"}, BadLine{"1 state", "needs a file"}, BadLine{"1 type", "needs some text"},
                      BadLine{"1 quit now", "unexpected 'now'"}, BadLine{"1 settle soon", "unexpected 'soon'"}, BadLine{"1 key Up Down", "unexpected 'Down'"}),
    [](const ::testing::TestParamInfo<BadLine>& param) { return test::TestName(param.param.text); });

TEST(InputScript, TimesMayRepeatButNeverGoBack) {
    std::string error;
    EXPECT_TRUE(InputScript::Parse("1 key Up\n1 key Down\n", error)) << error;
    EXPECT_FALSE(InputScript::Parse("2 key Up\n1 key Down\n", error));
    EXPECT_NE(error.find("line 2: the time goes back"), std::string::npos) << error;
}

TEST(InputScript, HandsOutEachEventOnceWhenItIsDue) {
    std::string error;
    auto script = InputScript::Parse("0 key Up\n1 key Down\n1 key Left\n2 quit\n", error);
    ASSERT_TRUE(script);
    EXPECT_EQ(script->TakeDue(0.0).size(), 1u);
    EXPECT_TRUE(script->TakeDue(0.5).empty());
    // The clock jumps past both events at 1, so one call returns them together, in script order.
    const auto due = script->TakeDue(1.7);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[1].key, KeyCode::Left);
    EXPECT_FALSE(script->IsFinished());
    EXPECT_EQ(script->TakeDue(10.0).size(), 1u);
    EXPECT_TRUE(script->IsFinished());
}

TEST(InputScript, ASettleHoldsTheScriptAndTheLinesAfterItCountFromItsEnd) {
    std::string error;
    // With the first settle ended at 9.0, the key and the second settle both fall at 9.0 + 0.2 =
    // 9.2. That settle ends at 12.0, so quit at 0 is due at 12.0 itself.
    auto script = InputScript::Parse("0.5 key Up\n1 settle\n0.2 key Down\n0.2 settle\n0 quit\n", error);
    ASSERT_TRUE(script) << error;
    EXPECT_FALSE(InputScript::Parse("1 settle\n0.5 key Up\n0.4 key Down\n", error)) << "after a settle times still never go back";
    EXPECT_NE(error.find("line 3: the time goes back"), std::string::npos) << error;

    EXPECT_EQ(script->TakeDue(1.5).size(), 1u) << "the key before the settle, not the key after it";
    EXPECT_TRUE(script->IsSettling());
    EXPECT_EQ(script->SettleLine(), 2);
    // The answer is the time last passed to TakeDue, not the settle's own time of 1.
    EXPECT_DOUBLE_EQ(script->NextTime(), 1.5) << "while settling the script is due, so the loop keeps running frames";
    EXPECT_TRUE(script->TakeDue(9.0).empty()) << "nothing is due until the settle ends";
    EXPECT_FALSE(script->IsFinished());
    script->EndSettle(9.0);
    EXPECT_DOUBLE_EQ(script->NextTime(), 9.2);
    EXPECT_TRUE(script->TakeDue(9.1).empty());
    const auto due = script->TakeDue(9.2);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].key, KeyCode::Down);
    EXPECT_TRUE(script->IsSettling()) << "the second settle came due in the same step";
    script->EndSettle(12.0);
    const auto last = script->TakeDue(12.0);
    ASSERT_EQ(last.size(), 1u);
    EXPECT_EQ(last[0].kind, ScriptEvent::Kind::Quit);
    EXPECT_TRUE(script->IsFinished());
}

TEST(InputScript, AMissingFileIsAnErrorNamingIt) {
    std::string error;
    EXPECT_FALSE(InputScript::Load("/nonexistent/moves.txt", error));
    EXPECT_NE(error.find("/nonexistent/moves.txt"), std::string::npos);
}

}  // namespace
}  // namespace quorvale
