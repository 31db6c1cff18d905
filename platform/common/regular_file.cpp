#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace {

// O_NONBLOCK makes open() return at once on a FIFO without a writer; O_NOCTTY keeps a terminal
// named by mistake from becoming the program's controlling terminal.
constexpr int PROBING_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Without O_TRUNC: the file is emptied only once it is known to be a regular one.
constexpr int WRITING_FLAGS = O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
// Closes fd; errno then holds the reason, which close() must not overwrite.
int Refuse(int fd, int error) {
    ::close(fd);
    errno = error;
    return -1;
}

// Opens with the given flags, then keeps the descriptor only for a regular file, blocking
// again (O_NONBLOCK was for the opening only: reading and writing then wait for the disk as usual).
int OpenRegular(const std::string& path, int flags, struct stat& info) {
    int fd;
    do {
        fd = ::open(path.c_str(), flags, NEW_FILE_MODE);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    if (::fstat(fd, &info) != 0) return Refuse(fd, errno);
    if (!S_ISREG(info.st_mode)) return Refuse(fd, NOT_REGULAR_FILE_ERROR);
    const int status = ::fcntl(fd, F_GETFL);
    if (status < 0 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) != 0) return Refuse(fd, errno);
    return fd;
}

}  // namespace

int OpenRegularFileForReading(const std::string& path, uint64_t* bytes) {
    struct stat info;
    const int fd = OpenRegular(path, PROBING_FLAGS, info);
    if (fd >= 0 && bytes) *bytes = static_cast<uint64_t>(info.st_size);
    return fd;
}

int OpenRegularFileForWriting(const std::string& path) {
    // A device is not even opened: opening some (a tape, a serial line) acts on the device.
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        errno = NOT_REGULAR_FILE_ERROR;
        return -1;
    }
    struct stat info;
    const int fd = OpenRegular(path, WRITING_FLAGS, info);
    if (fd >= 0 && ::ftruncate(fd, 0) != 0) return Refuse(fd, errno);
    return fd;
}
