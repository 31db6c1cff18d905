// The text helpers at their 1-based edges.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "support/fresh_program.h"

namespace {

class PlatformStrings : public FreshProgram {};

struct MidCase {
    const char* text;
    int start, count;
    const char* expected;
};

// Positions count from 1, and a start below 1 still counts its places. For example, start 0 with
// count 2 covers positions 0 and 1 and gives "a", and start -5 with count 3 ends before position 1
// and gives "". INT_MIN with INT_MAX covers positions up to -2 and gives "", without overflow.
TEST_F(PlatformStrings, MidStringCountsFromOneAndTakesTheRestForNegativeCounts) {
    const MidCase cases[] = {
        {"abcdef", 1, 3, "abc"}, {"abcdef", 2, 3, "bcd"}, {"abcdef", 4, -1, "def"},    {"abcdef", 1, -5, "abcdef"},
        {"abcdef", 6, 1, "f"},   {"abcdef", 7, 1, ""},    {"abcdef", 3, 0, ""},        {"abcdef", 5, 10, "ef"},
        {"abcdef", 0, 2, "a"},   {"abcdef", -1, 4, "ab"}, {"abcdef", 0, -1, "abcdef"}, {"abcdef", -5, 3, ""},
        {"", 1, 3, ""},          {"abc", INT_MAX, 5, ""}, {"abc", 2, INT_MAX, "bc"},   {"abc", INT_MIN, INT_MAX, ""},
    };
    for (const MidCase& c : cases)
        EXPECT_EQ(MidString(c.text, c.start, c.count), c.expected) << c.text << " " << c.start << " " << c.count;
}

struct FindCase {
    const char* text;
    const char* find;
    int start;
    int expected;
};

// A start below 1 searches from the first character. An empty search text matches at the start
// itself up to one past the end (4 for "abc") and gives 0 beyond that. Without a start argument,
// the search begins at the first character.
TEST_F(PlatformStrings, FindStringGivesOneBasedPositionsOrZero) {
    const FindCase cases[] = {
        {"KEY=value", "=", 1, 4}, {"a=b=c", "=", 3, 4},  {"a=b=c", "=", 4, 4}, {"a=b=c", "=", 5, 0},
        {"a=b=c", "=", 0, 2},     {"a=b=c", "=", -7, 2}, {"abc", "x", 1, 0},   {"abc", "abc", 1, 1},
        {"abc", "abcd", 1, 0},    {"", "a", 1, 0},       {"abc", "", 1, 1},    {"abc", "", 3, 3},
        {"abc", "", 4, 4},        {"abc", "", 5, 0},     {"aaa", "aa", 2, 2},  {"abc", "c", INT_MAX, 0},
    };
    for (const FindCase& c : cases)
        EXPECT_EQ(FindString(c.text, c.find, c.start), c.expected) << c.text << " / " << c.find << " @" << c.start;
    EXPECT_EQ(FindString("x y", " "), 2);
}

struct EndCase {
    const char* text;
    int count;
    const char* left;
    const char* right;
};

TEST_F(PlatformStrings, LeftAndRightStringClampTheirCounts) {
    // Counts of zero or below give an empty string; counts past the length give the whole text.
    const EndCase cases[] = {
        {"abcdef", 2, "ab", "ef"},
        {"abcdef", 0, "", ""},
        {"abcdef", -3, "", ""},
        {"abcdef", 6, "abcdef", "abcdef"},
        {"abcdef", 99, "abcdef", "abcdef"},
        {"", 2, "", ""},
    };
    for (const EndCase& c : cases) {
        EXPECT_EQ(LeftString(c.text, c.count), c.left) << c.text << " " << c.count;
        EXPECT_EQ(RightString(c.text, c.count), c.right) << c.text << " " << c.count;
    }
    EXPECT_EQ(RightString("        12", 8), "      12");
}

TEST_F(PlatformStrings, TrimDropsControlCodesAndSpacesOnlyAtTheEnds) {
    EXPECT_EQ(TrimString("  a b \t\r\n"), "a b");
    // The explicit length keeps the leading NUL byte; every code from 0 to 32 counts as blank.
    EXPECT_EQ(TrimString(std::string("\0\x01 x\x1F \x20", 7)), "x");
    EXPECT_EQ(TrimString(" \t "), "");
    EXPECT_EQ(TrimString(""), "");
    // Bytes above 127 are characters, not blanks, even where char is signed.
    EXPECT_EQ(TrimString("\xA0x\xFF "), "\xA0x\xFF");
}

TEST_F(PlatformStrings, CaseChangesTouchOnlyAsciiLetters) {
    // @, [, ` and { sit next to the letter ranges in ASCII, so a range that is off by one would
    // change them.
    EXPECT_EQ(UpperCase("Graphics engine=gl 1.5 \xE9"), "GRAPHICS ENGINE=GL 1.5 \xE9");
    EXPECT_EQ(LowerCase("DEBUG=On @[`{ \xC9"), "debug=on @[`{ \xC9");
}

struct ReplaceCase {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
};

TEST_F(PlatformStrings, ReplaceAllWorksLeftToRightWithoutOverlaps) {
    // Scanning resumes after each replacement, so "aaa" gives "ba", and text brought in by a
    // replacement is not searched again. An empty search text leaves the text unchanged.
    const ReplaceCase cases[] = {
        {"a-b-c", "-", "+", "a+b+c"}, {"aaaa", "aa", "b", "bb"}, {"aaa", "aa", "b", "ba"},
        {"abc", "", "x", "abc"},      {"abc", "b", "", "ac"},    {"abab", "ab", "abab", "abababab"},
        {"", "a", "b", ""},           {"xyz", "q", "r", "xyz"},
    };
    for (const ReplaceCase& c : cases)
        EXPECT_EQ(ReplaceAll(c.text, c.find, c.replacement), c.expected) << c.text << " " << c.find;
}

struct NumberCase {
    const char* text;
    int expected;
};

TEST_F(PlatformStrings, StringToIntReadsSignAndDigitsAndSaturates) {
    // Leading spaces are skipped, one sign is read, digits are read up to the first non-digit, and
    // values outside int clamp to INT_MAX or INT_MIN.
    const NumberCase cases[] = {
        {"42", 42},
        {"-17", -17},
        {"+5", 5},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"  7", 7},
        {"3 4", 3},
        {"--3", 0},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"-2147483648", INT_MIN},
        {"-99999999999999", INT_MIN},
        {"99999999999999999999", INT_MAX},
    };
    for (const NumberCase& c : cases) EXPECT_EQ(StringToInt(c.text), c.expected) << c.text;
}

TEST_F(PlatformStrings, IntToStringWritesDecimal) {
    EXPECT_EQ(IntToString(0), "0");
    EXPECT_EQ(IntToString(-45), "-45");
    // INT_MIN has no positive counterpart in int, yet its digits still come out whole.
    EXPECT_EQ(IntToString(INT_MIN), "-2147483648");
    EXPECT_EQ(IntToString(INT_MAX), "2147483647");
}

}  // namespace
