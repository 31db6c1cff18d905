// The program-wide state of the tracker: every item the frame loop's stages share, with its
// range and meaning. Their start values are written once, in ResetProgramState (state.cpp), with
// which start-up begins; a test begins from it too, as from a freshly started program.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/platform.h"

// Sizes of the song array: a value is at pattern * PATTERN_SIZE + channel * CHANNEL_SIZE + row * ROW_SIZE + column.
constexpr int MaxChannels = 8;    // channels stored per pattern (0..4 played, 5..7 kept unchanged)
constexpr int PatternCount = 64;  // patterns per song
constexpr int ROW_COUNT = 64;     // rows per pattern
constexpr int COLUMN_COUNT = 8;   // values stored per cell (0 note, 1 volume, 2 effect, 3 value, 4..7 kept)
constexpr int ChannelCount = 5;   // channels played, shown and edited: 0, 1 drums, 2 lead, 3 accompaniment, 4 bass
constexpr int ROW_SIZE = COLUMN_COUNT;                    // 8 values per row of a channel
constexpr int CHANNEL_SIZE = ROW_COUNT * ROW_SIZE;        // 512 values per channel of a pattern
constexpr int PATTERN_SIZE = MaxChannels * CHANNEL_SIZE;  // 4096 values per pattern
constexpr int SONG_SIZE = PatternCount * PATTERN_SIZE;    // 262,144 values per song
constexpr int MAX_VALUE = 31;                             // every song value lies in 0..31
constexpr int SAMPLE_SLOTS = 800;                         // sample bank: kit k hit h at k*10+h, lead i at 100+i, ...
constexpr int CHORD_SLOTS = 64;                           // chord strings kept from the settings (63 used at most)

// Offsets of a cell's values from its column 0; the cursor's columns are the first three.
constexpr int NOTE_COLUMN = 0;     // note 1..30, 0 none
constexpr int VOLUME_COLUMN = 1;   // 1..30 a volume, 31 the cut, 0 none
constexpr int EFFECT_COLUMN = 2;   // effect number, 0 none
constexpr int VALUE_COLUMN = 3;    // the effect's value
constexpr int CURSOR_COLUMNS = 3;  // columns the cursor stands on: note, volume, effect with its value
constexpr int FULL_VOLUME = 30;    // the volume a typed note gets
constexpr int CUT_VOLUME = 31;     // the volume that silences the channel's note
// Rows a cursor key or an entered note moves, by [Shift][Ctrl] down at its press.
constexpr int CURSOR_STEPS[2][2] = {{1, 4}, {8, 16}};

// Effect numbers of the effect column; every other number does nothing.
constexpr int EFFECT_PITCH_UP = 1;         // the rate rises by value / 180 each row
constexpr int EFFECT_PITCH_DOWN = 2;       // falls by value / 180
constexpr int EFFECT_PITCH_UP_FAST = 3;    // rises by value / 15
constexpr int EFFECT_PITCH_DOWN_FAST = 4;  // falls by value / 15
constexpr int EFFECT_PATTERN_BREAK = 8;    // the pattern ends after this row
constexpr int EFFECT_ORDER = 27;           // song play: value 1 moves the channel a pattern up, 2 down

// Player states.
constexpr int STATE_EDITING = 0;
constexpr int STATE_PATTERN = 1;  // looping the edited pattern
constexpr int STATE_SONG = 2;     // playing the generated song

// The panel's tempo setting: TEMPO_MIN..TEMPO_MAX in steps of TEMPO_STEP.
constexpr int TEMPO_MIN = 5, TEMPO_MAX = 320, TEMPO_STEP = 5;

inline std::array<int, SONG_SIZE> SongData;  // 0..31 each: the song array
inline std::string TuneName;                 // current song's name, without the song folder and ".png"
inline int PlayerState;                      // 0 editing, 1 pattern play, 2 song play
inline int EditPattern;                      // 0..63: pattern shown, edited and played in state 1
inline int CursorRow;                        // 0..63
inline int CursorChannel;                    // 0..4
inline int CursorColumn;                     // 0 note, 1 volume, 2 effect and value
inline int CursorStep;                       // 1, 4, 8 or 16 rows per cursor key or entered note
inline int CtrlHeld;                         // 0/1: either Ctrl down, sampled this frame
inline int ShiftHeld;                        // 0/1: either Shift down, sampled this frame
inline int CellIndex;                        // index in SongData of the value under the cursor, this frame
inline int LeftClick;                        // left presses of the previous frame; 0 once a control used them
inline int RightClick;                       // right presses of the previous frame; 0 once a control used them
inline std::string StatusText;               // status bar text, set every frame before it is drawn
inline int Tempo;                            // tempo in use: a row every 8000 / Tempo ms
inline int TempoSetting;                     // 5..320 in steps of 5: tempo chosen on the panel
inline int CurrentRow;                       // 0..63: row that plays next
inline int NextRowTime;                      // clock ms after which the next row is due
inline int SongSeed;                         // song play: the seed of the arrangement
inline int SectionNumber;                    // song play: 0 for the first section
inline int RepeatsLeft;                      // song play: passes left in the section, this one included
inline std::string ChordQueue;               // chord letters still to play, the first sounding
inline std::array<std::string, CHORD_SLOTS> ChordList;  // chord strings from the settings
inline int ChordCount;                                  // 0..63 strings in ChordList
inline float Transpose;                                 // pitch factor of the chord letter of the current PlayRow
inline std::string AdditivePath;                        // artwork picture merged into saved song images
inline std::array<int, CHANNEL_SIZE> Clipboard;         // one channel of one pattern, entry row * 8 + column
inline std::shared_ptr<TStream> DebugFile;              // the open debug log; null when logging is off
inline int StartTime;                                   // clock ms at start-up: time base of the debug log
inline std::shared_ptr<TImage> IconImage;               // icon strip of 20 frames; null when it failed to load
inline std::array<std::shared_ptr<TSound>, SAMPLE_SLOTS> SampleBank;  // sample slots; null = empty
inline std::array<int, MaxChannels>
    InstrumentCount;  // variants per instrument type 1..4 (1 drum kit, 2 lead, 3 accompaniment, 4 bass)
inline std::array<int, MaxChannels> InstrumentVariant;  // chosen variant, 1-based, indexed by channel + 1
inline std::array<std::shared_ptr<TChannel>, MaxChannels> ChannelVoice;  // audio channel sounding for each channel
inline std::array<float, MaxChannels> ChannelLevel;   // 0..4 envelope level: 4.0 drum hit, 1.5 note, falls per row
inline std::array<float, MaxChannels> ChannelRate;    // playback rate of the channel's voice
inline std::array<float, MaxChannels> ChannelVolume;  // 0..1: last volume sent to the channel's voice
inline std::array<int, MaxChannels> ChannelMuted;     // 1 mutes the channel
inline std::array<int, MaxChannels> NextMuted;        // song play: the next section's mute
inline std::array<int, MaxChannels> EarlyEntry;  // song play: 1 = may come in over the last 8 rows before its section
inline std::array<int, MaxChannels> ChannelPattern;  // song play: 0..63, pattern each channel plays
inline std::array<int, MaxChannels>
    MaxPattern;  // highest pattern holding a non-zero value per channel, from the last load
inline bool
    LastLoadSucceeded;  // whether the last LoadSong filled SongData (the Load command keeps the old name otherwise)

// Gives every item above its start value: the first step of start-up, and of every test.
void ResetProgramState();

// Whether every item checked once per frame lies in its range: the cursor, the patterns, the
// rows and levels in play, the panel's settings, and the values of the cursor's cell and of the
// rows that play next. Debug builds assert it at the end of every frame.
bool ProgramStateInRange();

// Index in SongData of column 0 of a cell.
constexpr int CellStart(int pattern, int channel, int row) {
    return pattern * PATTERN_SIZE + channel * CHANNEL_SIZE + row * ROW_SIZE;
}

// The pattern a channel plays and the grid shows: in song play the channel's own, else EditPattern.
inline int PatternOfChannel(int channel) { return PlayerState == STATE_SONG ? ChannelPattern[channel] : EditPattern; }
