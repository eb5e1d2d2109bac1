// The add-item dialog: a new object of any kind, named and given its texture or font.
#include "app/leveldialogs/DialogAddItem.hpp"

#include "app/leveldialogs/LevelDialogs.hpp"
#include "env/AppSettings.hpp"
#include "panels/Properties.hpp"
#include "app/kit/DialogButtons.hpp"
#include "editor/Scene.hpp"
#include "env/LL.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>

namespace rux {

namespace {
// Combo index i maps to c_kinds[i] and c_nameLabels[i], so both tables must keep the same order.
constexpr std::array<ObjectType, c_addItemTypes> c_kinds{
    ObjectType::Sprite,       ObjectType::TileMap, ObjectType::ParticleSystem, ObjectType::Text,
    ObjectType::VertexObject, ObjectType::Camera,  ObjectType::PointLight,     ObjectType::DirectionalLight};
constexpr std::array<const char*, c_addItemTypes> c_nameLabels{
    "Sprite name",        "Tilemap name", "Particle system name", "Text name",
    "Vertex object name", "Camera name",  "Point light name",     "Directional light name"};

// Guards every table lookup: out-of-range types give ObjectType::None or an empty label.
bool ValidType(int type) { return type >= 0 && type < c_addItemTypes; }
} // namespace

ObjectType AddItemKind(int type) { return ValidType(type) ? c_kinds[static_cast<std::size_t>(type)] : ObjectType::None; }

const char* AddItemNameLabel(int type) { return ValidType(type) ? c_nameLabels[static_cast<std::size_t>(type)] : ""; }

// Tiles keep at least one pixel per side; (0, -3) becomes (1, 1).
sf::Vector2i ClampTileSize(sf::Vector2i size) { return {std::max(1, size.x), std::max(1, size.y)}; }

// Map sides stay within 1 to 500 tiles; (600, 0) becomes (500, 1).
sf::Vector2i ClampMapSize(sf::Vector2i size) { return {std::clamp(size.x, 1, 500), std::clamp(size.y, 1, 500)}; }

// Sprites, tilemaps and texts need a name and an asset; other valid kinds count as ready even
// without a name, which AddItemToScene still rejects.
bool AddItemReady(const AddItemRequest& request) {
    const ObjectType kind = AddItemKind(request.type);
    if (kind == ObjectType::Sprite || kind == ObjectType::TileMap || kind == ObjectType::Text)
        return !request.name.empty() && !request.asset.empty();
    return kind != ObjectType::None;
}

// Does nothing for an object without a tilemap. Sizes are clamped again because callers may pass
// raw values, and ResizeBuffer is called after count changes.
void ApplyTileMapSizes(Level::Object& object, sf::Vector2i tileSize, sf::Vector2i mapSize) {
    TileMap* map = object.tileMap.get();
    if (!map)
        return;
    tileSize = ClampTileSize(tileSize);
    mapSize = ClampMapSize(mapSize);
    map->textureTileSize = {static_cast<unsigned>(tileSize.x), static_cast<unsigned>(tileSize.y)};
    map->flags |= TileMap::TexCoords;
    map->count = {static_cast<unsigned>(mapSize.x), static_cast<unsigned>(mapSize.y)};
    map->ResizeBuffer();
}

bool AddItemToScene(Scene& scene, const AddItemRequest& request) {
    const ObjectType kind = AddItemKind(request.type);
    // An incomplete request, an empty name or a name an object already has is refused before the
    // scene changes.
    if (!AddItemReady(request) || request.name.empty() || scene.level.objects.count(request.name))
        return false;
    const std::string& name = request.name;
    bool added = false;
    if (kind == ObjectType::Sprite || kind == ObjectType::TileMap) {
        const auto asset = scene.level.assets.find(request.asset);
        // Sprites and tilemaps need an existing texture asset; anything else fails without
        // touching the scene.
        if (asset == scene.level.assets.end() || asset->second.type != ObjectType::Texture)
            return false;
        added = scene.AddObject(name, asset->second, kind);
        if (added && kind == ObjectType::TileMap) {
            ApplyTileMapSizes(scene.level.objects.at(name), request.tileSize, request.mapSize);
            // MirrorToReference is called only after the tilemap has its new sizes.
            scene.MirrorToReference(name);
        }
    } else if (kind == ObjectType::Text) {
        const auto asset = scene.level.assets.find(request.asset);
        if (asset == scene.level.assets.end() || asset->second.type != ObjectType::Font)
            return false;
        // A text takes its font from the entry prepared under its name.
        scene.level.objects[name].font = &asset->second;
        added = scene.AddObjectNoTextures(name, kind);
        if (!added)
            scene.level.objects.erase(name);
    } else {
        added = scene.AddObjectNoTextures(name, kind);
    }
    if (added)
        scene.SelectObject(name);
    return added;
}

// The name follows the proposals only while the user has not edited it: current "Sprite1", old
// "Sprite1", new "Text1" gives "Text1", but a typed "Hero" stays "Hero".
std::string ProposeName(const std::string& current, const std::string& oldProposal, const std::string& newProposal) {
    return current == oldProposal ? newProposal : current;
}

// A new object of the chosen kind, named, with its texture or font.
class AddItemDialog : public Dialog {
public:
    explicit AddItemDialog(LevelDialogContext& level) : Dialog(rux::AddItem), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
};

void LevelDialogs::AddItem(int type) {
    // An out-of-range type keeps the kind chosen last time.
    if (type >= 0 && type < c_addItemTypes)
        context.addItemType = static_cast<std::uint8_t>(type);
    // Each opening starts with a free name for the kind and no asset.
    context.newObjectName = context.scene.getFreeNextObjectName(AddItemKind(context.addItemType));
    context.addItemRequest.asset.clear();
    context.dialogs.open<AddItemDialog>(context);
}

void AddItemDialog::draw() {
    Scene& scene = level.scene;
    std::uint8_t& addItemType = level.addItemType;
    std::string& newObjectName = level.newObjectName;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    AddItemRequest& req = level.addItemRequest;
    // Keeps the table lookups below in range if a stored type is out of range.
    if (addItemType >= c_addItemTypes)
        addItemType = 0;
    ImGui::BeginChild("##AddItem", {0, -30 * scale});
    if (ImGui::BeginCombo(ll.lookup("Item").c_str(), LL::ind("AssetType[]", addItemType).c_str())) {
        for (std::uint8_t u = 0; u < c_addItemTypes; ++u)
            if (ImGui::Selectable(LL::ind("AssetType[]", u).c_str(), u == addItemType)) {
                // Switching kind clears the asset, since textures and fonts do not interchange,
                // and replaces the name with a free one for the new kind, dropping any typed name.
                if (u != addItemType)
                    req.asset.clear();
                addItemType = u;
                newObjectName = scene.getFreeNextObjectName(AddItemKind(u));
            }
        ImGui::EndCombo();
    }
    // The request is rebuilt from the form every frame.
    req.type = addItemType;
    const ObjectType kind = AddItemKind(addItemType);
    ImGui::InputText(ll.lookup(AddItemNameLabel(addItemType)).c_str(), &newObjectName);
    if (kind == ObjectType::Sprite || kind == ObjectType::TileMap || kind == ObjectType::Text) {
        const ObjectType assetKind = kind == ObjectType::Text ? ObjectType::Font : ObjectType::Texture;
        const std::string preview = req.asset.generic_string();
        if (ImGui::BeginCombo(ll.lookup(assetKind == ObjectType::Font ? "Font" : "Texture").c_str(), preview.c_str())) {
            // Only assets of the needed type are offered.
            for (const auto& [path, asset] : scene.level.assets)
                if (asset.type == assetKind && ImGui::Selectable(path.generic_string().c_str(), path == req.asset))
                    req.asset = path;
            ImGui::EndCombo();
        }
    }
    if (kind == ObjectType::TileMap) {
        ImGui::InputInt2(ll.lookup("Texture tile size (pixels)").c_str(), &req.tileSize.x);
        // Clamped every frame, so the fields never keep a size below one or above the map limit.
        req.tileSize = ClampTileSize(req.tileSize);
        ImGui::InputInt2(ll.lookup("Map size (tiles)").c_str(), &req.mapSize.x);
        req.mapSize = ClampMapSize(req.mapSize);
    }
    ImGui::EndChild();

    // The name is copied in before readiness is checked.
    req.name = newObjectName;
    const bool ready = AddItemReady(req);
    // OK is greyed out until the request is ready, and Enter is ignored until then too.
    ImGui::BeginDisabled(!ready);
    const bool ok = ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0});
    ImGui::EndDisabled();
    if (ready && (ok || DialogEnter(input()))) {
        // On success the properties panel opens the tab for the new kind; on failure the reason
        // goes to the scene's error text.
        if (AddItemToScene(scene, req))
            level.properties.OpenTab(Properties::NewObjectTab(AddItemKind(req.type)));
        else
            scene.state.errorText += "Cannot add " + newObjectName + ": the name is taken or its asset is missing.\n";
        close();
        // Returns so the Cancel button and Escape are not handled in a frame that already closed
        // the dialog.
        return;
    }
    ImGui::SameLine();
    if (ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape(input()))
        close();
}

} // namespace rux
