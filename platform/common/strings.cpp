// Text helpers of the program: texts are bytes, positions 1-based, out-of-range arguments are
// clamped rather than failing.
#include <climits>
#include <string>

#include "platform/platform.h"
#include "utf8.h"

namespace {

constexpr unsigned char LAST_BLANK_CODE = 32;  // control codes and space count as blanks

bool IsBlank(char c) { return static_cast<unsigned char>(c) <= LAST_BLANK_CODE; }

std::string MapBytes(const std::string& text, char from, char to, int shift) {
    std::string result = text;
    for (char& c : result)
        if (c >= from && c <= to) c = static_cast<char>(c + shift);
    return result;
}

}  // namespace

std::string UpperCase(const std::string& text) { return MapBytes(text, 'a', 'z', 'A' - 'a'); }
std::string LowerCase(const std::string& text) { return MapBytes(text, 'A', 'Z', 'a' - 'A'); }

std::string TrimString(const std::string& text) {
    size_t first = 0, end = text.size();
    while (first < end && IsBlank(text[first])) ++first;
    while (end > first && IsBlank(text[end - 1])) --end;
    return text.substr(first, end - first);
}

// A start before the first character cuts the count by the characters that lie before it, as
// if the text were padded in front: MidString("abc", 0, 2) is "a".
std::string MidString(const std::string& text, int start, int count) {
    const long long length = static_cast<long long>(text.size());
    long long first = static_cast<long long>(start) - 1;
    long long end = count < 0 ? length : first + count;
    if (first < 0) first = 0;
    if (end > length) end = length;
    if (first >= end) return "";
    return text.substr(static_cast<size_t>(first), static_cast<size_t>(end - first));
}

// An empty find is found at the start position itself (or 0 past the end + 1).
int FindString(const std::string& text, const std::string& find, int start) {
    const size_t from = start <= 1 ? 0 : static_cast<size_t>(start) - 1;
    if (from > text.size()) return 0;
    const size_t at = text.find(find, from);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

std::string LeftString(const std::string& text, int count) {
    if (count <= 0) return "";
    return text.substr(0, static_cast<size_t>(count));
}

std::string LeftCharacters(const std::string& text, int count) {
    return std::string(Utf8Prefix(text, count > 0 ? static_cast<size_t>(count) : 0));
}

std::string RightString(const std::string& text, int count) {
    if (count <= 0) return "";
    if (static_cast<size_t>(count) >= text.size()) return text;
    return text.substr(text.size() - static_cast<size_t>(count));
}

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return text;
    std::string result;
    result.reserve(text.size());
    size_t from = 0;
    for (size_t at; (at = text.find(find, from)) != std::string::npos; from = at + find.size()) {
        result.append(text, from, at - from);
        result += replacement;
    }
    result.append(text, from, std::string::npos);
    return result;
}

// Leading blanks are skipped, then an optional sign and the digits up to the first other
// character. Values beyond the 32-bit range saturate at INT_MIN / INT_MAX.
int StringToInt(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && IsBlank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    long long value = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > limit) value = limit;
    }
    return static_cast<int>(negative ? -value : value);
}

std::string IntToString(int value) { return std::to_string(value); }
