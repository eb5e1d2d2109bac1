// Tiled JSON (.tmj, .tsj, .tj) through nlohmann::json.
#include "ReaderCommon.hpp"
#include "TileData.hpp"
#include "level/TileSet.hpp"
#include <nlohmann/json.hpp>
#include <cmath>

namespace tiled::detail {
namespace {

using nlohmann::json;

// Reads Tiled JSON nodes for one file. Every getter returns the fallback for a key that is absent
// or null and throws through Fail on a wrong type, so callers never check types themselves.
struct Js {
    const std::filesystem::path& file;
    Context& context;

    // Declared noreturn, so callers need no value or return after a call to it.
    [[noreturn]] void Bad(const std::string& what) const { Fail(file, what); }

    // A null value counts as absent, so {"name": null} takes the caller's fallback. A node that is
    // not an object, such as a number in a list of tiles, throws instead of returning nullptr.
    const json* Get(const json& j, const char* key) const {
        if (!j.is_object()) Bad(std::string("expected an object holding \"") + key + "\"");
        const auto it = j.find(key);
        return it == j.end() || it->is_null() ? nullptr : &*it;
    }
    double Number(const json& j, const char* key, double fallback) const {
        const json* v = Get(j, key);
        if (!v) return fallback;
        if (!v->is_number()) Bad(std::string("\"") + key + "\" is not a number");
        const double d = v->get<double>();
        // Finite values up to 1e9 in magnitude are accepted; 2e9 or NaN is refused.
        if (!std::isfinite(d) || std::abs(d) > 1e9) Bad(std::string("\"") + key + "\" is out of range");
        return d;
    }
    // Signed integers pass as they are. Unsigned ones pass only up to 0xffffffff, so an id
    // carrying flag bits, such as 2147483649, still fits. Floats such as 3.0 are refused.
    long long Int(const json& j, const char* key, long long fallback = 0) const {
        const json* v = Get(j, key);
        if (!v) return fallback;
        if (v->is_number_integer()) return v->get<long long>();
        if (v->is_number_unsigned() && v->get<unsigned long long>() <= 0xffffffffull) return v->get<long long>();
        Bad(std::string("\"") + key + "\" is not a whole number");
    }
    // The range check is left to CheckedCount with the given limit; an absent key yields the
    // fallback, 0 unless stated.
    std::uint32_t Count(const json& j, const char* key, std::uint32_t limit, long long fallback = 0) const {
        return CheckedCount(Int(j, key, fallback), limit, file, key);
    }
    std::string Str(const json& j, const char* key, const std::string& fallback = "") const {
        const json* v = Get(j, key);
        if (!v) return fallback;
        if (!v->is_string()) Bad(std::string("\"") + key + "\" is not a string");
        return v->get<std::string>();
    }
    bool Bool(const json& j, const char* key, bool fallback) const {
        const json* v = Get(j, key);
        if (!v) return fallback;
        if (!v->is_boolean()) Bad(std::string("\"") + key + "\" is not true or false");
        return v->get<bool>();
    }
    Colour Col(const json& j, const char* key, Colour fallback) const {
        const json* v = Get(j, key);
        if (!v) return fallback;
        Colour c;
        if (!v->is_string() || !ParseColour(v->get<std::string>(), c)) Bad(std::string("\"") + key + "\" is not a colour");
        return c;
    }
    // An absent key yields one shared empty array, so loops over a missing list simply run zero
    // times.
    const json& Array(const json& j, const char* key) const {
        static const json empty = json::array();
        const json* v = Get(j, key);
        if (!v) return empty;
        if (!v->is_array()) Bad(std::string("\"") + key + "\" is not a list");
        return *v;
    }

    // A property whose name is already in `out` replaces it in place. This is how an object's own
    // properties override those copied from its template while keeping the template's order.
    void ReadProperties(const json& parent, Properties& out) const {
        for (const json& p : Array(parent, "properties")) {
            Property prop;
            prop.name = Str(p, "name");
            prop.type = Str(p, "type", "string");
            const json* v = Get(p, "value");
            if (!v) prop.value.clear();
            else if (v->is_string()) prop.value = v->get<std::string>();
            else if (v->is_boolean()) prop.value = v->get<bool>() ? "true" : "false";
            else if (v->is_number_integer() || v->is_number_unsigned()) prop.value = std::to_string(v->get<long long>());
            else if (v->is_number()) prop.value = std::to_string(v->get<double>());
            else prop.value.clear(); // class values: their members are not kept
            bool replaced = false;
            for (Property& q : out)
                if (q.name == prop.name) q = prop, replaced = true;
            if (!replaced) out.push_back(std::move(prop));
        }
    }

    // `base` is the folder that the tileset's relative image paths start from; each image path is
    // passed to the context together with it.
    Tileset ReadTilesetNode(const json& n, const std::filesystem::path& base) const {
        Tileset t;
        t.baseDir = base.string();
        t.name = Str(n, "name");
        t.tileSize = {Count(n, "tilewidth", c_maxTileSide), Count(n, "tileheight", c_maxTileSide)};
        t.spacing = Count(n, "spacing", c_maxTileSide);
        t.margin = Count(n, "margin", c_maxTileSide);
        // Tile count and columns may reach c_gidMask, the largest id a global tile id can hold.
        t.tileCount = Count(n, "tilecount", c_gidMask);
        t.columns = Count(n, "columns", c_gidMask);
        t.objectAlignment = Str(n, "objectalignment", t.objectAlignment);
        if (const json* o = Get(n, "tileoffset"))
            t.tileOffset = {CheckedOffset(Int(*o, "x"), c_maxTileSide, file, "tile offset x"),
                            CheckedOffset(Int(*o, "y"), c_maxTileSide, file, "tile offset y")};
        t.image = Str(n, "image");
        if (!t.image.empty()) {
            // The image size and colour key are read only when an atlas image is named.
            t.imageSize = {Count(n, "imagewidth", c_maxMapSide), Count(n, "imageheight", c_maxMapSide)};
            if (Get(n, "transparentcolor")) t.trans = Col(n, "transparentcolor", Colour{});
            context.Image(file, base, t.image);
        }
        // Runs after the tile size, spacing, margin, columns and image size above are set.
        DeriveTileCount(t);
        ReadProperties(n, t.properties);
        for (const json& tile : Array(n, "tiles")) {
            const std::uint32_t id = Count(tile, "id", c_gidMask);
            // operator[] creates the entry on first use, so a second entry with the same id writes
            // into the same Tile and its values win.
            Tile& d = t.tiles[id];
            d.image = Str(tile, "image");
            if (!d.image.empty()) {
                d.imageSize = {Count(tile, "imagewidth", c_maxMapSide), Count(tile, "imageheight", c_maxMapSide)};
                context.Image(file, base, d.image);
            }
            ReadProperties(tile, d.properties);
            d.type = Str(tile, "type", d.type);
            // "class" is read after "type", so when both are present "class" wins; a missing key
            // keeps the earlier value.
            d.type = Str(tile, "class", d.type);
            for (const json& frame : Array(tile, "animation")) {
                // Checked before each push, so at most c_maxFrames frames are kept and one more is
                // an error.
                if (d.animation.size() >= rux::TileSet::c_maxFrames) Bad("tile " + std::to_string(id) + " has too many animation frames");
                d.animation.push_back({Count(frame, "tileid", c_gidMask), Int(frame, "duration")});
            }
            if (!d.animation.empty()) {
                d.animated = true;
                // The first frame's tile id: frames showing tiles 7, 8 and 9 give 7.
                d.firstFrame = d.animation.front().tileId;
            }
            if (const json* group = Get(tile, "objectgroup"))
                for (const json& o : Array(*group, "objects")) {
                    if (d.shapes.size() >= rux::TileSet::c_maxShapes) Bad("tile " + std::to_string(id) + " has too many shapes");
                    d.shapes.emplace_back();
                    // Collision shapes go through the same reader as map objects, so a gid makes a
                    // shape a tile shape here too.
                    ReadObjectNode(o, d.shapes.back());
                }
        }
        return t;
    }

    // Fields that n leaves out keep o's current values, which lets a template's object serve as
    // the defaults. Returns whether n itself names a gid.
    bool ReadObjectNode(const json& n, Object& o) const {
        o.id = static_cast<std::uint32_t>(CheckedCount(Int(n, "id", o.id), c_gidMask, file, "id"));
        o.name = Str(n, "name", o.name);
        o.type = Str(n, "type", o.type);
        o.type = Str(n, "class", o.type);
        o.x = float(Number(n, "x", o.x));
        o.y = float(Number(n, "y", o.y));
        o.width = float(Number(n, "width", o.width));
        o.height = float(Number(n, "height", o.height));
        o.rotation = float(Number(n, "rotation", o.rotation));
        o.visible = Bool(n, "visible", o.visible);
        const bool hasGid = Get(n, "gid") != nullptr;
        if (hasGid) {
            const long long gid = Int(n, "gid");
            // Int already refused values above 0xffffffff; this refuses negatives. The flag bits
            // stay in o.gid.
            if (gid < 0 || gid > 0xffffffffLL) Bad("object gid " + std::to_string(gid) + " is not a tile id");
            o.gid = static_cast<std::uint32_t>(gid);
            o.shape = Object::Shape::Tile;
        }
        // Each later check overrides the one before: an object with both a gid and "ellipse" ends
        // as an ellipse, and "text" beats everything.
        if (Bool(n, "ellipse", false)) o.shape = Object::Shape::Ellipse;
        if (Bool(n, "point", false)) o.shape = Object::Shape::Point;
        for (const char* kind : {"polygon", "polyline"}) {
            if (!Get(n, kind)) continue;
            // kind[4] is 'g' in "polygon" and 'l' in "polyline". When both keys appear, the
            // polyline is read second and wins.
            o.shape = kind[4] == 'g' ? Object::Shape::Polygon : Object::Shape::Polyline;
            o.points.clear();
            for (const json& p : Array(n, kind)) o.points.push_back({float(Number(p, "x", 0)), float(Number(p, "y", 0))});
        }
        if (const json* t = Get(n, "text")) {
            o.shape = Object::Shape::Text;
            Text& x = o.text;
            x.text = Str(*t, "text", x.text);
            x.fontFamily = Str(*t, "fontfamily", x.fontFamily);
            // The pixel size is limited to 4096.
            x.pixelSize = int(CheckedCount(Int(*t, "pixelsize", x.pixelSize), 4096, file, "pixelsize"));
            x.wrap = Bool(*t, "wrap", x.wrap);
            x.bold = Bool(*t, "bold", x.bold);
            x.italic = Bool(*t, "italic", x.italic);
            x.underline = Bool(*t, "underline", x.underline);
            x.strikeout = Bool(*t, "strikeout", x.strikeout);
            x.colour = Col(*t, "color", x.colour);
            x.hAlign = Str(*t, "halign", x.hAlign);
            x.vAlign = Str(*t, "valign", x.vAlign);
        }
        ReadProperties(n, o.properties);
        return hasGid;
    }

    // Tile ids come either as a plain JSON list or as a string that DecodeTileData decodes with
    // the layer's encoding and compression. In both cases exactly `count` ids must be present.
    void Decode(const json& holder, const std::string& layerName, const std::string& encoding,
                const std::string& compression, std::size_t count, std::vector<std::uint32_t>& gids) const {
        const json* data = Get(holder, "data");
        if (!data) Bad("layer \"" + layerName + "\" has no data");
        if (data->is_array()) {
            if (data->size() != count)
                Bad("layer \"" + layerName + "\": tile data holds " + std::to_string(data->size()) +
                    " ids where the layer's size asks for " + std::to_string(count));
            gids.resize(count);
            for (std::size_t i = 0; i < count; ++i) {
                const json& v = (*data)[i];
                // Only non-negative integers up to 0xffffffff are accepted; -1 and 1.0 are both
                // refused.
                if (!v.is_number_unsigned() || v.get<unsigned long long>() > 0xffffffffull)
                    Bad("layer \"" + layerName + "\": tile data holds something other than tile ids");
                gids[i] = static_cast<std::uint32_t>(v.get<unsigned long long>());
            }
            return;
        }
        if (!data->is_string()) Bad("layer \"" + layerName + "\": data is neither a list nor a string");
        std::string error;
        if (!DecodeTileData(data->get_ref<const std::string&>(), encoding, compression, count, gids, error))
            Bad("layer \"" + layerName + "\": " + error);
    }

    void ReadLayerCommon(const json& n, Layer& l) const {
        l.id = static_cast<std::uint32_t>(CheckedCount(Int(n, "id"), c_gidMask, file, "id"));
        l.name = Str(n, "name");
        l.visible = Bool(n, "visible", true);
        // Clamped rather than refused, so 1.5 becomes 1 and -0.2 becomes 0.
        l.opacity = std::clamp(float(Number(n, "opacity", 1)), 0.f, 1.f);
        // Records whether the key is present, because the tint falls back to white when it is
        // absent.
        l.hasTint = Get(n, "tintcolor") != nullptr;
        l.tint = Col(n, "tintcolor", Colour{});
        l.offset = {float(Number(n, "offsetx", 0)), float(Number(n, "offsety", 0))};
        l.locked = Bool(n, "locked", false);
        l.parallax = {float(Number(n, "parallaxx", 1)), float(Number(n, "parallaxy", 1))};
        ReadProperties(n, l.properties);
    }

    void ReadLayers(const json& parent, std::vector<Layer>& out, Map& map) const {
        // The depth rises on entry and falls on exit, so it counts the current nesting of group
        // layers; more than c_maxDepth stops the read.
        if (++context.depth > c_maxDepth) Bad("group layers are nested too deeply");
        for (const json& n : Array(parent, "layers")) {
            const std::string kind = Str(n, "type");
            Layer l;
            // Common fields are read before the type is examined, so a malformed field is reported
            // even for an unknown layer type.
            ReadLayerCommon(n, l);
            if (kind == "tilelayer") {
                l.kind = Layer::Kind::Tiles;
                const std::string encoding = Str(n, "encoding", "csv");
                const std::string compression = Str(n, "compression");
                // Chunked data, as in infinite maps. Each chunk is at most 1024 x 1024 and placed
                // within c_maxMapSide, and MergeChunks joins the chunks into the layer's origin,
                // size and ids.
                if (Get(n, "chunks")) {
                    std::vector<Chunk> chunks;
                    for (const json& c : Array(n, "chunks")) {
                        Chunk chunk;
                        chunk.at = {CheckedOffset(Int(c, "x"), c_maxMapSide, file, "chunk x"),
                                    CheckedOffset(Int(c, "y"), c_maxMapSide, file, "chunk y")};
                        chunk.size = {Count(c, "width", 1024), Count(c, "height", 1024)};
                        // A 16 x 16 chunk expects 256 ids; the product is taken in size_t.
                        Decode(c, l.name, encoding, compression, std::size_t(chunk.size.x) * chunk.size.y, chunk.gids);
                        chunks.push_back(std::move(chunk));
                    }
                    MergeChunks(l, chunks, file);
                } else {
                    // Width and height default to the map's size when the layer leaves them out.
                    l.size = {Count(n, "width", c_maxMapSide, map.size.x), Count(n, "height", c_maxMapSide, map.size.y)};
                    // Multiplied in 64 bits so the product cannot wrap: 65536 x 65536 = 4294967296
                    // exceeds the cell limit and is refused.
                    if (std::uint64_t(l.size.x) * l.size.y > c_maxMapCells)
                        Bad("layer \"" + l.name + "\" declares " + std::to_string(l.size.x) + " x " +
                            std::to_string(l.size.y) + " tiles, more than can be read");
                    Decode(n, l.name, encoding, compression, std::size_t(l.size.x) * l.size.y, l.gids);
                }
            } else if (kind == "objectgroup") {
                l.kind = Layer::Kind::Objects;
                l.colour = Col(n, "color", l.colour);
                l.drawOrder = Str(n, "draworder", l.drawOrder);
                for (const json& o : Array(n, "objects")) {
                    Object object;
                    const Template* t = nullptr;
                    const std::string templateFile = Str(o, "template");
                    if (!templateFile.empty()) {
                        // The template's object is copied first and the object's own fields are
                        // read over it; the template path is kept as written.
                        t = &ExternalTemplate(context, file, templateFile);
                        object = t->object;
                        object.templateFile = templateFile;
                    }
                    const bool hasGid = ReadObjectNode(o, object);
                    // Receives hasGid, so that a gid the object names itself is told apart from
                    // one copied from the template.
                    if (t) ResolveTemplateGid(map, object, *t, hasGid);
                    l.objects.push_back(std::move(object));
                }
            } else if (kind == "imagelayer") {
                l.kind = Layer::Kind::Image;
                l.image = Str(n, "image");
                if (Get(n, "transparentcolor")) l.trans = Col(n, "transparentcolor", Colour{});
                l.repeatX = Bool(n, "repeatx", false);
                l.repeatY = Bool(n, "repeaty", false);
                // Image layer paths start from the map's folder, whereas tileset images start from
                // their tileset's base.
                if (!l.image.empty()) context.Image(file, file.parent_path(), l.image);
            } else if (kind == "group") {
                l.kind = Layer::Kind::Group;
                // The recursion shares context.depth with its caller.
                ReadLayers(n, l.layers, map);
            } else {
                Bad("unknown layer type \"" + kind + "\"");
            }
            out.push_back(std::move(l));
        }
        --context.depth;
    }
};

// A syntax error and a non-object document both end in Fail with the file named, so no value is
// returned on those paths.
json Parse(std::string_view text, const std::filesystem::path& file) {
    try {
        json j = json::parse(text.begin(), text.end());
        if (!j.is_object()) Fail(file, "not a Tiled JSON file: the document is not an object");
        return j;
    } catch (const json::exception& e) {
        Fail(file, std::string("malformed JSON: ") + e.what());
    }
}

} // namespace

void ReadTmj(std::string_view text, const std::filesystem::path& file, Context& context, Map& map) {
    const json root = Parse(text, file);
    const Js js{file, context};
    // json::exception from the getters' conversions becomes a message naming the file; failures
    // raised through Fail pass on as they are.
    try {
        const std::string type = js.Str(root, "type", "map");
        if (type != "map") js.Bad("not a Tiled map (type \"" + type + "\")");
        map.orientation = js.Str(root, "orientation", map.orientation);
        // Other orientations return at once, leaving every other field of `map` at its defaults.
        if (map.orientation != "orthogonal") return;
        map.renderOrder = js.Str(root, "renderorder", map.renderOrder);
        map.infinite = js.Bool(root, "infinite", false);
        map.size = {js.Count(root, "width", c_maxMapSide), js.Count(root, "height", c_maxMapSide)};
        map.tileSize = {js.Count(root, "tilewidth", c_maxTileSide), js.Count(root, "tileheight", c_maxTileSide)};
        // Zero in either direction is refused.
        if (map.tileSize.x == 0 || map.tileSize.y == 0) js.Bad("the map's tile size is zero");
        map.hasBackground = js.Get(root, "backgroundcolor") != nullptr;
        map.background = js.Col(root, "backgroundcolor", Colour{});
        map.parallaxOrigin = {float(js.Number(root, "parallaxoriginx", 0)), float(js.Number(root, "parallaxoriginy", 0))};
        js.ReadProperties(root, map.properties);
        for (const json& t : js.Array(root, "tilesets")) {
            // An absent firstgid defaults to 1; an explicit 0 is refused.
            const std::uint32_t firstGid = js.Count(t, "firstgid", c_gidMask, 1);
            if (firstGid == 0) js.Bad("a tileset's firstgid is 0");
            const std::string source = js.Str(t, "source");
            if (!source.empty()) {
                // External tilesets are read through the context with this first gid. Embedded
                // ones take the map's folder as their base.
                map.tilesets.push_back(ExternalTileset(context, file, source, firstGid));
            } else {
                Tileset set = js.ReadTilesetNode(t, file.parent_path());
                set.firstGid = firstGid;
                map.tilesets.push_back(std::move(set));
            }
        }
        js.ReadLayers(root, map.layers, map);
    } catch (const json::exception& e) {
        js.Bad(std::string("unexpected JSON content: ") + e.what());
    }
}

Tileset ReadTsj(std::string_view text, const std::filesystem::path& file, Context& context) {
    const json root = Parse(text, file);
    try {
        // The tileset's relative paths start from the folder of its own .tsj file.
        return Js{file, context}.ReadTilesetNode(root, file.parent_path());
    } catch (const json::exception& e) {
        Fail(file, std::string("unexpected JSON content: ") + e.what());
    }
}

Template ReadTj(std::string_view text, const std::filesystem::path& file, Context& context) {
    const json root = Parse(text, file);
    const Js js{file, context};
    Template t;
    try {
        // A template's tileset must be an external file; its firstgid defaults to 1.
        if (const json* set = js.Get(root, "tileset")) {
            const std::string source = js.Str(*set, "source");
            if (source.empty()) js.Bad("a template's tileset must be an external file");
            t.tileset = ExternalTileset(context, file, source, js.Count(*set, "firstgid", c_gidMask, 1));
            t.hasTileset = true;
        }
        const json* object = js.Get(root, "object");
        // A template without an object is refused, because its object is what objects made from it
        // copy.
        if (!object) js.Bad("the template holds no object");
        js.ReadObjectNode(*object, t.object);
    } catch (const json::exception& e) {
        js.Bad(std::string("unexpected JSON content: ") + e.what());
    }
    return t;
}

} // namespace tiled::detail
