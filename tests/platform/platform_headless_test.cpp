// The headless platform's own controls: the virtual clock, the window it records, the scripted
// dialogs, and the reset between tests.
#include <gtest/gtest.h>

#include <climits>

#include "platform/common/window_state.h"
#include "support/fresh_program.h"

namespace {

// No members of its own; each test starts from the state FreshProgram provides.
class PlatformHeadless : public FreshProgram {};

// The clock starts at 0 and moves only by positive sleeps, HeadlessAdvanceClock and
// HeadlessSetClock; zero and negative sleeps leave it where it is.
TEST_F(PlatformHeadless, ClockMovesOnlyBySleepingAndBeingSet) {
    EXPECT_EQ(ClockMillis(), 0);
    SleepMillis(5);
    SleepMillis(0);
    SleepMillis(-10);
    EXPECT_EQ(ClockMillis(), 5);
    HeadlessAdvanceClock(95);
    EXPECT_EQ(ClockMillis(), 100);
    HeadlessSetClock(INT_MAX);
    SleepMillis(1);
    // INT_MAX plus one millisecond reads as INT_MIN.
    EXPECT_EQ(ClockMillis(), INT_MIN);  // the counter wraps like a signed 32-bit value
}

// Pairs a back-end factory with the name the headless window records when that back end is
// selected.
struct RendererCase {
    TRenderer* (*backEnd)();
    const char* name;
};

TEST_F(PlatformHeadless, WindowOpensWithTheSelectedBackEndAndTitle) {
    EXPECT_EQ(HeadlessWindowTitle(), "");
    EXPECT_EQ(HeadlessRendererName(), "");
    // Before any selection, and after a reset, the selected renderer is Direct3D9Renderer.
    EXPECT_EQ(SelectedRenderer(), Direct3D9Renderer());
    const RendererCase cases[] = {{Direct3D9Renderer, "window surface"},
                                  {Direct3D7Renderer, "software renderer"},
                                  {OpenGLRenderer, "opengl renderer"}};
    for (const RendererCase& c : cases) {
        ApplicationTitle = "Ostinade";
        // Each pass selects another back end and reopens the window; the recorded name, title and
        // flags must follow the latest selection.
        SelectRenderer(c.backEnd(), RENDERER_BACK_BUFFER);
        OpenGraphicsWindow(800, 600, 0, 60, 0);
        EXPECT_EQ(HeadlessRendererName(), c.name);
        EXPECT_EQ(HeadlessWindowTitle(), "Ostinade");
        EXPECT_EQ(SelectedRendererFlags(), RENDERER_BACK_BUFFER);
    }
    // Selecting null falls back to "window surface", the name recorded for the Direct3D9 back end.
    SelectRenderer(nullptr, 0);
    OpenGraphicsWindow(800, 600, 0, 60, 0);
    EXPECT_EQ(HeadlessRendererName(), "window surface");
    HeadlessReset();
    EXPECT_EQ(HeadlessWindowTitle(), "");
    EXPECT_EQ(SelectedRenderer(), Direct3D9Renderer());
}

// Queued answers are handed out first in, first out. An empty answer reads as a cancel, and an
// empty queue also gives "". All four requests are recorded, the cancelled ones included, with
// title, filter, start path and save flag.
TEST_F(PlatformHeadless, FileRequestsTakeQueuedAnswersInOrderAndAreRecorded) {
    HeadlessQueueFileAnswer("/tmp/a.png");
    HeadlessQueueFileAnswer("");
    HeadlessQueueFileAnswer("b.png");
    // The filter string is expected back unchanged in the record.
    const std::string filter = "Duvov-Ove png files:png;All Files:*";
    EXPECT_EQ(TSystemDriver::RequestFile("Open Duvov-Ove", filter, 0, "tunes"), "/tmp/a.png");
    EXPECT_EQ(TSystemDriver::RequestFile("Save Duvov-Ove", filter, 1, "tunes/x"), "");
    EXPECT_EQ(TSystemDriver::RequestFile("Open Duvov-Ove", filter, 0, ""), "b.png");
    EXPECT_EQ(TSystemDriver::RequestFile("Open Duvov-Ove", filter, 0, ""), "");  // none queued: cancelled
    const auto& requests = HeadlessFileRequests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[1].title, "Save Duvov-Ove");
    EXPECT_EQ(requests[1].filter, filter);
    EXPECT_EQ(requests[1].startPath, "tunes/x");
    EXPECT_EQ(requests[1].save, 1);
    EXPECT_EQ(requests[0].save, 0);
}

// Notifications are kept in the order they were sent.
TEST_F(PlatformHeadless, NotificationsAreRecorded) {
    TSystemDriver::Notify("Saved", 0);
    TSystemDriver::Notify("Again", 0);
    ASSERT_EQ(HeadlessNotifications().size(), 2u);
    EXPECT_EQ(HeadlessNotifications()[0], "Saved");
    EXPECT_EQ(HeadlessNotifications()[1], "Again");
}

// A second answer is queued after the first was used, so the final RequestFile returning "" shows
// that the reset emptied the queue too.
TEST_F(PlatformHeadless, ResetClearsClockFramesDialogsAndPixels) {
    HeadlessAdvanceClock(1234);
    SetColor(200, 0, 0);
    DrawRect(0, 0, 800, 600);
    Flip(0);
    HeadlessQueueFileAnswer("left over");
    TSystemDriver::RequestFile("t", "f", 0, "");
    TSystemDriver::Notify("n", 0);
    HeadlessQueueFileAnswer("left over");
    HeadlessReset();
    EXPECT_EQ(ClockMillis(), 0);
    EXPECT_EQ(HeadlessFramesFlipped(), 0);
    EXPECT_EQ(HeadlessFramesPresented(), 0);
    EXPECT_EQ(HeadlessPixel(0, 0), 0u);
    EXPECT_TRUE(HeadlessFileRequests().empty());
    EXPECT_TRUE(HeadlessNotifications().empty());
    EXPECT_EQ(TSystemDriver::RequestFile("t", "f", 0, ""), "");
    // The next frame is drawn even when it equals the one shown before the reset.
    Cls();
    Flip(0);
    EXPECT_EQ(HeadlessFramesPresented(), 1);
}

// The framebuffer is 800 by 600, row by row: pixel (799, 599) sits at 599 * 800 + 799 = 479999,
// its last element. Coordinates outside it read as 0.
TEST_F(PlatformHeadless, PixelsOutsideTheFramebufferReadAsBlack) {
    SetColor(255, 255, 255);
    DrawRect(0, 0, 800, 600);
    // Draws the queued rectangle into the framebuffer without counting a presented frame.
    HeadlessRasterize();
    EXPECT_EQ(HeadlessPixel(799, 599), 0xFFFFFFu);
    EXPECT_EQ(HeadlessFramebuffer()[599 * 800 + 799], 0xFFFFFFu);
    EXPECT_EQ(HeadlessPixel(800, 0), 0u);
    EXPECT_EQ(HeadlessPixel(0, -1), 0u);
    EXPECT_EQ(HeadlessFramesPresented(), 0);  // rasterizing is not presenting
}

}  // namespace
