// Time and the process: the millisecond counter, delays, the program folder and the exit.
#include <SDL.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/common/audio_device.h"
#include "platform/platform.h"
#include "sdl_platform.h"

namespace {

constexpr long long MILLIS_PER_SECOND = 1000;
constexpr long long NANOS_PER_MILLI = 1000000;
constexpr size_t PATH_CAPACITY = 4096;

}  // namespace

// The monotonic clock, cut to 32 bits: it wraps like the counter the program expects.
int ClockMillis() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long millis = now.tv_sec * MILLIS_PER_SECOND + now.tv_nsec / NANOS_PER_MILLI;
    return static_cast<int32_t>(static_cast<uint32_t>(millis));
}

void SleepMillis(int millis) {
    if (millis <= 0) return;
    timespec left{millis / MILLIS_PER_SECOND, (millis % MILLIS_PER_SECOND) * NANOS_PER_MILLI};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {}
}

// The folder is left as it is when the executable cannot be found.
void EnterProgramFolder() {
    std::string path(PATH_CAPACITY, '\0');
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size()) return;
    path.resize(static_cast<size_t>(length));
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos) return;
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    [[maybe_unused]] const int failed = chdir(folder.c_str());
}

void EndProgram() {
    CloseProgramWindow();
    AudioShutdown();
    SDL_Quit();  // also closes the sound device
    std::exit(0);
}
