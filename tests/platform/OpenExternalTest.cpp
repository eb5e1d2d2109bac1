/*
 * Checks that SpawnDetached starts a program with the target as one single argument and no shell
 * in between, and that a program which cannot be started is reported with its name in the error
 * text.
 */
#include "platform/OpenExternal.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;

TEST(OpenExternal, PassesThePathAsOneArgumentWithoutAShell) {
    // A target that a shell would expand runs nothing: `touch` receives it as a file name.
    const fs::path dir = fs::absolute("open_external");
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string hostile = (dir / "$(touch pwned) a\"b").string();
    std::string error;
    ASSERT_TRUE(rux::platform::SpawnDetached("touch", hostile, &error)) << error;
    // The child runs detached, so the test polls for up to 500 × 2 ms, about one second, for the
    // file to appear.
    for (int i = 0; i < 500 && !fs::exists(hostile); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(fs::exists(hostile));
    EXPECT_FALSE(fs::exists("pwned"));
    EXPECT_FALSE(fs::exists(dir / "pwned"));
}

TEST(OpenExternal, MissingProgramIsReported) {
    std::string error;
    EXPECT_FALSE(rux::platform::SpawnDetached("no-such-program-rux", "x", &error));
    EXPECT_NE(error.find("no-such-program-rux"), std::string::npos);
}
