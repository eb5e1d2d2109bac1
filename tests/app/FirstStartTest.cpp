#include "app/shell/FirstStart.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

const fs::path c_example = fs::path(RUX_BUILD_DIR) / "Res/Ex_Def.rpk";

// Tests of one suite run in parallel in one folder: each has its own.
struct Scratch {
    fs::path path = fs::absolute(
        std::string("first_start_scratch_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::remove_all(path); fs::create_directories(path); }
    ~Scratch() { fs::remove_all(path); }
};

TEST(FirstStart, UnpacksTheExampleOnlyWhileThereAreNoProjects) {
    Scratch scratch;
    const fs::path projects = scratch.path / "data/Projects";  // a new user: not even the folder
    std::string error;
    ASSERT_TRUE(rux::UnpackExampleOnFirstStart(projects, c_example, error)) << error;
    EXPECT_TRUE(fs::exists(projects / "Example.rux"));
    EXPECT_FALSE(fs::is_empty(projects / "Example"));

    // The user's own work from then on: a second start leaves it alone, as it does a
    // projects folder holding anything at all.
    fs::remove(projects / "Example.rux");
    EXPECT_FALSE(rux::UnpackExampleOnFirstStart(projects, c_example, error));
    EXPECT_FALSE(fs::exists(projects / "Example.rux"));
    EXPECT_TRUE(error.empty()) << error;

    fs::create_directories(scratch.path / "empty");
    EXPECT_TRUE(rux::UnpackExampleOnFirstStart(scratch.path / "empty", c_example, error)) << error;
}

TEST(FirstStart, ABrokenExampleLeavesNothingBehindAndIsTriedAgain) {
    Scratch scratch;
    const fs::path projects = scratch.path / "Projects";
    fs::create_directories(projects);
    std::ofstream(scratch.path / "bad.rpk") << "RPK001 but nothing else";
    std::string error;
    EXPECT_FALSE(rux::UnpackExampleOnFirstStart(projects, scratch.path / "bad.rpk", error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_empty(projects));
    error.clear();
    EXPECT_FALSE(rux::UnpackExampleOnFirstStart(projects, scratch.path / "missing.rpk", error));
    EXPECT_NE(error.find("missing.rpk"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(projects));
}

} // namespace
