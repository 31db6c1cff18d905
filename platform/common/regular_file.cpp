#include "regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// O_NONBLOCK makes open() return at once on a FIFO without a writer; O_NOCTTY keeps a terminal
// named by mistake from becoming the program's controlling terminal.
constexpr int PROBING_FLAGS = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

int Refuse(int fd) {
    ::close(fd);
    return -1;
}

}  // namespace

int OpenRegularFileForReading(const std::string& path, uint64_t* bytes) {
    int fd;
    do {
        fd = ::open(path.c_str(), PROBING_FLAGS);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return Refuse(fd);
    // O_NONBLOCK was for the opening only: reading then waits for the disk as usual.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return Refuse(fd);
    if (bytes) *bytes = static_cast<uint64_t>(info.st_size);
    return fd;
}
