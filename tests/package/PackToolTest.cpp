// rux-level pack and unpack, run as a program without a display.
#include "package/PackageSelection.hpp"
#include "package/PackageWriter.hpp"

#include "PackageBytes.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using testing_rux::Package;
using testing_rux::ReadFile;
using testing_rux::WriteFile;

namespace {

// The test name and process id keep concurrent runs from sharing a folder. The path is absolute
// because Tool changes into it.
struct PackTool : ::testing::Test {
    fs::path root = fs::absolute(std::string("tool_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "_" + std::to_string(::getpid()));

    // Removes leftovers from an earlier run, then builds project Demo: a 5000-byte file in a
    // subfolder, a script, and the level file "Demo.rux" beside the folder.
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "L" / "Demo" / "Res");
        WriteFile(root / "L" / "Demo" / "Res" / "a.png", std::string(5000, 'a'));
        WriteFile(root / "L" / "Demo" / "b.lua", "print(1)");
        WriteFile(root / "L" / "Demo.rux", "level");
    }
    void TearDown() override { fs::remove_all(root); }

    // Runs rux-level in `root` without a display; returns its exit status.
    int Tool(const std::string& args) {
        // DISPLAY is removed so the tool must run headless, and leak detection is turned off for
        // sanitizer builds. Output goes to out.txt and err.txt in root so failures can show it.
        const std::string command = "cd '" + root.string() + "' && env -u DISPLAY ASAN_OPTIONS=detect_leaks=0 " +
                                    RUX_BUILD_DIR "/rux-level " + args + " >out.txt 2>err.txt";
        const int raw = std::system(command.c_str());
        // A tool that is killed rather than exiting yields -1, which matches no expected status.
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
};

} // namespace

// Every count of arguments other than two paths after the verb exits with 2.
TEST_F(PackTool, WrongArgumentsExitTwo) {
    for (const char* args : {"pack", "pack L/Demo", "pack L/Demo a.rpk extra", "unpack", "unpack a.rpk"})
        EXPECT_EQ(Tool(args), 2) << args;
}

// The trailing slash on the project folder must not change the result: the bytes must equal a
// package written through the selection code with the whole folder ticked.
TEST_F(PackTool, PackWritesWhatTheDialogWritesWithEverythingTicked) {
    ASSERT_EQ(Tool("pack L/Demo/ demo.rpk"), 0) << ReadFile(root / "err.txt");
    const fs::path demo = root / "L" / "Demo";
    rux::PackageStorage storage;
    rux::PrepareSaveSelection(storage, demo);
    rux::SetFolderSelected(storage, demo, true, true);
    ASSERT_TRUE(rux::WritePackage(root / "dialog.rpk", rux::SelectedFiles(storage), demo).created);
    EXPECT_EQ(ReadFile(root / "demo.rpk"), ReadFile(root / "dialog.rpk"));

    // Unpacking creates the project folder and brings back every byte.
    ASSERT_EQ(Tool("unpack demo.rpk New/Copy"), 0) << ReadFile(root / "err.txt");
    // The level file is renamed after the new project folder and placed beside it.
    EXPECT_EQ(ReadFile(root / "New" / "Copy.rux"), "level");
    EXPECT_EQ(ReadFile(root / "New" / "Copy" / "Res" / "a.png"), std::string(5000, 'a'));
    EXPECT_EQ(ReadFile(root / "New" / "Copy" / "b.lua"), "print(1)");
}

TEST_F(PackTool, BadInputExitsOneAndWritesNothing) {
    EXPECT_EQ(Tool("pack L/Missing out.rpk"), 1);
    EXPECT_FALSE(fs::exists(root / "out.rpk"));
    // 20 bytes stops one byte into the first record's size field: 6 magic + 4 count + 4 name
    // length + 5 name. The whole unpack is refused before any folder is made.
    WriteFile(root / "cut.rpk", Package().Record("a.png", "aaaa").Bytes().substr(0, 20));
    EXPECT_EQ(Tool("unpack cut.rpk New/Copy"), 1);
    EXPECT_NE(ReadFile(root / "err.txt").find("damaged"), std::string::npos);
    EXPECT_FALSE(fs::exists(root / "New"));
    // A hostile name is named and left out; the rest is written.
    WriteFile(root / "hostile.rpk", Package().Record("../../x", "x").Record("ok", "ok").Bytes());
    // One refused name makes the exit status 1, yet the other record is still written.
    EXPECT_EQ(Tool("unpack hostile.rpk New/Copy"), 1);
    EXPECT_NE(ReadFile(root / "err.txt").find("../../x"), std::string::npos);
    EXPECT_EQ(ReadFile(root / "New" / "Copy" / "ok"), "ok");
    EXPECT_FALSE(fs::exists(root / "x"));
}
