#pragma once
// The game's sounds, synthesised in code: the seven effects the sound controller plays (by their
// field names, "SeButton" … "SeLose") and "Music", a pad and arpeggio that loops seamlessly. Mono
// at the default sample rate, the same samples on every run. Main thread only.
#include "platform/audio/AudioClip.h"

#include <memory>
#include <string_view>

namespace quorvale {

class SoundBank {
public:
    // The named clip, synthesised on first use and shared after; null for a name it does not know.
    static std::shared_ptr<const AudioClip> Make(std::string_view name);
};

}  // namespace quorvale
