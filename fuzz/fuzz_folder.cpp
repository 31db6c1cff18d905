/*
 * Gives each fuzz process one temporary working folder with tunes and inst subfolders, made on
 * first use and removed at exit. StartFuzzTarget enters it, then resets the headless platform and
 * program state, so every input starts fresh.
 */
#include "fuzz_folder.h"

#include "app/state.h"
#include "platform/headless/headless.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A function-local static, empty until EnterFuzzFolder fills it.
fs::path& FuzzFolder() {
    static fs::path folder;
    return folder;
}

void RemoveFuzzFolder() {
    std::error_code ignored;
    // Steps out first, since the folder is the current directory; errors are ignored at exit.
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(FuzzFolder(), ignored);
}

}  // namespace

void EnterFuzzFolder() {
    // A non-empty path means the folder exists, so repeated calls reuse one folder per process.
    if (!FuzzFolder().empty()) return;
    std::string pattern = (fs::temp_directory_path() / "ostinade-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("ostinade fuzz: mkdtemp");
        std::abort();
    }
    FuzzFolder() = pattern;
    fs::create_directories(FuzzFolder() / "tunes");
    fs::create_directories(FuzzFolder() / "inst");
    fs::current_path(FuzzFolder());
    std::atexit(RemoveFuzzFolder);
}

void WriteInputFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close, so a failed final flush also aborts.
    if (!out) {
        std::fprintf(stderr, "ostinade fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void StartFuzzTarget() {
    EnterFuzzFolder();
    HeadlessReset();
    ResetProgramState();
}
