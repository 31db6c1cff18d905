/*
 * Checks the note tables: NoteRatio gives a pitch ratio for notes 1 to 32 and 0.0 for any other
 * number, ChordRatio looks up a single letter in either case and returns the ratio of the note it
 * names, and NoteName gives a three-character name, or an empty string outside 1 to 32.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/note_tables.h"

namespace {

// Ratios of notes 13 to 24, with note 13 at 1.0; they are compared with the float literals
// exactly, not within a tolerance.
constexpr float MIDDLE_OCTAVE[12] = {1.0f,   1.059f, 1.122f, 1.189f, 1.26f,  1.335f,
                                     1.414f, 1.498f, 1.587f, 1.682f, 1.782f, 1.888f};

TEST(NoteTables, MiddleOctaveHoldsTheDecimalsInSinglePrecision) {
    for (int i = 0; i < 12; ++i) EXPECT_EQ(NoteRatio(13 + i), MIDDLE_OCTAVE[i]) << "note " << 13 + i;
}

// Notes 1 to 12 are exactly half of 13 to 24, and 25 to 32 exactly double 13 to 20, so
// NoteRatio(32) is 2 * 1.498 = 2.996.
TEST(NoteTables, OuterOctavesAreExactHalvesAndDoubles) {
    for (int note = 1; note <= 12; ++note) EXPECT_EQ(NoteRatio(note) * 2.0f, NoteRatio(note + 12)) << note;
    for (int note = 25; note <= 32; ++note) EXPECT_EQ(NoteRatio(note), NoteRatio(note - 12) * 2.0f) << note;
    EXPECT_EQ(NoteRatio(2) * 2.0f, NoteRatio(14));
    EXPECT_EQ(NoteRatio(26), NoteRatio(14) * 2.0f);
    // The halves are also the nearest singles to the decimals written for the low octave.
    EXPECT_EQ(NoteRatio(2), 0.5295f);
    EXPECT_EQ(NoteRatio(9), 0.7935f);
    EXPECT_EQ(NoteRatio(31), 2.828f);
}

TEST(NoteTables, NoteRatioEdges) {
    struct Case {
        int note;
        float ratio;
    };
    const Case cases[] = {{13, 1.0f}, {1, 0.5f},  {25, 2.0f}, {32, 2.996f},
                          {0, 0.0f},  {33, 0.0f}, {-1, 0.0f}, {1000, 0.0f}};
    for (const Case& c : cases) EXPECT_EQ(NoteRatio(c.note), c.ratio) << "note " << c.note;
}

TEST(NoteTables, ChordRatioByLetterInAnyCase) {
    struct Case {
        const char* letter;
        float ratio;
    };
    // Any string that is not exactly one of the 32 letters, whether empty, two letters, a letter
    // with a trailing space or a letter outside the table, gives 0.0.
    const Case cases[] = {
        {"q", 1.0f}, {"Q", 1.0f},  {"J", 0.891f}, {"j", 0.891f}, {"=", 2.828f}, {"]", 2.996f},
        {"z", 0.5f}, {"[", 2.67f}, {"2", 1.059f}, {"0", 2.378f}, {"M", 0.944f}, {"", 0.0f},
        {" ", 0.0f}, {"a", 0.0f},  {"k", 0.0f},   {"l", 0.0f},   {"1", 0.0f},   {"4", 0.0f},
        {"8", 0.0f}, {"qq", 0.0f}, {"{", 0.0f},   {"Q ", 0.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(ChordRatio(c.letter), c.ratio) << "letter '" << c.letter << "'";
    EXPECT_EQ(ChordRatio("J"), NoteRatio(11));
}

TEST(NoteTables, EveryChordLetterNamesItsOwnNote) {
    // The letters stand in note order, so the letter at index n - 1 names note n.
    const std::string letters = "zsxdcvgbhnjmq2w3er5t6y7ui9o0p[=]";
    ASSERT_EQ(letters.size(), 32u);
    for (int note = 1; note <= 32; ++note)
        EXPECT_EQ(ChordRatio(letters.substr(note - 1, 1)), NoteRatio(note)) << "note " << note;
}

// The octave number steps up at A, not at C: note 9 is G#3 but 10 is A-4, and 21 is G#4 but 22 is
// A-5.
TEST(NoteTables, NamesStepTheOctaveAtA) {
    struct Case {
        int note;
        const char* name;
    };
    const Case cases[] = {{1, "C-3"},  {2, "C#3"},  {9, "G#3"},  {10, "A-4"}, {12, "B-4"}, {13, "C-4"}, {21, "G#4"},
                          {22, "A-5"}, {25, "C-5"}, {31, "F#5"}, {32, "G-5"}, {0, ""},     {33, ""},    {-5, ""}};
    for (const Case& c : cases) EXPECT_EQ(NoteName(c.note), c.name) << "note " << c.note;
    for (int note = 1; note <= 32; ++note) EXPECT_EQ(NoteName(note).size(), 3u) << note;
}

}  // namespace
