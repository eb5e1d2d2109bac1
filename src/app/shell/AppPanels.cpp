// The menu bar area, the five main panels and the code editors beside them. Their contents come
// from the scene, files, properties and history code; here they are placed and kept in step with
// the layout.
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
            code.OpenFile(scene.projectFolder / asset);
        };
    properties.Draw(input);
}

void App::Panels() {
    TilePanels();
    files.panel().Collect();
    auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    const bool mainViewTabChosen = code.TakeMainViewRequest();
    if (mainViewTabChosen)
        open[0] = true;
    for (int i = 0; i < c_panelCount; ++i) {
        bool& isOpen = open[static_cast<std::size_t>(i)];
        // The Scene window is drawn by the scene's update, after the hover flags are reset.
        if (!isOpen || i == 1)
            continue;
        const std::string title = PanelTitle(i);
        if (i == 0 && mainViewTabChosen)
            ImGui::SetNextWindowFocus();  // its tab was chosen over a code editor
        // The main view shares its place with the code editors: nothing may show through.
        const bool shared = i == 0 && !code.empty();
        const int pushed = shared ? CodeEditor::PushOpaqueTitleColours() : 0;
        if (shared)
            ImGui::SetNextWindowBgAlpha(1.f);
        ImGuiWindowFlags flags = ImGuiWindowFlags_NoCollapse;
        if (i == 0)
            flags |= ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBackground;
        const bool shown = ImGui::Begin(title.c_str(), &isOpen, flags);
        ImGui::PopStyleColor(pushed);
        const ImVec2 pos = ImGui::GetWindowPos();
        const ImVec2 size = ImGui::GetWindowSize();
        panelRects[static_cast<std::size_t>(i)] = {{pos.x, pos.y}, {size.x, size.y}};
        if (i == 0 && shown) {
            // The window's background goes behind its widgets but not behind the view's image,
            // which covers it: a software renderer spends as long blending that hidden
            // background as drawing the rest of an empty frame.
            ImDrawList* list = ImGui::GetWindowDrawList();
            ImDrawListSplitter layers;
            layers.Split(list, 2);
            layers.SetCurrentChannel(list, 1);
            code.Tabs(-1);
            view.Draw(input);
            layers.SetCurrentChannel(list, 0);
            ImVec4 bg = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
            if (shared)
                bg.w = 1.f;
            const sf::FloatRect& image = view.state.viewRect;
            const bool opaqueImage = settings.bgColor.a == 255;
            platform::FillAround(*list, {pos.x, pos.y + ImGui::GetFrameHeight()}, {pos.x + size.x, pos.y + size.y},
                        opaqueImage ? image : sf::FloatRect(), ImGui::GetColorU32(bg));
            layers.Merge(list);
        } else if (i == 2 && shown)
            files.Panel(input);
        else if (i == 3 && shown)
            DrawProperties();
        else if (i == 4)
            // A click on a redo entry redoes everything up to it.
            if (const std::int32_t redo = DrawHistory(undo); redo > 0)
                for (const std::int32_t until = undo.getRedoStepCount() - redo; undo.getRedoStepCount() > until;)
                    if (view.UndoRedoStep(true) == 0) break;
        ImGui::End();
    }
}

void App::UpdateScene() {
    // The properties panel keeps the painting and editing choices; the scene acts on them.
    scene.paintTileId = properties.paintTileId;
    scene.hideObjectsWhenEditing = properties.hideObjectsWhenEditing;
    scene.panelTabMask = properties.TabMask() & properties.openTabs;
    if (const std::uint64_t budget = std::uint64_t(settings.historyMemoryMB) << 20; scene.undo.getMemoryBudget() != budget)
        scene.undo.setMemoryBudget(budget);
    if (properties.replaceState == 2) {
        scene.requests.replaceTileId = properties.replaceTileId;
        scene.requests.replaceState = 2;
        properties.replaceState = 0;
    }
    const SceneInput sceneInput = view.SceneInputOfFrame(input);
    RunShortcuts(ShortcutStage::Scene);
    scene.Update(sceneInput);
    auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    sceneTree.DrawWindow(&open[1], PanelTitle(1));
    // A vertex picked in the view is the one the panel shows.
    if (scene.selectedVertex >= 0)
        properties.selectedVertex = scene.selectedVertex;
    panelRects[1] = {{sceneTree.windowRect.left, sceneTree.windowRect.top},
                     {sceneTree.windowRect.width, sceneTree.windowRect.height}};
}

sf::FloatRect App::CodeEditorArea() const {
    // A layout with a place for code puts the editors there, beside the level.
    const PanelRect place = ScaleWithPanels(layoutRects, codeLayoutRect, DockArea());
    if (place.size.x >= 1 && place.size.y >= 1)
        return {place.position, place.size};
    PanelRect mainRect = panelRects[0];
    if (mainRect.size.x < 1 || mainRect.size.y < 1) {
        // The main view was never shown: the whole dock space.
        return DockArea();
    }
    return {mainRect.position, mainRect.size};
}

void App::UpdateCodeEditors() {
    scripts.UpdateEditors(input, CodeEditorArea(), settings.menuScale);
}

} // namespace rux
