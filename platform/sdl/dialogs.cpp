// The file dialogs and message boxes. They live in the dialogs module beside the executable,
// which brings GTK with it; it is loaded at the first dialog, so that a start that opens none
// never maps GTK and its many libraries. Without the module there are no dialogs: a file is
// never chosen and a message goes to the standard error instead.
#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

// Built with AddressSanitizer (gcc says so one way, clang another): the leak check runs at exit.
#if defined(__SANITIZE_ADDRESS__)
#define LEAK_CHECKED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LEAK_CHECKED_BUILD 1
#endif
#endif
#if defined(LEAK_CHECKED_BUILD)
#include <sanitizer/lsan_interface.h>
#endif

#include "dialogs_module.h"
#include "platform/common/regular_file.h"
#include "platform/common/utf8.h"
#include "platform/platform.h"
#include "sdl_platform.h"

#ifndef OSTINADE_DIALOGS_FILE
#error "OSTINADE_DIALOGS_FILE, the module's file name, comes from the build that names the module"
#endif

namespace {

// A message shows at most this many characters. A path may hold a song name of any length; a
// longer text keeps its start and its end around the ellipsis, so that the box fits the screen
// and GTK never lays out megabytes of text.
constexpr size_t MESSAGE_CHARACTERS = 480;
constexpr std::string_view ELLIPSIS = "...";  // ASCII, so a text that is not UTF-8 stays readable as Latin-1

struct DialogsModule {
    decltype(&OstinadeDialogsVersion) version = nullptr;
    decltype(&OstinadeDialogsStart) start = nullptr;
    decltype(&OstinadeRequestFile) requestFile = nullptr;
    decltype(&OstinadeNotify) notify = nullptr;
    decltype(&OstinadeConfirm) confirm = nullptr;
    decltype(&OstinadeDialogsFree) free = nullptr;
};

void ReportNoDialogs(const std::string& why) { std::fprintf(stderr, "ostinade: no dialogs: %s\n", why.c_str()); }

// Only the folder of the running executable is looked in, never the working folder or a search
// path, so no other file can stand in for the module. "" when the executable cannot be found.
std::string ModulePath() {
    const std::string folder = ExecutableFolder();
    if (folder.empty()) return "";
    return (folder == "/" ? folder : folder + "/") + OSTINADE_DIALOGS_FILE;
}

// What the module's libraries set up as they load is theirs for the life of the process (GLib
// leaves its first quark table unreferenced once the table has grown), so a leak check passes it
// over, as it would had they loaded with the executable.
struct LoadingLibraries {
#if defined(LEAK_CHECKED_BUILD)
    LoadingLibraries() { __lsan_disable(); }
    ~LoadingLibraries() { __lsan_enable(); }
#else
    LoadingLibraries() {}
#endif
};

// dlopen() reads the module with a plain open(), which on a FIFO waits for a writer: the first
// dialog would hold the program forever.
bool IsRegularFile(const std::string& path) {
    const int fd = OpenRegularFileForReading(path);
    if (fd < 0) return false;
    close(fd);
    return true;
}

void* OpenLibrary(const std::string& path) {
    const LoadingLibraries loading;
    return dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
}

template <typename Function>
bool Find(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function) ReportNoDialogs(std::string(name) + " is missing from " OSTINADE_DIALOGS_FILE);
    return function != nullptr;
}

// The module stays loaded to the end once opened: GTK cannot be unloaded.
DialogsModule LoadModule() {
    const std::string path = ModulePath();
    if (path.empty()) {
        ReportNoDialogs("the program's folder is unknown");
        return {};
    }
    if (!IsRegularFile(path)) {
        ReportNoDialogs(path + " is missing or is not a regular file");
        return {};
    }
    void* library = OpenLibrary(path);
    if (!library) {
        const char* error = dlerror();
        ReportNoDialogs(error ? error : path);
        return {};
    }
    DialogsModule module;
    const bool complete =
        Find(library, "OstinadeDialogsVersion", module.version) &&
        Find(library, "OstinadeDialogsStart", module.start) &&
        Find(library, "OstinadeRequestFile", module.requestFile) && Find(library, "OstinadeNotify", module.notify) &&
        Find(library, "OstinadeConfirm", module.confirm) && Find(library, "OstinadeDialogsFree", module.free);
    if (!complete) return {};
    if (module.version() != OSTINADE_DIALOGS_VERSION) {
        ReportNoDialogs(path + " belongs to another version of the program");
        return {};
    }
    return module;
}

// GTK starts with the module, on the X server the program window lives on (so the focus can
// pass between them). Null when there are no dialogs; tried once.
const DialogsModule* Dialogs() {
    static const DialogsModule module = LoadModule();
    static const bool started = [] {
        if (!module.start) return false;
        const char* videoDriver = SDL_GetCurrentVideoDriver();
        const int x11Only = videoDriver && std::strcmp(videoDriver, "x11") == 0;
        if (module.start(x11Only)) return true;
        ReportNoDialogs("GTK could not start");
        return false;
    }();
    return started ? &module : nullptr;
}

// After a dialog: the program window gets the keyboard back, what was typed or clicked
// meanwhile does not reach the program, and the next frame is shown in full.
void HandBackToProgramWindow() {
    if (SDL_Window* window = ProgramWindow()) {
        SDL_RaiseWindow(window);
        SDL_SetWindowInputFocus(window);
        SyncWithDisplay();
    }
    DropQueuedInput();
    MarkWindowExposed();
}

void WriteToStandardError(const std::string& text) {
    const std::string caption = ApplicationTitle.empty() ? "ostinade" : ApplicationTitle;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
}

}  // namespace

std::string TSystemDriver::RequestFile(const std::string& title, const std::string& filter, int save,
                                       const std::string& startPath) {
    const DialogsModule* dialogs = Dialogs();
    if (!dialogs) return "";
    char* chosen = dialogs->requestFile(title.c_str(), filter.c_str(), save, startPath.c_str(), ProgramWindowX11Id());
    const std::string path = chosen ? chosen : "";
    dialogs->free(chosen);
    HandBackToProgramWindow();
    return path;
}

void TSystemDriver::Notify(const std::string& text, int /*kind*/) {
    const std::string message = AsUtf8(Utf8ShortenedInMiddle(text, MESSAGE_CHARACTERS, ELLIPSIS));
    const DialogsModule* dialogs = Dialogs();
    if (!dialogs) {
        WriteToStandardError(message);
        return;
    }
    dialogs->notify(message.c_str(), ApplicationTitle.c_str(), ProgramWindowX11Id());
    HandBackToProgramWindow();
}

// Without dialogs nobody can say yes, so the answer is no.
int TSystemDriver::Confirm(const std::string& text) {
    const DialogsModule* dialogs = Dialogs();
    if (!dialogs) {
        WriteToStandardError(text + " (no)");
        return 0;
    }
    const std::string question = AsUtf8(Utf8ShortenedInMiddle(text, MESSAGE_CHARACTERS, ELLIPSIS));
    const int answer = dialogs->confirm(question.c_str(), ApplicationTitle.c_str(), ProgramWindowX11Id());
    HandBackToProgramWindow();
    return answer;
}
