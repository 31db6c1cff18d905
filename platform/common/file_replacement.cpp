#include "file_replacement.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/platform.h"
#include "regular_file.h"

namespace {

constexpr int LARGEST_LINK_HOPS = 40;  // as many links as the kernel follows in one path
constexpr mode_t PERMISSION_BITS = S_IRWXU | S_IRWXG | S_IRWXO;
// Hidden, so the file dialogs do not offer it, and short, so it fits beside any name.
constexpr char TEMPORARY_PREFIX[] = ".ostinade.tmp-";
constexpr char OPEN_FILES[] = "/proc/self/fd/";  // an unnamed file is given a name through here

// The folder part of a path with its final "/", or "" for the working folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string LinkText(const std::string& link) {
    std::vector<char> text(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < text.size()) return std::string(text.data(), static_cast<size_t>(length));
        text.resize(text.size() * 2);
    }
}

std::string TemporaryName() { return TEMPORARY_PREFIX + std::to_string(::getpid()); }

// The process whose temporary file the name is, or 0 when it is no name of ours.
pid_t WriterOfTemporary(const char* name) {
    const size_t prefix = sizeof(TEMPORARY_PREFIX) - 1;
    if (std::strncmp(name, TEMPORARY_PREFIX, prefix) != 0) return 0;
    const char* const digits = name + prefix;
    const char* const end = digits + std::strlen(digits);
    pid_t writer = 0;
    const auto [stop, error] = std::from_chars(digits, end, writer);
    return error == std::errc() && stop == end && writer > 0 ? writer : 0;
}

// EPERM: the process runs, under another user.
bool IsRunning(pid_t process) { return ::kill(process, 0) == 0 || errno == EPERM; }

// A writer killed between naming its file and renaming it leaves the file; it is gone for good
// once its process is, and another program's files never bear the prefix. Known debt: a writer
// in another pid namespace saving into the same folder looks ended, and its save then fails.
void RemoveLeftoverTemporaries(int folder) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* const dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOfTemporary(entry->d_name);
        if (writer != 0 && !IsRunning(writer)) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// An unnamed file in the folder, or -1 where there is none: the file system has no unnamed
// files, or there is no /proc to give one a name through.
int OpenUnnamedFile(int folder) {
    if (::access(OPEN_FILES, F_OK) != 0) return -1;
    return ::openat(folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, NEW_FILE_MODE);
}

// A named file of this process alone; a leftover of an earlier process with the same id is
// stale by then and goes first.
int OpenTemporaryFile(int folder, const std::string& temporary) {
    ::unlinkat(folder, temporary.c_str(), 0);
    return ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
}

bool IsFolderRefusal(int error) { return error == EACCES || error == EPERM; }

// Only the superuser gives a file away; another user may still set a group of their own, and
// else the new file is simply theirs, as any file they make.
bool GiveOwnerAndGroup(int fd, const struct stat& old) {
    return ::fchown(fd, old.st_uid, old.st_gid) == 0 || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) == 0;
}

// The owner first: changing it may clear permission bits.
void TakeOwnerAndPermissions(int fd, const struct stat& old) {
    GiveOwnerAndGroup(fd, old);
    ::fchmod(fd, old.st_mode & PERMISSION_BITS);
}

bool NameUnnamedFile(int fd, int folder, const std::string& name) {
    const std::string open = OPEN_FILES + std::to_string(fd);
    return ::linkat(AT_FDCWD, open.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// The folder's descriptor; fsync needs it opened for reading, a folder without read permission
// is still written through a path descriptor.
int OpenFolder(const std::string& folder) {
    const char* const path = folder.empty() ? "." : folder.c_str();
    const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 || errno != EACCES ? fd : ::open(path, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

// The file a save to path replaces: path itself, or the file its symbolic links lead to (which
// need not exist yet), so that a link stays a link.
std::string FileBehindLinks(std::string path) {
    for (int hop = 0; hop < LARGEST_LINK_HOPS; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        const std::string target = LinkText(path);
        if (target.empty()) return std::string();
        path = target.front() == '/' ? target : FolderOf(path) + target;
    }
    return std::string();
}

FileReplacement::FileReplacement(const std::string& path) {
    const int refusal = Open(path);
    if (refusal != 0) Keep(refusal);
}

// 0 when the new file is open, else why not.
int FileReplacement::Open(const std::string& path) {
    const std::string target = FileBehindLinks(path);
    if (target.empty()) return ELOOP;
    const size_t slash = target.rfind('/');
    name = slash == std::string::npos ? target : target.substr(slash + 1);
    folder = OpenFolder(FolderOf(target));
    if (folder < 0) return errno;
    struct stat old;
    replacing = ::fstatat(folder, name.c_str(), &old, 0) == 0;
    // Replacing a device or a FIFO would put a PNG file in place of /dev/null, say.
    if (replacing && !S_ISREG(old.st_mode)) return S_ISDIR(old.st_mode) ? EISDIR : NOT_REGULAR_FILE_ERROR;
    // Refused as an ordinary write would be, though the folder would take a new file.
    if (replacing && ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0)
        return IsFolderRefusal(errno) ? READ_ONLY_FILE_ERROR : errno;

    RemoveLeftoverTemporaries(folder);
    fd = OpenUnnamedFile(folder);
    if (fd < 0) {
        temporary = TemporaryName();
        fd = OpenTemporaryFile(folder, temporary);
    }
    if (fd < 0) {
        temporary.clear();
        return IsFolderRefusal(errno) ? FOLDER_NOT_WRITABLE_ERROR : errno;
    }
    if (replacing) TakeOwnerAndPermissions(fd, old);
    return 0;
}

FileReplacement::~FileReplacement() {
    Abandon();
    if (folder >= 0) ::close(folder);
}

void FileReplacement::Keep(int number) {
    if (error == 0) error = number != 0 ? number : EIO;
}

void FileReplacement::Fail(int number) {
    Keep(number);
    Abandon();
}

// A new file takes the target's name at once; a replacement goes by its temporary name, since
// no call puts an unnamed file over an existing name.
bool FileReplacement::PutInPlace() {
    if (temporary.empty()) {
        if (!replacing) return NameUnnamedFile(fd, folder, name);
        const std::string named = TemporaryName();
        ::unlinkat(folder, named.c_str(), 0);
        if (!NameUnnamedFile(fd, folder, named)) return false;
        temporary = named;
    }
    if (::renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) return false;
    temporary.clear();
    return true;
}

// The folder is synced after the rename, so that the new name survives a crash too. Best
// effort: some file systems cannot sync a folder, and the file itself is on the disk already.
bool FileReplacement::Finish() {
    if (fd < 0) return false;
    if (::fsync(fd) != 0 || !PutInPlace()) {
        Fail(errno);
        return false;
    }
    ::close(fd);
    fd = -1;
    ::fsync(folder);
    return true;
}

void FileReplacement::Abandon() {
    if (fd >= 0) ::close(fd);
    fd = -1;
    if (!temporary.empty()) ::unlinkat(folder, temporary.c_str(), 0);
    temporary.clear();
}
