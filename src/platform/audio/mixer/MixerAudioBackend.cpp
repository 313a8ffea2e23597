#include "platform/audio/mixer/MixerAudioBackend.h"

#include "platform/log/Log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#ifdef QUORVALE_HAVE_ALSA
#include <alsa/asoundlib.h>
#endif

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <string>

#include <dlfcn.h>

namespace quorvale {

namespace {

// Frames per device buffer: about 23 ms, short enough for effects to follow the moves.
constexpr int kBufferFrames = 1024;

bool s_open = false;

// SDL2_mixer and its codecs are loaded when the device is first opened: a run that plays nothing
// audible (sound and music are off on a fresh install) never maps them.
struct Mixer {
    int (*OpenAudioDevice)(int, Uint16, int, int, const char*, int);
    int (*QuerySpec)(int*, Uint16*, int*);
    void (*CloseAudio)();
    int (*AllocateChannels)(int);
    int (*HaltChannel)(int);
    void (*FreeChunk)(Mix_Chunk*);
    Mix_Chunk* (*QuickLoad_RAW)(Uint8*, Uint32);
    int (*Playing)(int);
    int (*Volume)(int, int);
    int (*PlayChannelTimed)(int, Mix_Chunk*, int, int);
};
Mixer mix;

template <typename F>
bool Link(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Loads the library once; false with the reason when it cannot be.
bool LoadMixer(std::string& error) {
    static bool loaded = false;
    static std::string failure;
    static std::once_flag once;
    std::call_once(once, [] {
#ifdef __EMSCRIPTEN__
        // The page links the mixer in: there is no library to load.
        mix = Mixer{Mix_OpenAudioDevice, Mix_QuerySpec, Mix_CloseAudio, Mix_AllocateChannels, Mix_HaltChannel,
                    Mix_FreeChunk, Mix_QuickLoad_RAW, Mix_Playing, Mix_Volume, Mix_PlayChannelTimed};
        loaded = true;
#else
        void* library = dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library) {
            const char* why = dlerror();
            failure = std::string("the sound library cannot be loaded: ") + (why ? why : "libSDL2_mixer-2.0.so.0");
            return;
        }
        loaded = Link(library, "Mix_OpenAudioDevice", mix.OpenAudioDevice) &&
                 Link(library, "Mix_QuerySpec", mix.QuerySpec) && Link(library, "Mix_CloseAudio", mix.CloseAudio) &&
                 Link(library, "Mix_AllocateChannels", mix.AllocateChannels) &&
                 Link(library, "Mix_HaltChannel", mix.HaltChannel) && Link(library, "Mix_FreeChunk", mix.FreeChunk) &&
                 Link(library, "Mix_QuickLoad_RAW", mix.QuickLoad_RAW) && Link(library, "Mix_Playing", mix.Playing) &&
                 Link(library, "Mix_Volume", mix.Volume) && Link(library, "Mix_PlayChannelTimed", mix.PlayChannelTimed);
        if (!loaded) failure = "the sound library lacks a function the game uses";
#endif
    });
    if (!loaded) error = failure;
    return loaded;
}

#ifdef QUORVALE_HAVE_ALSA
// ALSA writes each step of a failed device search to stderr itself (eight lines on a machine with
// no sound card); the failure reaches us as SDL's error instead, and the caller logs it once.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}
#endif

void QuietenDeviceSearch() {
#ifdef QUORVALE_HAVE_ALSA
    snd_lib_error_set_handler(IgnoreAlsaError);
#endif
}

int ToMixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * static_cast<float>(MIX_MAX_VOLUME)));
}

std::int16_t ToPcm(float sample) {
    return static_cast<std::int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767.0f));
}

// The clip's samples at the device rate (linear interpolation when the rates differ), each frame
// repeated on every device channel.
std::vector<std::int16_t> Convert(const AudioClip& clip, int deviceRate, int deviceChannels) {
    const std::vector<float>& in = clip.Samples();
    const double step = static_cast<double>(clip.SampleRate()) / deviceRate;
    const auto frames = clip.SampleRate() == deviceRate
                            ? in.size()
                            : static_cast<std::size_t>(std::floor(static_cast<double>(in.size() - 1) / step)) + 1;
    std::vector<std::int16_t> pcm;
    pcm.reserve(frames * static_cast<std::size_t>(deviceChannels));
    for (std::size_t frame = 0; frame < frames; ++frame) {
        // Resampled up, there are more frames than input samples: only the interpolation reads.
        float sample = 0.0f;
        if (clip.SampleRate() == deviceRate) {
            sample = in[frame];
        } else {
            const double at = static_cast<double>(frame) * step;
            const std::size_t index = std::min(static_cast<std::size_t>(at), in.size() - 1);
            const std::size_t next = std::min(index + 1, in.size() - 1);
            const auto fraction = static_cast<float>(at - static_cast<double>(index));
            sample = in[index] + (in[next] - in[index]) * fraction;
        }
        pcm.insert(pcm.end(), static_cast<std::size_t>(deviceChannels), ToPcm(sample));
    }
    return pcm;
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (s_open) {
        error = "the sound device is already open";
        return nullptr;
    }
    if (!LoadMixer(error)) return nullptr;
    QuietenDeviceSearch();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    // No changes allowed: SDL converts to whatever the hardware takes, so clips are prepared once
    // in this one format.
    if (mix.OpenAudioDevice(kSampleRate, AUDIO_S16SYS, 2, kBufferFrames, nullptr, 0) != 0) {
        error = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    if (mix.QuerySpec(&rate, &format, &channels) == 0 || format != AUDIO_S16SYS || channels < 1) {
        error = "the sound device did not open in 16-bit format";
        mix.CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    mix.AllocateChannels(kChannels);
    s_open = true;
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(rate, channels));
}

MixerAudioBackend::MixerAudioBackend(int deviceRate, int deviceChannels)
    : _deviceRate(deviceRate), _deviceChannels(deviceChannels), _channelVoice(kChannels, kNoVoice) {}

MixerAudioBackend::~MixerAudioBackend() {
    // Silence every channel before the buffers the chunks point into go.
    mix.HaltChannel(-1);
    for (auto& [name, loaded] : _clips)
        if (loaded->chunk) mix.FreeChunk(loaded->chunk);
    _clips.clear();
    mix.CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    s_open = false;
}

void MixerAudioBackend::Load(const AudioClip& clip) {
    if (IsLoaded(clip.Name())) return;
    auto loaded = std::make_unique<LoadedClip>();
    if (clip.Samples().empty()) {
        Log::Error("Audio clip '{}' has no samples; it plays silent", clip.Name());
    } else if (clip.Samples().size() * static_cast<std::size_t>(_deviceChannels) * sizeof(std::int16_t) >
               std::numeric_limits<Uint32>::max()) {
        Log::Error("Audio clip '{}' is too long to play; it plays silent", clip.Name());
    } else {
        loaded->pcm = Convert(clip, _deviceRate, _deviceChannels);
        // The chunk borrows the buffer, which stays put: it is never resized after this.
        loaded->chunk = mix.QuickLoad_RAW(reinterpret_cast<Uint8*>(loaded->pcm.data()),
                                          static_cast<Uint32>(loaded->pcm.size() * sizeof(std::int16_t)));
        if (!loaded->chunk) Log::Error("Audio clip '{}' cannot be prepared: {}", clip.Name(), SDL_GetError());
    }
    _clips.emplace(clip.Name(), std::move(loaded));
}

bool MixerAudioBackend::IsLoaded(std::string_view clipName) const { return _clips.find(clipName) != _clips.end(); }

const MixerAudioBackend::LoadedClip* MixerAudioBackend::Find(const AudioClip& clip) {
    Load(clip);
    return _clips.find(clip.Name())->second.get();
}

void MixerAudioBackend::PlayOneShot(const AudioClip& clip, float volume) { Start(clip, volume, false); }

AudioBackend::Voice MixerAudioBackend::Play(const AudioClip& clip, float volume, bool loop) {
    return Start(clip, volume, loop);
}

AudioBackend::Voice MixerAudioBackend::Start(const AudioClip& clip, float volume, bool loop) {
    const LoadedClip* loaded = Find(clip);
    if (!loaded->chunk) return kNoVoice;
    // Only this thread starts channels, so one found quiet here is still free when it is played.
    int channel = -1;
    for (int candidate = 0; candidate < kChannels && channel < 0; ++candidate)
        if (mix.Playing(candidate) == 0) channel = candidate;
    // Every channel busy: the sound is dropped rather than cutting one short.
    if (channel < 0) return kNoVoice;
    // The volume goes first so the voice never sounds at the channel's previous one.
    mix.Volume(channel, ToMixerVolume(volume));
    if (mix.PlayChannelTimed(channel, loaded->chunk, loop ? -1 : 0, -1) < 0) {
        Log::Error("Audio clip '{}' cannot be played: {}", clip.Name(), SDL_GetError());
        return kNoVoice;
    }
    const Voice voice = _nextVoice++;
    if (_nextVoice == kNoVoice) _nextVoice = kNoVoice + 1;
    _channelVoice[static_cast<std::size_t>(channel)] = voice;
    return voice;
}

int MixerAudioBackend::ChannelOf(Voice voice) const {
    if (voice == kNoVoice) return -1;
    const auto it = std::find(_channelVoice.begin(), _channelVoice.end(), voice);
    if (it == _channelVoice.end()) return -1;
    const int channel = static_cast<int>(it - _channelVoice.begin());
    return mix.Playing(channel) != 0 ? channel : -1;
}

void MixerAudioBackend::Stop(Voice voice) {
    const int channel = ChannelOf(voice);
    if (channel < 0) return;
    mix.HaltChannel(channel);
    _channelVoice[static_cast<std::size_t>(channel)] = kNoVoice;
}

void MixerAudioBackend::SetVolume(Voice voice, float volume) {
    const int channel = ChannelOf(voice);
    if (channel >= 0) mix.Volume(channel, ToMixerVolume(volume));
}

bool MixerAudioBackend::IsPlaying(Voice voice) const { return ChannelOf(voice) >= 0; }

}  // namespace quorvale
