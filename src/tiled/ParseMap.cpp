/*
 * Reads a Tiled map from TMX or TMJ text into a Map. External tilesets and templates are parsed
 * once per parse and cached in the Context by resolved path. Every referenced file must resolve
 * inside the map's folder. A ReadError thrown anywhere becomes ParseMap's error string, and maps
 * that are not orthogonal are refused once read.
 */
#include "ReaderCommon.hpp"

namespace tiled {

namespace detail {

// The parsed tileset is cached, but the copy returned gets this reference's firstGid and paths.
// The same file referenced twice thus yields two tilesets that share their parsed content.
Tileset ExternalTileset(Context& context, const std::filesystem::path& from, const std::string& source,
                        std::uint32_t firstGid) {
    std::filesystem::path resolved;
    if (!ResolveInside(context.root, from.parent_path(), source, resolved))
        Fail(from, "tileset \"" + source + "\" is outside the map's folder; only files beside the map or below it are read");
    auto found = context.tilesets.find(resolved);
    if (found == context.tilesets.end()) {
        const std::string bytes = context.Load(from, from.parent_path(), source, resolved);
        const std::string name = resolved.filename().string();
        // EndsWith lowercases the file name, so ".TSJ" counts as JSON; any other extension is read
        // as XML.
        const bool json = EndsWith(name, ".tsj") || EndsWith(name, ".json");
        found = context.tilesets.emplace(resolved, json ? ReadTsj(bytes, resolved, context)
                                                        : ReadTsx(bytes, resolved, context)).first;
    }
    Tileset t = found->second;
    t.firstGid = firstGid;
    t.source = source;
    t.baseDir = resolved.parent_path().string();
    t.path = resolved.string();
    return t;
}

const Template& ExternalTemplate(Context& context, const std::filesystem::path& from, const std::string& source) {
    std::filesystem::path resolved;
    if (!ResolveInside(context.root, from.parent_path(), source, resolved))
        Fail(from, "template \"" + source + "\" is outside the map's folder; only files beside the map or below it are read");
    auto found = context.templates.find(resolved);
    if (found == context.templates.end()) {
        const std::string bytes = context.Load(from, from.parent_path(), source, resolved);
        const std::string name = resolved.filename().string();
        const bool json = EndsWith(name, ".tj") || EndsWith(name, ".json");
        found = context.templates.emplace(resolved, json ? ReadTj(bytes, resolved, context)
                                                         : ReadTx(bytes, resolved, context)).first;
    }
    return found->second;
}

// The instance's own gid wins, and a template gid of 0 means no tile. Otherwise the template's gid
// is moved into the map's gid range.
void ResolveTemplateGid(Map& map, Object& object, const Template& t, bool instanceHasGid) {
    if (instanceHasGid || t.object.gid == 0) return;
    object.gid = MapTemplateGid(map, t.object.gid, t.hasTileset ? &t.tileset : nullptr);
}

} // namespace detail

bool ParseMap(std::string_view text, bool json, const std::filesystem::path& file, const FileReader& read,
              Map& map, std::string& error) {
    // Reset first so nothing of a previously read map remains in the result.
    map = Map{};
    detail::Context context;
    // Every tileset, template and image must resolve below this folder.
    context.root = file.parent_path().lexically_normal();
    context.read = read;
    map.baseDir = context.root.string();
    map.file = file.string();
    try {
        if (json) detail::ReadTmj(text, file, context, map);
        else detail::ReadTmx(text, file, context, map);
    } catch (const detail::ReadError& e) {
        error = e.what();
        return false;
    } catch (const std::bad_alloc&) {
        error = file.string() + ": too large to read";
        return false;
    }
    if (map.orientation != "orthogonal") {
        error = file.string() + ": the map is " + map.orientation +
                "; only orthogonal maps can be imported (nothing was written)";
        return false;
    }
    return true;
}

} // namespace tiled
