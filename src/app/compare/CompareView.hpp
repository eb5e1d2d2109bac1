#pragma once
// File > "Compare with file...": another version of the open level beside it. The window lists
// what differs (objects added, removed, renamed, moved or changed field by field, cells as
// rectangles, assets), or the conflicts a merge left, each resolved as ours or theirs; a row
// selects its object and brings it to the middle of the main view, where every difference is
// marked in the colour of its kind.
#include "app/compare/CompareModel.hpp"

#include <SFML/System/Vector2.hpp>

#include <filesystem>
#include <functional>
#include <string>

namespace sf {
class RenderTarget;
}

namespace rux {

struct AppSettings;
class Scene;

// What the compare window asks of the rest of the editor.
struct CompareHooks {
    // Brings the world point `centre` to the middle of the main view.
    std::function<void(sf::Vector2f centre)> showInView;
};

// What the compare window works on.
struct CompareContext {
    Scene& scene;
    const AppSettings& settings;
    CompareHooks hooks;
    CompareModel model{scene};
    std::string file{};     // the version to compare with, or theirs
    std::string base{};     // with a base, the two merge into the open level
    std::ptrdiff_t chosen = -1; // the row chosen last
    bool showWindow = false;
    bool showPicker = false; // the file fields at the top of the window
};

class CompareView {
public:
    CompareView(Scene& scene, const AppSettings& settings, CompareHooks hooks);

    // The File menu's entry, enabled while a project is open: the window opens at its file fields.
    void MenuItem(bool enabled);
    // A project opened: conflicts a merge left beside its level open as the list.
    void ProjectOpened(const std::filesystem::path& levelFile);
    // The scene is about to be replaced: the window closes.
    void LevelReplaced();
    // The window, once a frame while it is open.
    void Window();
    // The marks on the main view, drawn over the level in its coordinates.
    void DrawMarks(sf::RenderTarget& target) const;
    CompareModel& model() { return context.model; }

private:
    CompareContext context;
};

// Opens what the context's fields name: the comparison, or with a base the merge; the reason
// goes to the scene's error text when it cannot. True when the window has something to show.
bool OpenComparison(CompareContext& context);

} // namespace rux
