// File > "Import map..." and "Export map...": Tiled maps into the open project and the level
// out as a Tiled map.
#include "app/leveldialogs/LevelDialogs.hpp"
#include "editor/Scene.hpp"
#include "env/AppSettings.hpp"
#include "app/kit/DialogButtons.hpp"
#include "app/kit/PathInput.hpp"
#include "env/LL.hpp"
#include "tiled/TiledProject.hpp"
#include "tiled/TiledReader.hpp"
#include <imgui.h>

namespace rux {
namespace {

namespace fs = std::filesystem;

// Reads the map, copies its images under a folder named after it and adds its objects to the
// scene as one undo step. The report lines go to `notes`.
bool ImportMapIntoScene(Scene& scene, const fs::path& file, std::string& notes, std::string& error) {
    tiled::Map map;
    if (!tiled::LoadMap(file, map, error)) return false;
    tiled::ImportOptions options;
    std::error_code ec;
    if (fs::exists(tiled::c_defaultTextFont, ec)) options.font = tiled::c_defaultTextFont;
    std::string folder = file.stem().string();
    for (int n = 2; fs::exists(scene.state.projectFolder / folder, ec); ++n) folder = file.stem().string() + "-" + std::to_string(n);
    options.prefix = folder;
    Level imported;
    tiled::ImportFiles files;
    if (!tiled::ImportMap(map, options, imported, files, error)) return false;
    if (!tiled::WriteImportFiles(files, scene.state.projectFolder, error)) {
        fs::remove_all(scene.state.projectFolder / folder, ec);
        return false;
    }
    // The objects point at the scene's own assets from here on.
    for (const auto& [path, asset] : imported.assets) {
        scene.AddAsset(path, asset.type);
        // Image layers Tiled repeats come as sprites over a repeated texture.
        const auto added = scene.level.assets.find(path);
        if (asset.repeated && added != scene.level.assets.end() && added->second.texture) added->second.texture->setRepeated(true);
    }
    imported.objects.erase(c_mainCameraName);
    for (auto& [name, o] : imported.objects) {
        if (o.texture) {
            const auto it = scene.level.assets.find(o.texture->path);
            o.texture = it != scene.level.assets.end() ? &it->second : Level::getMissingTexture();
            if (o.sprite && o.texture->texture) o.sprite->setTexture(*o.texture->texture, false);
            if (o.tileMap) o.tileMap->texture = o.texture->texture.get();
        }
        if (o.font) {
            const auto it = scene.level.assets.find(o.font->path);
            o.font = it != scene.level.assets.end() ? &it->second : Level::getMissingFont();
            if (o.text && o.font->font) o.text->setFont(*o.font->font);
        }
    }
    std::vector<std::string> names;
    scene.ImportObjects(imported.objects, names);
    for (const std::string& line : files.report) notes += file.filename().string() + ": " + line + "\n";
    return true;
}

} // namespace

// Imports a Tiled map into the level, or exports the level as one.
class TiledMapDialog : public Dialog {
public:
    TiledMapDialog(LevelDialogContext& level, bool import) : Dialog(import ? ImportMap : ExportMap), level(level) {}
    void draw() override;

private:
    LevelDialogContext& level;
};

void LevelDialogs::ImportMap() { context.dialogs.open<TiledMapDialog>(context, true); }
void LevelDialogs::ExportMap() { context.dialogs.open<TiledMapDialog>(context, false); }

void TiledMapDialog::draw() {
    Scene& scene = level.scene;
    std::string& mapLocation = level.mapLocation;
    const float scale = level.settings.menuScale;
    const LL& ll = LL::get();
    const bool import = kind() == ImportMap;
    ImGui::BeginChild(import ? "##ImportMap" : "##ExportMap", {0, -30 * scale});
    InputPath(ll.lookup("File name").c_str(), mapLocation);
    ImGui::EndChild();
    const DialogChoice choice = ConfirmCancelRow(import ? "Import" : "Save", false, input());
    if (choice == DialogChoice::Confirm && import) {
        std::string error, notes;
        if (!ImportMapIntoScene(scene, mapLocation, notes, error)) scene.state.errorText += error + "\n";
        scene.state.errorText += notes;
    } else if (choice == DialogChoice::Confirm) {
        tiled::ExportFiles files;
        std::string error;
        if (!tiled::ExportLevel(scene.level, scene.state.projectFolder, mapLocation, files, error) ||
            !tiled::WriteExportFiles(files, error))
            scene.state.errorText += error + "\n";
        for (const std::string& line : files.report) scene.state.errorText += line + "\n";
    }
    if (choice != DialogChoice::None)
        close();
}

} // namespace rux
