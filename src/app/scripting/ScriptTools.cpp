// The Scripts menu, the run-script window with the script log, and the entry point that runs
// a script against the scene.
#include "app/scripting/ScriptTools.hpp"
#include "app/kit/PathInput.hpp"
#include "app/project/Project.hpp"

#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"

#include "env/LL.hpp"
#include "script/LuaDocu.hpp"
#include "script/ScriptFile.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {
namespace {

// A read-only text filling the rest of the window.
void ReadOnlyText(const char* id, const std::string& text) {
    // The ReadOnly flag keeps ImGui from writing into the buffer, which is what lets the const
    // string's data be passed. The size counts the terminating null.
    ImGui::InputTextMultiline(id, const_cast<char*>(text.c_str()), text.size() + 1, {-1.f, -1.f},
                              ImGuiInputTextFlags_ReadOnly);
}

} // namespace

ScriptTools::ScriptTools(Scene& scene, const AppSettings& settings, const ProjectPaths& project,
                         CodeEditorHost& code)
    : settings(settings), project(project), code(code), scene(scene), runner(scene) {}

void ScriptTools::Run(std::string_view source, std::string_view chunkName, ScriptRunner::TextSource current,
                      std::string owner) {
    // The limit is read at each user run, so a changed setting applies from the next run; frames
    // of an armed script keep the limit it started with.
    runner.limits.seconds = settings.scriptTimeLimit;
    runner.Run(source, chunkName, std::move(current), std::move(owner));
    ShowFailure();
}

void ScriptTools::Frame() {
    runner.Frame();
    ShowFailure();
}

void ScriptTools::ShowFailure() {
    // The failure count grows once per failed run, so comparing it with the count already shown
    // marks each failure exactly once.
    if (runner.failureCount() == failuresShown)
        return;
    failuresShown = runner.failureCount();
    const ScriptRunner::Failure& failure = runner.failure();
    code.ShowFailure(failure.owner, failure.line, failure.message);
}

void ScriptTools::RunFile() {
    // The path is copied so the repeated reads keep following this file even if the path field is
    // edited while the script is armed.
    const fs::path path = runPath;
    std::string text, error;
    if (!ReadScriptFile(path, text, &error)) {
        scene.state.errorText += "Cannot read " + path.string() + ": " + error + "\n";
        return;
    }
    // A repeated file run picks up the file as it is saved meanwhile.
    Run(text, path.filename().string(), [path](std::string& now) { return ReadScriptFile(path, now); });
}

void ScriptTools::Menu() {
    const LL& ll = LL::get();
    if (!ImGui::BeginMenu(ll.lookup("Scripts").c_str()))
        return;
    // The documentation reads like a script: a read-only Lua text in a code editor.
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 0).c_str()))
        code.OpenMemory(c_luaDocu, CodeLanguage::Lua);
    // MenuItem toggles the local copy; the runner changes only when the item was clicked.
    bool repeat = runner.repeat();
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 1).c_str(), nullptr, &repeat))
        runner.SetRepeat(repeat);
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 2).c_str(), nullptr, false, runner.armed()))
        runner.Disarm();
    ImGui::Separator();
    if (ImGui::MenuItem(ll.lookup("Run script...").c_str())) {
        runWindowOpen = true;
        if (runPath.empty() && project.open())
            runPath = (project.folder / "").string();
    }
    ImGui::EndMenu();
}

void ScriptTools::Windows() {
    const LL& ll = LL::get();
    const float scale = settings.menuScale;
    if (runWindowOpen) {
        ImGui::SetNextWindowSize({560.f * scale, 320.f * scale}, ImGuiCond_FirstUseEver);
        // The part after ### keeps the window's identity the same in every language.
        if (ImGui::Begin((ll.lookup("Run script") + "###RunScript").c_str(), &runWindowOpen)) {
            InputPath(ll.lookup("Script file").c_str(), runPath);
            if (ImGui::Button(ll.lookup("Run").c_str()))
                RunFile();
            ImGui::SameLine();
            bool repeat = runner.repeat();
            if (ImGui::Checkbox(LL::ind("scriptNames[]", 1).c_str(), &repeat))
                runner.SetRepeat(repeat);
            ImGui::SameLine();
            ImGui::BeginDisabled(!runner.armed());
            if (ImGui::Button(LL::ind("scriptNames[]", 2).c_str()))
                runner.Disarm();
            ImGui::EndDisabled();
            ImGui::SameLine();
            if (ImGui::Button(ll.lookup("Clear log").c_str()))
                runner.ClearLog();
            ImGui::TextUnformatted(ll.lookup("Script log").c_str());
            ReadOnlyText("##ScriptLog", runner.log());
        }
        ImGui::End();
    }
}

void ScriptTools::UpdateEditors(const InputEvent& input, float scale, const CodeEditorHost::PlaceFn& place) {
    // Runs are started in the order the editors asked for them; each Run disarms the previous one.
    for (CodeEditorHost::RunRequest& run : code.Update(input, scale, place))
        Run(run.source, run.chunkName, std::move(run.current), run.owner);
}

} // namespace rux
