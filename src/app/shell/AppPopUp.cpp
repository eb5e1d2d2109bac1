// The dialogs the application opens itself (level select, settings, information, exit prompt,
// error message) and the requests of the properties panel.
#include "app/shell/App.hpp"
#include "app/shell/DialogInfo.hpp"
#include "app/shell/DialogLevelSelect.hpp"
#include "app/shell/DialogProject.hpp"
#include "app/shell/DialogSettings.hpp"
#include "editor/Constants.hpp"

#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "env/Themes.hpp"
#include "platform/Platform.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

// Turns a dialog kind into an open dialog on the dialog stack, wiring hooks that call back into
// App. Kinds owned by other parts fall through to default and do nothing here.
void App::Queue(PopUpState kind) {
    switch (kind) {
    case LevelSelect: {
        LevelSelectDialog::Hooks hooks;
        hooks.firstFrame = [this] { LevelSelectFirstFrame(); };
        hooks.create = [this](const fs::path& location, const std::string& name, int example) {
            CreateProject(location, name, example);
        };
        hooks.open = [this](const fs::path& folder) { OpenListedProject(folder); };
        // The level-select screen can open settings on top of itself.
        hooks.settings = [this] { Queue(Settings); };
        dialogs.open<LevelSelectDialog>(settings.menuScale, setupTexture, projectEntries, std::move(hooks));
        return;
    }
    case Settings: {
        SettingsHooks hooks;
        hooks.fullscreenChanged = [this] {
            // The setting is copied before the window is rebuilt, because the rebuild reads
            // fullscreenMode.
            fullscreenMode = settings.fullscreen;
            RecreateAppWindow();
        };
        hooks.frameLimitChanged = [this] { ApplyFrameLimit(); };
        hooks.themeChanged = [this] {
            ApplyStyleOverrides();
            scene.ApplyThemeColors();
            code.ReloadTheme();
        };
        // This only requests a rebuild; the fonts are rebuilt elsewhere, not inside the dialog's
        // frame.
        hooks.fontChanged = [this] { fontRebuildRequested = true; };
        hooks.autosaveChanged = [this] {
            // A changed interval takes effect at once instead of after the old countdown ends.
            autosaveRemaining = sf::seconds(static_cast<float>(settings.autoSaveInterval) * 60.f);
        };
        hooks.backupSection = [this](const InputEvent& input) { session.BackupSection(input); };
        dialogs.open<SettingsDialog>(settings, window, projectEntries, std::move(hooks));
        return;
    }
    case About:
    case Changelog:
    case FuturePlans:
    case GraphicsInfo:
        OpenInfoDialog(dialogs, kind, {settings.menuScale, logoTexture, startupTime, window});
        return;
    case ExitPrompt:
        dialogs.open<ExitPromptDialog>(
            session, code, dialogs, settings.menuScale, [this] { window.close(); }, [this] { restartRequested = false; });
        return;
    case ErrorMessage:
        // The dialog shows scene.state.errorText, which is where project and scene errors collect.
        dialogs.open<ErrorMessageDialog>(scene.state.errorText, settings.menuScale);
        return;
    // These two kinds open no dialog of App's own; they are handed to the level tools, with the
    // files panel's current folder as the import location.
    case ExportAsset: level.ExportAsset(); return;
    case ImportTileMapStart: level.ImportTileMap(files.CurrentFolder()); return;
    default:
        return;  // the other dialogs are opened by the parts that own them
    }
}

} // namespace rux
