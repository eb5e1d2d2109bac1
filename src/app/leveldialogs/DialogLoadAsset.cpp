// The load-asset dialog, the body for each kind of file dropped on the main view, and the
// cannot-open notice for files the editor does not load.
#include "app/leveldialogs/DialogLoadAsset.hpp"

#include "app/leveldialogs/LevelDialogs.hpp"
#include "env/AppSettings.hpp"
#include "app/leveldialogs/DialogAddItem.hpp"
#include "app/kit/DialogButtons.hpp"
#include "editor/Scene.hpp"
#include "env/LL.hpp"

#include <imgui.h>
#include <imgui_stdlib.h>

namespace fs = std::filesystem;

namespace rux {

// Any load type other than 0 or 1, including a negative one, means texture only.
ObjectType LoadTypeKind(int loadType) {
    switch (loadType) {
    case 0: return ObjectType::TileMap;
    case 1: return ObjectType::Sprite;
    default: return ObjectType::Texture;
    }
}

namespace {
void PlaceNewObject(Scene& scene, const std::string& name, sf::Vector2f position) {
    const auto it = scene.level.objects.find(name);
    if (it == scene.level.objects.end())
        return;
    // Objects without a transformable keep their position, but they are still mirrored.
    if (it->second.transformable)
        it->second.transformable->setPosition(position);
    // The creation step holds the object as it is now, not as it was made.
    scene.MirrorToReference(name);
}
} // namespace

bool LoadImage(Scene& scene, const ImageLoad& load) {
    const ObjectType kind = LoadTypeKind(load.loadType);
    if (kind == ObjectType::Texture)
        return scene.level.assets.count(load.assetPath) || scene.AddAsset(load.assetPath, ObjectType::Texture);
    // The name is checked before anything is added, so an empty or taken name leaves the level
    // unchanged.
    if (load.name.empty() || scene.level.objects.count(load.name))
        return false;
    if (!scene.AddAssetAndObject(load.name, load.assetPath, ObjectType::Texture, kind))
        return false;
    // The tile sizes are applied before PlaceNewObject, so the mirrored creation step includes
    // them.
    if (kind == ObjectType::TileMap)
        ApplyTileMapSizes(scene.level.objects.at(load.name), load.tileSize, load.mapSize);
    PlaceNewObject(scene, load.name, load.position);
    return true;
}

bool LoadTileMapFile(Scene& scene, const std::string& name, const fs::path& file, sf::Vector2f position,
                     std::string& error) {
    // A true return means the object exists even if reading the file then fails. In that case
    // `error` carries the loader's message behind a prefix naming the file.
    if (name.empty() || !scene.AddObjectNoTextures(name, ObjectType::TileMap))
        return false;
    Level::Object& object = scene.level.objects.at(name);
    if (!object.tileMap->loadFromFile(file, &error))
        error = "Cannot read the tile map " + file.string() + ": " + error;
    PlaceNewObject(scene, name, position);
    return true;
}

bool LoadParticleFile(Scene& scene, const std::string& name, const fs::path& file, sf::Vector2f position,
                      std::string& error) {
    if (name.empty() || !scene.AddObjectNoTextures(name, ObjectType::ParticleSystem))
        return false;
    Level::Object& object = scene.level.objects.at(name);
    if (!object.particleSystem->loadFromFile(file, &error))
        error = "Cannot read the particle system " + file.string() + ": " + error;
    PlaceNewObject(scene, name, position);
    return true;
}

// Loads a file dropped on the main view or double-clicked in the files panel into the level.
class LoadAssetDialog : public Dialog {
public:
    LoadAssetDialog(LevelDialogContext& level, ChosenFile file) : Dialog(LoadAsset), level(level), chosenFile(std::move(file)) {}
    void draw() override;

private:
    LevelDialogContext& level;
    ChosenFile chosenFile;
};

void OpenLoadAssetDialog(LevelDialogContext& level, const ChosenFile& file) { level.dialogs.open<LoadAssetDialog>(level, file); }

// Name, tile sizes and shader type live in the shared context, so they carry over between
// openings. LoadFile proposes newObjectName before this dialog opens.
void LoadAssetDialog::draw() {
    Scene& scene = level.scene;
    std::string& newObjectName = level.newObjectName;
    sf::Vector2i& loadAssetTileSize = level.loadTileSize;
    sf::Vector2i& loadAssetMapSize = level.loadMapSize;
    int& loadShaderType = level.loadShaderType;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    // Images, shaders and fonts are keyed by the project-relative asset path. Tile map and
    // particle files are read from filePath.
    const fs::path assetPath = chosenFile.assetPath(scene.state.projectFolder);
    const fs::path filePath = chosenFile.filePath();
    bool done = false;   // the entry goes, the drop position is used up
    // The child leaves 30 × scale pixels for the button row. Every case below ends the child
    // exactly once, before its buttons.
    ImGui::BeginChild("##LoadAsset", {0, -30 * scale});
    switch (chosenFile.type) {
    case FileType::Image: {
        // Texture only creates no object, so its name field is hidden and it needs no name.
        if (level.loadAssetType != 2)
            ImGui::InputText(ll.lookup("Asset name").c_str(), &newObjectName);
        if (ImGui::BeginCombo(ll.lookup("Asset type").c_str(), LL::ind("LoadAssetType[]", level.loadAssetType).c_str())) {
            for (int k = 0; k < 3; ++k)
                if (ImGui::Selectable(LL::ind("LoadAssetType[]", k).c_str(), k == level.loadAssetType)) {
                    // Both proposals are worked out before loadAssetType changes, so the old one
                    // uses the previous kind. A name the user typed is kept.
                    newObjectName = ProposeName(newObjectName, scene.getFreeNextObjectName(LoadTypeKind(level.loadAssetType)),
                                                scene.getFreeNextObjectName(LoadTypeKind(k)));
                    level.loadAssetType = k;
                }
            ImGui::EndCombo();
        }
        if (level.loadAssetType == 0) {
            ImGui::InputInt2(ll.lookup("Texture tile size (pixels)").c_str(), &loadAssetTileSize.x);
            // Clamping runs every frame, so a typed 0 tile size becomes 1 and a map size over 500
            // becomes 500 at once.
            loadAssetTileSize = ClampTileSize(loadAssetTileSize);
            ImGui::InputInt2(ll.lookup("Map size (tiles)").c_str(), &loadAssetMapSize.x);
            loadAssetMapSize = ClampMapSize(loadAssetMapSize);
        }
        ImGui::EndChild();
        const bool acceptable = !newObjectName.empty() || level.loadAssetType == 2;
        // While the input is not acceptable, OK and Enter do nothing and the dialog stays open.
        if ((ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0}) || DialogEnter(input())) && acceptable) {
            const ImageLoad load{level.loadAssetType, newObjectName, assetPath, loadAssetTileSize, loadAssetMapSize,
                                 level.dropPosition};
            // A failed load is reported in errorText, but `done` is still set, so the dialog
            // closes.
            if (!LoadImage(scene, load))
                scene.state.errorText += "Cannot load " + assetPath.generic_string() + " as " + newObjectName + ".\n";
            done = true;
        }
        ImGui::SameLine();
        break;
    }
    case FileType::Shader: {
        // Any stored value other than 1 shows as the first entry and loads as a fragment shader.
        const int shown = loadShaderType == 1 ? 1 : 0;
        if (ImGui::BeginCombo(ll.lookup("Shader type").c_str(), LL::ind("LoadShaderType[]", shown).c_str())) {
            for (int k = 0; k < 2; ++k)
                if (ImGui::Selectable(LL::ind("LoadShaderType[]", k).c_str(), k == shown))
                    loadShaderType = k;
            ImGui::EndCombo();
        }
        ImGui::EndChild();
        const float third = ImGui::GetContentRegionAvail().x / 3;
        const bool load = ImGui::Button(ll.lookup("Load").c_str(), {third, 0}) || DialogEnter(input());
        ImGui::SameLine();
        const bool loadAndOpen = ImGui::Button(ll.lookup("Load and open").c_str(), {HalfWidth(), 0});
        // Both buttons close the dialog. An asset that is already present counts as loaded. "Load
        // and open" opens the file even when adding it failed.
        if (load || loadAndOpen) {
            const ObjectType kind = loadShaderType == 1 ? ObjectType::VertexShader : ObjectType::FragmentShader;
            if (!scene.level.assets.count(assetPath) && !scene.AddAsset(assetPath, kind))
                scene.state.errorText += "Cannot load the shader " + assetPath.generic_string() + ".\n";
            close();
            if (loadAndOpen)
                level.hooks.openCode(chosenFile.filePath());
            return;
        }
        ImGui::SameLine();
        break;
    }
    case FileType::ParticleSystem:
    case FileType::TileMap: {
        const bool tiles = chosenFile.type == FileType::TileMap;
        ImGui::InputText(ll.lookup(tiles ? "Tilemap name" : "Particle system name").c_str(), &newObjectName);
        ImGui::EndChild();
        if (ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0}) || DialogEnter(input())) {
            std::string error;
            const bool added = tiles ? LoadTileMapFile(scene, newObjectName, filePath, level.dropPosition, error)
                                     : LoadParticleFile(scene, newObjectName, filePath, level.dropPosition, error);
            // A false return means no object was created, so the name message replaces any error
            // text.
            if (!added)
                error = "Cannot add " + newObjectName + ": the name is empty or taken.";
            // An object that was added but whose file was unreadable stays with default contents,
            // and the read error is reported.
            if (!error.empty())
                scene.state.errorText += error + "\n";
            done = true;
        }
        ImGui::SameLine();
        break;
    }
    case FileType::Font: {
        ImGui::TextWrapped(ll.lookup("addFont").c_str(), chosenFile.name.c_str());
        ImGui::EndChild();
        if (ImGui::Button(ll.lookup("OK").c_str(), {HalfWidth(), 0}) || DialogEnter(input())) {
            // A font already in the level is not added again. The dialog then closes without
            // touching dropPosition.
            if (!scene.level.assets.count(assetPath) && !scene.AddAsset(assetPath, ObjectType::Font))
                scene.state.errorText += "Cannot load the font " + assetPath.generic_string() + ".\n";
            close();
            return;
        }
        ImGui::SameLine();
        break;
    }
    // Other file types show only the Cancel button.
    default:
        ImGui::EndChild();
        break;
    }
    if (done) {
        // The drop point is reset once a load has used it. LoadFile sets it again before the next
        // opening.
        level.dropPosition = {0, 0};
        close();
        return;
    }
    if (ImGui::Button(ll.lookup("Cancel").c_str(), {-1, 0}) || DialogEscape(input()))
        close();
}

} // namespace rux
