// Sounds and channels on the main thread. A channel holds one of the mixer's voices through a
// handle; the main thread keeps the pool of voices and sends every change to the mixer as a
// command (see mixer.h for how the two threads meet).
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <deque>
#include <unordered_map>

#include "audio_device.h"
#include "copy_worker.h"
#include "mixer.h"
#include "wav.h"

struct TVoiceHandle {
    int slot = 0;
    uint64_t generation = 0;  // the slot's generation when this handle took it; stale once stolen
    // The channel's settings, kept here so that a channel whose voice was taken over gets them
    // back with its next voice.
    float volume = 1.0f, pan = 0.0f, rate = 1.0f;
    ~TVoiceHandle();
};

namespace {

struct VoiceSlot {
    uint64_t generation = 0;  // 0 while no channel holds the slot
    uint64_t taken = 0;       // order in which slots were taken, to find the oldest
};

struct AudioState {
    AudioDevice device{};
    bool deviceTried = false;
    bool deviceOpen = false;
    Mixer mixer;
    VoiceSlot slots[MIXER_VOICE_COUNT];
    std::deque<int> freeSlots;    // the slot freed longest ago first, so its fade-out can finish
    uint64_t nextGeneration = 1;  // never reused, even across a reset
    uint64_t nextTaken = 1;
    // Every sound that has been started stays here until reset or shutdown: the callback reads
    // its frames through plain pointers. The bank is loaded once per run, so this costs nothing.
    std::unordered_map<const TSoundData*, std::shared_ptr<TSoundData>> started;

    AudioState() { FreeAllSlots(); }
    void FreeAllSlots() {
        freeSlots.clear();
        for (int s = 0; s < MIXER_VOICE_COUNT; ++s) {
            slots[s] = VoiceSlot{};
            freeSlots.push_back(s);
        }
    }
};

// Made once and never destroyed: channels held in the program's globals may be released after
// every static object of this file is gone, and the device thread may still be running then.
AudioState& Audio() {
    static AudioState* state = new AudioState();
    return *state;
}

void LockDevice() {
    AudioState& audio = Audio();
    if (audio.deviceOpen) audio.device.lock();
}

void UnlockDevice() {
    AudioState& audio = Audio();
    if (audio.deviceOpen) audio.device.unlock();
}

void Send(const MixerCommand& command) {
    AudioState& audio = Audio();
    if (audio.mixer.Queue().Push(command)) return;
    // The callback has not drained the ring for a long while: apply it here, with the callback
    // locked out, and go on.
    LockDevice();
    audio.mixer.ApplyPending();
    audio.mixer.Queue().Push(command);
    UnlockDevice();
}

void SendTo(int slot, MixerCommand::Kind kind, float value = 0.0f) {
    MixerCommand command;
    command.kind = kind;
    command.voice = uint16_t(slot);
    command.value = value;
    Send(command);
}

// A free slot, or the oldest held one that is silent, or failing that the oldest held one.
int TakeSlot() {
    AudioState& audio = Audio();
    int slot = -1;
    if (!audio.freeSlots.empty()) {
        // A let-go one-shot may still be playing out: leave it be while a quiet slot is free.
        auto quiet = std::find_if(audio.freeSlots.begin(), audio.freeSlots.end(),
                                  [&](int s) { return !audio.mixer.Sounding(s); });
        if (quiet == audio.freeSlots.end()) quiet = audio.freeSlots.begin();
        slot = *quiet;
        audio.freeSlots.erase(quiet);
    } else {
        uint64_t oldestSilent = UINT64_MAX, oldest = UINT64_MAX;
        int silentSlot = 0, anySlot = 0;
        for (int s = 0; s < MIXER_VOICE_COUNT; ++s) {
            const uint64_t taken = audio.slots[s].taken;
            if (taken < oldest) oldest = taken, anySlot = s;
            if (!audio.mixer.Sounding(s) && taken < oldestSilent) oldestSilent = taken, silentSlot = s;
        }
        slot = oldestSilent != UINT64_MAX ? silentSlot : anySlot;
    }
    audio.slots[slot].generation = audio.nextGeneration++;
    audio.slots[slot].taken = audio.nextTaken++;
    SendTo(slot, MixerCommand::Claim);
    return slot;
}

bool HoldsVoice(const TChannel* channel) {
    if (channel == nullptr || !channel->voice) return false;
    const TVoiceHandle& handle = *channel->voice;
    return Audio().slots[handle.slot].generation == handle.generation;
}

std::shared_ptr<TVoiceHandle> NewHandle() {
    auto handle = std::make_shared<TVoiceHandle>();
    handle->slot = TakeSlot();
    handle->generation = Audio().slots[handle->slot].generation;
    return handle;
}

// A channel whose voice went to another channel gets a new one, with its own settings.
void GiveNewVoice(TChannel& channel) {
    auto handle = NewHandle();
    if (channel.voice) {
        handle->volume = channel.voice->volume;
        handle->pan = channel.voice->pan;
        handle->rate = channel.voice->rate;
    }
    channel.voice = handle;
    SendTo(handle->slot, MixerCommand::Volume, handle->volume);
    SendTo(handle->slot, MixerCommand::Pan, handle->pan);
    SendTo(handle->slot, MixerCommand::Rate, handle->rate);
}

// Values of the loaded sounds still held anywhere, counted against LARGEST_BANK_VALUES.
std::atomic<uint64_t> LoadedValues{0};

struct BankShare {
    std::shared_ptr<TSoundData> data;
    uint64_t values;
    BankShare(std::shared_ptr<TSoundData> sound, uint64_t counted) : data(std::move(sound)), values(counted) {
        LoadedValues += values;
    }
    ~BankShare() { LoadedValues -= values; }
};

// The same sound, whose values count against the bank for as long as any copy of this pointer
// is held (the sound's own, and the mixer's once it has been played).
std::shared_ptr<TSoundData> CountedAgainstTheBank(std::shared_ptr<TSoundData> data, uint64_t values) {
    auto share = std::make_shared<BankShare>(std::move(data), values);
    return std::shared_ptr<TSoundData>(share, share->data.get());
}

void ReportOutput(const AudioDevice& output, bool opened, const std::string& report) {
    std::fprintf(stderr, "%s: sound: %s %s%s%s\n", ApplicationTitle.c_str(), output.name,
                 opened ? "opened" : "not opened", report.empty() ? "" : ": ", report.c_str());
}

void OpenDeviceOnce(std::span<const AudioDevice* const> outputs) {
    AudioState& audio = Audio();
    if (audio.deviceTried) return;
    audio.deviceTried = true;
    for (const AudioDevice* output : outputs) {
        audio.device = *output;
        std::string report;
        audio.deviceOpen = output->open(report);
        if (output->name != nullptr) ReportOutput(*output, audio.deviceOpen, report);
        if (audio.deviceOpen) break;
    }
    // The mixer follows whatever rate the device granted; it is set before the first callback.
    audio.mixer.SetDeviceRate(audio.deviceOpen ? audio.device.rate() : AUDIO_REQUEST_RATE);
    if (audio.deviceOpen) audio.device.start();
}

}  // namespace

TVoiceHandle::~TVoiceHandle() {
    AudioState& audio = Audio();
    VoiceSlot& owned = audio.slots[slot];
    if (owned.generation != generation) return;  // taken over by another channel meanwhile
    owned.generation = 0;
    audio.freeSlots.push_back(slot);
    SendTo(slot, MixerCommand::Release);
}

// ---- Sounds -------------------------------------------------------------------------------------

std::shared_ptr<TSound> LoadSound(const std::string& path, int flags, std::span<const AudioDevice* const> outputs) {
    OpenDeviceOnce(outputs);
    const uint64_t held = LoadedValues.load();
    const uint64_t room = held < LARGEST_BANK_VALUES ? LARGEST_BANK_VALUES - held : 0;
    DecodedWav wav;
    if (!DecodeWavFile(path, wav, SAMPLE_PAD_BEFORE + SAMPLE_PAD_AFTER, std::min(LARGEST_SAMPLE_VALUES, room)))
        return nullptr;
    const bool looping = (flags & TSound::FLAG_LOOP) != 0;
    // Only copy 0 is made here; the copies for high rates follow on the copy thread.
    auto data = MakeSoundOriginal(std::move(wav.frames), wav.channels, wav.rate, looping, Audio().mixer.DeviceRate());
    if (!data) return nullptr;
    QueueCopies(data);
    auto sound = std::make_shared<TSound>();
    sound->data = CountedAgainstTheBank(std::move(data), wav.values);
    sound->looping = looping;
    return sound;
}

std::shared_ptr<TChannel> TSound::Play(const std::shared_ptr<TSound>& sound, const std::shared_ptr<TChannel>& channel) {
    if (!sound || !sound->data) return channel;
    std::shared_ptr<TChannel> target = channel ? channel : TAudioDriver::AllocChannel();
    if (!HoldsVoice(target.get())) GiveNewVoice(*target);
    Audio().started.emplace(sound->data.get(), sound->data);
    QueueCopies(sound->data);  // again, should a reset have dropped its copies unmade
    MixerCommand command;
    command.kind = MixerCommand::Start;
    command.voice = uint16_t(target->voice->slot);
    command.sound = sound->data.get();
    command.looping = sound->looping;
    Send(command);
    if (Audio().deviceOpen) Audio().device.wake();
    return target;
}

std::shared_ptr<TChannel> TAudioDriver::AllocChannel() {
    auto channel = std::make_shared<TChannel>();
    channel->voice = NewHandle();
    return channel;
}

// ---- Channels -----------------------------------------------------------------------------------

void TChannel::Stop(TChannel* channel) {
    if (HoldsVoice(channel)) SendTo(channel->voice->slot, MixerCommand::Stop);
}

void TChannel::SetVolume(TChannel* channel, float volume) {
    if (channel == nullptr || !channel->voice) return;
    channel->voice->volume = volume;
    if (HoldsVoice(channel)) SendTo(channel->voice->slot, MixerCommand::Volume, volume);
}

void TChannel::SetPan(TChannel* channel, float pan) {
    if (channel == nullptr || !channel->voice) return;
    channel->voice->pan = pan;
    if (HoldsVoice(channel)) SendTo(channel->voice->slot, MixerCommand::Pan, pan);
}

void TChannel::SetRate(TChannel* channel, float rate) {
    if (channel == nullptr || !channel->voice) return;
    channel->voice->rate = rate;
    if (HoldsVoice(channel)) SendTo(channel->voice->slot, MixerCommand::Rate, rate);
}

// ---- The device's side ----------------------------------------------------------------------------

bool AudioRender(float* out, int frames) { return frames > 0 && Audio().mixer.Render(out, frames); }

int AudioSoundingVoices() {
    AudioState& audio = Audio();
    LockDevice();
    audio.mixer.ApplyPending();
    const int count = audio.mixer.SoundingCount();
    UnlockDevice();
    return count;
}

void AudioReset() {
    AudioShutdown();
    AudioState& audio = Audio();
    audio.mixer.Clear();
    audio.mixer.SetDeviceRate(AUDIO_REQUEST_RATE);
    audio.FreeAllSlots();
    audio.started.clear();
    audio.deviceTried = false;
}

void AudioShutdown() {
    AudioState& audio = Audio();
    if (audio.deviceOpen) {
        audio.device.close();
        audio.deviceOpen = false;
    }
    StopCopyWorker();
}

int AudioOutputRate() { return Audio().mixer.DeviceRate(); }
