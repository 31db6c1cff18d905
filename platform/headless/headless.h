// Controls of the headless platform, for tests: a virtual clock, scripted input, the pixels of
// the last frame shown, the sound the mixer would play, and scripted dialogs. The program itself
// sees only platform.h and cannot tell this platform from the real one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

// Puts the whole platform back to its start: clock 0, no keys, mouse at (0, 0), blank
// framebuffer, no window, no sounds or voices, generator at 4660, no queued dialog answers.
void HeadlessReset();

// Virtual clock. SleepMillis and Flip's pacing advance it; nothing else moves it.
void HeadlessSetClock(int millis);
void HeadlessAdvanceClock(int millis);
// Calls of ClockMillis since the reset: on the real platform a read pays an owed sleep, so a
// test can see that a path reads the clock only when it needs the time.
int HeadlessClockReads();

// Scripted input, as the real platform's event pump would deliver it before the next frame:
// the key events scripted after the program last asked for a key are one frame's batch, so a
// script can press and release keys within one frame in any order. The releases that read as
// held in that frame take effect with the next scripted event, or at the second Flip.
void HeadlessKeyDown(int key);  // counts one press unless the key is already down
// The same for a key whose layout prints another letter than its US position (AZERTY's A on
// the Q position): letter 'A'..'Z', or NO_LETTER where the layout prints no Latin letter.
void HeadlessLabelledKeyDown(int key, int letter);
void HeadlessKeyUp(int key);
void HeadlessTapKey(int key);  // down and up: one press
void HeadlessMouseMove(int x, int y);
void HeadlessMouseClick(int button);  // one press of MOUSE_LEFT or MOUSE_RIGHT
void HeadlessRequestClose();

// Drawing. The framebuffer holds the last frame rasterized: Flip rasterizes; HeadlessRasterize
// does it for drawing made since Cls without a Flip.
void HeadlessRasterize();
uint32_t HeadlessPixel(int x, int y);             // 0x00RRGGBB of the framebuffer
const uint32_t* HeadlessFramebuffer();            // 800 x 600 words, row by row
bool HeadlessSaveFrame(const std::string& path);  // the framebuffer as a PNG, to look at
int HeadlessFramesPresented();                    // frames Flip actually rasterized and presented
int HeadlessFramesFlipped();                      // every call of Flip
std::string HeadlessWindowTitle();                // caption of the open window; "" when none
std::string
HeadlessRendererName();  // back end the window opened with: "window surface", "software renderer", "opengl renderer"

// Sound: renders the mixer offline, interleaved stereo float at HEADLESS_AUDIO_RATE.
constexpr int HEADLESS_AUDIO_RATE = 48000;
std::vector<float> HeadlessRenderAudio(int frames);
int HeadlessActiveVoices();  // voices that are playing a sound now

// Dialogs: each RequestFile takes the next queued answer ("" when none is queued) and is
// recorded; each Notify is recorded; each Confirm is recorded and takes the next queued answer
// (0, No, when none is queued).
struct HeadlessFileRequest {
    std::string title, filter, startPath;
    int save = 0;
};
void HeadlessQueueFileAnswer(const std::string& path);
const std::vector<HeadlessFileRequest>& HeadlessFileRequests();
const std::vector<std::string>& HeadlessNotifications();
void HeadlessQueueConfirmAnswer(int answer);
const std::vector<std::string>& HeadlessQuestions();
