// One cell of one channel turned into sound. The steps run in a fixed order: silence, the chord's
// transposition, the note, the volume column, one envelope step, then the pitch effect. Every
// kept real is single precision; arithmetic is formed in double and rounded when stored, so the
// row on which a level first falls below 1.0 is the same on every machine.
#include "row_playback.h"

#include <memory>

#include "instruments.h"
#include "note_tables.h"
#include "platform/platform.h"
#include "state.h"

namespace {

constexpr float NOTE_LEVEL = 1.5f;
constexpr double VOLUME_DIVISOR = 29.0;
constexpr float BACK_CHANNEL_FACTOR = 0.75f;  // accompaniment and bass sit behind the lead
constexpr float LEVEL_STEP = 0.1f;
constexpr float MUTE_STEP = 0.2f;
constexpr float DRUM_RATE = 1.0f;
constexpr float DRUM_PAN[] = {-0.35f, 0.35f};  // channel 0 left, channel 1 right
constexpr int LAST_DRUM_CHANNEL = 1;
constexpr int LAST_FRONT_CHANNEL = 2;  // channels above it are the back channels
constexpr int EARLY_ENTRY_ROW = 56;    // the last eight rows of a pattern
constexpr int LAST_PASS = 1;           // RepeatsLeft on the last pass of a section

// The white keys from C-4 to C-5 play the eight hits of a drum kit.
struct DrumHit {
    int note;
    int hit;
};
constexpr DrumHit DRUM_HITS_BY_NOTE[DRUM_HITS] = {
    {13, 1}, {15, 2}, {17, 3}, {18, 4}, {20, 5}, {22, 6}, {24, 7}, {25, 8},
};

struct PitchEffect {
    int effect;
    double divisor;
    double direction;  // +1 bends up, -1 down
    float bound;       // ceiling going up, floor going down
};
constexpr PitchEffect PITCH_EFFECTS[] = {
    {EFFECT_PITCH_UP, 180.0, +1.0, 4.0f},
    {EFFECT_PITCH_DOWN, 180.0, -1.0, 0.25f},
    {EFFECT_PITCH_UP_FAST, 15.0, +1.0, 4.0f},
    {EFFECT_PITCH_DOWN_FAST, 15.0, -1.0, 0.25f},
};

bool IsDrumChannel(int channel) { return channel <= LAST_DRUM_CHANNEL; }

// A muted channel still plays the last eight rows of a section's last pass when it comes in at
// the next section, so its entry is heard early.
bool PlaysByEarlyEntry(int channel) {
    return PlayerState == STATE_SONG && RepeatsLeft <= LAST_PASS && CurrentRow >= EARLY_ENTRY_ROW &&
           EarlyEntry[channel] == 1 && NextMuted[channel] == 0;
}

bool IsSilent(int channel) { return ChannelMuted[channel] == 1 && !PlaysByEarlyEntry(channel); }

float CurrentTranspose() {
    if (PlayerState != STATE_SONG) return 1.0f;
    return ChordRatio(MidString(ChordQueue, 1, 1));
}

int DrumHitOfNote(int note) {
    for (const DrumHit& entry : DRUM_HITS_BY_NOTE)
        if (entry.note == note) return entry.hit;
    return 0;
}

std::shared_ptr<TSound> SoundInSlot(int slot) {
    if (slot < 0 || slot >= SAMPLE_SLOTS) return nullptr;
    return SampleBank[slot];
}

void StopVoice(int channel) {
    if (!ChannelVoice[channel]) return;
    TChannel::Stop(ChannelVoice[channel].get());
    ChannelVoice[channel].reset();
}

void StartDrumNote(int channel, int note) {
    StopVoice(channel);
    const int hit = DrumHitOfNote(note);
    const std::shared_ptr<TSound> sound = hit ? SoundInSlot(DrumSlot(InstrumentVariant[channel + 1], hit)) : nullptr;
    // Panned before it starts, so the hit's attack is never mixed from the middle.
    if (sound) {
        ChannelVoice[channel] = TAudioDriver::AllocChannel();
        TChannel::SetPan(ChannelVoice[channel].get(), DRUM_PAN[channel]);
        TSound::Play(sound, ChannelVoice[channel]);
    }
    ChannelRate[channel] = DRUM_RATE;
    ChannelLevel[channel] = DRUM_LEVEL;
}

// The voice is prepared before the sound starts so the note begins at its own pitch; with an
// empty slot it stays silent but remains the channel's voice.
void StartMelodicNote(int channel, int note) {
    StopVoice(channel);
    const float rate = static_cast<float>(static_cast<double>(NoteRatio(note)) * Transpose);
    ChannelRate[channel] = rate;
    ChannelVoice[channel] = TAudioDriver::AllocChannel();
    ChannelLevel[channel] = NOTE_LEVEL;
    TChannel::SetRate(ChannelVoice[channel].get(), rate);
    const int slot = MelodicSlot(InstrumentType(channel), InstrumentVariant[channel + 1]);
    if (const std::shared_ptr<TSound> sound = SoundInSlot(slot)) TSound::Play(sound, ChannelVoice[channel]);
}

void ApplyVolumeColumn(int channel, int volume, bool silent) {
    float v = static_cast<float>((volume - 1) / VOLUME_DIVISOR);
    if (v > LOUDEST_VOICE_VOLUME) {  // 31: the cut, heard even on a silent channel as a dropped level
        v = 0.0f;
        ChannelLevel[channel] = 0.0f;
    }
    if (channel > LAST_FRONT_CHANNEL) v = static_cast<float>(static_cast<double>(v) * BACK_CHANNEL_FACTOR);
    if (v < 0.0f) v = 0.0f;
    if (volume > 0 && ChannelVoice[channel] && !silent) {
        ChannelLevel[channel] = NOTE_LEVEL;
        TChannel::SetVolume(ChannelVoice[channel].get(), v);
        ChannelVolume[channel] = v;
    }
}

void StepEnvelope(int channel) {
    float level = static_cast<float>(static_cast<double>(ChannelLevel[channel]) - LEVEL_STEP);
    if (ChannelMuted[channel] == 1) level = static_cast<float>(static_cast<double>(level) - MUTE_STEP);
    if (level < 0.0f) level = 0.0f;
    ChannelLevel[channel] = level;
    if (level >= SCALING_THRESHOLD || !ChannelVoice[channel]) return;
    const float v = static_cast<float>(static_cast<double>(ChannelVolume[channel]) * level);
    TChannel::SetVolume(ChannelVoice[channel].get(), v);
    ChannelVolume[channel] = v;
}

void ApplyPitchEffect(int channel, int effect, int value) {
    for (const PitchEffect& bend : PITCH_EFFECTS) {
        if (bend.effect != effect) continue;
        float rate = static_cast<float>(ChannelRate[channel] + bend.direction * (value / bend.divisor));
        const bool beyond = bend.direction > 0 ? rate > bend.bound : rate < bend.bound;
        if (beyond) rate = bend.bound;
        ChannelRate[channel] = rate;
        if (ChannelVoice[channel]) TChannel::SetRate(ChannelVoice[channel].get(), rate);
        return;
    }
}

}  // namespace

int PlayRow(int channel, int note, int volume, int effect, int value) {
    const bool silent = IsSilent(channel);
    Transpose = CurrentTranspose();
    if (note > 0 && !silent) {
        if (IsDrumChannel(channel))
            StartDrumNote(channel, note);
        else
            StartMelodicNote(channel, note);
    }
    ApplyVolumeColumn(channel, volume, silent);
    StepEnvelope(channel);
    if (!silent) ApplyPitchEffect(channel, effect, value);
    return 0;
}
