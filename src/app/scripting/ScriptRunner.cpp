/*
 * Runs Lua through a fresh LuaScript each time, with the error stream captured into a string.
 * Across runs it keeps the objects touched and the undo step count where the user's run began, and
 * the repetition state. Run first disarms, which commits earlier work, then runs once. A clean run
 * with repeat on stays armed, and Frame then reruns the text from the TextSource or the stored
 * copy. Otherwise the run is committed at once. Commit is where the undo group is made; it does
 * nothing while groupStart is negative, so extra calls are harmless.
 */
#include "app/scripting/ScriptRunner.hpp"

#include "app/kit/ErrorLogs.hpp"
#include "editor/Scene.hpp"

#include <cstdio>

namespace rux {

void ScriptRunner::Run(std::string_view source, std::string_view chunkName, TextSource textSource,
                       std::string runOwner) {
    // Disarming first records any earlier repetition as its own group before groupStart moves to
    // this run.
    Disarm();
    LuaScript::GetClock().restart();
    groupStart = scene.undo.getUndoStepCount();
    chunk = chunkName;
    owner = std::move(runOwner);
    const bool clean = RunOnce(source);
    // A run that failed the first time never arms.
    if (repeatOn && clean) {
        isArmed = true;
        current = std::move(textSource);
        if (!current) armedText = source;
        return;
    }
    Commit();
}

void ScriptRunner::Frame() {
    if (!repeating()) return;
    std::string text;
    if (current && !current(text)) {
        Disarm();
        return;
    }
    // Without a text source, the copy stored at arming is used.
    if (!RunOnce(current ? std::string_view(text) : std::string_view(armedText))) {
        // Said once: the repetition ends here rather than failing again every frame.
        Log("Repeating stopped after an error.\n");
        Disarm();
    }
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
    LuaScript::Result result;
    {
        // The scope ends the capture and the LuaScript before the outcome is checked. Touched
        // names are gathered even from failed runs, so their partial changes are committed too.
        ErrorLogs capture(captured);
        LuaScript lua(limits);
        result = lua.script(source, chunk);
        for (const std::string& name : lua.touched()) {
            touched.insert(name);
        }
    }
    // Anything written to the error stream makes the run fail, even when Lua reports Ok.
    if (captured.empty() && result.outcome == LuaScript::Outcome::Ok) return true;
    Failure failure{owner, result.line, FailureMessage(result, captured)};
    if (result.outcome == LuaScript::Outcome::MainFailed)
        captured += "Runtime error: " + failure.message + "\n";
    Log(captured);
    lastFailure = std::move(failure);
    ++failures;
    return false;
}

std::string ScriptRunner::FailureMessage(const LuaScript::Result& result, const std::string& captured) const {
    // Lua's own messages name the script and line already; an API failure's says nothing and
    // its reason is the line it wrote.
    std::string message = result.error;
    if (message.empty()) message = captured.substr(0, captured.find('\n'));
    const std::string where = chunk + ":" + std::to_string(result.line) + ":";
    if (result.line > 0 && message.compare(0, where.size(), where) != 0) message = where + " " + message;
    for (char& c : message)
        if (c == '\n' || c == '\r') c = ' ';
    return message;
}

void ScriptRunner::Log(const std::string& captured) {
    char time[48];
    std::snprintf(time, sizeof time, "[%f] ", LuaScript::GetClock().getElapsedTime().asSeconds());
    // New text goes in front, so the log reads newest first.
    logText.insert(0, time + captured);
    if (logText.size() > c_maxLog) {
        // The cut falls after the last newline within c_maxLog bytes, so only whole lines remain;
        // without one, the text is cut at exactly c_maxLog bytes.
        const std::size_t cut = logText.rfind('\n', c_maxLog);
        logText.resize(cut == std::string::npos ? c_maxLog : cut + 1);
    }
}

void ScriptRunner::Commit() {
    if (groupStart < 0) return;
    for (const std::string& name : touched) scene.CommitObjectChanges(name);
    scene.CommitLayerChanges();
    scene.undo.groupSince(groupStart);
    touched.clear();
    groupStart = -1;
}

} // namespace rux
