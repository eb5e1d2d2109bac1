/*
 * Saves the level into a side-file string and loads one from disk, reading the whole file as raw
 * bytes for ReadSideFile.
 */
#include "editor/Scene.hpp"
#include "editor/SideFile.hpp"

#include <fstream>
#include <iterator>

namespace rux {

void Scene::saveLED(std::string& out) const { WriteSideFile(level, out); }

bool Scene::loadLED(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Binary mode keeps every byte as stored; a file that cannot be opened returns false before
    // any parsing.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadSideFile(level, bytes);
}

} // namespace rux
