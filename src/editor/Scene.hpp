#pragma once
// The level being edited: the document that holds the level model (`level`) and the editor's
// state of it (`state`, see SceneState.hpp), and the operations that keep the two consistent:
// selection, naming rules, adding and removing objects and assets, picking, the clipboard and
// the reversal of undo steps. The level knows nothing of the editor.
//
// The reference level holds a twin of every scene object, equal to it after each finished
// edit; the undo system finds property changes by comparing the two. The twins point at the
// scene's assets (the reference level's own asset map stays empty), and so do the clipboard
// and the objects kept by undo steps: every asset pointer in the editor points into this
// scene's asset map or at a shared missing asset. That is why DeleteAsset refuses assets that
// objects still use and redirects the copies, and why ResetAll clears the twins, the
// clipboard and the undo history together with the level.
#include "editor/AssetWatcher.hpp"
#include "editor/ParticleLinks.hpp"
#include "editor/SceneInput.hpp"
#include "editor/SceneState.hpp"
#include "editor/Terrain.hpp"
#include "editor/TileBrush.hpp"
#include "editor/UndoSystem.hpp"
#include "level/Level.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Clock.hpp>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace rux {

class TransformType;

// The mouse as the per-frame driver sees it when it asks for a pick.
struct PickInput {
    sf::Vector2f world;        // mouse in main camera coordinates
    bool release = false;      // the left button went up over the view this frame
    bool pressFocused = false; // the view had focus when the button went down
    bool gizmoIdle = true;     // no gizmo handle is active
    bool ctrlOnly = false;     // Ctrl and no other modifier
    bool noModifier = true;
};

class Scene : public sf::Drawable {
public:
    using Object = Level::Object;
    using AssetObject = Level::AssetObject;
    using Uniforms = Level::Uniforms;
    using Outline = Level::Outline;
    using SelectionEntry = SceneState::SelectionEntry;
    using ObjectMap = std::map<std::string, Object>;

    // The level itself: what is saved, exported and drawn.
    Level level;
    // The editor's state of it.
    SceneState state;

    Scene(UndoSystem& undo, Level& referenceLevel);
    ~Scene() override;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // --- selection ------------------------------------------------------------------------
    void DeselectAll();
    void SelectObject(const std::string& name);
    void SelectObjectMulti(const std::string& name);
    void SelectObjectAuto(const std::vector<std::string>& names);
    void SelectAsset(const std::filesystem::path& path);
    // Selected objects in selection order; asset entries are skipped.
    std::vector<Object*> getSelectedObjects();
    // Throws std::out_of_range for a missing name.
    Object& getObject(const std::string& name);
    // The main camera's view; null (with a message) when "[Main Camera]" holds none.
    Camera* getMainCamera();
    bool* editMode() { return &state.editModeFlag; }

    // --- picking --------------------------------------------------------------------------
    // Local rectangle for picking and box selection; the caller applies the object's transform.
    static sf::FloatRect getBB(const Object& object);
    static bool SelectableInView(ObjectType kind);
    // The visible object with a transformable under `world`: highest z first (the whole
    // −128…127 range), then name order. Null when there is none.
    Object* ObjectAt(sf::Vector2f world, std::string* name = nullptr);
    // Every visible object under `world`, the one drawn on top first.
    std::vector<std::string> ObjectsAt(sf::Vector2f world);
    // The object a click at `world` selects: the top one, or when a selected object lies
    // there, the next one below it (cyclically). Hovering outlines the same one.
    Object* PickTarget(sf::Vector2f world, std::string* name = nullptr);
    // Evaluates a click (or only hovers without a release). True when it consumed the release.
    bool Pick(const PickInput& input);
    // Box selection: first frame, each later frame while held, and the release.
    void BoxSelectBegin(sf::Vector2f world, float zoom);
    void BoxSelectDrag(sf::Vector2f world, float zoom);
    void BoxSelectEnd(bool ctrl);
    // The box in world coordinates, normalised, outline included.
    sf::FloatRect BoxRect() const;

    // --- naming ---------------------------------------------------------------------------
    std::string getFreeNextObjectName(ObjectType kind) const;
    // `alsoTaken` holds names already chosen in the same batch.
    std::string FindUnusedDuplicateName(const std::string& name, const std::set<std::string>& alsoTaken = {}) const;
    // Renames an object, its twin and its selection entry, and records the rename. Refuses an
    // empty name, a name in use and any rename of or to "[Main Camera]" (message on sf::err()).
    bool RenameObject(const std::string& from, const std::string& to);

    // --- adding and removing --------------------------------------------------------------
    static bool AddObjectNoTexturesToLevel(Level& level, const std::string& name, ObjectType kind);
    static bool AddObjectToLevel(Level& level, const std::string& name, const AssetObject& asset, ObjectType kind);
    static bool AddAssetToLevel(Level& level, const std::filesystem::path& base, const std::filesystem::path& path,
                                ObjectType kind);
    static bool AddAssetAndObjectToLevel(Level& level, const std::string& name, const std::filesystem::path& base,
                                         const std::filesystem::path& path, ObjectType assetKind,
                                         ObjectType objectKind);
    // The same on the scene, mirrored into the reference level and recorded for undo
    // (AddAsset records nothing: loading an asset is not undoable).
    bool AddObjectNoTextures(const std::string& name, ObjectType kind);
    bool AddObject(const std::string& name, const AssetObject& asset, ObjectType kind);
    bool AddAssetAndObject(const std::string& name, const std::filesystem::path& path, ObjectType assetKind,
                           ObjectType objectKind);
    bool AddAsset(const std::filesystem::path& path, ObjectType kind);
    // Deletes one object from both levels as an undoable step; never the main camera.
    void DeleteObject(const std::string& name);
    // Refuses (false, message naming the objects) while scene objects use the asset; copies in
    // the clipboard and in undo steps are pointed at the missing asset instead.
    bool DeleteAsset(const std::filesystem::path& path);
    // The objects that use the asset, as "A, B"; empty when none does.
    std::string AssetUsers(const std::filesystem::path& path) const;
    // Empties the level except "[Main Camera]", and with it the twins, the selection, the
    // clipboard and the undo history.
    void ResetAll();
    // Makes the reference level a twin of the whole scene (after a load).
    void MirrorAllToReference();
    // Makes the twin of `name` an exact copy of the scene object (or removes it).
    void MirrorToReference(const std::string& name);

    // --- clipboard ------------------------------------------------------------------------
    // A user's copy rounds the colour through bytes and drops uniform values without their
    // shader; twins and the copies undo keeps are exact.
    enum class CopyMode { UserCopy, Exact };
    // Copies objects `names[i]` of `source` to `newNames[i]` of `destination`. Stops with false
    // at a destination that already holds a drawable. Event links are never copied (see
    // ParticleLinks.hpp); compiled shaders neither, the caller rebuilds them.
    static bool CopyObjects(const ObjectMap& source, const std::vector<std::string>& names, ObjectMap& destination,
                            const std::vector<std::string>& newNames, CopyMode mode = CopyMode::UserCopy);
    void CopySelectedObjectsToClipboard();
    void PasteObjectsFromClipboardAndSelect();
    // Adds the objects of another level (their assets already in this scene) as one undoable
    // step, and selects them: each keeps its name unless the scene has one by that name, and
    // object properties follow the renamed. `newNames` gets the names given.
    void ImportObjects(const ObjectMap& objects, std::vector<std::string>& newNames);
    bool DuplicateSelectedObjects(std::vector<std::string>& names);
    // Duplicates the selected objects and selects the copies instead.
    void DuplicateAndSelect();
    void DeleteSelectedObjects();

    // --- undo -----------------------------------------------------------------------------
    // Applies one undo or redo step to the scene and its twins (a redo step is the inverse of
    // an undone one, so both apply alike) and returns the steps that take it back.
    std::vector<UndoSystem::Entry> ProcessUndoRedoStep(UndoStepType type,
                                                       const std::shared_ptr<UndoSystem::UndoStep>& step);
    // Records the selected tile map's changes as one step, comparing the whole map.
    void AddTilemapUndoStep();
    // The same after a stroke that noted every cell it changed in tileChanges: costs what
    // the stroke changed, not the size of the map.
    void RecordTileStroke();
    // Records, in one group, every diffed property that changed on the selected objects.
    // Costs in proportion to the selection, not to the level.
    int CommitSelectionChanges();
    // The same for a list of properties (move, rotate, scale commits).
    int CommitSelectionChanges(const std::vector<UndoAction>& actions);
    // Records every difference between object `name` and its twin in what a script can
    // change (transform, colour, z, visibility, blend mode, texture and font, sprite
    // rectangle, tile map, text, vertex array), one step each, and brings the twin up to
    // date. Cameras and lights are left out: the view moves them without recording.
    int CommitObjectChanges(const std::string& name);

    // --- layers (SceneLayers.cpp) ------------------------------------------------------------
    // The z orders the Layers panel lists, top-most first: those the layer table names and those
    // objects other than cameras are on.
    std::vector<std::int8_t> LayerOrder() const;
    // Records how the level's layer table differs from its twin's as one step and brings the
    // twin up to date; false when they are equal. Every edit of the table ends with it.
    bool CommitLayerChanges();
    // Puts the objects on layer `z`, recorded as one group; returns how many moved.
    int MoveObjectsToLayer(const std::vector<std::string>& names, std::int8_t z);
    int MoveSelectionToLayer(std::int8_t z);
    // Moves the layer at `from` to the place of the layer at `to` in the drawing order; the
    // layers between move one place towards `from`. Their objects and settings take the z order
    // of their new place. One undo group; false when either is not a listed layer.
    bool ReorderLayer(std::int8_t from, std::int8_t to);
    // Removes the layer at `z` as one undo group: its objects go to `moveTo`, or are deleted
    // with it when there is none. False when there is no such layer.
    bool DeleteLayer(std::int8_t z, std::optional<std::int8_t> moveTo);
    // Selects every object of the layer at `z` (nothing else).
    void SelectLayer(std::int8_t z);

    // --- transforms (SceneTransform.cpp) ---------------------------------------------------
    // Move, rotate (degrees) or scale (multiplicative) every selected object that has a
    // transformable; assets and cameras are skipped.
    void moveSelected(sf::Vector2f offset);
    void rotateSelected(float degrees);
    void scaleSelected(sf::Vector2f factor);
    // The transformable the gizmo follows: that of the last selected object holding one.
    sf::Transformable* SelectionTransformable();

    // --- shaders, uniforms and watched files (SceneShaders.cpp, SceneWatch.cpp) -----------
    static int GLtoType(unsigned glType);
    // Rebuilds the asset's uniform list from its source text, in declaration order, and fits
    // the uniform data of every object and twin using it (see FitUniformData).
    void DetectUniforms(AssetObject* asset);
    void DetectUniformsAll();
    // Compiles the object's shader from its assets' files (the kept source when a file is
    // gone) and feeds the stored values. A failed compile keeps the shader the object had
    // and appends the compiler's messages to errorText.
    void ReloadShader(Object& object);
    // Recompiles and re-feeds every object using the asset.
    void ReloadAllShaders(const AssetObject& asset);
    // Gives object `name` (and its twin) another vertex or fragment shader asset (null:
    // none) as one undoable group that keeps the old asset and the old uniform bytes.
    bool AttachShader(const std::string& name, const AssetObject* asset, ObjectType stage);
    // Sizes the object's uniform data of each stage to its asset's totalSize, keeping the
    // bytes that fit and filling the rest with zeros. `before`, when given, is the asset's
    // previous list: values then follow their uniform by name and type.
    static void FitUniformData(Object& object, const AssetObject& asset, const Uniforms* before = nullptr);
    // Sets the float "time" of every shader that declares it (the "Animate shaders" switch).
    void SetShaderTime(float seconds);
    // Whether the level changes by itself from frame to frame: a visible object's shader reads
    // "time" while shader animation is on, or a visible particle system is being updated.
    bool Animating() const;
    // Once per frame: looks at the due share of shader and texture files (each about once a
    // second) and reloads the changed ones. `now` in seconds; returns the assets reloaded.
    int CheckExternalChanges();
    int CheckExternalChanges(double now);

    // --- files ----------------------------------------------------------------------------
    void getSceneSave(std::string& out) const;
    // The reference level's file image, written against the scene's asset table (its twins
    // point at the scene's assets). Equal to getSceneSave whenever no edit is pending.
    void getReferenceSave(std::string& out);
    // The editor side file (SideFile.hpp): appends its image; reads one into the particle
    // systems (false when the file cannot be opened or has another version).
    void saveLED(std::string& out) const;
    bool loadLED(const std::filesystem::path& path);

    bool IsSelected(const Object& object) const { return state.selectedObjects.count(&object) != 0; }
    bool IsSelected(const AssetObject& asset) const { return state.selectedAssets.count(&asset) != 0; }
    bool IsHovered(const Object& object) const { return state.hoveredObjects.count(&object) != 0; }
    // How the view outlines `object`: selected yellow, hovered orange, nothing in edit mode.
    Outline outlineOf(const Object& object) const;
    // Takes the colours that follow the theme (the selection box's fill); call after a theme
    // was applied.
    void ApplyThemeColors();

    UndoSystem& undo;
    Level& referenceLevel;

    // --- per-frame update and drawing (SceneUpdate.cpp, SceneTiles.cpp, SceneVertices.cpp,
    //     SceneParticles.cpp, SceneDraw.cpp) ---------------------------------------------------
    // The one place where the mouse reaches the level, once per frame (the selection's
    // shortcuts come through the shell's shortcut table).
    void Update(const SceneInput& input);
    // Carries out the requests the properties panel posted (see PanelRequests).
    void UpdateProperties();
    // Edit mode just changed: centre the view on the edited object, or back where it was.
    void UpdateEditCamera(sf::View& view);
    // Spawns in the target system of `slot` for one event of `system`.
    void ParticleEvents(const ParticleSystemEvent& event, const ParticleSystem& system, std::int8_t slot);
    // One simulation step of every visible particle system that runs, with event chaining.
    void UpdateParticles(sf::Time dt);
    // The object edit mode works on (the first selected object); null when there is none.
    Object* EditedObject();
    const Object* EditedObject() const;
    // Its name; empty when nothing is selected.
    std::string EditedName() const;
    // Edit mode on a tile map: the wheel belongs to the tile picker, not to zooming.
    bool EditingTiles() const {
        const Object* o = state.editModeFlag ? EditedObject() : nullptr;
        return o && o->tileMap;
    }
    // Selects vertex `index` of the edited vertex object (−1: none) and its handle.
    void SelectVertex(std::int32_t index);


protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    AssetWatcher assetWatcher;
    sf::Clock watchClock;
    std::int64_t totalTime = 0; // microseconds of frame time, the shaders' "time"

    // --- per-frame update state -----------------------------------------------------------
    void DragOrBoxSelect(const SceneInput& input);
    void PaintTiles(const SceneInput& input);
    // The brush keys (flip and turn) while a tile map is edited.
    void BrushKeys(const InputEvent& input);
    // Takes the left release it handles out of `remaining`.
    void EditVertices(const SceneInput& input, InputEvent& remaining);
    void RecordVertexMove(Object& object, const std::string& name);
    void AddVertexAt(Object& object, const std::string& name, sf::Vector2f position);
    void RenderCameraPreview(const Camera& camera, sf::Color background);
    void CheckSelectedVertex();
    void ClearSelectedVertex();
    void DrawVertexHandles(const Object& object, sf::RenderTarget& target, sf::RenderStates states) const;
    // In the edited map's own space: what a click would paint at the cell under the mouse (the
    // stamp, translucent), or the cells the eraser, the terrain brush or a rectangle would change.
    void DrawBrushPreview(const TileMap& map, sf::RenderTarget& target, sf::RenderStates states) const;
    std::optional<sf::Vector2u> tileHover; // the cell under the mouse in tile edit mode
    bool tilesChanged = false;    // a paint stroke changed or touched cells
    // The cell a rectangle fill or a stamp pick (right button) started at.
    std::optional<sf::Vector2u> tileDragStart;
    bool tilePicking = false;
    std::int32_t brushTileId = -1; // paintTileId the one-cell stamp was made from
    bool vertexGrabbed = false;   // the drag holds the selected vertex
    bool vertexMoved = false;     // ... and has moved it
    sf::Vector2f vertexLastPos;
    // The edit-mode flag of the last update. A scene starts outside edit mode, so a flag set
    // before the first update still saves the camera centre that leaving restores.
    bool seenEditMode = false;
    bool leftWasHeld = false;
    bool pressInImage = false;     // the left press began over the view's image

private:
    void ObjectSelectedFlags(const std::string& keep);
    void MarkSelected(const Object& object, bool on);
    void EraseObject(const std::string& name);
    void RenameNoRecord(const std::string& from, const std::string& to);
    bool DeleteObjects(const std::vector<std::string>& names);
    std::set<std::string> NamesTaken() const;
    void ReloadShadersOf(Object& object);
    // Returns the names restored.
    std::vector<std::string> RestoreObjects(const ObjectMap& objects, const std::vector<ParticleLink>& links);
    // Apply the step; return its inverse, or null when it did not apply.
    std::shared_ptr<UndoSystem::ModifyAssetObjectProperty>
    ProcessModifyObjectProperty(const UndoSystem::ModifyAssetObjectProperty& step);
    std::shared_ptr<UndoSystem::ModifyAssetObjectProperty>
    ProcessModifyAssetProperty(const UndoSystem::ModifyAssetObjectProperty& step);
    std::vector<UndoSystem::Entry> ProcessLayerStep(const UndoSystem::UndoStep& step);
    // `keepFreeNames`: a copy keeps its name where free, and object properties naming another
    // copy follow it to its new name (an import); otherwise every copy gets a numbered name.
    void PasteOrDuplicate(const ObjectMap& copies, const std::vector<std::string>& names,
                          const std::vector<ParticleLink>& links, std::vector<std::string>& newNames,
                          bool keepFreeNames = false);
};

} // namespace rux
