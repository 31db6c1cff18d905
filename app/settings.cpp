#include "settings.h"

#include <string_view>
#include <vector>

#include "debug_log.h"
#include "state.h"

namespace {

constexpr const char* SETTINGS_FILE = "Ostinade.ini";
constexpr const char* MISSING_FIELD = "-+-";
constexpr int CHORD_LIMIT = CHORD_SLOTS - 1;  // the last slot stays unused

// The words of GRAPHICS ENGINE, upper case, and the back end each selects; any other word keeps
// the default one.
struct GraphicsEngine {
    std::string_view word;
    TRenderer* (*renderer)();
    const char* logLine;
};

const GraphicsEngine GRAPHICS_ENGINES[] = {
    {"OPENGL", OpenGLRenderer, "GL Driver"},
    {"DIRECTX7", Direct3D7Renderer, "DX7 Driver"},
};

void SelectGraphicsEngine(const std::string& value) {
    const std::string upper = UpperCase(value);
    for (const GraphicsEngine& engine : GRAPHICS_ENGINES) {
        if (upper != engine.word) continue;
        SelectRenderer(engine.renderer(), RENDERER_BACK_BUFFER);
        LogMessage(engine.logLine);
    }
}

// A second accepted line starts the log afresh.
void EnableDebugLog(const std::string&) { OpenDebugLog(); }

// A key whose value is kept as it stands needs only its row below.
template <std::string* text>
void SetText(const std::string& value) {
    *text = value;
}

void AddChord(const std::string& value) {
    if (ChordCount >= CHORD_LIMIT) return;
    ChordList[ChordCount] = value;
    ++ChordCount;
}

struct SettingRule {
    std::string_view key;                  // upper case
    std::vector<std::string_view> values;  // accepted values, upper case; empty accepts any
    void (*apply)(const std::string& value);
};

// Tested in this order on every line; each rule that matches applies.
const SettingRule FIRST_PASS_RULES[] = {
    {"GRAPHICS ENGINE", {}, SelectGraphicsEngine},
    {"DEBUG", {"TRUE", "ON", "1", "ENABLE", "ENABLED"}, EnableDebugLog},
    {"TUNE", {}, SetText<&TuneName>},
};

const SettingRule SECOND_PASS_RULES[] = {
    {"ADDITIVE", {}, SetText<&AdditivePath>},
    {"CHORD", {}, AddChord},
};

bool RuleMatches(const SettingRule& rule, const std::string& key, const std::string& value) {
    if (key != rule.key) return false;
    if (rule.values.empty()) return true;
    const std::string upper = UpperCase(value);
    for (std::string_view accepted : rule.values) {
        if (upper == accepted) return true;
    }
    return false;
}

template <size_t N>
void ReadSettings(const SettingRule (&rules)[N]) {
    std::shared_ptr<TStream> stream = OpenReadStream(SETTINGS_FILE);
    if (!stream) return;
    // The body runs at least once: an empty file is one empty line, which names no key.
    do {
        const std::string line = TStream::ReadLine(stream.get());
        if (line.empty()) continue;  // names no key; a file of zero bytes is nothing but these
        const std::string key = SettingKey(line);
        const std::string value = SettingValue(line);
        for (const SettingRule& rule : rules) {
            if (RuleMatches(rule, key, value)) rule.apply(value);
        }
    } while (!TIO::Eof(stream.get()));
    TIO::Close(stream.get());
}

}  // namespace

std::string GetField(const std::string& text, const std::string& separator, int index, int spaceSplits) {
    const std::string t = TrimString(text);
    int start = 1;
    int last = 0;
    bool missing = false;
    for (int repeat = 1; repeat < index; ++repeat) {
        const int p = FindString(t, separator, start);
        if (p + 1 <= last) {
            missing = true;
        } else {
            last = p + 1;
        }
        if (spaceSplits == 1) {
            const int s = FindString(t, " ", start);
            if (s > 0 && s + 1 < last) last = s + 1;
        }
        start = last;
    }
    int length = FindString(t, separator, start) - start;  // negative: no separator follows
    if (spaceSplits == 1) {
        const int s = FindString(t, " ", start);
        if (s > 0 && s - start < length) length = s - start;
    }
    if (missing) return MISSING_FIELD;
    return MidString(t, start, length);
}

std::string SettingKey(const std::string& line) { return UpperCase(TrimString(GetField(line, "=", 1, 0))); }

std::string SettingValue(const std::string& line) { return TrimString(GetField(line, "=", 2, 0)); }

void ReadSettingsPass1() { ReadSettings(FIRST_PASS_RULES); }

void ReadSettingsPass2() { ReadSettings(SECOND_PASS_RULES); }
