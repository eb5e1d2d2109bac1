#pragma once
// The main view: the level's image in its window, its camera moved and zoomed by mouse, wheel,
// touchpad and keys, the grid, the transform gizmo, the tool row, the right-click menu, the key
// commands and the drop target for files dragged from the files panel.
#include "app/view/MainViewState.hpp"
#include "app/view/TileMapLines.hpp"
#include "editor/Scene.hpp"
#include "editor/TransformType.hpp"
#include "env/ShortcutTable.hpp"
#include "files/ChosenFile.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/View.hpp>

#include <array>
#include <functional>
#include <vector>

namespace sf {
class RenderWindow;
}

namespace rux {

struct AppSettings;
class Properties;
class UndoSystem;

class MainViewPanel {
public:
    // What the view asks of the rest of the editor.
    struct Hooks {
        // Opens a file dragged from the files panel, objects going to `world`.
        std::function<void(const ChosenFile& file, sf::Vector2f world)> openFile;
        // Whether a dialog or a code editor has the keys, so the view's own keys wait.
        std::function<bool()> dialogOpen;
        // A repeated script stops before undo takes its changes back.
        std::function<void()> stopScripts;
        // Runs the shortcuts of `stage` that went down this frame (the shell's ShortcutTable).
        std::function<void(ShortcutStage stage)> shortcuts;
        // Runs what `action` does, chosen from the view's right-click menu.
        std::function<void(ActionShortcut action)> command;
        // Draws marks over the level, in its coordinates (may be left empty).
        std::function<void(sf::RenderTarget& target)> drawMarks;
    };
    MainViewPanel(sf::RenderWindow& window, const AppSettings& settings, Scene& scene, UndoSystem& undo,
                  Properties& properties, Hooks hooks);

    // Loads the grid's and gizmo's resources and hands the gizmo to the scene.
    void Start(const sf::Texture& handle);
    // Draws the view in the current ImGui window for the frame `input` describes.
    void Draw(const InputEvent& input);
    // The camera the view shows: the level's main camera, or its own while there is none.
    sf::View& Camera();
    void MoveCamera(sf::Vector2f offset);
    // One zoom step; toward the pointer, or about the middle of the view.
    void ZoomIn(bool towardPointer) { Zoom(true, towardPointer); }
    void ZoomOut(bool towardPointer) { Zoom(false, towardPointer); }
    // Undoes (or redoes) one group of steps, the view switches included; returns the steps done.
    int UndoRedoStep(bool redo = false);
    // The view's state for the scene's per-frame update, with `input` as its keys and buttons.
    SceneInput SceneInputOfFrame(const InputEvent& input);
    // Whether the right-click menu, open in the last frame drawn, offers `action`.
    bool MenuOffers(ActionShortcut action) const;
    // A shortcut answered the right-click menu: it closes in the next frame.
    void CloseMenu() { state.closeMenu = true; }
    // Switches the grid (0), shader animation (1) or particle updates (2), as one undo step.
    void ToggleView(int index);
    // The world point under window pixel `point`; the middle of the view when it is not on it.
    sf::Vector2f WorldAt(sf::Vector2i point);
    // The view lets go of its gizmo's object (the level is about to be replaced).
    void DropGizmoTarget() { gizmo.target = nullptr; }
    // Whether the zoom glide or the grid's fade still moves.
    bool Animating() const;

    MainViewState state;
    // Frame times in milliseconds: scene update, ImGui update, scene render, ImGui render.
    std::array<std::vector<float>, 4> frameSeries;

private:
    void Zoom(bool in, bool towardPointer);
    void Pan(const InputEvent& in, bool hovered);
    void Grid(sf::Vector2i pointer);
    void Render();
    void Tools();
    void RightClickMenu();
    bool MenuCommand(const char* label, ActionShortcut action, bool enabled = true);
    void Keys(const InputEvent& in);
    void Drop(const InputEvent& in, sf::Vector2i pointer);
    void FramePlots();
    bool SelectedObjectAt(sf::Vector2f world);
    void AddQuick(ObjectType kind);

    sf::RenderWindow& window;
    const AppSettings& settings;
    Scene& scene;
    UndoSystem& undo;
    Properties& properties;
    Hooks hooks;
    sf::RenderTexture viewImage;
    sf::View fallbackCamera;
    TileMapLines grid;
    TransformType gizmo;
};

} // namespace rux
