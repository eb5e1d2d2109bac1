/*
 * Checks how folders are chosen and used. ChooseUserDirs maps the executable's folder, the run
 * mode and the user's environment to working, resource, config, cache and runtime folders without
 * touching the disk. IsPortableFolder and CreateUserDirs work on real folders inside a per-test
 * Scratch folder. UseUserDirs sets the folders that later calls such as AppSettings Save and Load
 * use, so the last test puts the default layout back.
 */
#include "env/AppSettings.hpp"
#include "env/UserDirs.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using rux::RunMode;
using rux::UserDirs;
using rux::UserEnvironment;

namespace {

// UserEnvironment is given as home, then the config, data, cache and runtime folders;
// runtimeFallback marks a runtime folder taken from the cache because none was usable.
struct DirsCase {
    const char* what;
    const char* exeFolder;
    RunMode mode;
    UserEnvironment env;
    // Expected folders; the working folder holds projects, backups and recovery images.
    const char* working;
    const char* resources;
    const char* config;
    const char* cache;
    const char* runtime;
    bool runtimeFallback;
};

TEST(UserDirs, ChoosesFoldersForEachWayOfRunning) {
    // Installed runs find resources at share/rux/Res beside the executable folder's parent, so
    // /usr/bin gives /usr/share/rux/Res; portable runs keep relative names and have no config or
    // runtime folder.
    const std::vector<DirsCase> cases = {
        {"portable keeps everything beside the executable", "/home/ann/rux/build", RunMode::Portable,
         {"/home/ann", "/x/config", "/x/data", "/x/cache", "/run/user/1000"},
         "/home/ann/rux/build", "Res", "", "Cache", "", false},
        {"installed with every XDG folder set", "/usr/bin", RunMode::Installed,
         {"/home/ann", "/x/config", "/x/data", "/x/cache", "/run/user/1000"},
         "/x/data/rux", "/usr/share/rux/Res", "/x/config/rux", "/x/cache/rux", "/run/user/1000/rux", false},
        {"installed without XDG values falls back below home", "/usr/bin", RunMode::Installed,
         {"/home/ann", "", "", "", ""},
         "/home/ann/.local/share/rux", "/usr/share/rux/Res", "/home/ann/.config/rux", "/home/ann/.cache/rux",
         "/home/ann/.cache/rux", true},
        {"relative XDG values are ignored", "/usr/bin", RunMode::Installed,
         {"/home/ann", "cfg", "./data", "cache", "run"},
         "/home/ann/.local/share/rux", "/usr/share/rux/Res", "/home/ann/.config/rux", "/home/ann/.cache/rux",
         "/home/ann/.cache/rux", true},
        {"a moved installation finds its resources beside its bin folder", "/opt/tools/rux/bin", RunMode::Installed,
         {"/root", "", "", "", "/tmp/rt"},
         "/root/.local/share/rux", "/opt/tools/rux/share/rux/Res", "/root/.config/rux", "/root/.cache/rux",
         "/tmp/rt/rux", false},
    };
    for (const DirsCase& c : cases) {
        SCOPED_TRACE(c.what);
        const UserDirs dirs = rux::ChooseUserDirs(c.exeFolder, c.mode, c.env);
        EXPECT_EQ(dirs.mode, c.mode);
        EXPECT_EQ(dirs.working, fs::path(c.working));
        EXPECT_EQ(dirs.resources, fs::path(c.resources));
        EXPECT_EQ(dirs.config, fs::path(c.config));
        EXPECT_EQ(dirs.cache, fs::path(c.cache));
        EXPECT_EQ(dirs.runtime, fs::path(c.runtime));
        EXPECT_EQ(dirs.runtimeFallback, c.runtimeFallback);
    }
}

TEST(UserDirs, PortableFilesKeepTheirNamesInTheWorkingFolder) {
    const UserDirs dirs;  // what every run had before a choice: the portable layout
    // The default layout uses bare relative names, so these files land in the process's current
    // folder.
    EXPECT_EQ(dirs.settingsFile(), fs::path("sett.json"));
    EXPECT_EQ(dirs.thumbnails(), fs::path("Cache/Thumbnails"));
    EXPECT_EQ(dirs.heartbeatFile(), fs::path("pdo.pdo"));
    EXPECT_EQ(dirs.focusRequestFile(), fs::path("pdo"));
    EXPECT_EQ(rux::ActiveUserDirs().settingsFile(), fs::path("sett.json"));
}

// Tests of one suite run in parallel in one folder: each has its own.
struct Scratch {
    // The test name in the folder keeps parallel tests apart; the constructor clears leftovers
    // from an earlier run.
    fs::path path = fs::absolute(
        std::string("userdirs_scratch_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Scratch() { fs::remove_all(path); fs::create_directories(path); }
    ~Scratch() {
        std::error_code ec;
        // Owner rights come back first, since entries of the read-only folder left by the locked
        // case cannot be removed; the error_code forms keep the destructor from throwing, also
        // when nothing is locked.
        fs::permissions(path / "locked", fs::perms::owner_all, ec);
        fs::remove_all(path, ec);
    }
};

TEST(UserDirs, PortableOnlyBesideResInAWritableFolder) {
    Scratch scratch;
    const fs::path bare = scratch.path / "bin";
    fs::create_directories(bare);
    EXPECT_FALSE(rux::IsPortableFolder(bare));  // /usr/bin: no Res
    fs::create_directories(scratch.path / "build/Res");
    EXPECT_TRUE(rux::IsPortableFolder(scratch.path / "build"));
    fs::create_directories(scratch.path / "file");
    std::ofstream(scratch.path / "file/Res") << "not a folder";
    EXPECT_FALSE(rux::IsPortableFolder(scratch.path / "file"));
    // Root ignores permission bits, so the read-only case below could not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write into any folder";
    fs::create_directories(scratch.path / "locked/Res");
    // Read and execute only: Res is present but the folder is not writable, which must not count
    // as portable.
    fs::permissions(scratch.path / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(rux::IsPortableFolder(scratch.path / "locked"));
}

TEST(UserDirs, CreatesTheUsersFoldersAndKeepsTheInstanceFolderPrivate) {
    Scratch scratch;
    // Only home is set, so every folder falls back below the scratch folder and the runtime folder
    // lands in the cache.
    const UserDirs dirs = rux::ChooseUserDirs("/usr/bin", RunMode::Installed, {scratch.path.string(), "", "", "", ""});
    std::string error;
    ASSERT_TRUE(rux::CreateUserDirs(dirs, error)) << error;
    for (const fs::path& dir : {dirs.working, dirs.config, dirs.thumbnails(), dirs.runtime})
        EXPECT_TRUE(fs::is_directory(dir)) << dir;
    // The runtime folder's mode must be exactly owner read, write and execute, with nothing for
    // group or others.
    EXPECT_EQ(fs::status(dirs.runtime).permissions() & fs::perms::all, fs::perms::owner_all);

    // A file where a folder must go is reported, not thrown.
    fs::remove_all(scratch.path / ".config");
    std::ofstream(scratch.path / ".config") << "in the way";
    EXPECT_FALSE(rux::CreateUserDirs(dirs, error));
    EXPECT_NE(error.find(".config"), std::string::npos) << error;
}

TEST(UserDirs, SettingsGoToTheChosenConfigFolder) {
    Scratch scratch;
    UserDirs dirs;
    dirs.config = scratch.path / "config";
    fs::create_directories(dirs.config);
    rux::UseUserDirs(dirs);
    rux::AppSettings settings;
    settings.resX = 1234;
    EXPECT_TRUE(settings.Save());
    rux::AppSettings loaded;
    loaded.Load();
    // The default folders are put back before any file check, so a failing expectation cannot
    // leave later tests writing into this scratch folder.
    rux::UseUserDirs(UserDirs{});
    std::ifstream in(scratch.path / "config/sett.json");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The number is stored as a JSON string.
    EXPECT_NE(text.find("\"resX\":\"1234\""), std::string::npos) << text;
    EXPECT_EQ(loaded.resX, 1234u);
}

} // namespace
