/*
 * Maps between files on disk and package record names, both ways. PackageName turns a file of
 * project L/N into the name it is written under, and PackageTarget turns a stored name back into
 * the path it is unpacked to. Both normalize the project folder the same way, so L/N plus a suffix
 * names the files beside it. Both use AcceptedInside to check names inside the folder, so any name
 * PackageName gives is one PackageTarget accepts.
 */
#include "package/PackageFormat.hpp"

namespace fs = std::filesystem;

namespace rux {

namespace {
// Fills `why` only when the caller asked for a reason (PackageName passes null). It always yields
// false, so each check can return it directly.
bool Refuse(std::string* why, const char* reason) {
    if (why)
        *why = reason;
    return false;
}

bool AcceptedInside(std::string_view name, std::string* why) {
    if (name.empty())
        return Refuse(why, "empty name");
    if (name.find('\0') != std::string_view::npos)
        return Refuse(why, "NUL byte in the name");
    if (name.find('\\') != std::string_view::npos)
        return Refuse(why, "backslash in the name");
    if (name.front() == '/')
        return Refuse(why, "absolute name");
    std::size_t start = 0;
    // Runs while start <= size, so a trailing slash yields one more, empty, component: "a/" splits
    // into "a" and "" and is refused. `end` is clamped because find gives npos on the last
    // component.
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        if (part.empty())
            return Refuse(why, "empty path component");
        if (part == "." || part == "..")
            return Refuse(why, "\".\" or \"..\" in the name");
        start = end + 1;
    }
    return true;
}
} // namespace

bool IsBesideName(std::string_view name) { return name == ".rux" || name == ".led" || name == ".world"; }

fs::path NormalProjectFolder(const fs::path& folder) {
    fs::path out = folder.lexically_normal();
    // "L/N/" normalizes to a path with an empty filename. Dropping it gives "L/N", so appending
    // ".rux" gives "L/N.rux", not "L/N/.rux". A bare root has no relative path and is kept.
    if (!out.has_filename() && out.has_relative_path())
        out = out.parent_path();
    return out;
}

std::optional<std::string> PackageName(const fs::path& projectFolder, const fs::path& file) {
    const fs::path folder = NormalProjectFolder(projectFolder);
    const fs::path path = file.lexically_normal();
    // Beside files are matched first, by exact normalized path, because they lie outside the
    // folder and lexically_relative would give "../N.rux".
    for (const char* suffix : {".rux", ".led", ".world"}) {
        fs::path beside = folder;
        beside += suffix;
        if (path == beside)
            return std::string(suffix);
    }
    const fs::path inside = path.lexically_relative(folder);
    // Empty means no relative path could be formed, "." is the folder itself, and a leading ".."
    // lies outside it.
    if (inside.empty() || inside == "." || *inside.begin() == "..")
        return std::nullopt;
    const std::string name = inside.generic_string();
    // A file L/N/.rux would get the name ".rux", which reads back as L/N.rux, so beside names are
    // refused for files inside the folder.
    if (IsBesideName(name) || !AcceptedInside(name, nullptr))
        return std::nullopt;
    return name;
}

std::optional<fs::path> PackageTarget(const fs::path& projectFolder, std::string_view name, std::string* why) {
    if (IsBesideName(name)) {
        fs::path beside = NormalProjectFolder(projectFolder);
        beside += std::string(name);
        return beside;
    }
    if (!AcceptedInside(name, why))
        return std::nullopt;
    return NormalProjectFolder(projectFolder) / fs::path(std::string(name));
}

} // namespace rux
