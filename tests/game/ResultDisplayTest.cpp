/*
 * Covers three parts of the screens: the result display with its time and stars, the switches for
 * sound, music and vibration, and the panel that jumps to a stage by number. The tests open a
 * board through the shared screens fixture, press real buttons or keys, and read sprites, labels,
 * volumes and stored values. The harness logs sounds and vibrations for the whole test, so the
 * star tests note the log sizes first and look only at what was added later.
 */
#include "audio/SoundController.h"
#include "core/Stage.h"
#include "game/ScreensFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/native/HeadlessNativeServices.h"
#include "platform/render/Label.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Sprite.h"
#include "progress/UserData.h"
#include "puzzle/GameController.h"
#include "screens/Cheat.h"
#include "screens/EndingController.h"
#include "screens/SwitchButtons.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <optional>

namespace quorvale::test {
namespace {

using ::testing::ElementsAre;

// What the result display did, frame by frame from the moment its panel showed.
struct Reveal {
    // Seconds from the start of the watch to the frame in which the sprite changed.
    float at;
    std::string sprite;
};

// Steps one frame at a time and records each change of the rating sprite's name. A display without
// a rating sprite gives an empty list.
std::vector<Reveal> WatchReveals(GameHarness& h, EndingController& ending, float seconds) {
    std::vector<Reveal> seen;
    const float shown = h.Now();
    // The name already on show is the starting point, so the initial zero-star sprite is not
    // reported as a change.
    std::string last = ending.Rating ? ending.Rating->spriteName : "";
    while (h.Now() - shown < seconds) {
        h.Step();
        if (ending.Rating && ending.Rating->spriteName != last) {
            last = ending.Rating->spriteName;
            seen.push_back({h.Now() - shown, last});
        }
    }
    return seen;
}

// Runs until the panel's display has started (the frame its panel was shown).
EndingController& WaitForPanel(GameHarness& h, SceneObject& panel) {
    while (!panel.ActiveSelf()) h.Step();
    return *panel.GetComponent<EndingController>();
}

struct RevealCase {
    const char* name;
    int stars;
    std::vector<float> times;
};

// ScreensTest is a plain fixture, so the parameter interface is mixed in separately to let the
// cases reuse it.
class Reveals : public ScreensTest, public ::testing::WithParamInterface<RevealCase> {};

TEST_P(Reveals, StarsAppearOneByOneWithSoundAndVibration) {
    const RevealCase& c = GetParam();
    Open(kClearBoard, 3, true);
    h.Swipe('R');
    while (!h.Game().IsGameClear()) h.Step();
    // The clear stored these; the panel shows a second later.
    UserData::Rating = c.stars;
    // Replaces what the clear stored while the panel is still hidden. The display reads these
    // values when it starts, so setting them any later would have no effect on it.
    UserData::PlayTime = 9.87654f;
    // The coins and the clear have already made the device vibrate, so only entries after this
    // point belong to the stars.
    const std::size_t vibrationsBefore = h.Native().Vibrations().size();
    const std::size_t soundsBefore = h.Sounds().size();
    EndingController& ending = WaitForPanel(h, *Ui().Clear.front());
    EXPECT_EQ(ending.TimerLabel->text, "9.877");
    EXPECT_EQ(ending.Rating->spriteName, "ending_rate_0");
    const std::vector<Reveal> seen = WatchReveals(h, ending, 2.0f);
    ASSERT_EQ(seen.size(), c.times.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        // Stars are due at 0.75 s and then every 0.25 s. The tolerance is one and a half frames,
        // 0.025 s, as a change is only seen at the end of a step.
        EXPECT_NEAR(seen[i].at, c.times[i], 1.5f / 60.0f) << i;
        EXPECT_EQ(seen[i].sprite, "ending_rate_" + std::to_string(i + 1));
    }
    const std::vector<std::int64_t> vibrations(h.Native().Vibrations().begin() + static_cast<long>(vibrationsBefore),
                                               h.Native().Vibrations().end());
    EXPECT_EQ(vibrations, std::vector<std::int64_t>(c.times.size(), 50));
    // Counted by name, so that other sounds in the same span do not matter.
    const auto rates = std::count(h.Sounds().begin() + static_cast<long>(soundsBefore), h.Sounds().end(), "PlayRate");
    EXPECT_EQ(rates, static_cast<long>(c.times.size()));
}

INSTANTIATE_TEST_SUITE_P(Stars, Reveals,
                         ::testing::Values(RevealCase{"Three", 3, {0.75f, 1.0f, 1.25f}},
                                           RevealCase{"One", 1, {0.75f}}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ScreensTest, TheGameOverDisplayShowsTheTimeAndNoStars) {
    Open(kLoseBoard, 3, true);
    h.Swipe('R');
    EndingController& ending = WaitForPanel(h, *Ui().Over.front());
    EXPECT_EQ(ending.TimerLabel->text, EndingController::TimeText(UserData::PlayTime));
    // The game-over panel has no rating sprite at all, so code shared by both panels must accept a
    // null here.
    EXPECT_EQ(ending.Rating, nullptr);
    const std::size_t sounds = h.Sounds().size();
    // Well past 1.25 s, when a third star would have sounded on the clear panel.
    h.RunSeconds(2.0f);
    EXPECT_EQ(std::count(h.Sounds().begin() + static_cast<long>(sounds), h.Sounds().end(), "PlayRate"), 0);
}

TEST(ResultDisplay, TimesHaveThreeDecimals) {
    EXPECT_EQ(EndingController::TimeText(12.5f), "12.500");
    EXPECT_EQ(EndingController::TimeText(0.0f), "0.000");
    // Rounded, not cut off: 9.87654 becomes 9.877. Shorter values are padded with zeros, as 12.5
    // shows above.
    EXPECT_EQ(EndingController::TimeText(9.87654f), "9.877");
}

// ---- switches ----

class Switches : public ScreensTest {
protected:
    // The name must exist under the settings panel and carry a SettingSwitch, because both lookups
    // are dereferenced unchecked.
    SettingSwitch& Switch(const std::string& name) {
        return *Find(*Ui().Setting.front(), name)->GetComponent<SettingSwitch>();
    }
    static std::string Look(SettingSwitch& s) { return s.GetSprite()->spriteName; }
    // The order of the sources on the sound object matters: index 0 plays the music and index 1
    // the effects.
    AudioSource& Source(int index) {
        return *SoundController::Instance()->Object().GetComponents<AudioSource>()[static_cast<std::size_t>(index)];
    }
};

// Nothing has been stored yet, so these are the defaults, and the volumes must agree with the
// switches from the first frame.
TEST_F(Switches, AFreshInstallShowsSoundAndMusicOffAndVibrationOn) {
    Open(kClearBoard, 2, false);
    h.Step();
    EXPECT_EQ(Look(Switch("SoundButton")), "sound_off");
    EXPECT_EQ(Look(Switch("MusicButton")), "music_off");
    EXPECT_EQ(Look(Switch("VibrateButton")), "vibration_on");
    EXPECT_EQ(Source(0).Volume(), 0.0f);
    EXPECT_EQ(Source(1).Volume(), 0.0f);
}

TEST_F(Switches, APressStoresAtOnceAndSetsTheVolumeAfterItsClick) {
    Open(kClearBoard, 2, false);
    h.Step();
    // Stays empty if the click is never heard, and an empty optional does not equal 0.0f. The
    // check below therefore also proves that the sound was played.
    std::optional<float> clickVolume;
    SoundController::SetPlayObserver([&](std::string_view name) {
        if (name == "PlayButton") clickVolume = Source(1).Volume();
    });
    ButtonOn(*Ui().Setting.front(), "SoundButton").Click();
    EXPECT_EQ(clickVolume, 0.0f) << "the click sounds at the old volume";
    // The fallback of -1 separates a value that was really stored from one that is missing, which
    // matters most where 0 is expected.
    EXPECT_EQ(UserData::Store().GetInt(UserData::SOUND, -1), 1);
    EXPECT_EQ(Look(Switch("SoundButton")), "sound_on");
    EXPECT_EQ(Source(1).Volume(), SoundController::kEffectsVolume);

    ButtonOn(*Ui().Setting.front(), "MusicButton").Click();
    EXPECT_EQ(UserData::Store().GetInt(UserData::MUSIC, -1), 1);
    EXPECT_EQ(Source(0).Volume(), SoundController::kMusicVolume);
    // A second press takes the music back to 0 and silences its source, so the button works in
    // both directions.
    ButtonOn(*Ui().Setting.front(), "MusicButton").Click();
    EXPECT_EQ(UserData::Store().GetInt(UserData::MUSIC, -1), 0);
    EXPECT_EQ(Source(0).Volume(), 0.0f);

    // Vibration starts out on, so the first press stores 0 where the other two switches stored 1.
    ButtonOn(*Ui().Setting.front(), "VibrateButton").Click();
    EXPECT_EQ(UserData::Store().GetInt(UserData::VIBRATE, -1), 0);
    EXPECT_EQ(Look(Switch("VibrateButton")), "vibration_off");
}

TEST_F(Switches, AValueOtherThanOneShowsOffAndThePressStoresOne) {
    // Stored before the scene opens, so the switch meets the odd value when it first chooses its
    // look.
    UserData::SetMusic(2);
    Open(kClearBoard, 2, false);
    h.Step();
    EXPECT_EQ(Look(Switch("MusicButton")), "music_off");
    ButtonOn(*Ui().Setting.front(), "MusicButton").Click();
    // Only 1 counts as on. A 2 is shown as off, so the press turns the switch on and stores 1.
    EXPECT_EQ(UserData::GetMusic(), 1);
    EXPECT_EQ(Look(Switch("MusicButton")), "music_on");
}

// ---- stage jump ----

class StageJump : public ScreensTest {
protected:
    SceneObject& Panel() { return *Find(Ui().Object(), "CheatPanel"); }
    Cheat& Jump() { return *Panel().GetComponent<Cheat>(); }
};

TEST_F(StageJump, F9OpensThePanelWithTheCurrentStageAndFifteenPlaysStageFifteen) {
    Open(kClearBoard, 15, false);
    Open(kClearBoard, 4, true);
    EXPECT_FALSE(Panel().ActiveSelf());
    h.Key(KeyCode::F9);
    ASSERT_TRUE(Panel().ActiveSelf());
    // The field is filled with the stage in play, 4, when the panel opens.
    EXPECT_EQ(Jump().inputfield->text, "4");
    // The blanks and the plus sign are there on purpose: the text must still be read as 15.
    Jump().inputfield->text = " +15 ";
    Jump().inputfield->Submit();
    EXPECT_EQ(UserData::GetCurrentStage(), 15);
    // The stored stage changes within Submit, but the new scene is only looked at after another
    // step.
    h.Step();
    EXPECT_EQ(h.Game().CurrentStage, 15);
    EXPECT_EQ(UserData::GetStageStatus(15), 2) << "the stage jumped to is the one current stage";
    EXPECT_EQ(UserData::GetStageStatus(4), 1);
}

TEST_F(StageJump, TextThatIsNoStageIsRefusedOnThePanel) {
    Open(kClearBoard, 4, true);
    h.Key(KeyCode::F9);
    // Kept only to compare addresses. A reload would create another controller, so an equal
    // pointer means that the scene stayed.
    GameController* game = &h.Game();
    // Some of these are not whole numbers (abc, 1.5, 12x and the empty text). The others are
    // numbers outside the range, with 0 and STAGE_COUNT + 1 lying just beyond its two ends.
    for (const std::string& text : {std::string("abc"), std::string("0"), std::to_string(STAGE_COUNT + 1), std::string("1.5"),
                                    std::string(), std::string("-3"), std::string("12x")}) {
        Jump().inputfield->text = text;
        Jump().inputfield->Submit();
        h.Step();
        EXPECT_FALSE(Jump().Message->text.empty()) << '"' << text << '"';
        EXPECT_EQ(UserData::GetCurrentStage(), 4) << text;
        EXPECT_EQ(&h.Game(), game) << text << " loaded nothing";
    }
    // Two kinds of refusal: text that is no number asks for one, while a number out of range is
    // told the limits.
    EXPECT_EQ(Cheat::Refusal("abc"), "Type a stage number.");
    EXPECT_EQ(Cheat::Refusal(std::to_string(STAGE_COUNT + 1)), "Stages go from 1 to " + std::to_string(STAGE_COUNT) + ".");
    h.Key(KeyCode::F9);
    EXPECT_FALSE(Panel().ActiveSelf()) << "F9 closes it again";
}

TEST(StageJumpText, WholeNumbersWithSignAndBlanks) {
    struct Case {
        const char* text;
        std::optional<long long> value;
    };
    // Outer blanks, one sign and leading zeros are accepted, so 007 gives 7. A lone sign, a blank
    // between digits, a decimal point or a letter gives no value at all.
    const Case cases[] = {{"15", 15},        {"  +15 ", 15},     {"-3", -3},          {"007", 7},
                          {"", std::nullopt}, {"+", std::nullopt}, {"1 5", std::nullopt}, {"1.5", std::nullopt},
                          {"x1", std::nullopt}};
    for (const Case& c : cases) {
        const std::optional<long long> got = Cheat::ParseWhole(c.text);
        EXPECT_EQ(got.has_value(), c.value.has_value()) << c.text;
        // A mismatch was reported above. Both must hold a value before they are dereferenced.
        if (got && c.value) {
            EXPECT_EQ(*got, *c.value) << c.text;
        }
    }
    // The text has more digits than a long long can hold. It must neither wrap round to a small
    // number nor come back empty, so that it is refused as out of range.
    EXPECT_GT(*Cheat::ParseWhole("99999999999999999999999"), STAGE_COUNT) << "a long number stays large";
}

}  // namespace
}  // namespace quorvale::test
