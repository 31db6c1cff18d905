// The real sound output. The desktop's sound server gets a stream of the program's own (see
// server_stream.h), PipeWire's first, unless the user named another in SDL_AUDIODRIVER. Without a
// server, or for any other driver named, SDL's audio device: 48 kHz stereo float with a small
// buffer, calling the mixer from SDL's audio thread. Without a sound card it falls back to SDL's "dummy" driver, so the mixer
// still runs and keeps time; if even that fails, the shared layer accepts every operation and
// plays nothing.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/common/audio_device.h"
#include "server_stream.h"

namespace {

constexpr const char* SilentDriver = "dummy";

SDL_AudioDeviceID Device = 0;
SDL_AudioSpec Granted{};

void Callback(void*, Uint8* stream, int bytes) {
    AudioRender(reinterpret_cast<float*>(stream), bytes / AudioFrameBytes);
}

// PipeWire runs its graph at a quantum of its own choosing (often 1024 frames, over 20 ms)
// unless the client asks; PIPEWIRE_LATENCY is its own way of asking, and a user who set it keeps
// that. The servers also list the stream under the program's name.
void AskServerForOurLatency() {
    char quantum[32];
    std::snprintf(quantum, sizeof quantum, "%d/%d", AudioRequestFrames, AudioRequestRate);
    setenv("PIPEWIRE_LATENCY", quantum, 0);
    if (!ApplicationTitle.empty()) SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, ApplicationTitle.c_str());
}

// Asks for the format the mixer speaks and accepts whatever rate and buffer size come back.
bool OpenWithCurrentDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = AudioRequestRate;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AudioChannels;
    wanted.samples = AudioRequestFrames;
    wanted.callback = Callback;
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &Granted,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (Device != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool Open() {
    AskServerForOurLatency();
    if (OpenWithCurrentDriver()) return true;
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, SilentDriver, SDL_HINT_OVERRIDE);
    return OpenWithCurrentDriver();
}

int Rate() { return Granted.freq; }
void Start() { SDL_PauseAudioDevice(Device, 0); }
void Wake() {}  // SDL's device never rests
void Lock() { SDL_LockAudioDevice(Device); }
void Unlock() { SDL_UnlockAudioDevice(Device); }

void Close() {
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioDevice SoundCard = {
    .open = Open, .rate = Rate, .start = Start, .lock = Lock, .unlock = Unlock, .close = Close, .wake = Wake};

// The outputs tried, in order, for what SDL_AUDIODRIVER names (SDL's own names for the servers).
const AudioDevice* const AnyServer[] = {&PipeWireStream, &PulseAudioStream, &SoundCard};
const AudioDevice* const PipeWireFirst[] = {&PipeWireStream, &SoundCard};
const AudioDevice* const PulseAudioFirst[] = {&PulseAudioStream, &SoundCard};
const AudioDevice* const SdlOnly[] = {&SoundCard};

struct DriverOutputs {
    const char* driver;
    std::span<const AudioDevice* const> outputs;
};
const DriverOutputs OUTPUTS_OF_DRIVER[] = {
    {"", AnyServer}, {"pipewire", PipeWireFirst}, {"pulseaudio", PulseAudioFirst}};

std::span<const AudioDevice* const> OutputsToTry() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    for (const DriverOutputs& entry : OUTPUTS_OF_DRIVER)
        if (std::strcmp(named ? named : "", entry.driver) == 0) return entry.outputs;
    return SdlOnly;
}

}  // namespace

std::shared_ptr<TSound> TSound::Load(const std::string& path, int flags) {
    return LoadSound(path, flags, OutputsToTry());
}
