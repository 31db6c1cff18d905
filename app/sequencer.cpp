// The sequencer clock. A row is due once the clock is strictly past NextRowTime; the due time then
// moves on from the previous due time, not from now, so the average row rate follows the tempo
// and a late frame is caught up one row per call without skipping a row.
#include "sequencer.h"

#include "arrangement.h"
#include "platform/platform.h"
#include "row_playback.h"
#include "row_time.h"
#include "state.h"

namespace {

constexpr int ORDER_UP = 1;    // moves up on passes with RepeatsLeft odd
constexpr int ORDER_DOWN = 2;  // moves down on passes with RepeatsLeft even

int CellOf(int channel) { return CellStart(PatternOfChannel(channel), channel, CurrentRow); }

// Order moves a channel to a neighbouring pattern on every other pass; it is held at the song's
// first and last pattern so the channel never leaves the song.
void ApplyOrder(int channel, int value) {
    const bool odd = RepeatsLeft % 2 != 0;
    int pattern = ChannelPattern[channel];
    if (value == ORDER_UP && odd && pattern < PatternCount - 1) ++pattern;
    if (value == ORDER_DOWN && !odd && pattern > 0) --pattern;
    ChannelPattern[channel] = pattern;
}

}  // namespace

void PlayerTick() {
    if (NextRowTime >= ClockMillis()) return;

    bool patternBreak = false;
    for (int channel = 0; channel < ChannelCount; ++channel) {
        int cell = CellOf(channel);
        if (PlayerState == STATE_SONG && SongData[cell + EFFECT_COLUMN] == EFFECT_ORDER) {
            ApplyOrder(channel, SongData[cell + VALUE_COLUMN]);
            cell = CellOf(channel);
        }
        PlayRow(channel, SongData[cell + NOTE_COLUMN], SongData[cell + VOLUME_COLUMN], SongData[cell + EFFECT_COLUMN],
                SongData[cell + VALUE_COLUMN]);
        if (SongData[cell + EFFECT_COLUMN] == EFFECT_PATTERN_BREAK) patternBreak = true;
    }

    NextRowTime = NextDueTime(NextRowTime, Tempo);
    if (patternBreak) CurrentRow = ROW_COUNT - 1;
    CurrentRow = (CurrentRow + 1) % ROW_COUNT;
    CursorRow = CurrentRow;
    if (CurrentRow == 0) EndOfPass();
}
