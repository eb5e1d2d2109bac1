#pragma once
// Turns a level into a Tiled map: tile maps into tile layers, sprites into tile objects of an
// image-collection tileset, texts into text objects, hitboxes into shapes, and every other
// kind into a point object whose class names the kind, its main values as properties.
#include "tiled/TiledMap.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace tiled {

struct ExportFiles {
    // Files to write: the map first, then its tilesets and the images cut from textures.
    struct File {
        std::filesystem::path path;
        std::string bytes;
        std::shared_ptr<sf::Image> image; // written as PNG instead of `bytes` when set
    };
    std::vector<File> files;
    std::vector<std::string> report;  // what Tiled shows differently or not at all
};

// Builds the files of `out` (TMX with .tsx tilesets beside it, or Tiled JSON with its
// tilesets inside when `out` ends in .tmj or .json). Asset files are read from
// `projectFolder`; image paths in the files are relative to the folder of `out`. False with
// `error` when a texture cannot be read.
bool ExportLevel(const rux::Level& level, const std::filesystem::path& projectFolder,
                 const std::filesystem::path& out, ExportFiles& files, std::string& error);

// The map as TMX text, and a tileset as TSX text (its image path as it stands).
std::string WriteTmx(const Map& map);
std::string WriteTsx(const Tileset& tileset);
// The map as Tiled JSON text, every tileset inside it.
std::string WriteTmj(const Map& map);

} // namespace tiled
