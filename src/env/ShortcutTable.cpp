/*
 * Keeps a list of action handlers and runs them for one stage of the frame, for a menu item or for
 * an enabled check. Add overwrites an existing entry for the same action in place, so Run visits
 * entries in the order their actions were first added. Enabled and Invoke both rely on find, a
 * linear search over the list.
 */
#include "env/ShortcutTable.hpp"

#include "platform/InputEvent.hpp"

#include <algorithm>

namespace rux {

void ShortcutTable::Add(ActionShortcut action, ShortcutStage stage, std::function<bool()> enabled,
                        std::function<void()> run) {
    Entry entry{action, stage, std::move(enabled), std::move(run)};
    // A replacement keeps the old entry's position, so re-adding an action does not change the
    // order Run uses.
    const auto same = std::find_if(entries.begin(), entries.end(), [action](const Entry& e) { return e.action == action; });
    if (same != entries.end())
        *same = std::move(entry);
    else
        entries.push_back(std::move(entry));
}

int ShortcutTable::Run(ShortcutStage stage, const Shortcuts& keys, const InputEvent& input) const {
    int ran = 0;
    for (const Entry& e : entries) {
        // An empty enabled function counts as enabled; it is called only once the stage and the
        // keys match.
        if (e.stage != stage || !keys.pressed(e.action, input) || (e.enabled && !e.enabled()))
            continue;
        e.run();
        ++ran;
    }
    return ran;
}

const ShortcutTable::Entry* ShortcutTable::find(ActionShortcut action) const {
    const auto it = std::find_if(entries.begin(), entries.end(), [action](const Entry& e) { return e.action == action; });
    return it == entries.end() ? nullptr : &*it;
}

bool ShortcutTable::Enabled(ActionShortcut action) const {
    const Entry* e = find(action);
    return e && (!e->enabled || e->enabled());
}

bool ShortcutTable::Invoke(ActionShortcut action) const {
    const Entry* e = find(action);
    if (!e)
        return false;
    // The enabled check is not consulted here; a menu item asks Enabled itself.
    e->run();
    return true;
}

} // namespace rux
