#include "files/ChosenFile.hpp"

namespace fs = std::filesystem;

namespace rux {

fs::path ChosenFile::assetPath(const fs::path& projectFolder) const {
    const fs::path inside = folder.lexically_normal().lexically_relative(projectFolder.lexically_normal());
    if (inside.empty() || *inside.begin() == "..")
        return fs::path(name);  // outside the project: keep at least the name
    return (inside / name).lexically_normal();
}

} // namespace rux
