// Reading the debug log back in the engine's tests: open it with StartLog, run the code, then
// LoggedMessages closes it and gives each line's message without its time stamp, or LoggedText
// closes it and gives the whole file as written.
#pragma once

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "app/debug_log.h"
#include "app/state.h"
#include "platform/platform.h"

inline void StartLog() { OpenDebugLog(); }

inline std::string LoggedText() {
    CloseDebugLog();
    std::ifstream in("debug.txt", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline std::vector<std::string> LoggedMessages() {
    CloseDebugLog();
    std::vector<std::string> messages;
    std::shared_ptr<TStream> log = OpenReadStream("debug.txt");
    if (!log) return messages;
    const std::string separator = " :> ";
    while (!TIO::Eof(log.get())) {
        const std::string line = TStream::ReadLine(log.get());
        const size_t at = line.find(separator);
        messages.push_back(at == std::string::npos ? line : line.substr(at + separator.size()));
    }
    return messages;
}
