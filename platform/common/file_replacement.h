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
//
// Everything after the folder is opened is done relative to it (openat, linkat, renameat), so a
// file whose path is near the system's limit saves like any other.
#pragma once

#include <string>

// One replacement from start to end. An unfinished one is abandoned when it goes out of scope:
// the new file goes, the old one stays as it was.
class FileReplacement {
public:
    // Prepares the replacement of the file at path, or of the file its symbolic links lead to.
    // It is refused (Fd() is -1) for a loop of links, for a target that is not a regular file,
    // for a file the user may not write, and when the folder takes no new file. The new file
    // takes the replaced file's permissions, and its owner and group where this process may
    // give them.
    explicit FileReplacement(const std::string& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    int Fd() const { return fd; }  // open for writing the new file's bytes, or -1
    // The writer's own step failed with this error; the replacement is then abandoned.
    void Fail(int error);
    // The bytes written to Fd() are synced and the new file takes the target's name; Fd() is
    // closed. False when any of that failed (or had failed); the old file is then as it was.
    bool Finish();
    // The first error met (errno, or a code of platform.h), 0 when none.
    int Error() const { return error; }

private:
    int Open(const std::string& path);
    void Keep(int number);  // remembers the first error
    void Abandon();
    bool PutInPlace();

    int folder = -1;        // the target's folder, open
    int fd = -1;            // the new file
    std::string name;       // the target's name in its folder
    std::string temporary;  // the name the new file has in the folder; "" while it has none
    bool replacing = false; // a file stands at the target
    int error = 0;
};

// The file a write to path replaces, its symbolic links followed (it need not exist yet), or ""
// for a loop of links.
std::string FileBehindLinks(std::string path);
