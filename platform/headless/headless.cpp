#include "headless.h"

#include <cstdlib>

#include "headless_audio.h"

int ClockMillis() { return 0; }
void SleepMillis(int) {}
int OpenGraphicsWindow(int, int, int, int, int) { return 1; }
void Flip(int) {}
void EnterProgramFolder() {}
void EndProgram() { std::exit(0); }
std::string TSystemDriver::RequestFile(const std::string&, const std::string&, int, const std::string&) { return ""; }
void TSystemDriver::Notify(const std::string&, int) {}

void HeadlessReset() {}
void HeadlessSetClock(int) {}
void HeadlessAdvanceClock(int) {}
void HeadlessKeyDown(int) {}
void HeadlessKeyUp(int) {}
void HeadlessTapKey(int) {}
void HeadlessMouseMove(int, int) {}
void HeadlessMouseClick(int) {}
void HeadlessRequestClose() {}
void HeadlessRasterize() {}
uint32_t HeadlessPixel(int, int) { return 0; }
static uint32_t Framebuffer[800 * 600];
const uint32_t* HeadlessFramebuffer() { return Framebuffer; }
bool HeadlessSaveFrame(const std::string&) { return false; }
int HeadlessFramesPresented() { return 0; }
int HeadlessFramesFlipped() { return 0; }
std::string HeadlessWindowTitle() { return ""; }
std::string HeadlessRendererName() { return ""; }
void HeadlessQueueFileAnswer(const std::string&) {}
static std::vector<HeadlessFileRequest> Requests;
static std::vector<std::string> Notes;
const std::vector<HeadlessFileRequest>& HeadlessFileRequests() { return Requests; }
const std::vector<std::string>& HeadlessNotifications() { return Notes; }
