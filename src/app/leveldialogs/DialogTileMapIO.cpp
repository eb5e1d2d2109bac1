// The export-asset and import-tile-map dialogs.
#include "app/leveldialogs/DialogTileMapIO.hpp"

#include "app/leveldialogs/LevelDialogs.hpp"
#include "env/AppSettings.hpp"
#include "app/kit/DialogButtons.hpp"
#include "app/kit/PathInput.hpp"
#include "editor/Scene.hpp"
#include "env/LL.hpp"

#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

// Example: "maps/level" for a tile map gives "maps/level.tlm", while "maps/level.txt" stays as
// typed. An empty location stays empty. Every kind other than TileMap gets ".psy".
fs::path ExportFilePath(const std::string& location, ObjectType kind) {
    fs::path path(location);
    if (!path.has_extension() && !location.empty())
        path += kind == ObjectType::TileMap ? ".tlm" : ".psy";
    return path;
}

fs::path ExportObjectToFile(const Level::Object& object, const std::string& location, std::string& error) {
    // An empty location is rejected before any path is built or file written.
    if (location.empty()) {
        error = "No file name given";
        return {};
    }
    const fs::path path = ExportFilePath(location, object.type);
    bool written = false;
    std::string why;
    if (object.type == ObjectType::TileMap && object.tileMap)
        written = object.tileMap->saveToFile(path, &why);
    else if (object.type == ObjectType::ParticleSystem && object.particleSystem)
        written = object.particleSystem->saveToFile(path);
    else {
        error = "Only tile maps and particle systems can be exported";
        return {};
    }
    if (!written) {
        error = why.empty() ? "Cannot write " + path.string() : why;
        return {};
    }
    return path;
}

bool ImportTileMapInto(Scene& scene, const fs::path& file, std::string& error) {
    const std::vector<Level::Object*> selected = scene.getSelectedObjects();
    // Only the first selected object is considered, and it must have a tile map.
    if (selected.empty() || selected.front()->type != ObjectType::TileMap || !selected.front()->tileMap) {
        error = "Object not a tilemap!";
        return false;
    }
    if (!selected.front()->tileMap->loadFromFile(file, &error)) {
        error = "Cannot read the tile map " + file.string() + ": " + error;
        return false;
    }
    // The undo step is added only after a successful read.
    scene.AddTilemapUndoStep();
    return true;
}

// Writes the selected tile map or particle system to a file.
class ExportAssetDialog : public Dialog {
public:
    explicit ExportAssetDialog(LevelDialogContext& level) : Dialog(ExportAsset), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
};

// Reads a tile file into the selected tile map.
class ImportTileMapDialog : public Dialog {
public:
    explicit ImportTileMapDialog(LevelDialogContext& level) : Dialog(ImportTileMap), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
};

void LevelDialogs::ExportAsset() { context.dialogs.open<ExportAssetDialog>(context); }

// Each opening resets the path field to the given folder, replacing whatever was typed before.
void LevelDialogs::ImportTileMap(const fs::path& folder) {
    context.importLocation = folder.string();
    context.dialogs.open<ImportTileMapDialog>(context);
}

void ExportAssetDialog::draw() {
    Scene& scene = level.scene;
    std::string& exportLocation = level.exportLocation;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    // The selection is read on every frame, so the label and the object exported follow selection
    // changes while the dialog is open.
    const std::vector<Level::Object*> selected = scene.getSelectedObjects();
    const Level::Object* object = selected.empty() ? nullptr : selected.front();
    ImGui::BeginChild("##ExportAsset", {0, -30 * scale});
    if (object && object->type == ObjectType::TileMap)
        ImGui::TextUnformatted(ll.lookup("Exporting tilemap").c_str());
    else if (object && object->type == ObjectType::ParticleSystem)
        ImGui::TextUnformatted(ll.lookup("Exporting particle system").c_str());
    InputPath(ll.lookup("File name").c_str(), exportLocation);
    ImGui::EndChild();
    const DialogChoice choice = ConfirmCancelRow("Save", false, input());
    if (choice == DialogChoice::Confirm) {
        std::string error;
        // An empty returned path means the export failed. Confirming with nothing selected writes
        // nothing and still closes.
        if (object && ExportObjectToFile(*object, exportLocation, error).empty())
            scene.state.errorText += error + "\n";
    }
    // Confirm and Cancel both close the dialog; only None keeps it open.
    if (choice != DialogChoice::None)
        close();
}

void ImportTileMapDialog::draw() {
    Scene& scene = level.scene;
    std::string& importLocation = level.importLocation;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    const std::vector<Level::Object*> selected = scene.getSelectedObjects();
    // Only the type is checked here; ImportTileMapInto also requires the tile map itself.
    const bool tileMap = !selected.empty() && selected.front()->type == ObjectType::TileMap;
    ImGui::BeginChild("##ImportTileMap", {0, -30 * scale});
    if (tileMap)
        ImGui::TextUnformatted(ll.lookup("Importing tilemap").c_str());
    InputPath(ll.lookup("File name").c_str(), importLocation);
    ImGui::EndChild();
    const DialogChoice choice = ConfirmCancelRow("Import", false, input());
    if (choice == DialogChoice::Confirm) {
        std::string error;
        if (tileMap && !ImportTileMapInto(scene, importLocation, error))
            scene.state.errorText += error + "\n";
    }
    if (choice != DialogChoice::None)
        close();
}

} // namespace rux
