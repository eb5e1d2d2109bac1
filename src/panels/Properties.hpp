#pragma once
// The "Properties" window: the one selected object or asset, every property editable. Edits
// change the scene object at once (live while dragging) and are recorded for undo when no
// widget is active any more, one group per finished gesture (see PropertyEdit.hpp).
//
// Widget ids do not depend on the interface language: each label is "text###id" with a fixed
// id, so scripts and tests can find a field in either language.
#include "editor/ObjectProperty.hpp"
#include "editor/PopUpState.hpp"
#include "editor/PropertyEdit.hpp"
#include "editor/Scene.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace rux {

class InputEvent;

enum PropertyTabes : std::uint8_t {
    General_ = 0,
    Transform_,
    Textures_,
    Tiles_,
    VShader_,
    FShader_,
    ParticleSys_,
    Src_,
    Text_,
    VertexObject_,
    Camera_,
    Light_,
    HitBox_,
    PropertyTabesCount
};

class Properties {
public:
    explicit Properties(Scene& scene);

    // The window's contents for the frame `input` describes; call between its Begin and End,
    // once a frame.
    void Draw(const InputEvent& input);
    void OpenTab(PropertyTabes tab);
    // The section a new object of `kind` opens in: General_ for sprites, the kind's own
    // section for the others.
    static PropertyTabes NewObjectTab(ObjectType kind);
    // The tabs the selected item offers (c_ItemTabs), 0 with no single selection.
    std::uint32_t TabMask() const { return tabMask; }

    // Where the panel hands work it does not do itself; either may be left empty.
    std::function<void(PopUpState)> queuePopUp;
    std::function<void(const std::filesystem::path&)> openInCodeEditor;
    // The tab icons, one 32 × 32 cell per tab in a row ("Res/PropIcon.png"); none drawn while null.
    const sf::Texture* tabIcons = nullptr;

    std::uint32_t openTabs = 1u << Transform_;
    // Tile painting (read by the scene's per-frame update).
    std::uint16_t paintTileId = 0;
    int replaceState = 0; // 0 off, 1 waiting for the second tile, 2 replace paintTileId by it
    std::uint16_t replaceTileId = 0;
    bool scrollTiles = false;
    int iconSize = 32;
    int iconsPerRow = 4;
    bool hideObjectsWhenEditing = true;
    // Vertex object editing: the vertex shown (checked against the count every frame).
    int selectedVertex = 0;
    int hitLineDeleteId = 0;
    // Camera export: "Render & export" raises the flag; the frame loop renders the first
    // selected camera to exportFileName and lowers it.
    bool exportRequested = false;
    std::string exportFileName = "shot.png";

private:
    // Item shown this frame.
    void Select();
    void TabBar();
    void TabKeys(const InputEvent& input);
    void GeneralTab();
    void TransformTab();
    void TexturesTab();
    void TextureAssetTab();
    void TilesTab();
    // The tile brush: tools, flips, the stamp picked by dragging over the atlas, terrains.
    void BrushSection(const TileMap& map);
    // Assigning atlas cells to the patterns of a terrain set by clicking.
    void TerrainEditor(const TileMap& map);
    // The object's custom properties: add, edit, remove.
    void CustomPropertiesSection();
    void ShaderTab(bool vertex);
    void UniformEditors(bool vertex);
    void SourceTab();
    void ParticleTab();
    void ParticleEvents();
    // Records the event settings of the shown system when they differ from `before`.
    void RecordParticleEvents(const PropertyBytes& before);
    void TextTab();
    void VertexTab();
    void CameraTab();
    void LightTab();
    void HitBoxTab();

    // Marks a property as edited; it is recorded once no widget is active.
    void Edited(UndoAction action, int index = -1);
    void CommitPending();
    // "text###id" with the translated text.
    static std::string Label(const char* key, const char* id);

    Scene& scene;
    std::string name;                     // the object's name or the asset's path
    Level::Object* object = nullptr;      // null while an asset or nothing is shown
    Level::AssetObject* asset = nullptr;
    ObjectType kind = ObjectType::None;
    std::uint32_t tabMask = 0;
    std::string nameEdit;
    bool showCustomProperties = false; // the custom properties section opened by its button
    std::string textEdit;                 // the text object's string as UTF-8
    struct Pending {
        UndoAction action;
        int index;
        bool operator==(const Pending& o) const { return action == o.action && index == o.index; }
    };
    std::vector<Pending> pending;
    std::vector<std::function<void()>> afterDraw; // structural changes, run after the widgets
    // Tile picker drag (atlas ids where the drag began and is now, -1: none) and the pattern
    // of the edited terrain set that the next atlas click assigns (-1: none).
    int atlasPickStart = -1;
    int atlasPickHover = -1;
    int terrainSlot = -1;
    std::string terrainEdited;            // name of the terrain set in the editor
    std::string newTerrainName;
    int newTerrainLayout = 1;             // 0 corner16, 1 blob47
    std::string newPropertyName;
    int newPropertyType = 0;
    bool autoApply = true;
    bool autoApplyRead = false;
    bool multiLine = false;
};

} // namespace rux
