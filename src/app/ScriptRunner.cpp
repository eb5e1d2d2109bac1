/*
 * Runs Lua source against the scene, either once or, when repeat is on and the first run logs no
 * error, again each frame from a TextSource callback or from a saved copy of the text. The undo
 * steps of every run since groupStart are joined by Commit, which also commits each touched
 * object. Disarm calls Commit when repeating ends. Errors captured through ErrorLogs during a run
 * go, stamped with the script clock's time, to the front of a size-capped log.
 */
#include "app/ScriptRunner.hpp"

#include "app/ErrorLogs.hpp"
#include "editor/Scene.hpp"

#include <cstdio>

namespace rux {

void ScriptRunner::Run(std::string_view source, std::string_view chunkName, TextSource textSource) {
    // Disarm commits any earlier repeating run, so the new run starts its own group.
    Disarm();
    LuaScript::GetClock().restart();
    groupStart = scene.undo.getUndoStepCount();
    chunk = chunkName;
    const bool clean = RunOnce(source);
    if (repeatOn && clean) {
        isArmed = true;
        current = std::move(textSource);
        // Without a callback the text is copied, since the string_view need not outlive this call.
        if (!current) armedText = source;
        return;
    }
    // A single or failed run is committed at once.
    Commit();
}

void ScriptRunner::Frame() {
    if (!repeating()) return;
    std::string text;
    // The callback fills text; a false return ends the repeat and commits.
    if (current && !current(text)) {
        Disarm();
        return;
    }
    // A run that logs an error stops the repeat.
    if (!RunOnce(current ? std::string_view(text) : std::string_view(armedText))) Disarm();
}

void ScriptRunner::Disarm() {
    isArmed = false;
    current = nullptr;
    armedText.clear();
    Commit();
}

void ScriptRunner::SetRepeat(bool on) {
    repeatOn = on;
    if (!on) Disarm();
}

bool ScriptRunner::RunOnce(std::string_view source) {
    std::string captured;
    {
        // The block ends the capture and the LuaScript before captured is tested.
        ErrorLogs capture(captured);
        LuaScript lua(limits);
        lua.script(source, chunk);
        for (const std::string& name : lua.touched()) {
            // Handles of edited vertex objects follow their vertices.
            const auto it = scene.objects.find(name);
            if (it != scene.objects.end() && it->second.vertexObject) it->second.vertexObject->generateSelectIcons();
            // touched gathers names across all runs of the group until Commit.
            touched.insert(name);
        }
    }
    if (captured.empty()) return true;
    Log(captured);
    return false;
}

void ScriptRunner::Log(const std::string& captured) {
    char time[48];
    std::snprintf(time, sizeof time, "[%f] ", LuaScript::GetClock().getElapsedTime().asSeconds());
    // The newest entry goes first. Past c_maxLog the log is cut after the last newline at or
    // before c_maxLog, so it ends on a whole line, or at c_maxLog exactly when there is no such
    // newline.
    logText.insert(0, time + captured);
    if (logText.size() > c_maxLog) {
        const std::size_t cut = logText.rfind('\n', c_maxLog);
        logText.resize(cut == std::string::npos ? c_maxLog : cut + 1);
    }
}

void ScriptRunner::Commit() {
    // groupStart is -1 when no group is open, so a second Disarm or Commit does nothing.
    if (groupStart < 0) return;
    for (const std::string& name : touched) scene.CommitObjectChanges(name);
    scene.undo.groupSince(groupStart);
    touched.clear();
    groupStart = -1;
}

} // namespace rux
