// The 32 note numbers: name, chord letter (the key that enters the note) and pitch factor.
#include "note_tables.h"

#include "platform/platform.h"

namespace {

constexpr int FIRST_NOTE = 1;
constexpr int LAST_NOTE = 32;

// Factors of the middle octave, C-4 to B-5, from the decimals the tracker has always used (not
// twelfth roots of two). The octaves below and above are these halved and doubled, so a note and
// its octave neighbour stand in an exact 1:2 ratio in single precision too.
constexpr float C4 = 1.0f, CS4 = 1.059f, D4 = 1.122f, DS4 = 1.189f, E4 = 1.26f, F4 = 1.335f;
constexpr float FS4 = 1.414f, G4 = 1.498f, GS4 = 1.587f, A5 = 1.682f, AS5 = 1.782f, B5 = 1.888f;
constexpr float DOWN = 0.5f;
constexpr float UP = 2.0f;

struct NoteEntry {
    const char* name;
    const char* chordLetter;
    float factor;
};

// Indexed by note - 1. The octave digit steps up at A, as the tracker names its notes.
// clang-format off
constexpr NoteEntry NOTE_TABLE[LAST_NOTE] = {
    {"C-3", "z", C4 * DOWN},  {"C#3", "s", CS4 * DOWN}, {"D-3", "x", D4 * DOWN},  {"D#3", "d", DS4 * DOWN},
    {"E-3", "c", E4 * DOWN},  {"F-3", "v", F4 * DOWN},  {"F#3", "g", FS4 * DOWN}, {"G-3", "b", G4 * DOWN},
    {"G#3", "h", GS4 * DOWN}, {"A-4", "n", A5 * DOWN},  {"A#4", "j", AS5 * DOWN}, {"B-4", "m", B5 * DOWN},
    {"C-4", "q", C4},         {"C#4", "2", CS4},        {"D-4", "w", D4},         {"D#4", "3", DS4},
    {"E-4", "e", E4},         {"F-4", "r", F4},         {"F#4", "5", FS4},        {"G-4", "t", G4},
    {"G#4", "6", GS4},        {"A-5", "y", A5},         {"A#5", "7", AS5},        {"B-5", "u", B5},
    {"C-5", "i", C4 * UP},    {"C#5", "9", CS4 * UP},   {"D-5", "o", D4 * UP},    {"D#5", "0", DS4 * UP},
    {"E-5", "p", E4 * UP},    {"F-5", "[", F4 * UP},    {"F#5", "=", FS4 * UP},   {"G-5", "]", G4 * UP},
};
// clang-format on

const NoteEntry* EntryOf(int note) {
    if (note < FIRST_NOTE || note > LAST_NOTE) return nullptr;
    return &NOTE_TABLE[note - FIRST_NOTE];
}

}  // namespace

float NoteRatio(int note) {
    const NoteEntry* entry = EntryOf(note);
    return entry ? entry->factor : 0.0f;
}

float ChordRatio(const std::string& letter) {
    const std::string lower = LowerCase(letter);
    for (const NoteEntry& entry : NOTE_TABLE)
        if (lower == entry.chordLetter) return entry.factor;
    return 0.0f;
}

std::string NoteName(int note) {
    const NoteEntry* entry = EntryOf(note);
    return entry ? entry->name : "";
}
