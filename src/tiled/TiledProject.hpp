#pragma once
// Importing a Tiled map as files on disk: into a new project folder (the command line) or
// beside the files of an open project (the editor).
#include "tiled/TiledExport.hpp"
#include "tiled/TiledImport.hpp"
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tiled {

// Writes the files an import needs into `folder`: images copied or written as PNG, each
// directory made on the way. False with `error` naming the file that failed.
bool WriteImportFiles(const ImportFiles& files, const std::filesystem::path& folder, std::string& error);

// The editor's side file for a level (L/N.led); the level library does not know its format.
using SideFileWriter = std::function<std::string(const rux::Level&)>;

// Reads `mapFile` and writes the new project L/N (`project`): L/N.rux, L/N.led and the images
// under L/N. Refused when L/N or L/N.rux exists; on any error nothing is left behind.
// `report` gets one line for each part of the map the level has no place for.
bool ImportProject(const std::filesystem::path& mapFile, const std::filesystem::path& project,
                   const std::filesystem::path& font, const SideFileWriter& sideFile,
                   std::vector<std::string>& report, std::string& error);

// Writes `out` (.tmx with .tsx files beside it, or .tmj/.json) from the level `levelFile`
// (L/N.rux, assets from L/N).
bool ExportProject(const std::filesystem::path& levelFile, const std::filesystem::path& out,
                   std::vector<std::string>& report, std::string& error);

// Writes the files of an export, each replaced in one step, folders made on the way.
bool WriteExportFiles(const ExportFiles& files, std::string& error);

} // namespace tiled
