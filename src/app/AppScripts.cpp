// The Scripts menu, the run-script window with the script log, and the entry point that runs
// a script against the scene.
#include "app/App.hpp"
#include "app/PathInput.hpp"

#include "env/LL.hpp"
#include "script/LuaDocu.hpp"
#include "script/ScriptFile.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {
namespace {

// A read-only text filling the rest of the window.
void ReadOnlyText(const char* id, const std::string& text) {
    // The read-only flag keeps ImGui from writing into the buffer, which is why the string's own
    // data can be passed; the size counts the terminating null, and {-1, -1} stretches the box
    // over the remaining width and height.
    ImGui::InputTextMultiline(id, const_cast<char*>(text.c_str()), text.size() + 1, {-1.f, -1.f},
                              ImGuiInputTextFlags_ReadOnly);
}

} // namespace

void App::RunScript(std::string_view source, std::string_view chunkName, ScriptRunner::TextSource current,
                    std::string owner) {
    // The limit is copied from the settings on every run, so a changed time limit applies from the
    // next run on.
    scripts.limits.seconds = settings.scriptTimeLimit;
    // The owner travels with the run so that a failure can later be routed back to the editor that
    // owns the text.
    scripts.Run(source, chunkName, std::move(current), std::move(owner));
}

void App::ShowScriptFailure() {
    // Returns when no failure has been counted since the last one shown. For example, a count of 3
    // with 3 shown does nothing; after a new failure the count is 4, so it is shown once and 4 is
    // stored.
    if (scripts.failureCount() == scriptFailuresShown)
        return;
    scriptFailuresShown = scripts.failureCount();
    const ScriptRunner::Failure& failure = scripts.failure();
    code.ShowFailure(failure.owner, failure.line, failure.message);
}

void App::RunScriptFile() {
    // The path is copied here so the repeat source keeps this file even if the path field is
    // edited afterwards.
    const fs::path path = runScriptPath;
    std::string text, error;
    if (!ReadScriptFile(path, text, &error)) {
        // Nothing runs when the file cannot be read; the reason goes to the scene's error text.
        scene.errorText += "Cannot read " + path.string() + ": " + error + "\n";
        return;
    }
    // A repeated file run picks up the file as it is saved meanwhile.
    RunScript(text, path.filename().string(), [path](std::string& now) { return ReadScriptFile(path, now); });
}

void App::ScriptsMenu() {
    const LL& ll = LL::get();
    // EndMenu is called only when BeginMenu returned true, as ImGui requires.
    if (!ImGui::BeginMenu(ll.lookup("Scripts").c_str()))
        return;
    // The documentation reads like a script: a read-only Lua text in a code editor.
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 0).c_str()))
        code.OpenMemory(c_luaDocu, CodeLanguage::Lua);
    // MenuItem toggles the local copy through the pointer; the runner is told only when the item
    // is clicked.
    bool repeat = scripts.repeat();
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 1).c_str(), nullptr, &repeat))
        scripts.SetRepeat(repeat);
    // Greyed out unless a script is armed.
    if (ImGui::MenuItem(LL::ind("scriptNames[]", 2).c_str(), nullptr, false, scripts.armed()))
        scripts.Disarm();
    ImGui::Separator();
    if (ImGui::MenuItem(ll.lookup("Run script...").c_str())) {
        runScriptOpen = true;
        // The path is pre-filled only once, and only with a project open. Joining an empty part
        // adds a trailing separator, so just the file name is left to type.
        if (runScriptPath.empty() && projectPaths.open())
            runScriptPath = (projectPaths.folder / "").string();
    }
    ImGui::EndMenu();
}

void App::ScriptWindows() {
    const LL& ll = LL::get();
    const float scale = settings.menuScale;
    if (runScriptOpen) {
        // The size is set only when the window has no size stored yet.
        ImGui::SetNextWindowSize({560.f * scale, 320.f * scale}, ImGuiCond_FirstUseEver);
        // The part after "###" keeps the window's identity apart from the translated title, so its
        // place and size hold in every language. The close button clears runScriptOpen.
        if (ImGui::Begin((ll.lookup("Run script") + "###RunScript").c_str(), &runScriptOpen)) {
            InputPath(ll.lookup("Script file").c_str(), runScriptPath);
            if (ImGui::Button(ll.lookup("Run").c_str()))
                RunScriptFile();
            ImGui::SameLine();
            bool repeat = scripts.repeat();
            if (ImGui::Checkbox(LL::ind("scriptNames[]", 1).c_str(), &repeat))
                scripts.SetRepeat(repeat);
            ImGui::SameLine();
            ImGui::BeginDisabled(!scripts.armed());
            if (ImGui::Button(LL::ind("scriptNames[]", 2).c_str()))
                scripts.Disarm();
            ImGui::EndDisabled();
            ImGui::SameLine();
            if (ImGui::Button(ll.lookup("Clear log").c_str()))
                scripts.ClearLog();
            ImGui::TextUnformatted(ll.lookup("Script log").c_str());
            ReadOnlyText("##ScriptLog", scripts.log());
        }
        // Unlike BeginMenu, Begin must be matched by End even when it returned false.
        ImGui::End();
    }
}

} // namespace rux
