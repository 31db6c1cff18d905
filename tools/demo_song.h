// The demo song that a new program folder starts with ("Temp", the default start song).
//
// Groove: 8 rows to a beat (89 beats a minute at the start tempo of 95), so a pattern is two
// bars of 4/4, a sixteenth note is 2 rows and a kick falls on every 8th row or between.
// Song play picks each channel's pattern on its own and transposes the melodic channels by the
// chord letters, so every pattern of a channel is an interchangeable part in C that fits any
// pattern of the other channels: C major triad tones on the strong beats, the C major pentatonic
// between them, and phrases that rest on C or G.
//
// Channel 0 (left) plays kick, snare and clap, channel 1 (right) hats, toms and the cymbal.
// Two drum patterns end their pass early with a Pattern Break (channel 0 pattern 3 after one
// bar, channel 1 pattern 5 after six beats); Order cells in channels 1 to 4 move a channel to a
// neighbouring pattern on some passes of a section, so its second bar changes from pass to pass.
// Pattern 0 of every channel together is a loop of its own: the editor opens on it.
//
// Each part is written as cells "row:note:volume:effect:value", trailing fields left out:
// notes by the names the grid shows ("C-4", "A-5") or, on the drum channels, by the hit they
// play ("kick", "snare"...); effects by name (up, down, break, order); an empty field is 0.
// Volume 30 accents, about 20 is a normal note, 12 a ghost note, 31 cuts the note; a volume
// without a note re-arms the fading envelope, which keeps a long note sounding.
#pragma once

#include <array>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "app/note_tables.h"
#include "app/song_image.h"
#include "app/state.h"

constexpr const char* DEMO_SONG_NAME = "Temp";
constexpr int DEMO_PATTERNS = 6;  // patterns 0..5 of every channel hold a part

struct DemoPart {
    int channel;
    int pattern;
    const char* cells;
};

struct NamedValue {
    std::string_view name;
    int value;
};

// The drum hits by the notes that play them.
constexpr std::array<NamedValue, 8> DRUM_NOTES = {{
    {"kick", 13},
    {"snare", 15},
    {"hat", 17},
    {"open", 18},
    {"clap", 20},
    {"ltom", 22},
    {"htom", 24},
    {"crash", 25},
}};

constexpr std::array<NamedValue, 4> EFFECT_NUMBERS = {{
    {"up", 1},      // Pitch Up by value / 180
    {"down", 2},    // Pitch Down by value / 180
    {"break", 8},   // Pattern Break: the pass ends after this row
    {"order", 27},  // value 1: to the next pattern on odd passes left; 2: to the one before on even
}};

inline constexpr DemoPart DEMO_PARTS[] = {
    // ---- Channel 0: kick, snare, clap --------------------------------------------------------
    {0, 0,
     "0:kick:30 8:snare:28 14:kick:22 20:kick:26 24:snare:28 30:snare:10 "
     "32:kick:30 40:snare:28 46:kick:22 50:kick:24 56:snare:28 60:snare:12 62:snare:16"},
    {0, 1,
     "0:kick:30 8:clap:26 14:kick:20 20:kick:26 24:clap:26 28:clap:14 "
     "32:kick:30 40:clap:26 44:kick:20 50:kick:24 56:clap:28 62:clap:12"},
    {0, 2,
     "0:kick:30 8:snare:28 12:kick:20 16:kick:28 24:snare:28 28:kick:18 "
     "32:kick:30 40:snare:28 44:kick:20 48:kick:28 56:snare:28 60:snare:18 62:snare:22"},
    // One bar with a snare pick-up: the pass ends after row 31.
    {0, 3,
     "0:kick:30 8:snare:28 14:kick:22 18:kick:18 20:kick:26 24:snare:28 "
     "28:snare:16 29:snare:20 30:snare:24 31:snare:28:break"},
    {0, 4,
     "0:kick:30 6:kick:16 16:snare:30 26:kick:22 "
     "32:kick:30 38:kick:18 44:kick:24 48:snare:30 58:snare:10 60:clap:18"},
    {0, 5, "0:kick:30 24:clap:24 32:kick:30 44:kick:20 56:clap:24 62:clap:14"},

    // ---- Channel 1: hats, toms, cymbal -------------------------------------------------------
    {1, 0,
     "0:hat:18 4:hat:26 8:hat:16 12:hat:24 16:hat:18 20:hat:26 24:hat:16 28:open:22 "
     "32:hat:18 36:hat:26 40:hat:16 44:hat:24 48:hat:18 52:hat:26 56:hat:16 60:open:22"},
    // Sixteenths; on odd passes the second bar comes from pattern 2.
    {1, 1,
     "0:hat:22 2:hat:10 4:hat:24 6:hat:12 8:hat:20 10:hat:10 12:hat:24 14:hat:14 "
     "16:hat:22 18:hat:10 20:hat:24 22:hat:12 24:hat:20 26:hat:10 28:open:22 "
     "32:hat:22:order:1 34:hat:10 36:hat:24 38:hat:12 40:hat:20 42:hat:10 44:hat:24 46:hat:14 "
     "48:hat:22 50:hat:10 52:hat:24 54:hat:12 56:hat:20 58:hat:12 60:open:24"},
    {1, 2,
     "0:crash:26 8:hat:16 12:hat:24 16:hat:18 20:hat:26 24:hat:16 28:open:22 "
     "32:hat:18 36:hat:26 40:hat:16 44:hat:24 48:htom:24 52:htom:20 54:ltom:24 58:ltom:28 62:hat:14"},
    {1, 3,
     "0:hat:24 4:hat:20 6:hat:12 8:open:20 12:hat:22 14:hat:12 16:hat:24 20:hat:20 22:hat:12 "
     "24:open:20 28:hat:22 30:hat:14 "
     "32:hat:24 36:hat:20 38:hat:12 40:open:20 44:hat:22 46:hat:12 48:hat:24 52:hat:20 54:hat:14 "
     "56:open:22 60:hat:22 62:hat:16"},
    {1, 4,
     "0:open:20 4:hat:12 8:open:18 12:hat:12 14:hat:10 16:open:20 20:hat:12 24:open:18 28:hat:14 "
     "30:hat:10 "
     "32:open:20 36:hat:12 40:open:18 44:hat:12 46:hat:10 48:open:20 52:hat:12 56:open:18 58:hat:12 "
     "60:hat:16 62:hat:20"},
    // A tom fill into the next downbeat: the pass ends after row 47.
    {1, 5,
     "0:crash:28 8:hat:16 12:hat:24 16:hat:18 20:hat:26 24:hat:16 28:open:22 "
     "32:htom:26 34:htom:18 36:htom:22 38:ltom:24 40:htom:20 42:ltom:22 44:ltom:26 46:ltom:30 "
     "47:::break"},

    // ---- Channel 2: lead -------------------------------------------------------------------
    // The motif; on odd passes its second bar comes from the answer (pattern 1).
    {2, 0,
     "0:G-4:28 5::24 8:E-4:24 12:G-4:22 16:A-5:26:down:9 17:::up:5 18:::up:4 20:G-4:22 "
     "24:E-4:24 28:D-4:20 "
     "32:C-4:28:order:1 37::24 42::20 48:D-4:20 52:E-4:22 56:G-4:24 60::18 62::31"},
    // The answer; on even passes its second bar comes from the motif.
    {2, 1,
     "0:C-5:28 5::24 8:A-5:24 12:G-4:22 16:E-4:26 20:G-4:22 24:A-5:24 28:G-4:18 "
     "32:G-4:28:order:2 36::24:up:2 38:::down:2 40::22:down:2 42:::up:2 44::20 "
     "48:E-4:20 52:D-4:18 56:C-4:24 60::16 62::31"},
    {2, 2,
     "0:C-5:26 4:A-5:20 6:G-4:22 10:E-4:22 12:G-4:24 16:C-5:26 20:D-5:22 22:C-5:20 24:A-5:22 "
     "28:G-4:20 "
     "32:E-4:26 36:G-4:20 38:A-5:22 42:C-5:24 44::20 48:D-5:24:down:6 49:::up:3 50:::up:3 "
     "52:C-5:20 56:A-5:22 60:G-4:18 62::31"},
    // Long notes from the top of the motif's range.
    {2, 3,
     "0:C-5:26:down:8 1:::up:4 2:::up:4 5::24 10::20 16:A-5:24 21::20 24:G-4:24 28:A-5:20 "
     "32:C-5:26 37::22 40:D-5:22 44:C-5:20 48:G-4:24 53::20 58::16 62::31"},
    // A call that leaves the first beats to the others.
    {2, 4,
     "16:G-4:24 20:A-5:20 24:C-5:26 29::20 "
     "32:A-5:22 36:G-4:20 40:E-4:24 45::20 50::14 56:D-4:18 60:C-4:22"},
    {2, 5,
     "0:C-4:26 4:D-4:20 8:E-4:24 12:G-4:22 14:E-4:18 16:D-4:24 20:C-4:20 24:A-4:22 28:C-4:20 "
     "32:G-3:24 36:A-4:20 40:C-4:24 45::20 48:D-4:22 52:E-4:24 56:D-4:20 60:C-4:22"},

    // ---- Channel 3: accompaniment ----------------------------------------------------------
    {3, 0,
     "0:C-4:24 4:E-4:18 8:G-4:22 12:C-5:18 16:G-4:22 20:E-4:18 24:G-4:22 28:E-4:18 "
     "32:C-4:24 36:E-4:18 40:G-4:22 44:C-5:18 48:E-5:22 52:C-5:18 56:G-4:22 60:E-4:18"},
    {3, 1,
     "0:G-4:22 2:C-5:14 4:E-5:20 6:C-5:14 8:G-4:20 10:C-5:14 12:E-5:18 14:C-5:14 "
     "16:G-4:22 18:C-5:14 20:E-5:20 22:C-5:14 24:G-4:20 26:C-5:14 28:E-5:18 30:C-5:14 "
     "32:E-4:22 34:G-4:14 36:C-5:20 38:G-4:14 40:E-4:20 42:G-4:14 44:C-5:18 46:G-4:14 "
     "48:D-4:22 50:G-4:14 52:C-5:20 54:G-4:14 56:E-4:20 58:G-4:14 60:C-5:18 62:G-4:14"},
    // Off-beat stabs; on odd passes the second bar comes from the pad (pattern 3).
    {3, 2,
     "4:G-4:24 6::31 12:E-4:22 14::31 20:G-4:24 22::31 28:C-5:22 30::31 "
     "32:::order:1 36:G-4:24 38::31 44:E-4:22 46::31 52:G-4:24 54::31 60:C-5:24 62::31"},
    // The pad; on even passes it goes back to the stabs from its first row.
    {3, 3,
     "0:E-4:22:order:2 6::20 12::18 16:G-4:22 22::20 28::16 "
     "32:C-5:22 38::20 44::18 48:G-4:22 54::18 60::14"},
    {3, 4,
     "0:C-4:22 2:E-4:16 4:G-4:18 6:C-5:16 8:E-5:20 10:C-5:14 12:G-4:16 14:E-4:14 "
     "16:C-4:22 18:E-4:16 20:G-4:18 22:C-5:16 24:E-5:20 26:C-5:14 28:G-4:16 30:E-4:14 "
     "32:C-4:22 34:E-4:16 36:G-4:18 38:C-5:16 40:E-5:20 42:C-5:14 44:G-4:16 46:E-4:14 "
     "48:D-4:20 50:G-4:14 52:C-5:18 54:D-5:14 56:G-4:18 58:D-4:14 60:C-4:18 62:G-3:14"},
    {3, 5,
     "0:E-4:24 6::12 12:G-4:22 18::12 24:C-5:22 28::31 "
     "32:E-4:24 38::12 44:G-4:22 50::12 56:D-5:20 60:C-5:18 62::31"},

    // ---- Channel 4: bass -------------------------------------------------------------------
    {4, 0,
     "0:C-4:28 5::20 8:C-5:18 10::31 12:C-4:22 16:G-3:26 22:G-3:16 24:C-4:24 28:G-3:20 "
     "32:C-4:28 37::20 40:C-5:18 42::31 44:C-4:22 48:G-3:26 54:G-3:16 56:E-4:20 60:G-3:22 62::31"},
    {4, 1,
     "0:C-4:28 4:C-5:18 8:C-4:24 12:C-5:18 16:C-4:24 20:C-5:18 24:G-3:24 28:G-4:18 "
     "32:C-4:28 36:C-5:18 40:C-4:24 44:C-5:18 48:C-4:24 52:C-5:18 56:G-3:24 60:A-4:18"},
    // Long roots; on odd passes the second bar walks (pattern 3).
    {4, 2,
     "0:C-4:28 5::24 10::20 16:G-3:24 21::20 26::16 "
     "32:C-4:28:order:1 37::24 42::20 48:E-4:22 52:D-4:20 56:C-4:24 61::18"},
    // The walk; on even passes its second bar holds the roots (pattern 2).
    {4, 3,
     "0:C-4:26 4:D-4:20 8:E-4:24 12:G-4:20 16:A-5:22 20:G-4:20 24:E-4:22 28:D-4:18 "
     "32:C-4:26:order:2 36:G-3:20 40:A-4:22 44:G-3:18 48:C-4:24 52:E-4:20 56:G-4:22 60:E-4:18"},
    {4, 4,
     "0:C-4:28 3::31 6:C-4:20 8::31 10:C-5:22 12::31 14:G-3:22 16:C-4:26 20::31 22:C-4:18 "
     "24:D-4:20 26:E-4:22 28:G-4:24 30::31 "
     "32:C-4:28 35::31 38:C-4:20 40::31 42:C-5:22 44::31 46:G-3:22 48:C-4:26 54:G-3:20 58:A-4:20 "
     "60:G-3:22 62::31"},
    {4, 5,
     "0:C-4:28 5::24 10::20 15::16 24:G-3:22 29::18 "
     "32:C-4:28 37::24 42::18 52:G-3:20 56:A-4:20 60:C-4:22"},
};

// ---- Reading the cells ----------------------------------------------------------------------

// A number of one to three digits; -1 when the text is not one.
inline int ReadNumber(std::string_view text) {
    if (text.empty() || text.size() > 3) return -1;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

inline int EffectByName(std::string_view text) {
    if (text.empty()) return 0;
    for (const NamedValue& entry : EFFECT_NUMBERS)
        if (entry.name == text) return entry.value;
    return ReadNumber(text);
}

inline int NoteByName(std::string_view text, int channel) {
    if (text.empty()) return 0;
    if (channel < 2) {
        for (const NamedValue& entry : DRUM_NOTES)
            if (entry.name == text) return entry.value;
    }
    for (int note = 1; note <= MAX_VALUE; ++note)
        if (NoteName(note) == text) return note;
    return -1;
}

// Writes one cell "row:note:volume:effect:value" of a part into SongData; false when it does
// not read as one.
inline bool WriteDemoCell(const DemoPart& part, std::string_view cell) {
    std::array<std::string_view, 5> fields{};
    size_t count = 0;
    while (count < fields.size()) {
        const size_t colon = cell.find(':');
        fields[count++] = cell.substr(0, colon);
        if (colon == std::string_view::npos) break;
        cell.remove_prefix(colon + 1);
        if (count == fields.size()) return false;  // more fields than a cell has
    }
    auto optional = [](std::string_view text) { return text.empty() ? 0 : ReadNumber(text); };
    const int row = ReadNumber(fields[0]);
    const std::array<int, 4> values = {NoteByName(fields[1], part.channel), optional(fields[2]),
                                       EffectByName(fields[3]), optional(fields[4])};
    if (row < 0 || row >= ROW_COUNT) return false;
    for (int value : values)
        if (value < 0 || value > MAX_VALUE) return false;
    const int start = CellStart(part.pattern, part.channel, row);
    for (size_t column = 0; column < values.size(); ++column) SongData[start + column] = values[column];
    return true;
}

// Fills SongData with the demo song; every value outside its parts is 0. Returns the first cell
// that does not read, or "" when all of them do.
inline std::string ComposeDemoSong() {
    SongData.fill(0);
    for (const DemoPart& part : DEMO_PARTS) {
        std::istringstream cells(part.cells);
        std::string cell;
        while (cells >> cell)
            if (!WriteDemoCell(part, cell))
                return "channel " + std::to_string(part.channel) + " pattern " + std::to_string(part.pattern) + ": " +
                       cell;
    }
    return "";
}

// ---- Writing the song into a program folder ---------------------------------------------------

enum class DemoSongResult { WRITTEN, KEPT, FAILED };

// Writes tunes/Temp.png into the program folder, but only when it has none: a song that is there
// may be the user's own and is never replaced. The working folder is restored afterwards.
inline DemoSongResult WriteDemoSongIfMissing(const std::filesystem::path& programDir) {
    namespace fs = std::filesystem;
    std::error_code error;
    const fs::path previous = fs::current_path(error);
    fs::create_directories(programDir / "tunes", error);
    fs::current_path(programDir, error);
    if (error) return DemoSongResult::FAILED;

    DemoSongResult result = DemoSongResult::FAILED;
    // A song that cannot even be looked at counts as there: it is not to be replaced either.
    const fs::file_status status = fs::symlink_status(SongPath(DEMO_SONG_NAME), error);
    if (fs::exists(status) || status.type() == fs::file_type::none) {
        result = DemoSongResult::KEPT;
    } else if (ComposeDemoSong().empty() && SaveSong(DEMO_SONG_NAME)) {
        result = DemoSongResult::WRITTEN;
    }
    fs::current_path(previous, error);
    return result;
}
