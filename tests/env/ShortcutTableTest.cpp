#include "env/ShortcutTable.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Window/Event.hpp>
#include <SFML/Window/Keyboard.hpp>

#include <gtest/gtest.h>

#include <string>

using rux::ActionShortcut;
using rux::InputEvent;
using rux::ShortcutStage;
using rux::ShortcutTable;
using rux::Shortcuts;

namespace {

// A frame in which Ctrl is held and `key` goes down.
InputEvent CtrlFrame(sf::Keyboard::Key key) {
    InputEvent in;
    sf::Event e{};
    e.type = sf::Event::KeyPressed;
    e.key.code = sf::Keyboard::LControl;
    in.Process(e);
    e.key.code = key;
    e.key.control = true;
    in.Process(e);
    return in;
}

TEST(ShortcutTable, EachActionRunsOnceAtItsStageWhileEnabled) {
    const Shortcuts keys(true); // Ctrl+C copies, Ctrl+V pastes, Ctrl+S saves
    ShortcutTable table;
    std::string ran;
    bool pasteEnabled = false;
    table.Add(ActionShortcut::Copy, ShortcutStage::Scene, {}, [&] { ran += "copy "; });
    table.Add(ActionShortcut::Paste, ShortcutStage::Scene, [&] { return pasteEnabled; }, [&] { ran += "paste "; });
    table.Add(ActionShortcut::Save, ShortcutStage::MenuBar, {}, [&] { ran += "save "; });
    // A second entry for an action replaces the first: one handler per action.
    table.Add(ActionShortcut::Copy, ShortcutStage::Scene, {}, [&] { ran += "copy2 "; });

    const InputEvent copy = CtrlFrame(sf::Keyboard::C);
    EXPECT_EQ(table.Run(ShortcutStage::MenuBar, keys, copy), 0);
    EXPECT_EQ(table.Run(ShortcutStage::Scene, keys, copy), 1);
    EXPECT_EQ(ran, "copy2 ");

    const InputEvent paste = CtrlFrame(sf::Keyboard::V);
    EXPECT_EQ(table.Run(ShortcutStage::Scene, keys, paste), 0);
    pasteEnabled = true;
    EXPECT_EQ(table.Run(ShortcutStage::Scene, keys, paste), 1);

    // The frame's input is only read, and a text field with the keys silences every entry.
    InputEvent typing = CtrlFrame(sf::Keyboard::S);
    typing.textInputActive = true;
    EXPECT_EQ(table.Run(ShortcutStage::MenuBar, keys, typing), 0);
    EXPECT_EQ(ran, "copy2 paste ");

    // A menu item runs the same handler, whatever the keys; an action without entry runs nothing.
    EXPECT_TRUE(table.Invoke(ActionShortcut::Save));
    EXPECT_FALSE(table.Invoke(ActionShortcut::Find));
    EXPECT_EQ(ran, "copy2 paste save ");
    EXPECT_TRUE(table.Enabled(ActionShortcut::Paste));
    pasteEnabled = false;
    EXPECT_FALSE(table.Enabled(ActionShortcut::Paste));
}

} // namespace
