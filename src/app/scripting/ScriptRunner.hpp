#pragma once
// Scripts in the editor: each run's error output goes to the script log (newest first, with
// the script clock's time), one run is one undo group, and with the repeat setting on the
// last script started runs again every frame until it is disarmed.
//
// Repetition states: off; on and not armed; on and armed. A run the user starts while the
// setting is on arms it; a failed run (an API failure, a load or runtime error, a limit) or
// the disarm entry ends it. A failed run adds a line naming the script and its line to the
// log, and its failure is kept for the code editor that ran it. Everything a repeated script changed is recorded as one undo
// group when it is disarmed; a run without repetition is recorded at once.
#include "script/LuaScript.hpp"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace rux {

class Scene;

class ScriptRunner {
public:
    // Gives the current text of the repeated script; false when it is gone (its editor
    // window was closed), which disarms.
    using TextSource = std::function<bool(std::string& text)>;

    explicit ScriptRunner(Scene& scene) : scene(scene) {}
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Where and why the last failed run stopped.
    struct Failure {
        std::string owner;   // as given to Run: who ran the script
        int line = 0;        // from 1; 0 when unknown
        std::string message; // one line, the script's name and line first when known
    };

    // A run the user asked for: restarts the script clock and runs `source` once; with the
    // repeat setting on it stays armed, repeating `source` (or what `current` gives). `owner`
    // tags the failures of this script.
    void Run(std::string_view source, std::string_view chunkName, TextSource current = {}, std::string owner = {});
    // Once per frame: the armed script again, the clock counting on from the user's run.
    void Frame();
    // Ends the repetition and records what it changed as one undo group.
    void Disarm();

    void SetRepeat(bool on);
    bool repeat() const { return repeatOn; }
    bool armed() const { return isArmed; }
    // Whether a script runs every frame: the frame loop must keep drawing while it does.
    bool repeating() const { return repeatOn && isArmed; }

    // The last failure, and a count that grows with every failed run.
    const Failure& failure() const { return lastFailure; }
    int failureCount() const { return failures; }

    const std::string& log() const { return logText; }
    void ClearLog() { logText.clear(); }
    // Oldest lines are dropped beyond this many bytes.
    static constexpr std::size_t c_maxLog = 256 * 1024;

    LuaScript::Limits limits;

private:
    // One run with the error stream captured; false when it wrote anything.
    bool RunOnce(std::string_view source);
    void Log(const std::string& captured);
    std::string FailureMessage(const LuaScript::Result& result, const std::string& captured) const;
    void Commit();

    Scene& scene;
    bool repeatOn = false;
    bool isArmed = false;
    std::string armedText;
    std::string chunk;
    TextSource current;
    // What is not on record yet: the objects changed and where the run's steps begin.
    std::set<std::string> touched;
    std::int32_t groupStart = -1;
    std::string logText;
    std::string owner;
    Failure lastFailure;
    int failures = 0;
};

} // namespace rux
