/*
 * Checks the startup path: SelectMode turns the command line into editor or tools mode plus a
 * project path, CheckInstance judges another editor's heartbeat file by its age and by the process
 * id written in it, and RestartLoop keeps building and starting editors while each one asks for a
 * restart. TempDir gives each test its own directory, which is removed when it goes out of scope.
 * FakeApp records each start in static members, so a test resets them before calling RestartLoop.
 */
#include "app/kit/ErrorLogs.hpp"
#include "app/shell/Startup.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <tuple>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using rux::InstanceState;
using rux::StartMode;

namespace {
struct TempDir {
    // The process id in the name keeps concurrently running test processes apart, and the
    // destructor removes the directory even after a failed check.
    fs::path path = fs::temp_directory_path() / ("rux_startup_" + std::to_string(::getpid()));
    TempDir() { fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

// A folder or an existing .rux file opens the editor with that path. Any other file, a missing
// path, an extra flag or --help selects tools mode, and fromCommandLine is true exactly when a
// project was chosen.
TEST(SelectMode, ChoosesEditorOrToolsByArguments) {
    TempDir dir;
    fs::create_directories(dir.path / "proj");
    std::ofstream(dir.path / "level.rux") << "#1.7";
    std::ofstream(dir.path / "image.png") << "x";
    const std::string exe = "/opt/rux/rux";
    struct Case {
        std::vector<std::string> args;
        StartMode mode;
        fs::path project;
    } cases[] = {
        {{exe}, StartMode::Editor, {}},
        {{exe, (dir.path / "proj").string()}, StartMode::Editor, dir.path / "proj"},
        {{exe, (dir.path / "level.rux").string()}, StartMode::Editor, dir.path / "level.rux"},
        {{exe, (dir.path / "image.png").string()}, StartMode::Tools, {}},
        {{exe, (dir.path / "missing").string()}, StartMode::Tools, {}},
        {{exe, (dir.path / "missing.rux").string()}, StartMode::Tools, {}},
        {{exe, (dir.path / "proj").string(), "-G"}, StartMode::Tools, {}},
        {{exe, "--help"}, StartMode::Tools, {}},
    };
    for (const auto& c : cases) {
        const auto choice = rux::SelectMode(c.args, "/launch");
        EXPECT_EQ(choice.mode, c.mode) << c.args.back();
        EXPECT_EQ(choice.project, c.project) << c.args.back();
        EXPECT_EQ(choice.fromCommandLine, !c.project.empty());
    }
}

// The working directory is restored right after the call, before any check, so the change cannot
// leak into later tests. "proj" comes back joined to the launch directory.
TEST(SelectMode, RelativeProjectResolvesAgainstLaunchDirectory) {
    TempDir dir;
    fs::create_directories(dir.path / "proj");
    const fs::path before = fs::current_path();
    fs::current_path(dir.path);
    const auto choice = rux::SelectMode({"rux", "proj"}, dir.path);
    fs::current_path(before);
    EXPECT_EQ(choice.mode, StartMode::Editor);
    EXPECT_EQ(choice.project, dir.path / "proj");
}

// Missing when there is no file. After that the age decides: 5 seconds is still alive, 6 is stale,
// and a timestamp in the future (negative age) is stale too.
TEST(CheckInstance, JudgesTheHeartbeatByItsAge) {
    TempDir dir;
    const fs::path beat = dir.path / "pdo.pdo";
    const std::time_t now = std::time(nullptr);
    EXPECT_EQ(rux::CheckInstance(beat, now), InstanceState::Missing);
    ASSERT_TRUE(rux::TouchFile(beat));
    // Moves the file's write time to `now - seconds`, going through system_clock because
    // file_clock only converts from sys time.
    const auto setAge = [&](int seconds) {
        const auto when = std::chrono::system_clock::from_time_t(now - seconds);
        fs::last_write_time(beat, std::chrono::file_clock::from_sys(when));
    };
    struct Case {
        int age;
        InstanceState state;
    } cases[] = {{0, InstanceState::Alive},  {5, InstanceState::Alive},    {6, InstanceState::Stale},
                 {600, InstanceState::Stale}, {-1, InstanceState::Stale}, {-3600, InstanceState::Stale}};
    for (const auto& c : cases) {
        setAge(c.age);
        EXPECT_EQ(rux::CheckInstance(beat, now), c.state) << "age " << c.age;
    }
}

TEST(CheckInstance, AFreshHeartbeatOfAProcessThatIsGoneIsStale) {
    // An editor killed a moment ago leaves a fresh heartbeat; the next start must run.
    TempDir dir;
    const fs::path beat = dir.path / "pdo.pdo";
    // The child exits at once and waitpid reaps it, so its id no longer names a live process even
    // though the file written next is fresh.
    const pid_t child = fork();
    if (child == 0)
        _exit(0);
    ASSERT_GT(child, 0);
    waitpid(child, nullptr, 0);
    std::ofstream(beat) << child;
    EXPECT_EQ(rux::CheckInstance(beat, std::time(nullptr)), InstanceState::Stale);
    // A living writer (here the parent of this test) keeps it alive.
    std::ofstream(beat, std::ios::trunc) << getppid();
    EXPECT_EQ(rux::CheckInstance(beat, std::time(nullptr)), InstanceState::Alive);
    // Our own heartbeat (a restart of this editor) is nobody else's.
    ASSERT_TRUE(rux::WriteHeartbeat(beat));
    std::ifstream in(beat);
    long long pid = 0;
    in >> pid;
    EXPECT_EQ(pid, getpid());
    EXPECT_EQ(rux::CheckInstance(beat, std::time(nullptr)), InstanceState::Stale);
}

namespace {
// Stands in for the editor: asks for a restart a given number of times.
struct FakeApp {
    // Static so that the records survive the separate instances that RestartLoop's factory builds.
    static inline std::vector<std::tuple<fs::path, bool, int>> starts;
    static inline int restartsLeft = 0;
    fs::path projectToOpen;
    bool Start(const fs::path& project, bool fromCommandLine, sf::Clock&, int restartCount) {
        starts.emplace_back(project, fromCommandLine, restartCount);
        projectToOpen = "/projects/next" + std::to_string(restartCount);
        // Post-decrement: starting with 2, this returns true, true, then false, which gives three
        // starts.
        return restartsLeft-- > 0;
    }
};
} // namespace

// Each later start gets the previous app's projectToOpen with fromCommandLine false and a growing
// restart count. ErrorLogs catches the error output only while in scope, where it holds two "Exit"
// lines for the three starts.
TEST(RestartLoop, CountsRestartsAndHandsOverTheProject) {
    FakeApp::starts.clear();
    FakeApp::restartsLeft = 2;
    std::string err;
    {
        ErrorLogs capture(err);
        rux::ModeChoice choice{rux::StartMode::Editor, "/projects/first", true};
        EXPECT_EQ(rux::RestartLoop(choice, [] { return true; }, [] { return std::make_unique<FakeApp>(); }), 0);
    }
    ASSERT_EQ(FakeApp::starts.size(), 3u);
    EXPECT_EQ(FakeApp::starts[0], std::make_tuple(fs::path("/projects/first"), true, 0));
    EXPECT_EQ(FakeApp::starts[1], std::make_tuple(fs::path("/projects/next0"), false, 1));
    EXPECT_EQ(FakeApp::starts[2], std::make_tuple(fs::path("/projects/next1"), false, 2));
    EXPECT_EQ(err, "Exit\nExit\n");
}

TEST(RestartLoop, EndsBeforeBuildingAnEditorWhenAnotherIsAlive) {
    FakeApp::starts.clear();
    // When the first callable returns false, the factory is never called and no start is recorded.
    EXPECT_EQ(rux::RestartLoop({}, [] { return false; }, [] { return std::make_unique<FakeApp>(); }), 0);
    EXPECT_TRUE(FakeApp::starts.empty());
}
