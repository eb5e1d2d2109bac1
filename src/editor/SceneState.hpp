#pragma once
// What the editor keeps about the level it edits beside the level itself: the selection, the
// clipboard, the tools' settings and the main view's switches. Plain data; the scene keeps it
// consistent with its level (see Scene.hpp).
#include "editor/ParticleLinks.hpp"
#include "editor/SceneInput.hpp"
#include "editor/Terrain.hpp"
#include "editor/TileBrush.hpp"
#include "editor/TileChanges.hpp"
#include "level/Level.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rux {

class TransformType;

// What selection changes tell the panels that show the selection. The gizmo and the
// properties panel connect here; every hook may be left empty.
struct SelectionHooks {
    // The object the gizmo works on; null sends the gizmo back to its select tool.
    std::function<void(sf::Transformable*)> gizmoTarget;
    std::function<void()> panelDeselect;
    std::function<void(Level::Object&)> panelShowObject;
    std::function<void(Level::AssetObject&)> panelShowAsset;
    // An object was renamed (old name, new name).
    std::function<void(const std::string&, const std::string&)> renamed;
};

// The editor's state of the level being edited.
struct SceneState {
    using SelectionEntry = std::pair<std::string, ObjectType>;

    // The selected objects and assets (by name or path) in selection order.
    std::vector<SelectionEntry> selection;
    std::vector<SelectionEntry> previousSelection;
    // The items the view and the tree show as selected, and the objects under the mouse or the
    // selection box this frame. Held by address: a renamed object keeps its marks (its map
    // node moves, the object stays), and the scene drops the marks of what it erases.
    std::unordered_set<const Level::Object*> selectedObjects, hoveredObjects;
    std::unordered_set<const Level::AssetObject*> selectedAssets;
    std::map<std::string, Level::Object> clipboard;
    // The event links among the clipboard's particle systems.
    std::vector<ParticleLink> clipboardLinks;
    SelectionHooks hooks;
    // Edit mode: the first selected object is edited in its own space.
    bool editModeFlag = false;
    bool multiSelection = false;
    // Sections the Scene window opens on its next frame (bits by ObjectType), then clears.
    std::uint32_t forceOpenSections = 0;
    // The object list changed: the Scene window rebuilds its rows, then clears it.
    bool treeRowsDirty = true;
    bool draggingSelection = false;
    sf::Vector2f boxStart;
    sf::RectangleShape selectionBox;
    bool boxSelecting = false;
    // The project folder: the base of every asset path.
    std::filesystem::path projectFolder;
    // The main view's switches "Animate shaders" and "Update particles" (undoable UI toggles 1, 2).
    bool animateShaders = true;
    bool updateParticles = true;
    // Messages of shader compiles and refused operations, shown by the error dialog.
    std::string errorText;
    std::int32_t paintTileId = 0;
    // What tile edit mode paints; a one-cell stamp follows paintTileId when that changes.
    TileBrush tileBrush;
    // The project's terrain sets (loaded with the project, saved when changed).
    TerrainSets terrainSets;
    // Per tile map, the cells strokes and scripts changed since its last undo step. Every edit
    // that changes cells of a scene map without recording a step at once (nor making the same
    // change to the twin) must note them here, or mark the whole map.
    std::map<std::string, TileChanges> tileChanges;
    std::int32_t selectedVertex = -1;
    PanelRequests requests;
    TransformType* gizmo = nullptr;
    GizmoChanges gizmoChanges;
    // "Hide objects when editing": edit mode draws the edited object alone.
    bool hideObjectsWhenEditing = true;
    // The properties panel's tabs for the shown item; bit 12 (hitbox tab) shows hitboxes.
    std::uint32_t panelTabMask = 0;
    // The vertex handle picture ("circle64"); handles are drawn untextured without it.
    const sf::Texture* handleTexture = nullptr;
    // What the selected camera sees, redrawn every frame while a camera is selected first.
    std::unique_ptr<sf::RenderTexture> cameraPreview;
    unsigned cameraPreviewWidth = 320; // its height follows the camera's aspect
    sf::Vector2f savedCameraCenter;
    bool pressFocused = false, focusedNow = false;
    sf::Vector2i lastMousePixel;
    // The layer shown alone in the main view ("solo"); the others are neither drawn nor picked.
    std::optional<std::int8_t> soloLayer;
};

} // namespace rux
