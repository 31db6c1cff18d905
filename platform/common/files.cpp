// Text files read and written one byte per character. Reading goes through a buffer of our own so
// that a line costs one pass over its bytes, however long it is.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_replacement.h"
#include "platform/platform.h"
#include "regular_file.h"

namespace {

constexpr size_t STREAM_BUFFER_SIZE = 64 * 1024;
constexpr char LINE_FEED = '\n';
constexpr char CARRIAGE_RETURN = '\r';
constexpr char ZERO_BYTE = '\0';

}  // namespace

struct TStreamFile {
    int fd = -1;
    bool writing = false;
    bool failed = false;       // a write went wrong; later writes report failure
    std::vector<char> buffer;  // read: bytes [start, end) not yet consumed; write: bytes [0, end) pending
    size_t start = 0, end = 0;
    bool atEndOfFile = false;  // read: the file has no bytes beyond the buffer

    ~TStreamFile() { Close(); }

    // Refills the read buffer; false when the file has nothing more.
    bool Fill() {
        if (atEndOfFile) return false;
        start = end = 0;
        for (;;) {
            const ssize_t got = ::read(fd, buffer.data(), buffer.size());
            if (got > 0) {
                end = static_cast<size_t>(got);
                return true;
            }
            if (got < 0 && errno == EINTR) continue;
            atEndOfFile = true;
            return false;
        }
    }

    bool HasByte() { return start < end || Fill(); }

    bool WriteAll(const char* bytes, size_t count) {
        while (count > 0) {
            const ssize_t put = ::write(fd, bytes, count);
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            bytes += put;
            count -= static_cast<size_t>(put);
        }
        return true;
    }

    bool Flush() {
        if (!writing || end == 0) return !failed;
        if (!WriteAll(buffer.data(), end)) failed = true;
        end = 0;
        return !failed;
    }

    bool Append(const char* bytes, size_t count) {
        if (failed) return false;
        if (end + count > buffer.size() && !Flush()) return false;
        if (count >= buffer.size()) {
            if (!WriteAll(bytes, count)) failed = true;
            return !failed;
        }
        std::memcpy(buffer.data() + end, bytes, count);
        end += count;
        return true;
    }

    void Close() {
        if (fd < 0) return;
        Flush();
        ::close(fd);
        fd = -1;
        start = end = 0;
        atEndOfFile = true;
    }
};

namespace {

std::shared_ptr<TStream> StreamOnDescriptor(int fd, bool writing) {
    if (fd < 0) return nullptr;
    auto stream = std::make_shared<TStream>();
    stream->file = std::make_unique<TStreamFile>();
    stream->file->fd = fd;
    stream->file->writing = writing;
    stream->file->buffer.resize(STREAM_BUFFER_SIZE);
    return stream;
}

// Bytes before the first line feed or zero byte (all of them when there is neither). One pass
// that stops at the first mark: searching the whole buffer for one mark and then the other would
// cost the rest of the buffer for every line, and a file of zero bytes is all lines.
size_t LineLength(const char* bytes, size_t count) {
    size_t length = 0;
    while (length < count && bytes[length] != LINE_FEED && bytes[length] != ZERO_BYTE) ++length;
    return length;
}

void AppendWithoutCarriageReturns(std::string& line, const char* bytes, size_t count) {
    while (count > 0) {
        const void* mark = std::memchr(bytes, CARRIAGE_RETURN, count);
        const size_t run = mark ? static_cast<size_t>(static_cast<const char*>(mark) - bytes) : count;
        line.append(bytes, run);
        if (!mark) return;
        bytes += run + 1;
        count -= run + 1;
    }
}

bool IsOpen(const TStream* stream) { return stream && stream->file && stream->file->fd >= 0; }

}  // namespace

TStream::~TStream() = default;

// Only a regular file: a folder yields no bytes, a FIFO would hold start-up in open(), and a link
// to /dev/zero would be an endless run of empty lines.
std::shared_ptr<TStream> OpenReadStream(const std::string& path) {
    return StreamOnDescriptor(OpenRegularFileForReading(path), false);
}

// Only a regular file, or a new one: opening a FIFO for writing waits for a reader, and a device
// is no log. A symbolic link to a regular file is written like the file.
std::shared_ptr<TStream> OpenWriteStream(const std::string& path) {
    return StreamOnDescriptor(OpenRegularFileForWriting(path), true);
}

std::string TStream::ReadLine(TStream* stream) {
    std::string line;
    if (!IsOpen(stream) || stream->file->writing) return line;
    TStreamFile& file = *stream->file;
    while (file.HasByte()) {
        const char* from = file.buffer.data() + file.start;
        const size_t available = file.end - file.start;
        const size_t length = LineLength(from, available);
        AppendWithoutCarriageReturns(line, from, length);
        file.start += length;
        if (length < available) {
            ++file.start;  // the line's end mark
            break;
        }
    }
    return line;
}

int TStream::WriteLine(TStream* stream, const std::string& text) {
    if (!IsOpen(stream) || !stream->file->writing) return 0;
    static const char LINE_END[] = {CARRIAGE_RETURN, LINE_FEED};
    TStreamFile& file = *stream->file;
    // Each line goes to the file at once: a log keeps its last lines when the program dies, and
    // a second opening of the same file never receives bytes left over from the first.
    return file.Append(text.data(), text.size()) && file.Append(LINE_END, sizeof LINE_END) && file.Flush() ? 1 : 0;
}

int TIO::Eof(TStream* stream) {
    if (!IsOpen(stream)) return 1;
    if (stream->file->writing) return 1;  // a written file always stands at its end
    return stream->file->HasByte() ? 0 : 1;
}

void TIO::Close(TStream* stream) {
    if (stream && stream->file) stream->file->Close();
}

std::string GetCurrentDir() {
    std::vector<char> path(PATH_MAX);
    while (!::getcwd(path.data(), path.size())) {
        if (errno != ERANGE) return ".";
        path.resize(path.size() * 2);
    }
    std::string folder(path.data());
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

std::string RealFolderPath(const std::string& path) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (!resolved) return "";
    std::string folder(resolved);
    std::free(resolved);
    struct stat status {};
    if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return "";
    return folder;
}

int PathExists(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? 1 : 0;
}

int IsSymbolicLink(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISLNK(status.st_mode) ? 1 : 0;
}

std::string FileWrittenThrough(const std::string& path) {
    const std::string file = FileBehindLinks(path);
    if (file.empty()) return file;
    const size_t slash = file.rfind('/');
    const std::string folder = RealFolderPath(slash == std::string::npos ? "."
                                              : slash == 0               ? "/"
                                                                         : file.substr(0, slash));
    if (folder.empty()) return file;
    const std::string name = slash == std::string::npos ? file : file.substr(slash + 1);
    return folder == "/" ? folder + name : folder + "/" + name;
}

int SameFileWritten(const std::string& one, const std::string& other) {
    const std::string first = FileWrittenThrough(one), second = FileWrittenThrough(other);
    if (first.empty() || second.empty()) return 0;
    if (first == second) return 1;
    struct stat a {
    }, b{};
    return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 && a.st_dev == b.st_dev &&
                   a.st_ino == b.st_ino
               ? 1
               : 0;
}

struct TFolderLock {
    int fd = -1;
    ~TFolderLock() {
        if (fd >= 0) ::close(fd);  // releases the lock
    }
};

// flock, not a record lock: it belongs to the open folder, so no other descriptor of this
// process can release it by closing, and a process that dies lets go of it.
std::shared_ptr<TFolderLock> LockFolder(const std::string& folder) {
    auto lock = std::make_shared<TFolderLock>();
    lock->fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (lock->fd < 0) return nullptr;
    int locked;
    do {
        locked = ::flock(lock->fd, LOCK_EX);
    } while (locked != 0 && errno == EINTR);
    return locked == 0 ? lock : nullptr;
}

namespace {

struct ErrorReason {
    int error;
    const char* text;
};
// clang-format off
const ErrorReason ERROR_REASONS[] = {
    {ENOSPC,                    "the disk is full"},
    {EDQUOT,                    "the disk quota is used up"},
    {EROFS,                     "the file system is read-only"},
    {READ_ONLY_FILE_ERROR,      "the file is read-only"},
    {FOLDER_NOT_WRITABLE_ERROR, "the folder cannot be written"},
    {EACCES,                    "permission denied"},
    {EPERM,                     "permission denied"},
    {NOT_REGULAR_FILE_ERROR,    "it is not a regular file"},
    {EISDIR,                    "it is a folder"},
    {ELOOP,                     "its symbolic links go round in a loop"},
    {ENOENT,                    "the file or its folder does not exist"},
    {ENOTDIR,                   "a folder on its path is not a folder"},
    {ENAMETOOLONG,              "the name is too long"},
    {EFBIG,                     "the file is too large"},
    {EIO,                       "the disk reported an error"},
    {NOT_PICTURE_ERROR,         "it is not a PNG picture, or it is damaged"},
};
// clang-format on

}  // namespace

std::string FileErrorText(int error) {
    for (const ErrorReason& reason : ERROR_REASONS)
        if (reason.error == error) return reason.text;
    return error > 0 && error < NOT_REGULAR_FILE_ERROR ? std::strerror(error) : "the reason is unknown";
}
