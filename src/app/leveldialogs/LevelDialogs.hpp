#pragma once
// The dialogs that add to the level or write parts of it out: add item, load a file dropped or
// double-clicked, add an external item, export and import tile maps and particle systems,
// import and export Tiled maps, and find. What they keep between openings (the item type last
// added, the name proposed, the places last written) lives here.
#include "app/kit/Dialog.hpp"
#include "app/leveldialogs/DialogAddItem.hpp"
#include "files/ChosenFile.hpp"

#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace rux {

struct AppSettings;
class Properties;
class Scene;

// What the level dialogs need from the rest of the editor.
struct LevelDialogHooks {
    // Opens a text file in a code editor.
    std::function<void(const std::filesystem::path& file)> openCode;
    // Brings the world point `centre` to the middle of the main view.
    std::function<void(sf::Vector2f centre)> showInView;
};

// What the level dialogs work on and keep between openings. The part hands its dialogs this,
// never itself.
struct LevelDialogContext {
    Scene& scene;
    const AppSettings& settings;
    DialogQueue& dialogs;
    Properties& properties;
    LevelDialogHooks hooks;
    const std::string& uiFont;   // the editor's font files, which "Add ext. item" can write out
    const std::string& codeFont;

    std::uint8_t addItemType = 0;    // "AssetType[]" entry 0..7
    std::uint8_t addExtItemType = 0; // "ExtAssetType[]" entry 0..3
    std::string newObjectName{};
    AddItemRequest addItemRequest{};
    sf::Vector2i loadTileSize{16, 16};
    sf::Vector2i loadMapSize{5, 5};
    int loadShaderType = 0;  // 0 fragment, 1 vertex
    // Where the last file was dropped on the main view; the new object goes there. Its load
    // type (0 tile map, 1 sprite, 2 texture only) chooses the name proposed for a dropped image.
    sf::Vector2f dropPosition{};
    int loadAssetType = 0;
    std::string exportLocation{};
    std::string importLocation{};
    std::string mapLocation{};  // the Tiled map to import or export
};

// Dialogs opened from more than one place (DialogAddExtItem.cpp, DialogLoadAsset.cpp).
void OpenAddExtItemDialog(LevelDialogContext& level);
void OpenLoadAssetDialog(LevelDialogContext& level, const ChosenFile& file);

class LevelDialogs {
public:
    // `uiFont` and `codeFont` are the editor's font files, which "Add ext. item" can write out.
    LevelDialogs(Scene& scene, const AppSettings& settings, DialogQueue& dialogs, Properties& properties,
                 const std::string& uiFont, const std::string& codeFont, LevelDialogHooks hooks);

    // The places the export and import dialogs start from: the project folder once it opens.
    void ProjectOpened(const std::filesystem::path& folder);
    // The "Add item" and "Add ext. item" menus of the menu bar.
    void Menus();
    // The add-item dialog for item `type` ("AssetType[]" entry); the last type when negative.
    void AddItem(int type = -1);
    // The dialog that loads `file` (an image, shader, font, tile map or particle system) into
    // the level, objects going to `world`; a file of another kind gets the cannot-open notice.
    void LoadFile(const ChosenFile& file, sf::Vector2f world);
    void ExportAsset();
    // Imports a tile file into the selected tile map, starting in `folder`.
    void ImportTileMap(const std::filesystem::path& folder);
    void ImportMap();
    void ExportMap();
    void Find();
    // Where the export dialogs write; the save-package dialog shares it.
    std::string& exportPlace() { return context.exportLocation; }

private:
    LevelDialogContext context;
};

} // namespace rux
