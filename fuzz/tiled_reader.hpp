#pragma once
// Shared by the two Tiled fuzz targets: the map read from the input, with every external file
// it names (tileset, template) served from the second half of the input, then the level
// built from it. Images never exist, so that path ends in its error.
#include "tiled/TiledImport.hpp"
#include "tiled/TiledReader.hpp"
#include <RUX.hpp>
#include <SFML/System/Err.hpp>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

inline int FuzzTiledMap(const std::uint8_t* data, std::size_t size, bool json) {
    static const bool headless = (rux::Graphics::setHeadless(true), sf::err().rdbuf(nullptr), true);
    (void)headless;
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    // "\n----\n" splits the map from the text of every external file.
    const std::size_t cut = all.find("\n----\n");
    const std::string_view map = all.substr(0, cut);
    const std::string external(cut == std::string_view::npos ? std::string_view() : all.substr(cut + 6));
    const tiled::FileReader read = [&](const std::filesystem::path&, std::string& bytes) {
        bytes = external;
        return cut != std::string_view::npos;
    };
    tiled::Map parsed;
    std::string error;
    if (!tiled::ParseMap(map, json, "/fuzz/map/map", read, parsed, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    rux::Level level;
    tiled::ImportFiles files;
    if (!tiled::ImportMap(parsed, tiled::ImportOptions{}, level, files, error) && error.empty()) std::abort();
    return 0;
}
