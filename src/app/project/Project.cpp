/*
 * Reads a level file's version tag, formats save times, turns a path into a project and lists
 * project folders. A project N in location L is the folder L/N, and its level file L/N.rux sits
 * beside that folder rather than inside it. WithSuffix builds these names, and ResolveProjectPath,
 * CreateProjectProblem and ListProjects all use the same rule. Filesystem calls take error codes,
 * so a missing or unreadable path gives a default result and never an exception.
 */
#include "app/project/Project.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

std::uint16_t getProjectVersion(const fs::path& levelFile) {
    std::ifstream in(levelFile, std::ios::binary);
    char tag[8] = {};
    // A file shorter than 8 bytes fails the read and counts as having no tag.
    if (!in.read(tag, sizeof tag))
        return 0;
    return ProjectVersionOf({tag, sizeof tag});
}

std::uint16_t ProjectVersionOf(std::string_view bytes) {
    if (bytes.size() < 8 || bytes[4] != '#' || bytes[6] != '.')
        return 0;
    if (bytes[5] < '0' || bytes[5] > '9' || bytes[7] < '0' || bytes[7] > '9')
        return 0;
    // The shift binds tighter than the bar, so this is major | (minor << 8); for example, "#1.7"
    // at offset 4 gives 1 | 7 << 8 = 0x0701.
    return static_cast<std::uint16_t>((bytes[5] - '0') | (bytes[7] - '0') << 8);
}

std::string BackupTimeStamp(const std::tm& t) {
    char text[32];
    // tm_year counts from 1900 and tm_mon from 0, hence the two offsets; zero padding keeps stamps
    // the same length so they sort in time order.
    std::snprintf(text, sizeof text, "%04d_%02d_%02d_%02d_%02d_%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

std::string ListDate(const std::tm& t) {
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d/%04d %02d:%02d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900, t.tm_hour,
                  t.tm_min);
    return text;
}

namespace {
bool IsFile(const fs::path& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
fs::path WithSuffix(fs::path p, const char* suffix) {
    // Appending with += adds no separator, so "L/N" becomes "L/N.rux" beside the folder, and a
    // folder named "a.b" keeps its dot.
    p += suffix;
    return p;
}
} // namespace

fs::path ProjectPaths::levelFile() const { return WithSuffix(folder, ".rux"); }
fs::path ProjectPaths::sideFile() const { return WithSuffix(folder, ".led"); }

ProjectPaths ProjectPaths::Of(const fs::path& folder) {
    fs::path f = folder.lexically_normal();
    // A trailing separator normalises to an empty filename; dropping it makes "L/N/" give folder
    // "L/N", parent "L" and name "N".
    if (!f.empty() && !f.has_filename())
        f = f.parent_path();
    return {f, f.parent_path(), f.filename().string()};
}

ProjectTarget ResolveProjectPath(const fs::path& path) {
    ProjectTarget target;
    const fs::path d = path.lexically_normal();
    const bool trailingSeparator = !d.empty() && !d.has_filename();
    const fs::path folder = trailingSeparator ? d.parent_path() : d;
    std::error_code ec;
    // A failed check counts as not a folder, so the path is then tried as a level file.
    if (fs::is_directory(folder, ec)) {
        // "L/N/" and "L/N" both name the project L/N; a folder's parent is never opened
        // in its place.
        if (IsFile(WithSuffix(folder, ".rux")))
            return {ProjectTarget::Level, folder, "RUX - " + folder.filename().string()};
        const fs::path absolute = fs::absolute(folder, ec);
        return {ProjectTarget::FolderOnly, folder, "RUX - " + absolute.filename().string()};
    }
    // "L/N.rux" names the project folder "L/N"; any other file or a missing path leaves the target
    // None.
    if (IsFile(d) && d.extension() == ".rux")
        target = {ProjectTarget::Level, d.parent_path() / d.stem(), "RUX - " + d.filename().string()};
    return target;
}

std::string CreateProjectProblem(const std::string& name, const fs::path& location) {
    if (name.empty())
        return "empty name";
    // A separator or a dot name would put the project outside `location` or on it.
    if (name.find('/') != std::string::npos || name.find('\\') != std::string::npos || name == "." || name == "..")
        return "the name contains a separator";
    std::error_code ec;
    if (!fs::is_directory(location, ec))
        return "the location does not exist";
    // Both checks are needed because either the folder or the level file beside it would clash
    // with the new project.
    if (fs::exists(location / name, ec) || fs::exists(location / (name + ".rux"), ec))
        return "the project exists";
    return {};
}

std::vector<ProjectEntry> ListProjects(const fs::path& projects) {
    std::vector<ProjectEntry> list;
    std::error_code ec;
    // The first iteration error ends the loop, so an unreadable projects folder gives an empty or
    // partial list.
    for (fs::directory_iterator it(projects, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        ProjectEntry entry;
        entry.folder = it->path();
        const fs::path level = WithSuffix(entry.folder, ".rux");
        std::error_code timeError;
        // An error here means the level file is missing or unreadable; the entry then keeps
        // hasLevel false, a zeroed time and version 0.
        const auto written = fs::last_write_time(level, timeError);
        if (!timeError) {
            entry.hasLevel = true;
            // The file clock is converted to the system clock before localtime_r can give local
            // time.
            const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(written));
            localtime_r(&t, &entry.written);
            entry.version = getProjectVersion(level);
        }
        list.push_back(std::move(entry));
    }
    return list;
}

} // namespace rux
