// Runs a step that might never return (an open() on a FIFO, a loop over a hostile file) in a
// child process, so that a hang fails the test instead of holding the whole run. The limit is
// generous, tens of seconds: this catches a step that waits forever, it does not time one.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <thread>

namespace hang_check {

constexpr std::chrono::seconds HANG_LIMIT{60};
constexpr std::chrono::milliseconds POLL_STEP{10};

enum class Outcome { TRUE, FALSE, HUNG };

inline const char* Name(Outcome outcome) {
    static const char* const NAMES[] = {"returned true", "returned false", "did not return"};
    return NAMES[static_cast<int>(outcome)];
}

// What step returned in the child, or Hung when it had not returned (or died) within the limit.
inline Outcome RunInChild(const std::function<bool()>& step) {
    const pid_t child = ::fork();
    if (child == 0) _exit(step() ? 0 : 1);
    if (child < 0) return Outcome::HUNG;
    const auto deadline = std::chrono::steady_clock::now() + HANG_LIMIT;
    int status = 0;
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return Outcome::HUNG;
        }
        std::this_thread::sleep_for(POLL_STEP);
    }
    if (!WIFEXITED(status)) return Outcome::HUNG;
    return WEXITSTATUS(status) == 0 ? Outcome::TRUE : Outcome::FALSE;
}

}  // namespace hang_check
