// Crash recovery from the editor's side: when the recovery image is taken, offered and dropped.
#include "app/App.hpp"

#include "env/LL.hpp"

#include <SFML/System/Err.hpp>

#include <fstream>
#include <iterator>

namespace rux {

std::string App::CodeTextsImage() const {
    std::vector<CodeTextImage> texts;
    for (const auto& editor : codeEditors)
        if (editor->hasUnsavedChanges())
            texts.push_back({editor->path(), editor->buffer().getCodeLanguage(), editor->getSource()});
    return SerializeCodeTexts(texts);
}

void App::KeepRecovery() {
    if (settings.recoveryInterval <= 0 || !projectPaths.open() ||
        recoveryClock.getElapsedTime() < sf::seconds(static_cast<float>(settings.recoveryInterval)))
        return;
    // The scene is not changed behind the user's back while the offer is still open.
    if (IsQueued(RecoverChanges) || recovery.writing())
        return;
    recoveryClock.restart();
    std::string level;
    scene.getSceneSave(level);
    std::string code = CodeTextsImage();
    if (code.empty() && !LevelDiffers(level, projectPaths.levelFile(), openedImage)) {
        recovery.Discard();  // undone back to the file: nothing left to recover
        return;
    }
    std::string side;
    scene.saveLED(side);
    recovery.Keep(std::move(level), std::move(side), std::move(code));
}

void App::OfferRecovery() {
    recoveryFound = CheckRecovery(recovery.files(), projectPaths, openedImage);
    switch (recoveryFound.kind) {
    case RecoveryCheck::Offer:
        popUpQueue.push_back(RecoverChanges);
        break;
    case RecoveryCheck::Identical:
        recovery.Discard();
        break;
    default:
        break;  // none, or older than a save made since: left for the next image to replace
    }
    recoveryClock.restart();
}

void App::RecoverFromImage() {
    const RecoveryFiles& files = recovery.files();
    std::string error;
    gizmo.target = nullptr;
    scripts.Disarm();
    if (recoveryFound.levelChanged && !RestoreLevelInto(scene, projectPaths, files.level(), files.side(), error)) {
        scene.errorText += LL::get().lookup("recoverFailed") + " " + error + "\n";
        return;
    }
    // Each text back in an editor of its own, changed until saved; a named one saves to its file.
    for (const CodeTextImage& t : recoveryFound.code) {
        CodeEditor& editor = AddCodeEditor();
        editor.StartEmpty(++codeEditorCounter, t.text, 0, t.language);
        editor.ChangeFilePath(t.path);
        editor.buffer().markChanged();
    }
    recoveryFound.code.clear();
    // The files hold what the scene now holds: no need to write them again until it changes.
    std::string level, side;
    scene.getSceneSave(level);
    scene.saveLED(side);
    recovery.Remember(std::move(level), std::move(side), CodeTextsImage());
    recoveryClock.restart();
}

void App::DropRecovery() {
    std::string error;
    if (!recovery.Discard(&error))
        sf::err() << "Recovery image not removed: " << error << std::endl;
}

} // namespace rux
