// Opening the files a user hands the program (settings, song pictures, instrument samples) for
// reading, and the debug log for writing. Only a regular file opens: a FIFO would block the
// program in open() until some other process writes to it, and a device such as /dev/zero never
// ends. A symbolic link to a regular file opens like the file.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

inline constexpr mode_t NEW_FILE_MODE = 0666;  // of every file the program makes, less the user's umask

// A blocking descriptor open for reading (closed on exec), or -1 when the path cannot be opened
// or names anything but a regular file (errno then says why: NOT_REGULAR_FILE_ERROR for the
// latter). Never waits for a FIFO's writer. bytes, when given, receives the file's size at the
// time of opening.
int OpenRegularFileForReading(const std::string& path, uint64_t* bytes = nullptr);

// A blocking descriptor open for writing (closed on exec) on a new file or on an existing regular
// file, which is emptied; -1 when the path cannot be opened or names anything else (errno as above). Never waits
// for a FIFO's reader, and never empties anything but a regular file.
int OpenRegularFileForWriting(const std::string& path);
