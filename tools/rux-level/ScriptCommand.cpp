// rux-level script: runs a Lua script's main once against a level, as the editor would, and
// writes the result. No display is needed: assets are only checked for existence.
#include "Commands.hpp"

#include "editor/Scene.hpp"
#include "level/FileIO.hpp"
#include "level/Graphics.hpp"
#include "script/LuaScript.hpp"
#include "script/ScriptFile.hpp"

#include <SFML/System/Err.hpp>

#include <iostream>

namespace ruxlevel {

int Script(const std::string& in, const std::string& scriptFile, const std::string& out, double seconds) {
    rux::Graphics::setHeadless(true);
    std::string text, error;
    if (!rux::ReadScriptFile(scriptFile, text, &error)) return Fail(scriptFile, error);

    rux::UndoSystem undo;
    rux::Level reference;
    rux::Scene scene(undo, reference);
    // The level as it is in the file: a scene starts with a main camera the file may not hold.
    scene.level.objects.erase(rux::c_mainCameraName);
    reference.objects.clear();
    {
        ErrCapture quiet;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(in, ec)) return Fail(in, "no such file");
        if (!scene.level.loadFromFile(in))
            return Fail(in, scene.level.getLoadError().empty() ? "cannot read" : scene.level.getLoadError());
    }
    // Saving would replace the missing files' references by the placeholder for good.
    if (scene.level.assetsMissing)
        return Fail(in, "some asset files are missing; their references would be lost, nothing written");
    scene.state.projectFolder = rux::Level::ProjectFolder(in);

    rux::LuaScript::GetScene(&scene);
    rux::LuaScript::Result result;
    std::string messages;
    {
        ErrCapture capture;
        rux::LuaScript::Limits limits;
        limits.seconds = seconds;
        rux::LuaScript lua(limits);
        lua.printRuntimeErrors = false;
        result = lua.script(text, std::filesystem::path(scriptFile).filename().string());
        messages = capture.text();
    }
    rux::LuaScript::ClearScene(&scene);

    // Anything on the error stream is a failure here: the editor would show it and stop repeating.
    // API failures end main with an empty error after their own line.
    if (result.outcome == rux::LuaScript::Outcome::MainFailed && (!result.error.empty() || messages.empty()))
        messages += "runtime error: " + (result.error.empty() ? std::string("(empty message)") : result.error) + "\n";
    if (!messages.empty()) {
        std::istringstream lines(messages);
        for (std::string line; std::getline(lines, line);)
            Fail(scriptFile, line);
        return Fail(out, "not written");
    }
    std::string bytes;
    scene.level.saveToMemory(bytes);
    if (!rux::WriteFileAtomically(out, bytes, &error)) return Fail(out, error);
    return 0;
}

} // namespace ruxlevel
