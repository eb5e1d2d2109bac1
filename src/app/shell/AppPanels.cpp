// The six main panels and the code editors beside them. Their contents come from the scene,
// files, properties and history code; the dock places them.
#include "app/shell/App.hpp"
#include "panels/History.hpp"

#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <imgui.h>

namespace rux {

void App::DrawProperties() {
    if (!properties.queuePopUp)
        properties.queuePopUp = [this](PopUpState state) { Queue(state); };
    if (!properties.openInCodeEditor)
        properties.openInCodeEditor = [this](const std::filesystem::path& asset) {
            code.OpenFile(scene.state.projectFolder / asset);
        };
    properties.Draw(input);
}

void App::Panels() {
    BeginDock();
    files.panel().Collect();
    auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    for (int i = 0; i < c_panelCount; ++i) {
        bool& isOpen = open[static_cast<std::size_t>(i)];
        // The Scene window is drawn by the scene's update, after the hover flags are reset.
        if (!isOpen || i == 1)
            continue;
        const std::string id = c_panelIds[static_cast<std::size_t>(i)];
        const std::string title = PanelTitle(i);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
        if (i == 0)
            flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
        if (!dock.Next(id, flags))
            continue;  // a tab not chosen
        const bool shown = ImGui::Begin(title.c_str(), &isOpen, flags);
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        if (i == 0 && shown) {
            // The window's background goes behind its widgets but not behind the view's image,
            // which covers it: a software renderer spends as long blending that hidden
            // background as drawing the rest of an empty frame.
            ImDrawList* list = ImGui::GetWindowDrawList();
            ImDrawListSplitter layers;
            layers.Split(list, 2);
            layers.SetCurrentChannel(list, 1);
            dock.Decorate(id);
            view.Draw(input);
            layers.SetCurrentChannel(list, 0);
            const ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
            const sf::FloatRect& image = view.state.viewRect;
            const bool opaqueImage = settings.bgColor.a == 255;
            platform::FillAround(*list, {pos.x, pos.y + ImGui::GetFrameHeight()}, {pos.x + size.x, pos.y + size.y},
                        opaqueImage ? image : sf::FloatRect(), ImGui::GetColorU32(bg));
            layers.Merge(list);
        } else if (shown) {
            dock.Decorate(id);
        }
        if (i == 2 && shown)
            files.Panel(input);
        else if (i == 3 && shown)
            DrawProperties();
        else if (i == 4)
            // A click on a redo entry redoes everything up to it.
            if (const std::int32_t redo = DrawHistory(undo); redo > 0)
                for (const std::int32_t until = undo.getRedoStepCount() - redo; undo.getRedoStepCount() > until;)
                    if (view.UndoRedoStep(true) == 0) break;
        if (i == 5 && shown)
            layersPanel.Draw(scene);
        ImGui::End();
    }
}

void App::UpdateScene() {
    // The properties panel keeps the painting and editing choices; the scene acts on them.
    scene.state.paintTileId = properties.paintTileId;
    scene.state.hideObjectsWhenEditing = properties.hideObjectsWhenEditing;
    scene.state.panelTabMask = properties.TabMask() & properties.openTabs;
    if (const std::uint64_t budget = std::uint64_t(settings.historyMemoryMB) << 20; scene.undo.getMemoryBudget() != budget)
        scene.undo.setMemoryBudget(budget);
    if (properties.replaceState == 2) {
        scene.state.requests.replaceTileId = properties.replaceTileId;
        scene.state.requests.replaceState = 2;
        properties.replaceState = 0;
    }
    const SceneInput sceneInput = view.SceneInputOfFrame(input);
    RunShortcuts(ShortcutStage::Scene);
    scene.Update(sceneInput);
    auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    ImGuiWindowFlags flags = 0;
    if (open[1] && dock.Next(c_panelIds[1], flags))
        sceneTree.DrawWindow(&open[1], PanelTitle(1), flags, [this] { dock.Decorate(c_panelIds[1]); });
    // A vertex picked in the view is the one the panel shows.
    if (scene.state.selectedVertex >= 0)
        properties.selectedVertex = scene.state.selectedVertex;
}

void App::UpdateCodeEditors() {
    scripts.UpdateEditors(input, settings.menuScale, [this](CodeEditor& editor) {
        const std::string id = editor.title();
        ImGuiWindowFlags flags = 0;
        if (!dock.Next(id, flags))
            return false;
        editor.placedByHost = true;
        editor.hostFlags = flags;
        if (dock.TakesFocus(id))
            editor.focusRequest = true;
        editor.tabRow = [this, id] { dock.Decorate(id); };
        return true;
    });
}

} // namespace rux
