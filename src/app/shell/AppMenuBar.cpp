// The main menu bar: title item, File, Edit, Settings, View, the add-item menus, Tessly,
// Scripts and Help, then the status area; also the menu shortcuts and the autosave countdown.
#include "app/shell/App.hpp"
#include "app/view/ViewControl.hpp"

#include "env/Global.hpp"
#include "env/LL.hpp"
#include "env/Shortcuts.hpp"

#include <imgui.h>

#include <algorithm>
#include <array>

namespace rux {

namespace {
constexpr ImGuiWindowFlags c_barFlags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                        ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoScrollbar |
                                        ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_MenuBar |
                                        ImGuiWindowFlags_NoBringToFrontOnFocus;

std::string ShortcutName(ActionShortcut action) { return Shortcuts::get().getName(action); }
} // namespace

// Draws the bar as its own window spanning the display width at MenuBarHeight. The two style
// values pushed here are popped after End whether or not Begin succeeded, because ImGui needs End
// and the pops on every frame. Menu-bar shortcuts and the autosave countdown run after the bar on
// every frame, even when the bar is hidden.
void App::TitleBar() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos({0, 0});
    ImGui::SetNextWindowSize({display.x, MenuBarHeight(display.y)});
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
    // The style's minimum window size would make the bar's window taller than the bar, over
    // the title bars of the panels below it.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1.f, 1.f});
    if (ImGui::Begin("##MenuBar", nullptr, c_barFlags)) {
        if (ImGui::BeginMenuBar()) {
            // The project title is itself a menu item and opens the About dialog.
            if (ImGui::MenuItem(appTitle.c_str()))
                Queue(About);
            FileMenu();
            EditMenu();
            SettingsMenuItem();
            ViewMenu();
            level.Menus();
            tessly.Menu();
            scripts.Menu();
            HelpMenu();
            StatusLine();
            ImGui::EndMenuBar();
        }
    }
    ImGui::End();
    ImGui::PopStyleVar(2);
    // While a text field has the keyboard, typed keys must reach the field rather than fire menu
    // shortcuts.
    if (!input.textInputActive)
        RunShortcuts(ShortcutStage::MenuBar);
    Autosave();
}

// Restarts the countdown at the full interval, in minutes (an interval of 5 gives 300 seconds), so
// an autosave does not follow a manual save. Zeroing savedNoticeTime shows "Saved" in the status
// line for one second, but only if Save succeeded.
void App::SaveFromMenu() {
    autosaveRemaining = sf::seconds(static_cast<float>(settings.autoSaveInterval) * 60.f);
    if (session.Save())
        savedNoticeTime = sf::Time::Zero;
}

void App::FileMenu() {
    const LL& ll = LL::get();
    if (!ImGui::BeginMenu(ll.lookup("File").c_str()))
        return;
    // Items that act on a project are greyed out until one is open.
    const bool open = projectPaths.open();
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 0).c_str(), ShortcutName(ActionShortcut::NewLevel).c_str()))
        shortcuts.Invoke(ActionShortcut::NewLevel);
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 1).c_str()))
        code.OpenEmpty("#version 110\n\nvoid main()\n{\n}", CodeLanguage::GLSL);
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 2).c_str()))
        code.OpenEmpty("function main()\n\t--" + ll.lookup("code here") + "\nend", CodeLanguage::Lua);
    // Picking a recent project stores its folder, requests a restart and raises the exit prompt,
    // so unsaved work is dealt with first; the prompt's second callback clears restartRequested
    // again.
    if (ImGui::BeginMenu(LL::ind("fileMenu[]", 3).c_str(), !projectEntries.empty())) {
        for (const ProjectEntry& entry : projectEntries)
            if (ImGui::MenuItem(entry.folder.string().c_str())) {
                projectToOpen = entry.folder;
                restartRequested = true;
                Queue(ExitPrompt);
            }
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 4).c_str(), nullptr, false, open))
        files.SavePackage();
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 7).c_str(), nullptr, false, open))
        level.ImportMap();
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 8).c_str(), nullptr, false, open))
        level.ExportMap();
    compare.MenuItem(open);
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 5).c_str(), ShortcutName(ActionShortcut::Save).c_str(), false, open))
        SaveFromMenu();
    if (ImGui::MenuItem(LL::ind("fileMenu[]", 6).c_str(), "Escape"))
        Queue(ExitPrompt);
    ImGui::EndMenu();
}

void App::EditMenu() {
    if (!ImGui::BeginMenu(LL::get().lookup("Edit").c_str()))
        return;
    // Copy, Duplicate and Delete need a selection; Undo and Redo need a step on their side of the
    // history.
    const bool selected = !scene.state.selection.empty();
    if (ImGui::MenuItem(LL::ind("editMenu[]", 0).c_str(), ShortcutName(ActionShortcut::Undo).c_str(), false,
                        undo.getUndoStepCount() > 0))
        shortcuts.Invoke(ActionShortcut::Undo);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 6).c_str(), ShortcutName(ActionShortcut::Redo).c_str(), false,
                        undo.getRedoStepCount() > 0))
        shortcuts.Invoke(ActionShortcut::Redo);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 1).c_str(), ShortcutName(ActionShortcut::Copy).c_str(), false, selected))
        shortcuts.Invoke(ActionShortcut::Copy);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 2).c_str(), ShortcutName(ActionShortcut::Paste).c_str(), false,
                        !scene.state.clipboard.empty()))
        shortcuts.Invoke(ActionShortcut::Paste);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 3).c_str(), ShortcutName(ActionShortcut::Duplicate).c_str(), false,
                        selected))
        shortcuts.Invoke(ActionShortcut::Duplicate);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 4).c_str(), "Ctrl + A"))
        shortcuts.Invoke(ActionShortcut::SelectAll);
    if (ImGui::MenuItem(LL::ind("editMenu[]", 5).c_str(), ShortcutName(ActionShortcut::Delete).c_str(), false,
                        selected))
        shortcuts.Invoke(ActionShortcut::Delete);
    ImGui::EndMenu();
}

void App::SettingsMenuItem() {
    if (ImGui::MenuItem(LL::get().lookup("Settings").c_str()))
        OpenSettings();
}

// The backup list is read again only when backups are enabled, just before the dialog opens.
void App::OpenSettings() {
    if (settings.enableBackups)
        session.RefillBackupList();
    Queue(Settings);
}

void App::ViewMenu() {
    if (!ImGui::BeginMenu(LL::get().lookup("View").c_str()))
        return;
    if (ImGui::MenuItem(LL::get().lookup("Zoom in").c_str(), ShortcutName(ActionShortcut::ZoomIn).c_str()))
        view.ZoomIn(false);
    if (ImGui::MenuItem(LL::get().lookup("Zoom out").c_str(), ShortcutName(ActionShortcut::ZoomOut).c_str()))
        view.ZoomOut(false);
    if (ImGui::BeginMenu(LL::get().lookup("Open window").c_str())) {
        // Open panels are stored per layout, indexed by layoutInUse. A checked entry stays open
        // when picked again; this menu only opens panels, closing is done from the panel itself.
        auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
        for (int i = 0; i < c_panelCount; ++i)
            if (ImGui::MenuItem(LL::ind("windowNames[]", i).c_str(), nullptr, open[static_cast<std::size_t>(i)]))
                open[static_cast<std::size_t>(i)] = true;
        ImGui::EndMenu();
    }
    if (ImGui::MenuItem(LL::get().lookup("Reset layout").c_str()))
        ResetLayout();
    ImGui::Separator();
    // Choosing a layout only stores it; the frame loop saves the old one and switches next frame.
    for (int i = 0; i < 3; ++i)
        if (ImGui::MenuItem(LL::ind("WindowLayout[]", i).c_str(), nullptr, settings.layout == i))
            settings.layout = static_cast<std::uint8_t>(i);
    ImGui::EndMenu();
}

void App::HelpMenu() {
    if (!ImGui::BeginMenu(LL::get().lookup("Help").c_str()))
        return;
    // PopUpStateCount is not a dialog here; it marks the update-check entry at index 2. That entry
    // is disabled while a check is running, so checks cannot pile up.
    static constexpr PopUpState entries[] = {Changelog, FuturePlans, PopUpStateCount, GraphicsInfo, About};
    for (int i = 0; i < 5; ++i) {
        // Entry 2 checks for updates; its dialog comes when the server has answered.
        if (ImGui::MenuItem(LL::ind("OtherType[]", i).c_str(), nullptr, false, i != 2 || !updates.running())) {
            if (entries[i] == PopUpStateCount)
                updates.CheckNow(true);
            else
                Queue(entries[i]);
        }
    }
    ImGui::EndMenu();
}

void App::StatusLine() {
    const LL& ll = LL::get();
    // restart() returns the time since the last call, so savedNoticeTime grows by real time across
    // frames and resting gaps alike.
    savedNoticeTime += savedNoticeClock.restart();
    if (savedNoticeTime < sf::seconds(1)) {
        ImGui::Text(" %s", ll.lookup("Saved").c_str());
        ImGui::SameLine();
        // Without this wake, a resting editor would keep showing "Saved" until the next input.
        FrameRequests::get().WakeIn(sf::seconds(1) - savedNoticeTime); // to take it away
    }
    // The cursor position before the FPS text is kept, so the tile readout can start at a fixed
    // offset from it.
    const float fpsX = ImGui::GetCursorPosX();
    const float dt = TimeControl::get().deltaTime.asSeconds();
    // A zero delta shows 0 instead of dividing by zero; a 0.016 s delta shows 62.5.
    ImGui::Text(" FPS: %f\t", dt > 0.f ? 1.f / dt : 0.f);
    const MainViewState& st = view.state;
    if (st.viewHovered) {
        // The frame rate's six decimals are wider than its 70-pixel slot in most fonts.
        const float fpsWidth = ImGui::GetItemRectSize().x + ImGui::GetStyle().ItemSpacing.x;
        // The readout starts at the larger of 70 scaled pixels and the actual FPS width; with
        // menuScale 1.5 the minimum is 105.
        ImGui::SameLine(fpsX + std::max(70.f * settings.menuScale, fpsWidth));
        // The mouse is mapped through the view's rectangle and camera to world units, then divided
        // by the grid size: world x 96 on a 32-wide grid reads 3.00.
        const sf::Vector2f world = getSFMLViewMousePos(st.viewRect, view.Camera(), input.mousePosition);
        ImGui::Text("%s %.2f  %s %.2f  %s %.3f", ll.lookup("Tile X:").c_str(),
                    world.x / static_cast<float>(st.gridSize.x), ll.lookup("Tile Y:").c_str(),
                    world.y / static_cast<float>(st.gridSize.y), ll.lookup("Scale:").c_str(), st.zoom);
    }
}

// The countdown stands still while any dialog is open. When it drops below zero with autosave on,
// it restarts at the full interval before saving, so a failed save is retried only an interval
// later.
void App::Autosave() {
    if (!dialogs.empty())
        return;
    autosaveRemaining -= TimeControl::get().deltaTime;
    if (settings.autoSave && autosaveRemaining < sf::Time::Zero) {
        autosaveRemaining = sf::seconds(static_cast<float>(settings.autoSaveInterval) * 60.f);
        if (session.Save())
            savedNoticeTime = sf::Time::Zero;
    }
}

} // namespace rux
