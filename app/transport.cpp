// Play and stop: the edit-mode fade, the play keys and the two play icons. The keys act before
// the icons, so a key and a click in the same frame can start playback and stop it again.
#include "transport.h"

#include "arrangement.h"
#include "controls.h"
#include "instruments.h"
#include "keys.h"
#include "platform/platform.h"
#include "row_playback.h"
#include "row_time.h"
#include "song_image.h"
#include "state.h"

namespace {

constexpr float FADE_STEP = 0.05f;  // per frame while editing
constexpr int TEMPO_SPREAD = 3;     // a song plays up to 3 tempo steps off the panel's tempo

struct PlayIcon {
    int x, y, frame;
    void (*startCommand)();
};
constexpr PlayIcon PLAY_ICONS[] = {
    {620, 16, 3, StartPatternPlay},
    {620, 56, 4, StartSongPlay},
};

// Each press acts with the modifiers down at it: Space plays the pattern, Ctrl+Space and F5 the
// song, Shift+Space nothing; while something plays, either stops it.
void HandleTransportKey(const TKeyPress& press) {
    if (PlayerState > STATE_EDITING) {
        StopPlayback();
        return;
    }
    if (press.key == VK_F5 || WithCtrl(press)) {
        StartSongPlay();
        return;
    }
    if (!WithShift(press)) StartPatternPlay();
}

}  // namespace

void FadeChannels() {
    for (int channel = 0; channel < ChannelCount; ++channel) {
        float level = static_cast<float>(static_cast<double>(ChannelLevel[channel]) - FADE_STEP);
        if (level < 0.0f) level = 0.0f;
        ChannelLevel[channel] = level;
        if (level < SCALING_THRESHOLD && ChannelVoice[channel]) TChannel::SetVolume(ChannelVoice[channel].get(), level);
    }
}

bool IsTransportPress(const TKeyPress& press) { return press.key == VK_SPACE || press.key == VK_F5; }

void HandleTransport() {
    TKeyPress press;
    while (TakeNextPress(IsTransportPress, press)) HandleTransportKey(press);

    for (const PlayIcon& icon : PLAY_ICONS) {
        if (!IconButton(icon.x, icon.y, icon.frame)) continue;
        if (PlayerState == STATE_EDITING)
            icon.startCommand();
        else
            StopPlayback();
    }
}

void StartPatternPlay() {
    PlayerState = STATE_PATTERN;
    NextRowTime = FirstRowDueTime(ClockMillis());
    CurrentRow = CursorRow;
}

// The arrangement draws patterns up to MaxPattern, so it must match the song about to play.
void StartSongPlay() {
    RefreshThroughScratch();
    PlayerState = STATE_SONG;
    // The tempo is drawn before the seed is set, so it is not part of what the seed decides.
    const int tempo = TempoSetting + TEMPO_STEP * RandomInt(-TEMPO_SPREAD, TEMPO_SPREAD);
    const int seed = ClockMillis();
    StartSong(seed, tempo);
}

// A box that holds the frame loop would leave the voices sounding and the rows falling behind,
// so every dialog and message box stops first, this way.
void StopKeepingMutes() {
    StopAllChannels();
    PlayerState = STATE_EDITING;
}

// The song's mutes are its own; the edited pattern's are the user's and stay.
void StopPlayback() {
    if (PlayerState == STATE_SONG)
        for (int channel = 0; channel < ChannelCount; ++channel) ChannelMuted[channel] = 0;
    StopKeepingMutes();
}
