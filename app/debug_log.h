// The debug log "debug.txt": one line per event, stamped with the whole seconds since start-up.
#pragma once
#include <string>

void OpenDebugLog();                         // starts the log afresh; an earlier opening is closed first
void CloseDebugLog();                        // flushes and closes the log; later messages are dropped
int LogMessage(const std::string& message);  // one line in debug.txt when it is open; returns 0
