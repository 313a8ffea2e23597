/*
 * Checks the clips that SoundBank::Make builds by name, working on the raw samples and playing
 * nothing. A table holds the allowed length of each clip, and one loop tests level, finiteness and
 * quiet ends for all of them. The music is also tested as a loop, and an unknown name must give
 * null.
 */
#include "audio/SoundBank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace quorvale {
namespace {

// Largest absolute value in the half-open range from..to; an empty range gives 0. The caller keeps
// to within the size.
float Peak(const std::vector<float>& samples, std::size_t from, std::size_t to) {
    float peak = 0.0f;
    for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

TEST(SoundBankTest, EveryClipIsShortAudibleUnclippedAndQuietAtBothEnds) {
    struct Case {
        const char* name;
        float shortest, longest;
    };
    const Case cases[] = {
        {"SeButton", 0.03f, 0.15f}, {"SeRate", 0.3f, 1.0f},  {"SePickup", 0.1f, 0.2f}, {"SeClear", 0.4f, 0.8f},
        {"SePortal", 0.3f, 0.8f},   {"SeHit", 0.15f, 0.5f},  {"SeLose", 0.5f, 1.2f},   {"Music", 3.0f, 12.0f},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const auto clip = SoundBank::Make(test.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), test.name);
        EXPECT_EQ(clip->SampleRate(), AudioClip::kDefaultSampleRate);
        EXPECT_GE(clip->Length(), test.shortest);
        EXPECT_LE(clip->Length(), test.longest);
        const std::vector<float>& samples = clip->Samples();
        // Has to come before Peak: std::max(peak, NaN) returns peak, so a NaN sample would go
        // unnoticed there.
        ASSERT_TRUE(std::all_of(samples.begin(), samples.end(), [](float s) { return std::isfinite(s); }));
        const float peak = Peak(samples, 0, samples.size());
        EXPECT_GT(peak, 0.2f);
        EXPECT_LT(peak, 0.8f);
        // The first and last quarter millisecond: a clip that starts or stops at level clicks.
        const std::size_t edge = static_cast<std::size_t>(clip->SampleRate() / 4000);
        // At 44,100 samples a second, for example, edge would be 11.
        EXPECT_LT(Peak(samples, 0, edge), 0.02f);
        EXPECT_LT(Peak(samples, samples.size() - edge, samples.size()), 0.02f);
    }
}

TEST(SoundBankTest, MusicEndRunsIntoItsStartWithoutAStep) {
    const auto music = SoundBank::Make("Music");
    ASSERT_NE(music, nullptr);
    const std::vector<float>& samples = music->Samples();
    ASSERT_GT(samples.size(), 2u);
    // Looping goes from the last sample to the first: that step is no bigger than a typical step
    // between neighbours inside the clip.
    std::vector<float> steps;
    for (std::size_t i = 1; i < samples.size(); ++i) steps.push_back(std::abs(samples[i] - samples[i - 1]));
    // Only the middle element needs to be in its sorted place. The median is used because a few
    // large jumps barely move it, while they would raise a mean.
    std::nth_element(steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2), steps.end());
    EXPECT_LE(std::abs(samples.front() - samples.back()), steps[steps.size() / 2]);
}

TEST(SoundBankTest, UnknownNameHasNoClip) { EXPECT_EQ(SoundBank::Make("SeUnknown"), nullptr); }

}  // namespace
}  // namespace quorvale
