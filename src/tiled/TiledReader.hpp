#pragma once
// Reading Tiled maps: TMX (XML) and JSON (.tmj), with their external tilesets (.tsx/.tsj) and
// object templates (.tx/.tj). Only files inside the map's folder are read.
#include "tiled/TiledMap.hpp"
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace tiled {

// Gives the bytes of a file the map refers to; false when it cannot be read.
using FileReader = std::function<bool(const std::filesystem::path& file, std::string& bytes)>;

// Reads `file` (JSON when it ends in .tmj or .json, TMX otherwise) into `map`. False with
// `error` naming the file and the problem; `map` is then unspecified.
bool LoadMap(const std::filesystem::path& file, Map& map, std::string& error);

// The same from memory: `file` names the map for messages and as the base of relative paths,
// which `read` resolves.
bool ParseMap(std::string_view text, bool json, const std::filesystem::path& file, const FileReader& read,
              Map& map, std::string& error);

// Whether `relative`, taken from folder `base`, stays inside `root`; `out` is the joined path.
bool ResolveInside(const std::filesystem::path& root, const std::filesystem::path& base,
                   const std::string& relative, std::filesystem::path& out);

} // namespace tiled
