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

namespace {

constexpr int LARGEST_LINK_HOPS = 40;  // as many links as the kernel follows in one path
constexpr mode_t PERMISSION_BITS = S_IRWXU | S_IRWXG | S_IRWXO;
constexpr mode_t NEW_FILE_MODE = 0666;  // narrowed by the umask, as any new file
// Hidden, so the file dialogs do not offer it, and short, so it fits beside any name.
constexpr char TEMPORARY_PREFIX[] = ".ostinade.tmp-";
constexpr char OPEN_FILES[] = "/proc/self/fd/";  // an unnamed file is given a name through here

// The folder part of a path with its final "/", or "" for the working folder.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

const char* FolderForOpen(const std::string& folder) { return folder.empty() ? "." : folder.c_str(); }

std::string LinkText(const std::string& link) {
    std::vector<char> text(PATH_MAX);
    for (;;) {
        const ssize_t length = ::readlink(link.c_str(), text.data(), text.size());
        if (length < 0) return std::string();
        if (static_cast<size_t>(length) < text.size()) return std::string(text.data(), static_cast<size_t>(length));
        text.resize(text.size() * 2);
    }
}

// The file a save to path replaces: path itself, or the file its symbolic links lead to (which
// need not exist yet), so that a link stays a link. Empty for a loop of links.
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

std::string TemporaryName(const std::string& folder) { return folder + TEMPORARY_PREFIX + std::to_string(::getpid()); }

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
void RemoveLeftoverTemporaries(const std::string& folder) {
    DIR* const dir = ::opendir(FolderForOpen(folder));
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t writer = WriterOfTemporary(entry->d_name);
        if (writer != 0 && !IsRunning(writer)) ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

// An unnamed file in the folder, or -1 where there is none: the file system has no unnamed
// files, or there is no /proc to give one a name through.
int OpenUnnamedFile(const std::string& folder) {
    if (::access(OPEN_FILES, F_OK) != 0) return -1;
    return ::open(FolderForOpen(folder), O_TMPFILE | O_WRONLY | O_CLOEXEC, NEW_FILE_MODE);
}

// A named file of this process alone; a leftover of an earlier process with the same id is
// stale by then and goes first.
int OpenTemporaryFile(const std::string& temporary) {
    ::unlink(temporary.c_str());
    return ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, NEW_FILE_MODE);
}

bool IsFolderRefusal(int error) { return error == EACCES || error == EPERM || error == EROFS; }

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

bool NameUnnamedFile(int fd, const std::string& name) {
    const std::string open = OPEN_FILES + std::to_string(fd);
    return ::linkat(AT_FDCWD, open.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// A new file takes the target's name at once; a replacement goes by its temporary name, since
// no call puts an unnamed file over an existing name.
bool PutInPlace(FileReplacement* replacement) {
    if (replacement->temporary.empty()) {
        if (!replacement->replacing) return NameUnnamedFile(replacement->fd, replacement->target);
        const std::string temporary = TemporaryName(replacement->folder);
        ::unlink(temporary.c_str());
        if (!NameUnnamedFile(replacement->fd, temporary)) return false;
        replacement->temporary = temporary;
    }
    if (std::rename(replacement->temporary.c_str(), replacement->target.c_str()) != 0) return false;
    replacement->temporary.clear();
    return true;
}

// After the rename, so that the new name survives a crash too. Best effort: some file systems
// cannot sync a folder, and the file itself is on the disk already.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(FolderForOpen(folder), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool OpenReplacement(const std::string& path, FileReplacement* replacement, WriteFailure* failure) {
    *replacement = FileReplacement();
    replacement->target = FileBehindLinks(path);
    if (replacement->target.empty()) return false;
    replacement->folder = FolderOf(replacement->target);
    struct stat old;
    replacement->replacing = ::stat(replacement->target.c_str(), &old) == 0;
    // Replacing a device or a FIFO would put a PNG file in place of /dev/null, say.
    if (replacement->replacing && !S_ISREG(old.st_mode)) return false;
    // Refused as an ordinary write would be, though the folder would take a new file.
    if (replacement->replacing && ::faccessat(AT_FDCWD, replacement->target.c_str(), W_OK, AT_EACCESS) != 0)
        return false;

    RemoveLeftoverTemporaries(replacement->folder);
    replacement->fd = OpenUnnamedFile(replacement->folder);
    if (replacement->fd < 0) {
        replacement->temporary = TemporaryName(replacement->folder);
        replacement->fd = OpenTemporaryFile(replacement->temporary);
    }
    if (replacement->fd < 0) {
        if (IsFolderRefusal(errno)) *failure = WriteFailure::FOLDER_NOT_WRITABLE;
        replacement->temporary.clear();
        return false;
    }
    if (replacement->replacing) TakeOwnerAndPermissions(replacement->fd, old);
    return true;
}

bool FinishReplacement(FileReplacement* replacement) {
    const bool placed = ::fsync(replacement->fd) == 0 && PutInPlace(replacement);
    if (!placed) {
        AbandonReplacement(replacement);
        return false;
    }
    ::close(replacement->fd);
    replacement->fd = -1;
    SyncFolder(replacement->folder);
    return true;
}

void AbandonReplacement(FileReplacement* replacement) {
    if (replacement->fd >= 0) ::close(replacement->fd);
    replacement->fd = -1;
    if (!replacement->temporary.empty()) ::unlink(replacement->temporary.c_str());
    replacement->temporary.clear();
}
