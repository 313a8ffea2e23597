/*
 * Holds the one installed backend in a function-local static, built on first use, so Backend()
 * works before any SetBackend call. Replacing it destroys the old one, ending references to it.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/audio/RecordingAudioBackend.h"

namespace quorvale::Audio {

namespace {

std::unique_ptr<AudioBackend>& Installed() {
    static std::unique_ptr<AudioBackend> backend = std::make_unique<RecordingAudioBackend>();
    return backend;
}

}  // namespace

void SetBackend(std::unique_ptr<AudioBackend> backend) {
    Installed() = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
}

AudioBackend& Backend() { return *Installed(); }

}  // namespace quorvale::Audio
