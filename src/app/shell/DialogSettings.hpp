#pragma once
// The settings dialog: every preference, applied as it changes, saved on OK.
#include "app/kit/Dialog.hpp"
#include "app/project/Project.hpp"

#include <functional>
#include <string>
#include <vector>

namespace sf {
class Window;
}

namespace rux {

struct AppSettings;

// What changing a preference asks of the rest of the editor.
struct SettingsHooks {
    std::function<void()> fullscreenChanged;
    std::function<void()> frameLimitChanged;
    std::function<void()> themeChanged;
    // The font size was applied: the font is built again before the next frame.
    std::function<void()> fontChanged;
    std::function<void()> autosaveChanged;
    // The project's backups: the section under the "Backup" heading.
    std::function<void(const InputEvent& input)> backupSection;
};

class SettingsDialog : public Dialog {
public:
    // `projects` are offered as the level to open on start.
    SettingsDialog(AppSettings& settings, sf::Window& window, const std::vector<ProjectEntry>& projects,
                   SettingsHooks hooks);
    void draw() override;

private:
    AppSettings& settings;
    sf::Window& window;
    const std::vector<ProjectEntry>& projects;
    SettingsHooks hooks;
    int fontSizeEdit;
    int shortcutCapturing = -1;  // the shortcut row waiting for its keys
};

} // namespace rux
