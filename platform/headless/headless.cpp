// The platform without a display: a virtual clock that only sleeping and pacing move, input fed
// by the test script, an offscreen framebuffer drawn by the shared rasterizer, and dialogs that
// answer from a queue.
#include "headless.h"

#include <cstdlib>
#include <deque>
#include <vector>

#include "headless_audio.h"
#include "platform/common/canvas.h"
#include "platform/common/input_state.h"
#include "platform/common/random_state.h"
#include "platform/common/window_state.h"

namespace {

constexpr int SAVED_FRAME_LEVEL = 6;
constexpr uint32_t OPAQUE_ALPHA = 0xFF000000u;

struct HeadlessWindow {
    bool open = false;
    std::string title;
    std::string renderer;
    int flags = 0;
};

struct HeadlessState {
    uint32_t clock = 0;  // kept unsigned so that it wraps like the real counter
    int clockReads = 0;
    HeadlessWindow window;
    int framesPresented = 0;
    int framesFlipped = 0;
    std::deque<std::string> fileAnswers;
    std::vector<HeadlessFileRequest> fileRequests;
    std::vector<std::string> notifications;
    int flipsSinceEvents = 0;
    std::deque<int> confirmAnswers;
    std::vector<std::string> questions;
};

HeadlessState Headless;
std::vector<uint32_t> Framebuffer(static_cast<size_t>(SCREEN_WIDTH) * SCREEN_HEIGHT, 0);

void Advance(int millis) { Headless.clock += static_cast<uint32_t>(millis); }

// The events scripted between two looks of the program at the keys are one frame's batch, as
// the real event pump delivers them. The real pump lands a batch's held-back releases at the
// next frame's pump; here a whole frame (RunFrame, quit keys included) sees the batch, and its
// releases land by the next scripted event or, with none, at the Flip of the frame after it.
constexpr int FLIPS_THAT_SEE_A_BATCH = 2;

void StartEvents() {
    InputStartEvents();
    Headless.flipsSinceEvents = 0;
}

void StartEventsAfterAFrame() {
    if (InputAskedSinceEvents()) StartEvents();
}

}  // namespace

// ---- Time -----------------------------------------------------------------------------------------

int ClockMillis() {
    ++Headless.clockReads;
    return static_cast<int>(Headless.clock);
}

void SleepMillis(int millis) {
    if (millis > 0) Advance(millis);
}

void HeadlessSetClock(int millis) { Headless.clock = static_cast<uint32_t>(millis); }
void HeadlessAdvanceClock(int millis) { Advance(millis); }
int HeadlessClockReads() { return Headless.clockReads; }

// ---- Window and frames ----------------------------------------------------------------------------

int OpenGraphicsWindow(int, int, int, int hertz, int flags) {
    TRenderer* renderer = SelectedRenderer();
    if (!renderer) renderer = WindowSurfaceBackEnd();
    Headless.window.open = true;
    Headless.window.title = ApplicationTitle;
    Headless.window.renderer = renderer->name;
    Headless.window.flags = flags | SelectedRendererFlags();
    FramePacer& pacer = WindowPacer();
    pacer = FramePacer{};
    if (hertz > 0) pacer.hertz = hertz;
    return 1;
}

void Flip(int sync) {
    ++Headless.framesFlipped;
    if (++Headless.flipsSinceEvents >= FLIPS_THAT_SEE_A_BATCH) StartEvents();
    if (sync == FLIP_PACED) Advance(PacerWaitBeforeShow(WindowPacer(), ClockMillis()));
    if (!CanvasFrameChanged()) return;
    CanvasRasterize(Framebuffer.data(), SCREEN_WIDTH);
    CanvasMarkShown();
    ++Headless.framesPresented;
}

void HeadlessRasterize() { CanvasRasterize(Framebuffer.data(), SCREEN_WIDTH); }

uint32_t HeadlessPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= SCREEN_WIDTH || y >= SCREEN_HEIGHT) return 0;
    return Framebuffer[static_cast<size_t>(y) * SCREEN_WIDTH + x];
}

const uint32_t* HeadlessFramebuffer() { return Framebuffer.data(); }

bool HeadlessSaveFrame(const std::string& path) {
    auto picture = TPixmap::Create(SCREEN_WIDTH, SCREEN_HEIGHT, TPixmap::FORMAT_RGBA8888, 4);
    if (!picture) return false;
    for (size_t i = 0; i < Framebuffer.size(); ++i) picture->pixels[i] = Framebuffer[i] | OPAQUE_ALPHA;
    return WritePngPixmap(picture.get(), path, SAVED_FRAME_LEVEL) == 1;
}

int HeadlessFramesPresented() { return Headless.framesPresented; }
int HeadlessFramesFlipped() { return Headless.framesFlipped; }
std::string HeadlessWindowTitle() { return Headless.window.open ? Headless.window.title : ""; }
std::string HeadlessRendererName() { return Headless.window.open ? Headless.window.renderer : ""; }

// ---- Input ----------------------------------------------------------------------------------------

void HeadlessKeyDown(int key) { HeadlessLabelledKeyDown(key, InputPositionLetter(key)); }

// Where the layout prints no Latin letter, the real pump gives the position's letter instead.
void HeadlessLabelledKeyDown(int key, int letter) {
    StartEventsAfterAFrame();
    InputKeyPressed(key, letter == NO_LETTER ? InputPositionLetter(key) : letter);
}

void HeadlessKeyUp(int key) {
    StartEventsAfterAFrame();
    InputKeyReleased(key);
}

void HeadlessTapKey(int key) {
    HeadlessKeyDown(key);
    HeadlessKeyUp(key);
}

void HeadlessMouseMove(int x, int y) { InputMouseMoved(x, y); }
void HeadlessMouseClick(int button) { InputMousePressed(button); }
void HeadlessRequestClose() { InputCloseRequested(); }

// ---- Dialogs --------------------------------------------------------------------------------------

std::string TSystemDriver::RequestFile(const std::string& title, const std::string& filter, int save,
                                       const std::string& startPath) {
    Headless.fileRequests.push_back(HeadlessFileRequest{title, filter, startPath, save});
    if (Headless.fileAnswers.empty()) return "";
    std::string answer = Headless.fileAnswers.front();
    Headless.fileAnswers.pop_front();
    return answer;
}

void TSystemDriver::Notify(const std::string& text, int) { Headless.notifications.push_back(text); }

int TSystemDriver::Confirm(const std::string& text) {
    Headless.questions.push_back(text);
    if (Headless.confirmAnswers.empty()) return 0;
    const int answer = Headless.confirmAnswers.front();
    Headless.confirmAnswers.pop_front();
    return answer;
}

void HeadlessQueueFileAnswer(const std::string& path) { Headless.fileAnswers.push_back(path); }
const std::vector<HeadlessFileRequest>& HeadlessFileRequests() { return Headless.fileRequests; }
const std::vector<std::string>& HeadlessNotifications() { return Headless.notifications; }
void HeadlessQueueConfirmAnswer(int answer) { Headless.confirmAnswers.push_back(answer); }
const std::vector<std::string>& HeadlessQuestions() { return Headless.questions; }

// ---- The process ----------------------------------------------------------------------------------

// Tests choose their own working folder; the headless program stays where it was started.
void EnterProgramFolder() {}

void EndProgram() { std::exit(0); }

void HeadlessReset() {
    Headless = HeadlessState{};
    std::fill(Framebuffer.begin(), Framebuffer.end(), 0);
    InputReset();
    CanvasReset();
    WindowStateReset();
    RandomReset();
    HeadlessResetAudio();
}
