/*
 * Gives each test a fresh program: SetUp resets the headless platform and program state, creates a
 * unique temporary folder with inst/ and tunes/, and makes it the working directory. TearDown
 * returns to the previous directory and deletes the folder.
 */
#include "support/fresh_program.h"

#include <unistd.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void FreshProgram::SetUp() {
    HeadlessReset();
    ResetProgramState();
    previous_ = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "ostinade-test-XXXXXX").string();
    // mkdtemp replaces the trailing XXXXXX of pattern in place.
    char* made = mkdtemp(pattern.data());
    ASSERT_NE(made, nullptr);
    folder_ = made;
    fs::create_directories(folder_ / "inst");
    fs::create_directories(folder_ / "tunes");
    fs::current_path(folder_);
}

void FreshProgram::TearDown() {
    DebugFile.reset();
    fs::current_path(previous_);
    std::error_code ignored;
    // Owner permissions are restored first so remove_all can delete what a test made unreadable;
    // errors are ignored.
    fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(folder_, ignored);
}

void FreshProgram::WriteFile(const std::string& path, const std::string& contents) {
    std::ofstream out(path, std::ios::binary);
    out << contents;
}

std::string FreshProgram::ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
