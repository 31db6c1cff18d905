// The ranges of the program state that hold at the end of every frame. Every song value lies in
// 0..31, but reading all 262,144 of them each frame costs too much, so only the cells the next
// frame reads first are checked: the cursor's and those of the rows that play next.
#include "state.h"

#include <cmath>

#include "row_playback.h"

namespace {

bool InRange(int value, int low, int high) { return low <= value && value <= high; }
bool InRange(float value, float low, float high) { return std::isfinite(value) && low <= value && value <= high; }

bool IsCursorStep(int step) {
    for (const auto& withShift : CURSOR_STEPS)
        for (int allowed : withShift)
            if (step == allowed) return true;
    return false;
}

bool CellInRange(int pattern, int channel, int row) {
    const int start = CellStart(pattern, channel, row);
    for (int column = 0; column < COLUMN_COUNT; ++column)
        if (!InRange(SongData[start + column], 0, MAX_VALUE)) return false;
    return true;
}

bool CursorInRange() {
    return InRange(CursorRow, 0, ROW_COUNT - 1) && InRange(CursorChannel, 0, ChannelCount - 1) &&
           InRange(CursorColumn, 0, CURSOR_COLUMNS - 1) && IsCursorStep(CursorStep);
}

bool SettingsInRange() {
    return InRange(PlayerState, STATE_EDITING, STATE_SONG) && InRange(EditPattern, 0, PatternCount - 1) &&
           InRange(TempoSetting, TEMPO_MIN, TEMPO_MAX) && TempoSetting % TEMPO_STEP == 0;
}

bool ChannelInRange(int channel) {
    return InRange(ChannelPattern[channel], 0, PatternCount - 1) && InRange(ChannelLevel[channel], 0.0f, DRUM_LEVEL) &&
           InRange(ChannelVolume[channel], 0.0f, LOUDEST_VOICE_VOLUME);
}

bool ChannelsInRange() {
    for (int channel = 0; channel < ChannelCount; ++channel)
        if (!ChannelInRange(channel)) return false;
    return true;
}

// The patterns and rows are checked first, so the cells read below lie inside the song.
bool PlayedCellsInRange() {
    if (!InRange(CurrentRow, 0, ROW_COUNT - 1)) return false;
    for (int channel = 0; channel < ChannelCount; ++channel)
        if (!CellInRange(PatternOfChannel(channel), channel, CurrentRow)) return false;
    return true;
}

}  // namespace

void ResetProgramState() {
    SongData = {};
    TuneName = "Temp";
    PlayerState = STATE_EDITING;
    EditPattern = 0;
    CursorRow = 0;
    CursorChannel = 0;
    CursorColumn = 0;
    CursorStep = 1;
    CtrlHeld = 0;
    ShiftHeld = 0;
    CellIndex = 0;
    LeftClick = 0;
    RightClick = 0;
    StatusText = "";
    Tempo = 95;
    TempoSetting = 95;
    CurrentRow = 0;
    NextRowTime = 0;  // start-up sets the clock
    SongSeed = 0;
    SectionNumber = 0;
    RepeatsLeft = 0;
    ChordQueue = "";
    ChordList = {};
    ChordCount = 0;
    Transpose = 0.0f;
    AdditivePath = "";
    Clipboard = {};
    DebugFile = nullptr;
    StartTime = 0;        // start-up sets the clock
    IconImage = nullptr;  // start-up loads the strip
    SampleBank = {};
    InstrumentCount = {};
    InstrumentVariant = {};
    ChannelVoice = {};
    ChannelLevel = {};
    ChannelRate = {};
    ChannelVolume = {};
    ChannelMuted = {};
    NextMuted = {};
    EarlyEntry = {};
    ChannelPattern = {};
    MaxPattern = {};
    LastLoadSucceeded = false;
}

bool ProgramStateInRange() {
    return CursorInRange() && SettingsInRange() && ChannelsInRange() &&
           CellInRange(EditPattern, CursorChannel, CursorRow) && PlayedCellsInRange();
}
