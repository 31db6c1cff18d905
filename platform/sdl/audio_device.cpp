// The real sound output. The desktop's sound server gets a stream of the program's own (see
// server_stream.h), PipeWire's first, unless the user named another in SDL_AUDIODRIVER. Without a
// server, or for any other driver named, SDL's audio device: 48 kHz stereo float with a small
// buffer, calling the mixer from SDL's audio thread. A server whose own stream failed is not
// handed to SDL's driver for it: that driver waits without limit on a frozen server, and crashes
// on a PulseAudio without a sink. Without a sound card it falls back to SDL's "dummy" driver, so
// the mixer still runs and keeps time; if even that fails, the shared layer accepts every
// operation and plays nothing.
#include <SDL.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/audio_device.h"
#include "server_stream.h"

namespace {

constexpr const char* SILENT_DRIVER = "dummy";
// Realtime priority of the mixing thread: above every thread of ordinary programs, below the
// sound servers' own (PulseAudio's default is 5, PipeWire's 88), which must run first.
constexpr int MIXING_THREAD_PRIORITY = 4;
// SDL's drivers that it never picks by itself, only when named.
constexpr const char* ON_DEMAND_DRIVERS[] = {"disk", SILENT_DRIVER};

SDL_AudioDeviceID Device = 0;
SDL_AudioSpec Granted{};

// How long the device keeps calling the mixer after the last sound, as the servers' streams.
constexpr int REST_AFTER_FRAMES = AUDIO_REQUEST_RATE;  // one second

// The audio thread's, and Wake's while it holds the device lock.
int SilentFrames = 0;  // frames of silence mixed since the last sound
bool Resting = false;  // paused: SDL writes silence of its own and leaves the mixer alone

void Callback(void*, Uint8* stream, int bytes) {
    RaiseMixingThread();
    const int frames = bytes / AUDIO_FRAME_BYTES;
    SilentFrames = AudioRender(reinterpret_cast<float*>(stream), frames) ? 0 : SilentFrames + frames;
    // SDL's lock is held here and may be taken again by the same thread.
    if (SilentFrames >= REST_AFTER_FRAMES && !Resting) {
        Resting = true;
        SDL_PauseAudioDevice(Device, 1);
    }
}

// PipeWire runs its graph at a quantum of its own choosing (often 1024 frames, over 20 ms)
// unless the client asks; PIPEWIRE_LATENCY is its own way of asking, and a user who set it keeps
// that. The servers also list the stream under the program's name.
void AskServerForOurLatency() {
    char quantum[32];
    std::snprintf(quantum, sizeof quantum, "%d/%d", AUDIO_REQUEST_FRAMES, AUDIO_REQUEST_RATE);
    setenv("PIPEWIRE_LATENCY", quantum, 0);
    if (!ApplicationTitle.empty()) SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, ApplicationTitle.c_str());
}

// Asks for the format the mixer speaks and accepts whatever rate and buffer size come back.
bool OpenWithCurrentDriver() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec wanted{};
    wanted.freq = AUDIO_REQUEST_RATE;
    wanted.format = AUDIO_F32SYS;
    wanted.channels = AUDIO_CHANNELS;
    wanted.samples = AUDIO_REQUEST_FRAMES;
    wanted.callback = Callback;
    Device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &Granted,
                                 SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_SAMPLES_CHANGE);
    if (Device != 0) return true;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
}

bool OpenDriver(const char* driver, std::string& report) {
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
    if (OpenWithCurrentDriver()) return true;
    report += std::string(driver) + ": " + SDL_GetError() + "; ";
    return false;
}

// ALSA's default device is most often the sound server again, through its PulseAudio plugin,
// which waits without limit on a frozen server: after a server failed, ALSA is asked for the
// card's own default instead, unless the user named a device.
constexpr const char* ALSA_DRIVER = "alsa";
constexpr const char* SDL_DEVICE_VARIABLE = "AUDIODEV";
constexpr const char* ALSA_CARD_DEFAULT = "sysdefault";

bool OpenDriverPastServers(const char* driver, std::string& report) {
    const bool pointed = std::strcmp(driver, ALSA_DRIVER) == 0 && std::getenv(SDL_DEVICE_VARIABLE) == nullptr;
    if (pointed) setenv(SDL_DEVICE_VARIABLE, ALSA_CARD_DEFAULT, 1);
    const bool open = OpenDriver(driver, report);
    if (pointed) unsetenv(SDL_DEVICE_VARIABLE);
    return open;
}

bool Named(const char* driver, std::span<const char* const> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* name) { return std::strcmp(driver, name) == 0; });
}

std::span<const AudioDevice* const> OutputsToTry();
std::vector<const char*> DriversOfFailedServers();

// SDL's own choice, or when a server's stream has failed, each of SDL's drivers in its order but
// that server's; then the silent one.
bool OpenSdlDevice(std::string& report) {
    const std::vector<const char*> skipped = DriversOfFailedServers();
    if (skipped.empty()) {
        if (OpenWithCurrentDriver()) return true;
        report += std::string("SDL's choice: ") + SDL_GetError() + "; ";
    } else {
        for (const char* driver : skipped) report += std::string(driver) + ": its server failed above; ";
        for (int d = 0; d < SDL_GetNumAudioDrivers(); ++d) {
            const char* driver = SDL_GetAudioDriver(d);
            if (Named(driver, skipped) || Named(driver, ON_DEMAND_DRIVERS)) continue;
            if (OpenDriverPastServers(driver, report)) return true;
        }
    }
    return OpenDriver(SILENT_DRIVER, report);
}

bool Open(std::string& report) {
    AskServerForOurLatency();
    std::string tried;
    const bool open = OpenSdlDevice(tried);
    report = open ? std::string("driver ") + SDL_GetCurrentAudioDriver() : "";
    if (!tried.empty()) report += (open ? " (" : "") + tried.substr(0, tried.size() - 2) + (open ? ")" : "");
    return open;
}

int Rate() { return Granted.freq; }
void Start() {
    SilentFrames = 0;
    Resting = false;
    SDL_PauseAudioDevice(Device, 0);
}

// A paused device goes on taking buffers of silence, so the sound is mixed into the next one, as
// in a running device: heard whole and as soon.
void Wake() {
    SDL_LockAudioDevice(Device);
    SilentFrames = 0;
    if (Resting) {
        Resting = false;
        SDL_PauseAudioDevice(Device, 0);
    }
    SDL_UnlockAudioDevice(Device);
}
void Lock() { SDL_LockAudioDevice(Device); }
void Unlock() { SDL_UnlockAudioDevice(Device); }

void Close() {
    SDL_CloseAudioDevice(Device);
    Device = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

const AudioDevice SOUND_CARD = {.name = "SDL's audio device",
                                .open = Open,
                                .rate = Rate,
                                .start = Start,
                                .lock = Lock,
                                .unlock = Unlock,
                                .close = Close,
                                .wake = Wake};

// The outputs tried, in order, for what SDL_AUDIODRIVER names (SDL's own names for the servers).
// SDL's device always comes last, so when it is opened every stream before it has failed.
const AudioDevice* const ANY_SERVER[] = {&PIPEWIRE_STREAM, &PULSE_AUDIO_STREAM, &SOUND_CARD};
const AudioDevice* const PIPEWIRE_FIRST[] = {&PIPEWIRE_STREAM, &SOUND_CARD};
const AudioDevice* const PULSE_AUDIO_FIRST[] = {&PULSE_AUDIO_STREAM, &SOUND_CARD};
const AudioDevice* const SDL_ONLY[] = {&SOUND_CARD};

struct DriverOutputs {
    const char* driver;
    std::span<const AudioDevice* const> outputs;
};
const DriverOutputs OUTPUTS_OF_DRIVER[] = {
    {"", ANY_SERVER}, {"pipewire", PIPEWIRE_FIRST}, {"pulseaudio", PULSE_AUDIO_FIRST}};

// Each server's stream, and SDL's name for its driver of the same server.
struct ServerDriver {
    const AudioDevice* stream;
    const char* driver;
};
const ServerDriver SERVER_DRIVERS[] = {{&PIPEWIRE_STREAM, "pipewire"}, {&PULSE_AUDIO_STREAM, "pulseaudio"}};

std::span<const AudioDevice* const> OutputsToTry() {
    const char* named = std::getenv("SDL_AUDIODRIVER");
    for (const DriverOutputs& entry : OUTPUTS_OF_DRIVER)
        if (std::strcmp(named ? named : "", entry.driver) == 0) return entry.outputs;
    return SDL_ONLY;
}

std::vector<const char*> DriversOfFailedServers() {
    std::vector<const char*> drivers;
    for (const AudioDevice* output : OutputsToTry())
        for (const ServerDriver& server : SERVER_DRIVERS)
            if (output == server.stream) drivers.push_back(server.driver);
    return drivers;
}

}  // namespace

void RaiseMixingThread() {
    thread_local bool tried = false;
    if (tried) return;
    tried = true;
    sched_param param{};
    param.sched_priority = MIXING_THREAD_PRIORITY;
    const int direct = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    if (direct == 0) return;
    // RTKit grants at most its own ceiling, and SDL asks it for that.
    if (SDL_LinuxSetThreadPriorityAndPolicy(Sint64(gettid()), SDL_THREAD_PRIORITY_TIME_CRITICAL, SCHED_FIFO) == 0)
        return;
    std::fprintf(stderr, "%s: sound: no realtime scheduling for the mixing thread: %s; RTKit: %s\n", ServerStreamName(),
                 std::strerror(direct), SDL_GetError());
}

std::shared_ptr<TSound> TSound::Load(const std::string& path, int flags) {
    return LoadSound(path, flags, OutputsToTry());
}
