// The File label shows the song's name as characters: a UTF-8 name in one cell per character,
// and a name of any length as far as it fits on the panel.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/panel.h"
#include "app/state.h"
#include "support/screen_pixels.h"
#include "support/fresh_program.h"

namespace {

constexpr uint32_t PANEL = Rgb(0, 0, 120);
constexpr int LABEL_LEFT = 8, LABEL_TOP = 4;
constexpr int CELL = 8;
// The panel's blue, bare and dimmed by the hover boxes laid over it.
const std::set<uint32_t> LABEL_GROUNDS = {PANEL, Rgb(0, 0, 90), Rgb(0, 0, 68)};
// The label's text rows inside its hover box's dimmed band, as the panel's own tests read them.
constexpr int READ_TOP = LABEL_TOP + 1, READ_ROWS = 14;

class FileLabel : public FreshProgram {
protected:
    void SetUp() override {
        FreshProgram::SetUp();
        SetBlend(BLEND_ALPHA);
        HeadlessMouseMove(799, 599);
    }
    // The label's ink from x = 0 to the right edge of the window.
    static std::vector<int> ShownLabel() {
        Cls();
        DrawPanels();
        HeadlessRasterize();
        return InkMask(0, READ_TOP, 800, READ_ROWS, LABEL_GROUNDS);
    }
    static std::vector<int> Expected(const std::string& text) {
        return ReferenceTextMask(text, LABEL_LEFT, LABEL_TOP, 0, READ_TOP, 800, READ_ROWS);
    }
};

TEST_F(FileLabel, Utf8NameShowsOneCellPerCharacter) {
    TuneName = "caf\xC3\xA9";
    const std::vector<int> shown = ShownLabel();
    // Drawn byte by byte, the name would reach into a twelfth cell.
    EXPECT_EQ(InkCount(InkMask(LABEL_LEFT + 11 * CELL, READ_TOP, CELL, READ_ROWS, LABEL_GROUNDS)), 0);
    EXPECT_EQ(shown, Expected("File : caf\xC3\xA9"));
}

TEST_F(FileLabel, LongNameShowsWhatItsBeginningShows) {
    std::string name;
    while (name.size() < 10 * 1024 * 1024) name += "na\xC3\xAFve ";
    TuneName = name;
    const std::vector<int> shown = ShownLabel();
    EXPECT_GT(InkCount(InkMask(792, READ_TOP, 8, READ_ROWS, {PANEL})), 0);  // it runs to the window's edge
    EXPECT_EQ(shown, Expected("File : " + LeftCharacters(name, 93)));
    EXPECT_EQ(TuneName.size(), name.size());
}

}  // namespace
