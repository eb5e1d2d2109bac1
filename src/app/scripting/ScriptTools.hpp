#pragma once
// The editor's scripts: the Scripts menu, the run-script window with its log, runs asked for
// by code editors, a repeated script's run every frame, and a failed run marked in the editor
// that ran it.
#include "app/scripting/CodeEditorHost.hpp"
#include "app/scripting/ScriptRunner.hpp"

#include <string>
#include <string_view>

namespace rux {

struct AppSettings;
struct ProjectPaths;
class Scene;

class ScriptTools {
public:
    // Scripts run against `scene` within `settings`' time limit; the run window starts in
    // `project`'s folder; the documentation and failure marks go to `code`.
    ScriptTools(Scene& scene, const AppSettings& settings, const ProjectPaths& project, CodeEditorHost& code);

    // Runs a Lua script (UTF-8 `source`; `chunkName` names it in messages) as the user's run:
    // its output goes to the log, the run is one undo step, and with the repeat setting on it
    // repeats every frame until disarmed, taking its text from `current` each frame when given.
    // A failure is marked in the code editor titled `owner`.
    void Run(std::string_view source, std::string_view chunkName, ScriptRunner::TextSource current = {},
             std::string owner = {});
    // The frame's share: a repeated script runs again.
    void Frame();
    // Stops a repeated script (the level changes under it).
    void Disarm() { runner.Disarm(); }
    // A script repeated every frame until it is stopped.
    bool repeating() const { return runner.repeating(); }
    void Menu();
    // The run-script window, when open.
    void Windows();
    // Draws the code editors at menu scale `scale` (`place` places each, false skips it this
    // frame) and runs the scripts they ask to run.
    void UpdateEditors(const InputEvent& input, float scale, const CodeEditorHost::PlaceFn& place);

private:
    void RunFile();
    void ShowFailure();

    const AppSettings& settings;
    const ProjectPaths& project;
    CodeEditorHost& code;
    Scene& scene;
    ScriptRunner runner;
    int failuresShown = 0;
    bool runWindowOpen = false;
    std::string runPath;
};

} // namespace rux
