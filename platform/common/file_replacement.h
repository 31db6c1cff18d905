// Writing a file so that it replaces the one at its path only once it is complete: the new
// bytes go into a file of their own in the target's folder, are synced to the disk, and then
// take the target's name in one step. A failure or a kill at any point leaves the old file as
// it was and no stray file behind.
//
// The new file has no name while it is written (O_TMPFILE). It gets one only at the end:
// straight the target's name when there was no file, else a short temporary name that is
// renamed over the target at once. Where the file system has no unnamed files, the file is
// written under that temporary name from the start. The temporary name holds the writer's
// process id; a save removes the temporary files of processes that no longer run, so even a
// kill in the middle of a save leaves nothing for long.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/platform.h"

struct FileReplacement {
    int fd = -1;             // open for writing; the new file's bytes go here
    std::string target;      // the file to replace, its symbolic links followed
    std::string folder;      // the target's folder with its final "/", or "" for the working folder
    std::string temporary;   // the name the new file is written under; "" while it has none
    bool replacing = false;  // a file stands at the target
};

// Prepares the replacement of the file at path, or of the file its symbolic links lead to. It
// is refused (false) for a loop of links, for a target that is not a regular file, for a file
// the user may not write, and when the folder takes no new file (why then goes to failure).
// The new file takes the replaced file's permissions, and its owner and group where this
// process may give them.
bool OpenReplacement(const std::string& path, FileReplacement* replacement, WriteFailure* failure);

// The bytes written to fd are synced and the new file takes the target's name; fd is closed.
// False when any of that failed; the old file is then as it was and the new one is gone.
bool FinishReplacement(FileReplacement* replacement);

// Gives up: closes fd and removes the new file; the old file is as it was.
void AbandonReplacement(FileReplacement* replacement);
