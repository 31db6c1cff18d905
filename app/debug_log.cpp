#include "debug_log.h"

#include <cstdint>

#include "state.h"

namespace {

constexpr const char* DEBUG_LOG_FILE = "debug.txt";
constexpr int LOG_SECONDS_WIDTH = 8;
constexpr int MILLIS_PER_SECOND = 1000;

}  // namespace

// Closing the earlier opening first keeps its lines from being lost in an unflushed buffer.
void OpenDebugLog() {
    if (DebugFile) TIO::Close(DebugFile.get());
    DebugFile = OpenWriteStream(DEBUG_LOG_FILE);
}

void CloseDebugLog() {
    if (DebugFile) TIO::Close(DebugFile.get());
    DebugFile.reset();
}

// The clock is read only for a line that is written: on the real platform a read pays the frame's
// owed sleep, which a message with the log off must not bring forward.
int LogMessage(const std::string& message) {
    if (!DebugFile) return 0;
    // Unsigned subtraction keeps the elapsed time right across a wrap of the counter.
    const int elapsed = static_cast<int>(static_cast<uint32_t>(ClockMillis()) - static_cast<uint32_t>(StartTime));
    const int seconds = elapsed / MILLIS_PER_SECOND;
    const std::string field =
        RightString(std::string(LOG_SECONDS_WIDTH, ' ') + IntToString(seconds), LOG_SECONDS_WIDTH);
    TStream::WriteLine(DebugFile.get(), field + " :> " + message);
    return 0;
}
