#pragma once
// What runs before any window exists: choosing between the editor and the command-line
// tools, and keeping one editor per installation folder (env/UserDirs chooses the folders).
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace rux {

enum class StartMode { Editor, Tools };

struct ModeChoice {
    StartMode mode = StartMode::Editor;
    std::filesystem::path project;  // absolute; empty without a project
    bool fromCommandLine = false;
};

// args holds every argument, the program path first. One argument that exists and is a
// folder or a ".rux" file names a project, resolved against launchDir; none opens the
// editor without a project; anything else runs the command-line tools.
ModeChoice SelectMode(const std::vector<std::string>& args, const std::filesystem::path& launchDir);

enum class InstanceState {
    Missing,  // no heartbeat file
    Alive,  // another editor wrote its heartbeat within the last 5 seconds
    Stale,  // the heartbeat is older, or dated in the future: nobody is alive
};

// Judges the heartbeat file by its modification time and, when it names one, whether its
// writer's process still exists.
InstanceState CheckInstance(const std::filesystem::path& heartbeat, std::time_t now);

// Creates or truncates the heartbeat file with this process's id in it; false on failure.
bool WriteHeartbeat(const std::filesystem::path& file);

// Creates or truncates an empty file; false on failure.
bool TouchFile(const std::filesystem::path& file);

// A second start hands the running editor its request in the focus request file: the project
// to open (an absolute path), or nothing when it only asks for the window. Written whole or
// not at all, so the editor never reads half a path.
bool WriteFocusRequest(const std::filesystem::path& file, const std::filesystem::path& project);
// The running editor's side: whether a request is there, and the project it names (empty for
// none). The file is removed.
bool TakeFocusRequest(const std::filesystem::path& file, std::filesystem::path& project);
// The one line a second start prints about where its request went.
std::string HandOverLine(const std::filesystem::path& project);

} // namespace rux

#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>

namespace rux {

// The editor's restart loop. `enter()` runs at the top of every pass (working directory,
// single-instance check) and returns false to end the process; `make()` builds a fresh
// editor, whose Start returns true to ask for another pass with its projectToOpen. Only the
// project path and the restart count survive a restart. Writes "Exit" for every restart.
template <class Enter, class Make>
int RestartLoop(const ModeChoice& choice, Enter enter, Make make) {
    int restartCount = 0;
    std::filesystem::path project = choice.project;
    bool fromCommandLine = choice.fromCommandLine;
    while (true) {
        sf::Clock startClock;
        if (!enter())
            return 0;
        auto app = make();
        if (!app->Start(project, fromCommandLine, startClock, restartCount))
            return 0;
        ++restartCount;
        project = app->projectToOpen;
        sf::err() << "Exit" << std::endl;
        app.reset();
        fromCommandLine = false;
    }
}

} // namespace rux
