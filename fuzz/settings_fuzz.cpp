// Any bytes as Ostinade.ini: both settings passes run to the end of the file and leave exactly
// what the KEY=value rules give, line by line, checked against a plain reading of the same bytes
// kept here: the back end, the debug log switch, TUNE, ADDITIVE and at most 63 CHORD lines.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/state.h"
#include "fuzz_folder.h"
#include "platform/headless/headless.h"
#include "platform/platform.h"

namespace {

const char* const SETTINGS_FILE = "Ostinade.ini";
constexpr int CHORD_LIMIT = 63;
constexpr int WINDOW_WIDTH = 800, WINDOW_HEIGHT = 600, WINDOW_DEPTH_DESKTOP = 0, WINDOW_HERTZ = 60;
constexpr unsigned char LAST_BLANK = 32;
const char* const DEFAULT_TUNE = "Temp";

struct ExpectedSettings {
    std::string renderer = "window surface";
    bool debugLog = false;
    std::string tune = DEFAULT_TUNE;
    std::string additive;
    std::vector<std::string> chords;
};

void Fail(const char* what) {
    std::fprintf(stderr, "settings fuzz: %s\n", what);
    std::abort();
}

std::string Trim(const std::string& text) {
    size_t first = 0, end = text.size();
    while (first < end && static_cast<unsigned char>(text[first]) <= LAST_BLANK) ++first;
    while (end > first && static_cast<unsigned char>(text[end - 1]) <= LAST_BLANK) --end;
    return text.substr(first, end - first);
}

std::string Upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Lines end at LF, a zero byte or the end; CR bytes vanish wherever they stand.
std::vector<std::string> SplitLines(const uint8_t* data, size_t size) {
    std::vector<std::string> lines(1);
    for (size_t i = 0; i < size; ++i) {
        const char c = static_cast<char>(data[i]);
        if (c == '\n' || c == '\0') {
            lines.emplace_back();
        } else if (c != '\r') {
            lines.back().push_back(c);
        }
    }
    return lines;
}

// Key: before the first "=" (all of it without one), trimmed, upper-cased. Value: between the
// first and the second "=" (the rest without a second, all of it without any), trimmed.
void SplitSetting(const std::string& line, std::string* key, std::string* value) {
    const std::string text = Trim(line);
    const size_t equals = text.find('=');
    if (equals == std::string::npos) {
        *key = Upper(text);
        *value = text;
        return;
    }
    *key = Upper(Trim(text.substr(0, equals)));
    const std::string rest = text.substr(equals + 1);
    *value = Trim(rest.substr(0, rest.find('=')));
}

bool OneOf(const std::string& value, const std::vector<std::string>& accepted) {
    for (const std::string& candidate : accepted)
        if (Upper(value) == candidate) return true;
    return false;
}

ExpectedSettings ExpectedFrom(const uint8_t* data, size_t size) {
    ExpectedSettings expected;
    for (const std::string& line : SplitLines(data, size)) {
        std::string key, value;
        SplitSetting(line, &key, &value);
        if (key == "GRAPHICS ENGINE" && Upper(value) == "OPENGL") expected.renderer = "opengl renderer";
        if (key == "GRAPHICS ENGINE" && Upper(value) == "DIRECTX7") expected.renderer = "software renderer";
        if (key == "DEBUG" && OneOf(value, {"TRUE", "ON", "1", "ENABLE", "ENABLED"})) expected.debugLog = true;
        if (key == "TUNE") expected.tune = value;
        if (key == "ADDITIVE") expected.additive = value;
        if (key == "CHORD" && expected.chords.size() < CHORD_LIMIT) expected.chords.push_back(value);
    }
    return expected;
}

void StartFromDefaults() {
    DebugFile.reset();
    TuneName = DEFAULT_TUNE;
    AdditivePath.clear();
    ChordList.fill(std::string());
    ChordCount = 0;
    SelectRenderer(Direct3D9Renderer(), RENDERER_BACK_BUFFER);
}

void ExpectSettings(const ExpectedSettings& expected) {
    if (ChordCount < 0 || ChordCount > CHORD_LIMIT) Fail("ChordCount outside 0..63");
    if (!ChordList[CHORD_LIMIT].empty()) Fail("the 64th chord slot was written");
    if (static_cast<size_t>(ChordCount) != expected.chords.size()) Fail("wrong number of chords");
    for (int i = 0; i < ChordCount; ++i)
        if (ChordList[i] != expected.chords[i]) Fail("a chord differs from its line");
    if (TuneName != expected.tune) Fail("TuneName differs from the last TUNE line");
    if (AdditivePath != expected.additive) Fail("AdditivePath differs from the last ADDITIVE line");
    if ((DebugFile != nullptr) != expected.debugLog) Fail("the debug log switch differs from the DEBUG lines");
    if (HeadlessRendererName() != expected.renderer) Fail("the back end differs from the GRAPHICS ENGINE lines");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartFuzzTarget();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInputFile(SETTINGS_FILE, data, size);
    StartFromDefaults();

    ReadSettingsPass1();
    OpenGraphicsWindow(WINDOW_WIDTH, WINDOW_HEIGHT, WINDOW_DEPTH_DESKTOP, WINDOW_HERTZ,
                       0);  // shows the back end chosen
    ReadSettingsPass2();

    ExpectSettings(ExpectedFrom(data, size));
    if (DebugFile) TIO::Close(DebugFile.get());
    DebugFile.reset();
    return 0;
}
