// The program's texts are bytes; names that come from the file dialogs or the settings file are
// UTF-8. Drawing and message boxes read them character by character through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;  // the font's glyph for a character it lacks
constexpr size_t UTF8_MAX_BYTES = 4;                // bytes of the longest character

struct Utf8Character {
    uint32_t code;  // code point
    size_t length;  // bytes taken, 1..UTF8_MAX_BYTES
};

// The character that starts at byte `at` (below text.size()): a lead byte with all the
// continuation bytes it calls for, when they make a valid character; else that one byte as its
// Latin-1 character (cut short, overlong, a surrogate, beyond U+10FFFF, or no lead byte at all),
// so that a Latin-1 text reads as Latin-1 and a valid UTF-8 text as UTF-8.
Utf8Character DecodeUtf8(std::string_view text, size_t at);

// The text as valid UTF-8: its UTF-8 characters as they are, every other byte as its Latin-1
// character.
std::string AsUtf8(std::string_view text);

// Characters in the text, as DecodeUtf8 reads them.
size_t Utf8Length(std::string_view text);

// The leading bytes of text that hold its first `count` characters (all of it when it has fewer).
std::string_view Utf8Prefix(std::string_view text, size_t count);

// The trailing bytes of text that hold at most its last `count` characters; starts on a
// character's first byte when the text is UTF-8 there.
std::string_view Utf8Suffix(std::string_view text, size_t count);

// The text when it has at most `count` characters; else its start and its end, joined by the
// ellipsis, in `count` characters together (the ellipsis counted as its bytes).
std::string Utf8ShortenedInMiddle(std::string_view text, size_t count, std::string_view ellipsis);
