// Time and the process: the millisecond counter, delays, the program folder and the exit.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/common/audio_device.h"
#include "platform/common/frame_wait.h"
#include "platform/common/window_state.h"
#include "platform/platform.h"
#include "sdl_platform.h"

namespace {

constexpr size_t PATH_CAPACITY = 4096;

OwedSleep Owed;  // SleepMillis's time, slept by the next Flip or ClockMillis

}  // namespace

// Time that a sleep still owes is slept first, so no reading falls inside a sleep.
int ClockMillis() {
    if (Owed.nanos > 0) SleepUntilNanos(TakeOwedSleep(Owed, MonotonicNanos()));
    return ClockMillisAt(MonotonicNanos());
}

// Owed rather than slept: the frame loop's sleep is followed by Flip, which sleeps it together
// with its own wait (frame_wait.h).
void SleepMillis(int millis) { OweSleep(Owed, millis); }

void SleepBeforeShow(bool paced) { SleepUntilNanos(FrameShowTime(Owed, WindowPacer(), MonotonicNanos(), paced)); }

std::string ExecutableFolder() {
    std::string path(PATH_CAPACITY, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return "";
    path.resize(static_cast<size_t>(length));
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The folder is left as it is when the executable cannot be found.
void EnterProgramFolder() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return;
    [[maybe_unused]] const int failed = chdir(folder.c_str());
}

void EndProgram() {
    CloseProgramWindow();
    AudioShutdown();
    SDL_Quit();  // also closes the sound device
    std::exit(0);
}
