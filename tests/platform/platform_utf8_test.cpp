// UTF-8 as the drawing and the message boxes read it: one character per valid shape of lead byte
// and continuation bytes, every other byte its Latin-1 character, prefixes and suffixes on
// character boundaries, and texts shortened in the middle.
#include <gtest/gtest.h>

#include <string>

#include "platform/common/utf8.h"
#include "platform/platform.h"

namespace {

struct DecodeCase {
    const char* what;
    std::string text;
    uint32_t code;
    size_t length;
};

TEST(PlatformUtf8, DecodesValidCharactersAndEveryOtherByteAsLatin1) {
    const DecodeCase cases[] = {
        {"ASCII", "A", 'A', 1},
        {"e acute", "\xC3\xA9", 0xE9, 2},
        {"three bytes", "\xE2\x98\xBA", 0x263A, 3},
        {"four bytes", "\xF0\x9F\x8E\xB5", 0x1F3B5, 4},
        {"highest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"cut short at the end", "\xE2\x98", 0xE2, 1},
        {"cut short before ASCII",
         "\xF0\x9F\x8E"
         "A",
         0xF0, 1},
        {"lead byte before a lead byte", "\xC3\xC3\xA9", 0xC3, 1},
        {"stray continuation byte",
         "\x80"
         "A",
         0x80, 1},
        {"never a UTF-8 byte", "\xFF", 0xFF, 1},
        {"Latin-1 e acute before ASCII",
         "\xE9"
         "x",
         0xE9, 1},
        {"overlong two bytes", "\xC0\xAF", 0xC0, 1},
        {"overlong three bytes", "\xE0\x80\xAF", 0xE0, 1},
        {"surrogate", "\xED\xA0\x80", 0xED, 1},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", 0xF4, 1},
        {"continuation bytes beyond the shape", "\xC3\xA9\xA9", 0xE9, 2},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Utf8Character character = DecodeUtf8(c.text, 0);
        EXPECT_EQ(character.code, c.code);
        EXPECT_EQ(character.length, c.length);
    }
}

TEST(PlatformUtf8, CountsCharacters) {
    const std::pair<std::string, size_t> cases[] = {
        {"", 0},
        {"Temp", 4},
        {"caf\xC3\xA9", 4},
        {"a\xE2\x98"
         "b",
         4},
        {"\xFF\xFE", 2},
        {"\xED\xA0\x80", 3},
        {"q\xE9q", 3},
    };
    for (const auto& [text, count] : cases) EXPECT_EQ(Utf8Length(text), count) << text;
}

TEST(PlatformUtf8, PrefixesAndSuffixesEndOnCharacterBoundaries) {
    const std::string euros = "a\xE2\x82\xAC\xE2\x82\xAC";  // a and two euro signs
    EXPECT_EQ(Utf8Prefix("caf\xC3\xA9!", 4), "caf\xC3\xA9");
    EXPECT_EQ(Utf8Prefix(euros, 2), "a\xE2\x82\xAC");
    EXPECT_EQ(Utf8Prefix("ab", 5), "ab");
    EXPECT_EQ(Utf8Prefix("ab", 0), "");
    EXPECT_EQ(Utf8Prefix("a\xE2\x98", 2), "a\xE2");
    EXPECT_EQ(Utf8Suffix(euros, 1), "\xE2\x82\xAC");
    EXPECT_EQ(Utf8Suffix(euros, 2), "\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(Utf8Suffix(euros, 9), euros);
    EXPECT_EQ(Utf8Suffix("x\xC3\xA9\xC3\xA9\xC3\xA9", 1), "\xC3\xA9");
    EXPECT_EQ(Utf8Suffix("abc", 0), "");
}

TEST(PlatformUtf8, ShortensLongTextsInTheMiddle) {
    EXPECT_EQ(Utf8ShortenedInMiddle("short", 10, "..."), "short");
    EXPECT_EQ(Utf8ShortenedInMiddle("abcdefg", 7, "..."), "abcdefg");
    EXPECT_EQ(Utf8ShortenedInMiddle("abcdefghij", 7, "..."), "ab...ij");
    EXPECT_EQ(Utf8ShortenedInMiddle("abcdefghij", 8, "..."), "abc...ij");
    EXPECT_EQ(Utf8ShortenedInMiddle("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9", 4, "..."), "\xC3\xA9...");

    // Ten megabytes of e acute: the start and the end, whole characters only.
    std::string huge;
    for (int i = 0; i < 5 * 1024 * 1024; ++i) huge += "\xC3\xA9";
    huge = "/tunes/" + huge + ".png";
    const std::string shortened = Utf8ShortenedInMiddle(huge, 480, "...");
    EXPECT_EQ(Utf8Length(shortened), 480u);
    EXPECT_EQ(shortened.substr(0, 9), "/tunes/\xC3\xA9");
    EXPECT_EQ(shortened.substr(shortened.size() - 6), "\xC3\xA9.png");
    EXPECT_NE(shortened.find("\xC3\xA9...\xC3\xA9"), std::string::npos);
    for (size_t at = 0; at < shortened.size(); at += DecodeUtf8(shortened, at).length)
        ASSERT_NE(DecodeUtf8(shortened, at).code, REPLACEMENT_CHARACTER) << at;
}

// Texts handed to GTK, which shows only UTF-8: valid characters stay, other bytes become Latin-1.
TEST(PlatformUtf8, AsUtf8KeepsUtf8AndConvertsOtherBytesFromLatin1) {
    EXPECT_EQ(AsUtf8("Temp"), "Temp");
    EXPECT_EQ(AsUtf8("caf\xC3\xA9"), "caf\xC3\xA9");
    EXPECT_EQ(AsUtf8("q\xE9q"), "q\xC3\xA9q");
    EXPECT_EQ(AsUtf8("\xC3\xA9/\xE9\xFF"), "\xC3\xA9/\xC3\xA9\xC3\xBF");
    EXPECT_EQ(AsUtf8("\xE2\x98"), "\xC3\xA2\xC2\x98");
}

// The program's own way to the first characters of a text, as DrawString counts them.
TEST(PlatformUtf8, LeftCharactersTakesWholeCharacters) {
    EXPECT_EQ(LeftCharacters("caf\xC3\xA9s", 4), "caf\xC3\xA9");
    EXPECT_EQ(LeftCharacters("caf\xC3\xA9", 40), "caf\xC3\xA9");
    EXPECT_EQ(LeftCharacters("a\xFF\xFE"
                             "b",
                             3),
              "a\xFF\xFE");
    EXPECT_EQ(LeftCharacters("abc", 0), "");
    EXPECT_EQ(LeftCharacters("abc", -2), "");
}

}  // namespace
