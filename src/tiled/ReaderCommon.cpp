/*
 * Helpers shared by the Tiled readers: keeping paths inside the map folder, raising ReadError,
 * colours, range checks, merging infinite-map chunks into one grid, tile counts and template gids.
 * LoadMap reads from disk and hands ParseMap a reader that checks containment again on the real
 * path, with symbolic links resolved. Lexical checks in ResolveInside and the reader's check
 * therefore both have to pass before a file is read.
 */
#include "ReaderCommon.hpp"
#include <algorithm>
#include <charconv>
#include <fstream>
#include <sstream>

namespace tiled {

// Containment is purely lexical. Example: root /maps, base /maps/a, "../b/t.tsx" becomes
// /maps/b/t.tsx and is accepted, while "../../x" becomes /x, relative "../x", and is refused.
bool ResolveInside(const std::filesystem::path& root, const std::filesystem::path& base,
                   const std::string& relative, std::filesystem::path& out) {
    const std::filesystem::path given(relative);
    // Absolute paths are refused before joining, since base / an absolute path would drop base.
    if (relative.empty() || given.is_absolute() || given.has_root_name()) return false;
    out = (base / given).lexically_normal();
    const std::filesystem::path inside = out.lexically_relative(root.lexically_normal());
    // An empty result means no relative path exists between the two, as with different roots.
    if (inside.empty()) return false;
    return *inside.begin() != "..";
}

namespace detail {

void Fail(const std::filesystem::path& file, const std::string& what) {
    throw ReadError(file.string() + ": " + what);
}

// Only the text is lowercased, so the suffix must be lowercase. Example: "Map.TMJ" matches ".tmj".
bool EndsWith(const std::string& text, const char* suffix) {
    const std::string s(suffix);
    return text.size() >= s.size() && std::equal(s.rbegin(), s.rend(), text.rbegin(), [](char a, char b) {
        return a == std::tolower(static_cast<unsigned char>(b));
    });
}

// Takes an optional '#', then 6 or 8 hex digits with the whole text consumed. Example: "#80ff0000"
// gives a=0x80, r=0xff, g=0, b=0; six digits give alpha 255.
bool ParseColour(const std::string& text, Colour& out) {
    std::string_view t(text);
    if (!t.empty() && t[0] == '#') t.remove_prefix(1);
    if (t.size() != 6 && t.size() != 8) return false;
    std::uint32_t v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v, 16);
    if (ec != std::errc() || end != t.data() + t.size()) return false;
    out.a = t.size() == 8 ? std::uint8_t(v >> 24) : 255;
    out.r = std::uint8_t(v >> 16);
    out.g = std::uint8_t(v >> 8);
    out.b = std::uint8_t(v);
    return true;
}

// Writes alpha first, the same order ParseColour reads.
std::string FormatColour(const Colour& c, bool withAlpha) {
    char text[16];
    if (withAlpha) std::snprintf(text, sizeof text, "#%02x%02x%02x%02x", c.a, c.r, c.g, c.b);
    else std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
    return text;
}

// Example: value -1 with limit 100 fails with "WHAT -1 is outside 0..100".
std::uint32_t CheckedCount(long long value, std::uint32_t limit, const std::filesystem::path& file, const char* what) {
    if (value < 0 || value > limit)
        Fail(file, std::string(what) + " " + std::to_string(value) + " is outside 0.." + std::to_string(limit));
    return static_cast<std::uint32_t>(value);
}

int CheckedOffset(long long value, std::uint32_t limit, const std::filesystem::path& file, const char* what) {
    if (value < -(long long)limit || value > (long long)limit)
        Fail(file, std::string(what) + " " + std::to_string(value) + " is outside -" + std::to_string(limit) + ".." +
                       std::to_string(limit));
    return static_cast<int>(value);
}

// Resolves, then reads through the injected reader; both failures throw with the referencing file
// named.
std::string Context::Load(const std::filesystem::path& from, const std::filesystem::path& base,
                          const std::string& relative, std::filesystem::path& resolved) {
    if (!ResolveInside(root, base, relative, resolved))
        Fail(from, "\"" + relative + "\" is outside the map's folder; only files beside the map or below it are read");
    std::string bytes;
    if (!read(resolved, bytes)) Fail(from, "cannot read \"" + relative + "\"");
    return bytes;
}

// Only resolves the path; the image itself is not read here.
std::filesystem::path Context::Image(const std::filesystem::path& from, const std::filesystem::path& base,
                                     const std::string& relative) {
    std::filesystem::path resolved;
    if (!ResolveInside(root, base, relative, resolved))
        Fail(from, "image \"" + relative + "\" is outside the map's folder; only files beside the map or below it are read");
    return resolved;
}

// Builds the bounding box of all chunks in long long, so adding position and size cannot overflow.
// Example: 16x16 chunks at (-16,0) and (0,0) give origin (-16,0) and size 32x16, and row y of the
// second lands at index y*32+16. Cells no chunk covers stay 0; where chunks overlap, the later one
// wins.
void MergeChunks(Layer& layer, const std::vector<Chunk>& chunks, const std::filesystem::path& file) {
    if (chunks.empty()) return;
    long long x0 = chunks[0].at.x, y0 = chunks[0].at.y, x1 = x0, y1 = y0;
    for (const Chunk& c : chunks) {
        x0 = std::min<long long>(x0, c.at.x);
        y0 = std::min<long long>(y0, c.at.y);
        x1 = std::max<long long>(x1, (long long)c.at.x + c.size.x);
        y1 = std::max<long long>(y1, (long long)c.at.y + c.size.y);
    }
    const long long w = x1 - x0, h = y1 - y0;
    // The size is checked before the grid is allocated.
    if (w > c_maxMapSide || h > c_maxMapSide || w * h > c_maxMapCells)
        Fail(file, "layer \"" + layer.name + "\" spans " + std::to_string(w) + " x " + std::to_string(h) +
                       " tiles, more than can be read");
    layer.origin = {int(x0), int(y0)};
    layer.size = {unsigned(w), unsigned(h)};
    layer.gids.assign(std::size_t(w * h), 0);
    for (const Chunk& c : chunks)
        for (unsigned y = 0; y < c.size.y; ++y)
            std::copy_n(c.gids.begin() + std::ptrdiff_t(y) * c.size.x, c.size.x,
                        layer.gids.begin() + std::ptrdiff_t((c.at.y - y0 + y) * w + (c.at.x - x0)));
}

// Example: length 100, tile 16, margin 2, spacing 1 give usable 99 and step 17, so 5 tiles. Five
// need 2+80+4=86 pixels; six would need 103.
std::uint32_t TilesAlong(std::uint32_t length, std::uint32_t tile, std::uint32_t margin, std::uint32_t spacing) {
    const long long usable = (long long)length - margin + spacing;
    const long long step = (long long)tile + spacing;
    return usable > 0 && step > 0 ? std::uint32_t(usable / step) : 0;
}

// Fills columns and tileCount only where they are still 0, and caps the count at c_gidMask.
void DeriveTileCount(Tileset& t) {
    if (t.image.empty() || t.imageSize.x == 0 || t.imageSize.y == 0) return;
    const std::uint32_t columns = TilesAlong(t.imageSize.x, t.tileSize.x, t.margin, t.spacing);
    if (t.columns == 0) t.columns = columns;
    const std::uint64_t count = std::uint64_t(columns) * TilesAlong(t.imageSize.y, t.tileSize.y, t.margin, t.spacing);
    if (t.tileCount == 0) t.tileCount = std::uint32_t(std::min<std::uint64_t>(count, c_gidMask));
}

// The flip flags are kept and the tile index is taken relative to the template's tileset. A map
// tileset with the same path is reused. Otherwise a copy is appended at the first gid past every
// tileset's range, where a range is tileCount (at least 1) or the highest tile id plus 1. Example:
// tilesets at 1 with 10 tiles and at 11 with 5 give next 16, so template gid 3 with firstGid 1
// becomes 18.
std::uint32_t MapTemplateGid(Map& map, std::uint32_t gid, const Tileset* templateTileset) {
    const std::uint32_t flags = gid & ~c_gidMask;
    const std::uint32_t raw = gid & c_gidMask;
    if (!templateTileset || raw < templateTileset->firstGid) return 0;
    const std::uint32_t local = raw - templateTileset->firstGid;
    for (const Tileset& t : map.tilesets)
        if (!t.path.empty() && t.path == templateTileset->path)
            return (t.firstGid + local) | flags;
    std::uint32_t next = 1;
    for (const Tileset& t : map.tilesets) {
        std::uint32_t span = std::max<std::uint32_t>(t.tileCount, 1);
        for (const auto& [id, tile] : t.tiles) span = std::max(span, id + 1);
        next = std::max(next, t.firstGid + span);
    }
    Tileset added = *templateTileset;
    added.firstGid = next;
    map.tilesets.push_back(added);
    return (next + local) | flags;
}

} // namespace detail

namespace {

// Only regular files are read, in binary and whole.
bool ReadDisk(const std::filesystem::path& file, std::string& bytes) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    bytes = std::move(s).str();
    return true;
}

} // namespace

bool LoadMap(const std::filesystem::path& file, Map& map, std::string& error) {
    std::string text;
    if (!ReadDisk(file, text)) {
        error = file.string() + ": cannot read the map file";
        return false;
    }
    const std::string name = file.filename().string();
    const bool json = detail::EndsWith(name, ".tmj") || detail::EndsWith(name, ".json");
    // Symbolic links inside the map's folder must not lead out of it either.
    const std::filesystem::path root = std::filesystem::weakly_canonical(file).parent_path();
    const FileReader read = [root](const std::filesystem::path& p, std::string& bytes) {
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::weakly_canonical(p, ec);
        if (ec) return false;
        const std::filesystem::path inside = real.lexically_relative(root);
        if (inside.empty() || *inside.begin() == "..") return false;
        return ReadDisk(real, bytes);
    };
    // The canonical path is passed so context.root is the same folder the reader compares against.
    return ParseMap(text, json, std::filesystem::weakly_canonical(file), read, map, error);
}

} // namespace tiled
