// TMX, TSX and TX files through pugixml.
#include "ReaderCommon.hpp"
#include "TileData.hpp"
#include "level/TileSet.hpp"
#include <pugixml.hpp>
#include <cmath>
#include <cstdlib>

namespace tiled::detail {
namespace {

// Reads Tiled XML map, tileset and template text into Map, Tileset and Template values. Each entry
// point passes the text to Parse, which reports the line of an XML error and checks the root
// element, and then reads it through an Xml helper that holds the file path for error messages and
// the shared Context. Xml's attribute readers return a fallback when an attribute is absent and
// call Bad when it is present but malformed. External tilesets and templates are fetched through
// ExternalTileset and ExternalTemplate with the same Context, each image source is handed to
// Context.Image, and Context.depth bounds the nesting of group layers. A map whose orientation
// isn't orthogonal is read no further than that attribute.
struct Xml {
    const std::filesystem::path& file;
    Context& context;

    // Never returns, so code after a failed check can rely on the value being valid.
    [[noreturn]] void Bad(const std::string& what) const { Fail(file, what); }

    // Parses strictly in base 10. Empty text, trailing characters such as "12px" (end stops at
    // 'p'), or an out-of-range value (errno set) all fail. errno is cleared first because strtoll
    // sets it only on error.
    long long Int(const pugi::xml_node& n, const char* name, long long fallback = 0) const {
        const pugi::xml_attribute a = n.attribute(name);
        if (!a) return fallback;
        const char* text = a.value();
        char* end = nullptr;
        errno = 0;
        const long long v = std::strtoll(text, &end, 10);
        if (end == text || *end || errno) Bad(std::string("attribute ") + name + "=\"" + text + "\" is not a whole number");
        return v;
    }
    // Rejects trailing text, infinities, NaN, and magnitudes above 1e9 before narrowing to float.
    // For example, "1e10" fails and "2.5" gives 2.5f.
    float Float(const pugi::xml_node& n, const char* name, float fallback = 0) const {
        const pugi::xml_attribute a = n.attribute(name);
        if (!a) return fallback;
        const char* text = a.value();
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        if (end == text || *end || !std::isfinite(v) || std::abs(v) > 1e9)
            Bad(std::string("attribute ") + name + "=\"" + text + "\" is not a number");
        return static_cast<float>(v);
    }
    // The fallback goes through the same CheckedCount limit as a parsed value.
    std::uint32_t Count(const pugi::xml_node& n, const char* name, std::uint32_t limit, long long fallback = 0) const {
        return CheckedCount(Int(n, name, fallback), limit, file, name);
    }
    // A present attribute is true only for "1" or "true". Any other text, such as "yes", reads as
    // false instead of failing.
    bool Bool(const pugi::xml_node& n, const char* name, bool fallback) const {
        const pugi::xml_attribute a = n.attribute(name);
        if (!a) return fallback;
        return std::string_view(a.value()) == "1" || std::string_view(a.value()) == "true";
    }
    Colour Col(const pugi::xml_node& n, const char* name, Colour fallback) const {
        const pugi::xml_attribute a = n.attribute(name);
        if (!a) return fallback;
        Colour c;
        if (!ParseColour(a.value(), c)) Bad(std::string("attribute ") + name + "=\"" + a.value() + "\" is not a colour");
        return c;
    }

    // An image's colour key: "ff00ff", as Tiled writes it, or with a '#'.
    std::optional<Colour> Trans(const pugi::xml_node& image) const {
        // Absence gives nullopt, so "no colour key" stays distinct from any colour. Col's fallback
        // is never used here because the attribute was checked first.
        if (!image.attribute("trans")) return std::nullopt;
        return Col(image, "trans", Colour{});
    }

    // Takes the value attribute if it exists, otherwise the element's text. A property whose name
    // is already in out, whether from earlier in this list or copied from a template, is replaced
    // in place and keeps its position. Otherwise it is appended.
    void ReadProperties(const pugi::xml_node& parent, Properties& out) const {
        for (const pugi::xml_node p : parent.child("properties").children("property")) {
            Property prop;
            prop.name = p.attribute("name").value();
            if (p.attribute("type")) prop.type = p.attribute("type").value();
            prop.value = p.attribute("value") ? p.attribute("value").value() : p.text().get();
            bool replaced = false;
            for (Property& q : out)
                if (q.name == prop.name) q = prop, replaced = true;
            if (!replaced) out.push_back(std::move(prop));
        }
    }

    // base is the directory that image sources are handed to Context.Image with. Sizes, spacing
    // and margin are capped by c_maxTileSide, and counts by c_gidMask.
    Tileset ReadTilesetNode(const pugi::xml_node& n, const std::filesystem::path& base) const {
        Tileset t;
        t.baseDir = base.string();
        t.name = n.attribute("name").value();
        t.tileSize = {Count(n, "tilewidth", c_maxTileSide), Count(n, "tileheight", c_maxTileSide)};
        t.spacing = Count(n, "spacing", c_maxTileSide);
        t.margin = Count(n, "margin", c_maxTileSide);
        t.tileCount = Count(n, "tilecount", c_gidMask);
        t.columns = Count(n, "columns", c_gidMask);
        if (n.attribute("objectalignment")) t.objectAlignment = n.attribute("objectalignment").value();
        if (const pugi::xml_node o = n.child("tileoffset"))
            t.tileOffset = {CheckedOffset(Int(o, "x"), c_maxTileSide, file, "tile offset x"),
                            CheckedOffset(Int(o, "y"), c_maxTileSide, file, "tile offset y")};
        if (const pugi::xml_node image = n.child("image")) {
            t.image = image.attribute("source").value();
            t.imageSize = {Count(image, "width", c_maxMapSide), Count(image, "height", c_maxMapSide)};
            t.trans = Trans(image);
            // The source is checked only after the image's size and colour key have been read.
            if (t.image.empty()) Bad("tileset \"" + t.name + "\" has an image without a source (embedded images are not supported)");
            context.Image(file, base, t.image);
        }
        // Runs once spacing, margin, columns and the image size are known.
        DeriveTileCount(t);
        ReadProperties(n, t.properties);
        for (const pugi::xml_node tile : n.children("tile")) {
            const std::uint32_t id = Count(tile, "id", c_gidMask);
            // operator[] creates the entry or reuses it, so two tile elements with the same id are
            // merged into one Tile.
            Tile& d = t.tiles[id];
            if (const pugi::xml_node image = tile.child("image")) {
                d.image = image.attribute("source").value();
                d.imageSize = {Count(image, "width", c_maxMapSide), Count(image, "height", c_maxMapSide)};
                d.trans = Trans(image);
                if (d.image.empty()) Bad("tile " + std::to_string(id) + " of tileset \"" + t.name + "\" has an image without a source");
                context.Image(file, base, d.image);
            }
            ReadProperties(tile, d.properties);
            if (tile.attribute("type")) d.type = tile.attribute("type").value();
            // When both attributes are present, class overrides type.
            if (tile.attribute("class")) d.type = tile.attribute("class").value();
            for (const pugi::xml_node frame : tile.child("animation").children("frame")) {
                // The limit is checked before each push, so a tile holds at most c_maxFrames
                // frames.
                if (d.animation.size() >= rux::TileSet::c_maxFrames) Bad("tile " + std::to_string(id) + " has too many animation frames");
                d.animation.push_back({Count(frame, "tileid", c_gidMask), Int(frame, "duration")});
            }
            if (!d.animation.empty()) {
                d.animated = true;
                // firstFrame is the tile id of the first listed frame.
                d.firstFrame = d.animation.front().tileId;
            }
            for (const pugi::xml_node o : tile.child("objectgroup").children("object")) {
                // Shapes start from a default Object and are bounded by c_maxShapes, checked
                // before each one is added.
                if (d.shapes.size() >= rux::TileSet::c_maxShapes) Bad("tile " + std::to_string(id) + " has too many shapes");
                d.shapes.emplace_back();
                ReadObjectNode(o, d.shapes.back());
            }
        }
        return t;
    }

    // Fills `o` from the element, keeping what it holds for attributes the element lacks
    // (a template's values). Returns whether the element set a gid.
    bool ReadObjectNode(const pugi::xml_node& n, Object& o) const {
        // Each read uses the object's current value as its fallback, so attributes missing here
        // keep the template's values.
        o.id = static_cast<std::uint32_t>(Int(n, "id", o.id));
        if (n.attribute("name")) o.name = n.attribute("name").value();
        if (n.attribute("type")) o.type = n.attribute("type").value();
        // When both attributes are present, class overrides type.
        if (n.attribute("class")) o.type = n.attribute("class").value();
        o.x = Float(n, "x", o.x);
        o.y = Float(n, "y", o.y);
        o.width = Float(n, "width", o.width);
        o.height = Float(n, "height", o.height);
        o.rotation = Float(n, "rotation", o.rotation);
        o.visible = Bool(n, "visible", o.visible);
        const bool hasGid = bool(n.attribute("gid"));
        if (hasGid) {
            const long long gid = Int(n, "gid");
            // Any value that fits in 32 bits is kept whole, including its high bits. Negative
            // values and values above that are rejected.
            if (gid < 0 || gid > 0xffffffffLL) Bad("object gid " + std::to_string(gid) + " is not a tile id");
            o.gid = static_cast<std::uint32_t>(gid);
            o.shape = Object::Shape::Tile;
        }
        // Later checks override earlier ones. Text beats polygon and polyline, which beat point,
        // which beats ellipse, which beats a gid. For example, an object with a gid and an ellipse
        // child becomes an Ellipse.
        if (n.child("ellipse")) o.shape = Object::Shape::Ellipse;
        if (n.child("point")) o.shape = Object::Shape::Point;
        for (const char* kind : {"polygon", "polyline"}) {
            const pugi::xml_node poly = n.child(kind);
            if (!poly) continue;
            // Index 4 is 'g' in "polygon" and 'l' in "polyline".
            o.shape = kind[4] == 'g' ? Object::Shape::Polygon : Object::Shape::Polyline;
            // Cleared so the points of a template aren't mixed with the instance's own.
            o.points.clear();
            const std::string text = poly.attribute("points").value();
            const char* p = text.c_str();
            // Reads comma-separated pairs divided by spaces. For example, "0,0 32,0 32,16" gives
            // three points, and trailing spaces end the loop cleanly. A missing comma or an empty
            // number fails.
            while (*p) {
                char* end = nullptr;
                const double x = std::strtod(p, &end);
                if (end == p || *end != ',') Bad("object " + std::to_string(o.id) + " has malformed points");
                p = end + 1;
                const double y = std::strtod(p, &end);
                // The finiteness of x is checked here together with y, after both are read.
                if (end == p || !std::isfinite(x) || !std::isfinite(y)) Bad("object " + std::to_string(o.id) + " has malformed points");
                o.points.push_back({float(x), float(y)});
                p = end;
                while (*p == ' ') ++p;
            }
        }
        if (const pugi::xml_node t = n.child("text")) {
            o.shape = Object::Shape::Text;
            Text& x = o.text;
            x.text = t.text().get();
            if (t.attribute("fontfamily")) x.fontFamily = t.attribute("fontfamily").value();
            // The pixel size is capped at 4096 through CheckedCount, starting from the template's
            // value.
            x.pixelSize = int(CheckedCount(Int(t, "pixelsize", x.pixelSize), 4096, file, "pixelsize"));
            x.wrap = Bool(t, "wrap", x.wrap);
            x.bold = Bool(t, "bold", x.bold);
            x.italic = Bool(t, "italic", x.italic);
            x.underline = Bool(t, "underline", x.underline);
            x.strikeout = Bool(t, "strikeout", x.strikeout);
            x.colour = Col(t, "color", x.colour);
            if (t.attribute("halign")) x.hAlign = t.attribute("halign").value();
            if (t.attribute("valign")) x.vAlign = t.attribute("valign").value();
        }
        // Properties are merged over any copied from a template, by name.
        ReadProperties(n, o.properties);
        return hasGid;
    }

    // Opacity is clamped rather than rejected, so "1.5" becomes 1. hasTint records whether the
    // attribute exists, because Col alone returns Colour{} when it is absent.
    void ReadLayerCommon(const pugi::xml_node& n, Layer& l) const {
        l.id = static_cast<std::uint32_t>(Int(n, "id"));
        l.name = n.attribute("name").value();
        l.visible = Bool(n, "visible", true);
        l.opacity = std::clamp(Float(n, "opacity", 1), 0.f, 1.f);
        l.hasTint = bool(n.attribute("tintcolor"));
        l.tint = Col(n, "tintcolor", Colour{});
        l.offset = {Float(n, "offsetx"), Float(n, "offsety")};
        l.locked = Bool(n, "locked", false);
        l.parallax = {Float(n, "parallaxx", 1), Float(n, "parallaxy", 1)};
        ReadProperties(n, l.properties);
    }

    // Depth rises on entry and falls on return, so it counts nested groups. Children that aren't
    // layers, such as the map's tileset and properties elements, are skipped by the final else.
    void ReadLayers(const pugi::xml_node& parent, std::vector<Layer>& out, Map& map) const {
        if (++context.depth > c_maxDepth) Bad("group layers are nested too deeply");
        for (const pugi::xml_node n : parent.children()) {
            const std::string_view kind = n.name();
            Layer l;
            if (kind == "layer") {
                l.kind = Layer::Kind::Tiles;
                ReadLayerCommon(n, l);
                ReadTileLayer(n, l, map);
            } else if (kind == "objectgroup") {
                l.kind = Layer::Kind::Objects;
                ReadLayerCommon(n, l);
                l.colour = Col(n, "color", l.colour);
                if (n.attribute("draworder")) l.drawOrder = n.attribute("draworder").value();
                for (const pugi::xml_node o : n.children("object")) {
                    Object object;
                    bool hasGid = false;
                    const Template* t = nullptr;
                    // A templated object starts as a copy of the template's object. templateFile
                    // is set again after the copy because the assignment overwrote it.
                    if (o.attribute("template")) {
                        object.templateFile = o.attribute("template").value();
                        t = &ExternalTemplate(context, file, object.templateFile);
                        object = t->object;
                        object.templateFile = o.attribute("template").value();
                    }
                    // Attributes on the instance then overlay the template's values, and hasGid
                    // tells the template step whether the instance chose its own tile.
                    hasGid = ReadObjectNode(o, object);
                    if (t) ResolveTemplateGid(map, object, *t, hasGid);
                    l.objects.push_back(std::move(object));
                }
            } else if (kind == "imagelayer") {
                l.kind = Layer::Kind::Image;
                ReadLayerCommon(n, l);
                l.repeatX = Bool(n, "repeatx", false);
                l.repeatY = Bool(n, "repeaty", false);
                if (const pugi::xml_node image = n.child("image")) {
                    l.image = image.attribute("source").value();
                    l.trans = Trans(image);
                    // Image layers resolve against the map file's directory. An empty source is
                    // skipped rather than rejected, unlike in tilesets.
                    if (!l.image.empty()) context.Image(file, file.parent_path(), l.image);
                }
            } else if (kind == "group") {
                l.kind = Layer::Kind::Group;
                ReadLayerCommon(n, l);
                ReadLayers(n, l.layers, map);
            } else {
                continue;
            }
            out.push_back(std::move(l));
        }
        --context.depth;
    }

    // Encoding and compression are read once from data and shared by every chunk. Chunked data
    // returns after MergeChunks, and fixed data defaults its size to the map's.
    void ReadTileLayer(const pugi::xml_node& n, Layer& l, Map& map) const {
        const pugi::xml_node data = n.child("data");
        const std::string encoding = data.attribute("encoding").value();
        const std::string compression = data.attribute("compression").value();
        std::string error;
        auto decode = [&](const pugi::xml_node& from, std::size_t count, std::vector<std::uint32_t>& gids) {
            if (!DecodeTileData(from.text().get(), encoding, compression, count, gids, error))
                Bad("layer \"" + l.name + "\": " + error);
        };
        if (data.child("chunk")) {
            std::vector<Chunk> chunks;
            for (const pugi::xml_node c : data.children("chunk")) {
                Chunk chunk;
                chunk.at = {CheckedOffset(Int(c, "x"), c_maxMapSide, file, "chunk x"),
                            CheckedOffset(Int(c, "y"), c_maxMapSide, file, "chunk y")};
                chunk.size = {Count(c, "width", 1024), Count(c, "height", 1024)};
                // Each chunk side is capped at 1024, so a chunk decodes at most 1024 × 1024 gids.
                decode(c, std::size_t(chunk.size.x) * chunk.size.y, chunk.gids);
                chunks.push_back(std::move(chunk));
            }
            MergeChunks(l, chunks, file);
            return;
        }
        l.size = {Count(n, "width", c_maxMapSide, map.size.x), Count(n, "height", c_maxMapSide, map.size.y)};
        // The product is taken in 64 bits, so two large sides can't wrap around before the
        // comparison.
        if (std::uint64_t(l.size.x) * l.size.y > c_maxMapCells)
            Bad("layer \"" + l.name + "\" declares " + std::to_string(l.size.x) + " x " + std::to_string(l.size.y) +
                " tiles, more than can be read");
        // A missing data element is reported only after the declared size passes its check.
        if (!data) Bad("layer \"" + l.name + "\" has no data");
        decode(data, std::size_t(l.size.x) * l.size.y, l.gids);
    }
};

// Returns the document by value because root points into it. Callers keep the returned document
// alive for as long as they read through root.
pugi::xml_document Parse(std::string_view text, const std::filesystem::path& file, pugi::xml_node& root, const char* rootName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        const std::size_t at = std::min<std::size_t>(std::size_t(std::max<std::ptrdiff_t>(result.offset, 0)), text.size());
        const std::size_t line = 1 + std::size_t(std::count(text.begin(), text.begin() + std::ptrdiff_t(at), '\n'));
        Fail(file, std::string("malformed XML at line ") + std::to_string(line) + ": " + result.description());
    }
    root = doc.child(rootName);
    if (!root) Fail(file, std::string("not a Tiled file: no <") + rootName + "> element");
    return doc;
}

} // namespace

void ReadTmx(std::string_view text, const std::filesystem::path& file, Context& context, Map& map) {
    pugi::xml_node root;
    const pugi::xml_document doc = Parse(text, file, root, "map");
    const Xml xml{file, context};
    if (root.attribute("orientation")) map.orientation = root.attribute("orientation").value();
    // Other orientations return here, leaving every later field of the map as the caller gave it.
    if (map.orientation != "orthogonal") return;
    if (root.attribute("renderorder")) map.renderOrder = root.attribute("renderorder").value();
    map.infinite = xml.Bool(root, "infinite", false);
    map.size = {xml.Count(root, "width", c_maxMapSide), xml.Count(root, "height", c_maxMapSide)};
    map.tileSize = {xml.Count(root, "tilewidth", c_maxTileSide), xml.Count(root, "tileheight", c_maxTileSide)};
    if (map.tileSize.x == 0 || map.tileSize.y == 0) xml.Bad("the map's tile size is zero");
    map.hasBackground = bool(root.attribute("backgroundcolor"));
    map.background = xml.Col(root, "backgroundcolor", Colour{});
    map.parallaxOrigin = {xml.Float(root, "parallaxoriginx"), xml.Float(root, "parallaxoriginy")};
    xml.ReadProperties(root, map.properties);
    for (const pugi::xml_node t : root.children("tileset")) {
        // firstgid defaults to 1, and an explicit 0 is rejected.
        const std::uint32_t firstGid = xml.Count(t, "firstgid", c_gidMask, 1);
        if (firstGid == 0) xml.Bad("a tileset's firstgid is 0");
        if (t.attribute("source")) {
            map.tilesets.push_back(ExternalTileset(context, file, t.attribute("source").value(), firstGid));
        } else {
            // An embedded tileset resolves its images against the map file's own directory.
            Tileset set = xml.ReadTilesetNode(t, file.parent_path());
            set.firstGid = firstGid;
            map.tilesets.push_back(std::move(set));
        }
    }
    // Layers are read after all tilesets, so the map passed to ResolveTemplateGid already holds
    // them.
    xml.ReadLayers(root, map.layers, map);
}

Tileset ReadTsx(std::string_view text, const std::filesystem::path& file, Context& context) {
    pugi::xml_node root;
    const pugi::xml_document doc = Parse(text, file, root, "tileset");
    return Xml{file, context}.ReadTilesetNode(root, file.parent_path());
}

Template ReadTx(std::string_view text, const std::filesystem::path& file, Context& context) {
    pugi::xml_node root;
    const pugi::xml_document doc = Parse(text, file, root, "template");
    const Xml xml{file, context};
    Template t;
    if (const pugi::xml_node set = root.child("tileset")) {
        // A template's tileset must be external, and its firstgid defaults to 1.
        if (!set.attribute("source")) xml.Bad("a template's tileset must be an external file");
        t.tileset = ExternalTileset(context, file, set.attribute("source").value(), xml.Count(set, "firstgid", c_gidMask, 1));
        t.hasTileset = true;
    }
    const pugi::xml_node object = root.child("object");
    if (!object) xml.Bad("the template holds no object");
    // The template's object is read into a default Object, so there are no earlier values for
    // missing attributes to keep.
    xml.ReadObjectNode(object, t.object);
    return t;
}

} // namespace tiled::detail
