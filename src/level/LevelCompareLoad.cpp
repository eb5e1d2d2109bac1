/*
 * Loads a level file so it can be compared with another. It reads the whole file into memory and
 * parses it from a memory stream, with the asset-file check turned off and the graphics library's
 * error stream silenced, then restores both. It then checks that every object record in the raw
 * bytes became its own loaded object.
 */
#include "level/FileIO.hpp"
#include "level/Level.hpp"
#include "level/LevelLoadOptions.hpp"
#include <SFML/System/Err.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <sstream>

namespace rux {

bool LoadLevelForCompare(const std::filesystem::path& file, Level& level, std::string& error) {
    std::string bytes;
    if (!ReadWholeFile(file, bytes, &error)) return false;
    sf::MemoryInputStream stream;
    stream.open(bytes.data(), bytes.size());
    // The current asset-check setting is saved so it can be restored whether or not the load
    // succeeds.
    const bool checked = AssetFilesChecked();
    SetAssetFilesChecked(false);
    std::stringstream quiet; // the reader's own line; the caller reports `error`
    std::streambuf* old = sf::err().rdbuf(quiet.rdbuf());
    const bool loaded = level.loadFromStream(stream, Level::ProjectFolder(file));
    sf::err().rdbuf(old);
    SetAssetFilesChecked(checked);
    if (!loaded) {
        error = level.getLoadError().empty() ? "cannot read" : level.getLoadError();
        return false;
    }
    std::size_t records = 0;
    // The check is skipped when the records cannot be counted; fewer objects than records means
    // several records shared one name and only one object survived under it.
    if (CountObjectRecords(bytes, records) && records != level.objects.size()) {
        error = "object names used more than once (" + std::to_string(records) + " objects, " +
                std::to_string(level.objects.size()) + " names); rename them in the editor first";
        return false;
    }
    return true;
}

} // namespace rux
