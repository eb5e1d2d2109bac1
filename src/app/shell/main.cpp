// Entry point: the command-line tools, or the editor in its restart loop.
#include "app/shell/App.hpp"
#include "app/kit/ErrorLogs.hpp"
#include "app/shell/FirstStart.hpp"
#include "app/shell/Startup.hpp"
#include "editor/InternalResource.hpp"
#include "env/UserDirs.hpp"
#include "generator/CMDTools.hpp"

#include <SFML/System/Clock.hpp>
#include <SFML/System/Err.hpp>
#include <X11/Xlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <memory>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Scripts see the tools' outcome: 0 when a mode ran or the help was printed, 1 otherwise.
int RunTools(std::vector<std::string>& args) {
    // Unless --quiet is among them, every argument, the program path included, goes to the error
    // stream before the tools start, so a log shows how they were invoked.
    if (std::find(args.begin(), args.end(), "--quiet") == args.end()) {
        for (const auto& arg : args)
            sf::err() << arg << '\n';
        sf::err().flush();
    }
    const int result = rux::CMDTools::Start(args);
    if (result == 0)
        sf::err() << "Run with --help for help." << std::endl;
    // ExitStatus turns the mode's result and whether help was asked for into the process exit
    // code, so a help request can still end with 0.
    return rux::CMDTools::ExitStatus(result, rux::CMDTools::HelpRequested(args));
}

bool HasDisplay() {
    // With nullptr Xlib connects to the display named by the DISPLAY environment variable; the
    // connection is only a probe and is closed again at once.
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

// Portable beside Res/ in a writable folder, installed otherwise; the user's folders are made
// before anything is written into them.
bool ChooseFolders() {
    const fs::path exeFolder = rux::ExecutableFolder();
    // An executable folder that cannot be found (empty path) counts as portable, so the user
    // folders are chosen beside it rather than from the environment.
    const bool portable = exeFolder.empty() || rux::IsPortableFolder(exeFolder);
    const rux::UserDirs dirs = rux::ChooseUserDirs(exeFolder, portable ? rux::RunMode::Portable : rux::RunMode::Installed,
                                                   rux::UserEnvironment::FromProcess());
    rux::UseUserDirs(dirs);
    // In portable mode nothing is created or reported here; only an installed run makes its user
    // folders.
    if (dirs.mode == rux::RunMode::Portable)
        return true;
    if (dirs.runtimeFallback)
        sf::err() << "XDG_RUNTIME_DIR is not set; RUX keeps its instance file in " << dirs.runtime.string() << std::endl;
    std::string error;
    if (!rux::CreateUserDirs(dirs, error)) {
        sf::err() << "RUX cannot create its folder " << error << std::endl;
        return false;
    }
    return true;
}

int RunEditor(rux::ModeChoice choice) {
    // The window library aborts without a display; say why instead.
    if (!HasDisplay()) {
        sf::err() << "RUX needs an X display: cannot open one (is DISPLAY set?)." << std::endl;
        return 1;
    }
    if (!ChooseFolders())
        return 1;
    const rux::UserDirs& dirs = rux::ActiveUserDirs();
    // The example is offered only to an installed run with no project given; on success the editor
    // opens it by a path relative to the working folder, which enter makes current.
    if (dirs.mode == rux::RunMode::Installed && choice.project.empty()) {
        std::string error;
        if (rux::UnpackExampleOnFirstStart(dirs.working / "Projects", InternalResource::getFile(150), error))
            choice.project = fs::path("Projects") / rux::c_firstStartProject;
        else if (!error.empty())
            sf::err() << "The example project could not be unpacked: " << error << std::endl;
    }
    // enter runs before each start of the editor; firstPass lets only its first call hand the
    // project to an editor already running, so a later call that finds one alive only returns
    // false.
    bool firstPass = true;
    const auto enter = [&choice, &firstPass, &dirs] {
        std::error_code ec;
        // A failed change of folder is ignored through ec, and the editor starts in whatever
        // folder is current.
        if (!dirs.working.empty())
            fs::current_path(dirs.working, ec);
        const bool handOver = firstPass;
        firstPass = false;
        // The heartbeat file is judged against the current time as Alive, Missing or Stale.
        switch (rux::CheckInstance(dirs.heartbeatFile(), std::time(nullptr))) {
        case rux::InstanceState::Alive:
            // The running editor comes to the front and opens the project this start was given.
            if (handOver) {
                const std::filesystem::path project = choice.fromCommandLine ? choice.project : std::filesystem::path();
                if (rux::WriteFocusRequest(dirs.focusRequestFile(), project))
                    std::cout << rux::HandOverLine(project) << std::endl;
                else
                    std::cout << "RUX is already running, and it could not be told: cannot write "
                              << std::filesystem::absolute(dirs.focusRequestFile()).string() << "." << std::endl;
            }
            // false means this process does not start an editor of its own.
            return false;
        case rux::InstanceState::Missing:
            // Only a missing heartbeat is written here; a stale one is left for the started
            // editor.
            rux::WriteHeartbeat(dirs.heartbeatFile());
            return true;
        case rux::InstanceState::Stale:
            return true;
        }
        // Reached only by a state outside the three cases, which also lets the editor start.
        return true;
    };
    return rux::RestartLoop(choice, enter, [] { return std::make_unique<rux::App>(); });
}

} // namespace

int main(int argc, char** argv) {
    // Xlib requires XInitThreads to come before any other Xlib call when several threads may use
    // it, so it stays first.
    XInitThreads();
    ErrorLogs::Install();
    std::vector<std::string> args(argv, argv + argc);
    std::error_code ec;
    // The error_code overload does not throw; on failure launchDir is empty and SelectMode gets
    // that.
    const fs::path launchDir = fs::current_path(ec);
    const rux::ModeChoice choice = rux::SelectMode(args, launchDir);
    if (choice.mode == rux::StartMode::Tools)
        return RunTools(args);
    return RunEditor(choice);
}
