#pragma once
// Turns a Tiled map into level objects: tile layers into tile maps (one per tileset a layer
// uses), tiles larger or smaller than the map's grid and tile objects into sprites, image
// layers into sprites, text objects into texts, shapes into vertex objects with a hitbox.
#include "tiled/TiledMap.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tiled {

// The font Tiled's renderer falls back to for "sans-serif" on Debian, given to texts.
inline const char* const c_defaultTextFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct ImportOptions {
    // Folder inside the project that the map's images go to ("" for the project folder).
    std::filesystem::path prefix;
    // Font file copied into the project for text objects; texts are left out without one.
    std::filesystem::path font;
};

// What the project folder must receive for the imported level: files copied as they are
// and images written anew (tileset atlases cut free of their margin).
struct ImportFiles {
    struct File {
        std::filesystem::path target;     // relative to the project folder
        std::filesystem::path source;     // copied when `image` is null
        std::shared_ptr<sf::Image> image; // written as PNG otherwise
    };
    std::vector<File> files;
    std::vector<std::string> report;      // what has no place in the level, one line each
    sf::FloatRect bounds;                 // the map's pixel rectangle
};

// Adds the map's objects and assets to `level` (asset paths relative to the project folder)
// and lists the files they need. False with `error` (naming the file) when an image is
// missing or unreadable; `level` may then hold part of the map.
bool ImportMap(const Map& map, const ImportOptions& options, rux::Level& level, ImportFiles& files,
               std::string& error);

} // namespace tiled
