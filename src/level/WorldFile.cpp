/*
 * Reads and writes the world file, a JSON list of maps that each give a file name, a position and
 * a size. WorldReader walks the list entry by entry and records each refused entry in the world's
 * problems. It follows entries that name other world files recursively, shifting their levels by
 * the listing entry's position and keeping the files being read on a stack to stop cycles.
 * OpenWorld falls back to a single level when no world file exists. SaveWorld writes WorldText
 * only when reading refused nothing. MoveWorldToProject rewrites file names in the raw text when a
 * project is renamed.
 */
#include "level/WorldFile.hpp"
#include "level/FileIO.hpp"
#include "level/JSON.hpp"
#include <cmath>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

namespace rux {

namespace {

// Coordinates beyond this would overflow when added to a size or an offset.
constexpr long long c_maxCoordinate = 1 << 30;
// Worlds listing worlds: deeper than this is refused like a cycle would be.
constexpr std::size_t c_maxNesting = 16;

// Makes paths comparable: absolute, with links and dot components resolved as far as the path
// exists; if that fails, a lexical normalisation is used.
fs::path Normal(const fs::path& p) {
    std::error_code ec;
    fs::path n = fs::weakly_canonical(fs::absolute(p, ec), ec);
    if (ec) n = fs::absolute(p, ec).lexically_normal();
    // A trailing separator leaves an empty last component, which would make Inside compare one
    // component too many.
    if (!n.has_filename() && n.has_parent_path()) n = n.parent_path(); // a trailing separator
    return n;
}

// Compares component by component. The file lies inside only when every folder component matches
// and at least one more follows, so a folder is not inside itself.
bool Inside(const fs::path& file, const fs::path& folder) {
    auto f = file.begin();
    for (auto d = folder.begin(); d != folder.end(); ++d, ++f)
        if (f == file.end() || *f != *d) return false;
    return f != file.end();
}

// Accepts text that parses completely as a finite whole number from `low` to 2^30. "12" and "1e3"
// pass; "12px", "2.5" and "" fail.
bool WholeNumber(const std::string* text, long long low, int& out) {
    if (!text || text->empty()) return false;
    char* end = nullptr;
    const double v = std::strtod(text->c_str(), &end);
    if (*end || !std::isfinite(v) || v != std::floor(v) || v < double(low) || v > double(c_maxCoordinate)) return false;
    out = int(v);
    return true;
}

// The table shows "maps": [] as one element without text or members, as it would show [{}].
bool EmptyList(const JSON& json) {
    const std::string* first = json.find("maps[0]");
    if (!first || !first->empty() || json.find("maps[1]")) return false;
    // The keys are ordered, so the key right after "maps[0]" starts with "maps[0]." exactly when
    // the first element has members.
    const auto next = json.entries().upper_bound("maps[0]");
    return next == json.entries().end() || next->first.compare(0, 8, "maps[0].") != 0;
}

class WorldReader {
public:
    explicit WorldReader(World& world)
        : m_world(world), m_folder(Normal(world.folder)), m_project(Normal(world.project)) {}

    // `offset` is added to every level read here, and `stack` holds the normalised world files
    // being read, outermost first.
    bool Read(std::string_view text, const fs::path& file, sf::Vector2i offset, std::vector<fs::path>& stack) {
        JSON json;
        json.loadFromMemory(text);
        const std::string* type = json.find("type");
        // The table keeps no entry for an empty list: a world of no maps is known by its type.
        if ((!json.find("maps") && !(type && *type == "world")) || (type && *type != "world")) {
            m_world.problems.push_back(file.string() + ": not a world file (no \"maps\" list)");
            return false;
        }
        stack.push_back(Normal(file));
        for (std::size_t i = 0;; ++i) {
            const std::string key = "maps[" + std::to_string(i) + "]";
            // Entries are numbered from 0, and the first index with neither text nor a fileName
            // ends the list.
            if (!json.find(key) && !json.find(key + ".fileName")) break;
            if (i == 0 && EmptyList(json)) break;
            Entry(json, key, i, file, offset, stack);
        }
        stack.pop_back();
        return true;
    }

private:
    World& m_world;
    fs::path m_folder, m_project;

    void Entry(const JSON& json, const std::string& key, std::size_t index, const fs::path& file, sf::Vector2i offset,
               std::vector<fs::path>& stack) {
        const std::string* name = json.find(key + ".fileName");
        std::string where = file.string() + ": map " + std::to_string(index);
        if (name) where += " (\"" + *name + "\")";
        // Each refusal records one problem and drops only this entry; the rest of the list is
        // still read.
        auto refuse = [&](const std::string& why) { m_world.problems.push_back(where + ": " + why); };
        if (!name || name->empty()) return refuse("has no fileName");
        WorldLevel level;
        if (!WholeNumber(json.find(key + ".x"), -c_maxCoordinate, level.position.x) ||
            !WholeNumber(json.find(key + ".y"), -c_maxCoordinate, level.position.y))
            return refuse("x and y must be whole numbers of pixels");
        // Adding in 64 bits lets the check below catch a sum past the coordinate limit before it
        // is narrowed back to int.
        const long long x = (long long)level.position.x + offset.x, y = (long long)level.position.y + offset.y;
        if (std::llabs(x) > c_maxCoordinate || std::llabs(y) > c_maxCoordinate)
            return refuse("lies too far out once moved by the worlds around it");
        level.position = {int(x), int(y)};
        const std::string* width = json.find(key + ".width");
        const std::string* height = json.find(key + ".height");
        // A size given in part is refused. With neither given, the size stays 0 by 0, to be fitted
        // to the content.
        if ((width || height) && (!WholeNumber(width, 0, level.size.x) || !WholeNumber(height, 0, level.size.y)))
            return refuse("width and height must be whole numbers of 0 or more");
        const std::string* fixed = json.find(key + ".fixedSize");
        // A fixed size counts only when a size was given.
        level.sizeSet = fixed && (*fixed == "true" || *fixed == "1") && (width || height);

        // A fileName is relative to the folder of the world file that lists it, not to the top
        // world.
        const fs::path target = Normal(file.parent_path() / fs::path(*name));
        const fs::path ownLevel = m_project.string() + ".rux";
        const fs::path ownWorld = m_project.string() + ".world";
        // Besides files inside the project folder, only the project's own level and world files
        // beside it are allowed.
        if (target != ownLevel && target != ownWorld && !Inside(target, m_project))
            return refuse("lies outside the project " + m_world.project.string());
        std::error_code ec;
        if (target.extension() == ".world") {
            for (const fs::path& open : stack)
                if (open == target) return refuse("lists a world that lists it: a cycle of worlds");
            if (stack.size() >= c_maxNesting) return refuse("worlds nested too deeply");
            std::string text;
            if (!ReadWholeFile(target, text)) return refuse("no such world file");
            // Levels of the nested world are shifted by this entry's position. A nested file that
            // is not a world has already recorded its own problem.
            Read(text, target, level.position, stack);
            return;
        }
        if (target.extension() != ".rux") return refuse("not a level file (.rux)");
        if (!fs::is_regular_file(target, ec)) return refuse("no such level file");
        level.name = target.stem().string();
        if (!ValidLevelName(level.name)) return refuse("the file's name cannot name a level");
        if (m_world.find(level.name)) return refuse("a level named \"" + level.name + "\" is listed already");
        // Stored relative to the world's folder, which levelPath joins back on.
        level.file = target.lexically_relative(m_folder);
        m_world.levels.push_back(std::move(level));
    }
};

} // namespace

// "games/hero/" and "games/hero" both give "games/hero.world", beside the project folder.
fs::path WorldFilePath(const fs::path& project) {
    fs::path p = project.lexically_normal();
    if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
    return p.string() + ".world";
}

fs::path NewLevelFile(const fs::path& project, const std::string& name) {
    fs::path p = project.lexically_normal();
    if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
    // The path is relative to the world folder, so project "games/hero" and name "cave" give
    // "hero/levels/cave.rux".
    return p.filename() / "levels" / (name + ".rux");
}

bool ParseWorld(std::string_view text, const fs::path& file, World& world) {
    std::vector<fs::path> stack;
    return WorldReader(world).Read(text, file, {0, 0}, stack);
}

bool OpenWorld(const fs::path& project, World& world) {
    fs::path p = project.lexically_normal();
    if (!p.has_filename() && p.has_parent_path()) p = p.parent_path();
    world = World();
    world.project = p;
    world.folder = p.has_parent_path() ? p.parent_path() : fs::path(".");
    const fs::path file = WorldFilePath(p);
    std::error_code ec;
    // Without a world file, the project is one level named after it, read from "<project>.rux"
    // beside the folder; this is not an error.
    if (!fs::exists(file, ec)) {
        WorldLevel only;
        only.name = p.filename().string();
        only.file = only.name + ".rux";
        world.levels.push_back(only);
        return true;
    }
    std::string text, error;
    if (!ReadWholeFile(file, text, &error)) {
        world.problems.push_back(file.string() + ": " + (error.empty() ? "cannot read" : error));
        return false;
    }
    return ParseWorld(text, file, world);
}

// Each fileName must start with the same first component before a "/", or be a plain
// "<component>.rux". Any other shape, an escaped value, or an invalid new name returns the text
// unchanged. For example, "old/levels/a.rux" and "old.rux" with name "new" become
// "new/levels/a.rux" and "new.rux".
std::string MoveWorldToProject(std::string_view text, const std::string& name) {
    // Where each fileName's first component lies in the text; only plain names are touched.
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::string from;
    const std::string_view key = "\"fileName\"";
    for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
        std::size_t i = at + key.size();
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' || text[i] == ':')) ++i;
        if (i >= text.size() || text[i] != '"') return std::string(text);
        const std::size_t begin = ++i;
        while (i < text.size() && text[i] != '"' && text[i] != '\\') ++i;
        if (i >= text.size() || text[i] != '"') return std::string(text);
        const std::string_view value = text.substr(begin, i - begin);
        const std::size_t slash = value.find('/');
        std::size_t length = slash;
        if (slash == std::string_view::npos) {
            if (value.size() <= 4 || value.substr(value.size() - 4) != ".rux") return std::string(text);
            length = value.size() - 4;
        }
        const std::string_view project = value.substr(0, length);
        if (project.empty() || project == "." || project == ".." || (!from.empty() && project != from))
            return std::string(text);
        from = project;
        spans.emplace_back(begin, length);
    }
    if (from.empty() || from == name || !ValidLevelName(name)) return std::string(text);
    std::string out(text);
    // Replacing from the last span back keeps the earlier offsets valid while lengths change.
    for (auto it = spans.rbegin(); it != spans.rend(); ++it) out.replace(it->first, it->second, name);
    return out;
}

namespace {

std::string Quoted(const std::string& s) {
    std::string out = "\"";
    for (const char c : s) {
        // Only quotes and backslashes are escaped.
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string WorldText(const World& world) {
    std::string out = "{\n    \"maps\": [";
    for (std::size_t i = 0; i < world.levels.size(); ++i) {
        const WorldLevel& l = world.levels[i];
        out += i ? ",\n        {\n" : "\n        {\n";
        // generic_string writes "/" separators on every platform, matching what the reader splits
        // on.
        out += "            \"fileName\": " + Quoted(l.file.generic_string()) + ",\n";
        if (l.sizeSet) out += "            \"fixedSize\": true,\n";
        out += "            \"height\": " + std::to_string(l.size.y) + ",\n";
        out += "            \"width\": " + std::to_string(l.size.x) + ",\n";
        out += "            \"x\": " + std::to_string(l.position.x) + ",\n";
        out += "            \"y\": " + std::to_string(l.position.y) + "\n        }";
    }
    // An empty list closes on the same line as "maps": [.
    out += world.levels.empty() ? "],\n" : "\n    ],\n";
    out += "    \"onlyShowAdjacentMaps\": false,\n    \"type\": \"world\"\n}\n";
    return out;
}

bool SaveWorld(const World& world, std::string& error) {
    const fs::path file = WorldFilePath(world.project);
    if (!world.problems.empty()) {
        error = file.string() + ": not written, since it has entries that could not be read";
        return false;
    }
    std::error_code ec;
    // A world of one level with no file on disk matches what OpenWorld builds without a world
    // file, so nothing is written.
    if (world.levels.size() <= 1 && !fs::exists(file, ec)) return true;
    return WriteFileAtomically(file, WorldText(world), &error);
}

} // namespace rux
