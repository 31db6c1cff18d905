// A test fixture that starts each test from a freshly started program: the headless platform and
// the program-wide state at their start values, and a temporary working folder of its own with
// empty inst/ and tunes/ folders, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/state.h"
#include "platform/headless/headless.h"

class FreshProgram : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // The temporary working folder of the test.
    std::filesystem::path folder() const { return folder_; }
    // Writes a text file (relative paths are inside the working folder).
    static void WriteFile(const std::string& path, const std::string& contents);
    static std::string ReadFile(const std::string& path);

private:
    std::filesystem::path folder_;
    std::filesystem::path previous_;
};
