// Crash recovery from the editor's side: when the recovery image is taken, offered and dropped.
#include "app/App.hpp"

#include "env/LL.hpp"

#include <SFML/System/Err.hpp>

#include <fstream>
#include <iterator>

namespace rux {

void App::KeepRecovery() {
    if (settings.recoveryInterval <= 0 || !projectPaths.open() ||
        recoveryClock.getElapsedTime() < sf::seconds(static_cast<float>(settings.recoveryInterval)))
        return;
    // The scene is not changed behind the user's back while the offer is still open.
    if (dialogs.has(RecoverChanges) || recovery.writing())
        return;
    recoveryClock.restart();
    std::string level;
    scene.getSceneSave(level);
    std::string texts = SerializeCodeTexts(code.ChangedTexts());
    if (texts.empty() && !LevelDiffers(level, projectPaths.levelFile(), openedImage)) {
        recovery.Discard();  // undone back to the file: nothing left to recover
        return;
    }
    std::string side;
    scene.saveLED(side);
    recovery.Keep(std::move(level), std::move(side), std::move(texts));
}

void App::OfferRecovery() {
    recoveryFound = CheckRecovery(recovery.files(), projectPaths, openedImage);
    switch (recoveryFound.kind) {
    case RecoveryCheck::Offer:
        Queue(RecoverChanges);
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
    for (const CodeTextImage& t : recoveryFound.code)
        code.OpenRecovered(t);
    recoveryFound.code.clear();
    // The files hold what the scene now holds: no need to write them again until it changes.
    std::string level, side;
    scene.getSceneSave(level);
    scene.saveLED(side);
    recovery.Remember(std::move(level), std::move(side), SerializeCodeTexts(code.ChangedTexts()));
    recoveryClock.restart();
}

void App::DropRecovery() {
    std::string error;
    if (!recovery.Discard(&error))
        sf::err() << "Recovery image not removed: " << error << std::endl;
}

} // namespace rux
