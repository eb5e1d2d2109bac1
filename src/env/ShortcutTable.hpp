#pragma once
// Which code answers each shortcut: one entry per action, filled by the application's shell.
// Parts do not match shortcut keys themselves; at its moment in the frame a part runs the
// entries of its stage, and a menu item that offers an action runs the same handler.
#include "env/Shortcuts.hpp"

#include <cstdint>
#include <functional>
#include <vector>

namespace rux {

class InputEvent;

// The moment of the frame that runs an entry, so that each action takes effect where the frame
// expects it (before the view is drawn, before the scene's update, ...).
enum class ShortcutStage : std::uint8_t {
    MenuBar,     // after the main menu bar, before the panels
    ViewZoom,    // in the main view, before it pans
    ViewToggles, // in the main view's tool row
    ViewKeys,    // in the main view, before it renders the level
    Scene,       // before the scene's frame update
    Window,      // after the scene's frame update
};

class ShortcutTable {
public:
    struct Entry {
        ActionShortcut action;
        ShortcutStage stage;
        std::function<bool()> enabled; // empty: always
        std::function<void()> run;
    };

    // Adds the handler of `action`; an action has one entry, a second replaces the first.
    void Add(ActionShortcut action, ShortcutStage stage, std::function<bool()> enabled, std::function<void()> run);
    // Runs, in the order they were added, the entries of `stage` whose action's keys went down
    // in `input` (as Shortcuts::pressed) and that are enabled at that moment; returns how many.
    int Run(ShortcutStage stage, const Shortcuts& keys, const InputEvent& input) const;
    // Runs the handler of `action` for a menu item offering it (the item decides when it is
    // offered); false when the action has no entry.
    bool Invoke(ActionShortcut action) const;
    // Whether `action` has an entry and it is enabled now.
    bool Enabled(ActionShortcut action) const;

private:
    const Entry* find(ActionShortcut action) const;
    std::vector<Entry> entries;
};

} // namespace rux
