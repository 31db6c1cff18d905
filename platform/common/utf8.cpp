// UTF-8 decoding for display. A lead byte says how many continuation bytes its character has;
// a whole, valid shape is one character. Any other byte is a character of its own, its Latin-1
// one: a settings file or a file name written in Latin-1 shows as it was meant.
#include "utf8.h"

#include <algorithm>

namespace {

struct LeadBytes {
    unsigned char first, last;
    size_t continuations;
    uint32_t lowest;  // the lowest code point that needs this many bytes; below it is overlong
};
constexpr LeadBytes LEAD_BYTES[] = {
    {0xC0, 0xDF, 1, 0x80},
    {0xE0, 0xEF, 2, 0x800},
    {0xF0, 0xF7, 3, 0x10000},
};
constexpr unsigned char ASCII_END = 0x80;
constexpr unsigned char CONTINUATION_LOW = 0x80, CONTINUATION_HIGH = 0xBF;
constexpr unsigned char CONTINUATION_BITS = 0x3F;
constexpr int BITS_PER_CONTINUATION = 6;
constexpr uint32_t SURROGATE_FIRST = 0xD800, SURROGATE_LAST = 0xDFFF;
constexpr uint32_t HIGHEST_CODE = 0x10FFFF;

const LeadBytes* LeadOf(unsigned char byte) {
    for (const LeadBytes& lead : LEAD_BYTES)
        if (lead.first <= byte && byte <= lead.last) return &lead;
    return nullptr;
}

bool IsContinuation(unsigned char byte) { return CONTINUATION_LOW <= byte && byte <= CONTINUATION_HIGH; }

unsigned char ByteAt(std::string_view text, size_t at) { return static_cast<unsigned char>(text[at]); }

bool IsScalarValue(uint32_t code, const LeadBytes& lead) {
    return code >= lead.lowest && code <= HIGHEST_CODE && (code < SURROGATE_FIRST || code > SURROGATE_LAST);
}

}  // namespace

Utf8Character DecodeUtf8(std::string_view text, size_t at) {
    const unsigned char first = ByteAt(text, at);
    const Utf8Character latin1{first, 1};
    if (first < ASCII_END) return latin1;
    const LeadBytes* lead = LeadOf(first);
    if (!lead || at + lead->continuations >= text.size()) return latin1;
    // The lead byte keeps the bits below its length marker: 5, 4 or 3 of them.
    uint32_t code = first & (0x7Fu >> (lead->continuations + 1));
    for (size_t next = 1; next <= lead->continuations; ++next) {
        if (!IsContinuation(ByteAt(text, at + next))) return latin1;
        code = (code << BITS_PER_CONTINUATION) | (ByteAt(text, at + next) & CONTINUATION_BITS);
    }
    if (!IsScalarValue(code, *lead)) return latin1;
    return {code, lead->continuations + 1};
}

std::string AsUtf8(std::string_view text) {
    std::string converted;
    converted.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        const Utf8Character character = DecodeUtf8(text, at);
        if (character.length > 1 || character.code < ASCII_END) {
            converted.append(text.substr(at, character.length));
        } else {  // a Latin-1 character in two bytes
            converted += static_cast<char>(0xC0 | (character.code >> BITS_PER_CONTINUATION));
            converted += static_cast<char>(CONTINUATION_LOW | (character.code & CONTINUATION_BITS));
        }
        at += character.length;
    }
    return converted;
}

size_t Utf8Length(std::string_view text) {
    size_t count = 0;
    for (size_t at = 0; at < text.size(); at += DecodeUtf8(text, at).length) ++count;
    return count;
}

std::string_view Utf8Prefix(std::string_view text, size_t count) {
    size_t at = 0;
    for (size_t taken = 0; taken < count && at < text.size(); ++taken) at += DecodeUtf8(text, at).length;
    return text.substr(0, at);
}

std::string_view Utf8Suffix(std::string_view text, size_t count) {
    // Only the last count x UTF8_MAX_BYTES bytes can hold the characters wanted; the start is
    // moved off continuation bytes so that it does not fall inside a character.
    size_t at = text.size() - std::min(text.size(), count * UTF8_MAX_BYTES);
    for (size_t step = 1; step < UTF8_MAX_BYTES && at > 0 && at < text.size() && IsContinuation(ByteAt(text, at));
         ++step)
        --at;
    std::string_view tail = text.substr(at);
    size_t excess = Utf8Length(tail);
    excess = excess > count ? excess - count : 0;
    return tail.substr(Utf8Prefix(tail, excess).size());
}

std::string Utf8ShortenedInMiddle(std::string_view text, size_t count, std::string_view ellipsis) {
    if (Utf8Prefix(text, count).size() == text.size()) return std::string(text);
    const size_t room = count > ellipsis.size() ? count - ellipsis.size() : 0;
    std::string shortened(Utf8Prefix(text, (room + 1) / 2));
    shortened += ellipsis;
    shortened += Utf8Suffix(text, room / 2);
    return shortened;
}
