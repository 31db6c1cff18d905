// The program's texts are bytes; names that come from the file dialogs or the settings file are
// UTF-8. Drawing and message boxes read them character by character through these functions.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;  // stands for a byte sequence that is not UTF-8
constexpr size_t UTF8_MAX_BYTES = 4;                // bytes of the longest character

struct Utf8Character {
    uint32_t code;  // code point, or REPLACEMENT_CHARACTER
    size_t length;  // bytes taken, 1..UTF8_MAX_BYTES
};

// The character that starts at byte `at` (below text.size()). A lead byte and the continuation
// bytes that follow it, as many as it calls for or fewer when they stop, are one character;
// when they do not make a valid one (cut short, overlong, a surrogate, beyond U+10FFFF) it is
// REPLACEMENT_CHARACTER, and so is a byte that starts no character. A broken character thus
// counts as one, never as several.
Utf8Character DecodeUtf8(std::string_view text, size_t at);

// Characters in the text, each broken sequence counted once.
size_t Utf8Length(std::string_view text);

// The leading bytes of text that hold its first `count` characters (all of it when it has fewer).
std::string_view Utf8Prefix(std::string_view text, size_t count);

// The trailing bytes of text that hold at most its last `count` characters; starts on a
// character's first byte when the text is UTF-8 there.
std::string_view Utf8Suffix(std::string_view text, size_t count);

// The text when it has at most `count` characters; else its start and its end, joined by the
// ellipsis, in `count` characters together (the ellipsis counted as its bytes).
std::string Utf8ShortenedInMiddle(std::string_view text, size_t count, std::string_view ellipsis);
