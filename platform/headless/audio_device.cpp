// The headless sound output: a virtual device at 48000 Hz with no thread of its own. Nothing
// calls the mixer until a test asks for sound with HeadlessRenderAudio, which runs the very
// mixer the real device runs, draining the same command queue. It first waits for the copies
// still being made, so that what it renders never depends on the copy thread's timing.
#include <algorithm>

#include "headless.h"
#include "headless_audio.h"
#include "platform/common/audio_device.h"
#include "platform/common/copy_worker.h"

namespace {

// No thread calls back, so there is nothing to start, keep out, wait for or wake.
bool Open(std::string&) { return true; }
int Rate() { return HEADLESS_AUDIO_RATE; }
void Start() {}
void Lock() {}
void Unlock() {}
void Close() {}
void Wake() {}

const AudioDevice VIRTUAL_DEVICE = {.name = nullptr,
                                    .open = Open,
                                    .rate = Rate,
                                    .start = Start,
                                    .lock = Lock,
                                    .unlock = Unlock,
                                    .close = Close,
                                    .wake = Wake};

}  // namespace

std::shared_ptr<TSound> TSound::Load(const std::string& path, int flags) {
    static const AudioDevice* const outputs[] = {&VIRTUAL_DEVICE};
    return LoadSound(path, flags, outputs);
}

std::vector<float> HeadlessRenderAudio(int frames) {
    frames = std::max(frames, 0);
    std::vector<float> out(size_t(frames) * AUDIO_CHANNELS);
    FinishCopies();
    AudioRender(out.data(), frames);
    return out;
}

int HeadlessActiveVoices() { return AudioSoundingVoices(); }

void HeadlessResetAudio() { AudioReset(); }
