// TMX and TSX text through pugixml.
#include "ReaderCommon.hpp"
#include "TiledExport.hpp"
#include "TileData.hpp"
#include <pugixml.hpp>
#include <sstream>

namespace tiled {
namespace {

struct StringWriter : pugi::xml_writer {
    std::string text;
    void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

// Serialises the whole document, including the XML declaration node the callers append first, with
// one-space indentation and UTF-8, then moves the collected text out of the writer instead of
// copying it.
std::string Save(const pugi::xml_document& doc) {
    StringWriter w;
    doc.save(w, " ", pugi::format_default, pugi::encoding_utf8);
    return std::move(w.text);
}

// Uses the classic locale so the decimal separator is always '.', whatever the global locale. Nine
// significant digits are enough for a float to read back as the same value, e.g. 0.1f becomes
// "0.100000001" and 16.f becomes "16".
std::string Num(float v) {
    std::ostringstream s;
    s.imbue(std::locale::classic());
    s.precision(9);
    s << v;
    return s.str();
}

// Writes nothing for an empty list, so no empty properties element appears. The type attribute is
// left out for "string". A value holding a newline goes in as element text, because XML attribute
// normalisation would turn its newlines into spaces when the file is read back.
void WriteProperties(pugi::xml_node parent, const tiled::Properties& props) {
    if (props.empty()) return;
    pugi::xml_node list = parent.append_child("properties");
    for (const Property& p : props) {
        pugi::xml_node n = list.append_child("property");
        n.append_attribute("name") = p.name.c_str();
        if (p.type != "string") n.append_attribute("type") = p.type.c_str();
        if (p.value.find('\n') != std::string::npos) n.text() = p.value.c_str();
        else n.append_attribute("value") = p.value.c_str();
    }
}

// Declared ahead because TilesetBody writes each tile's collision shapes through it.
void Object(pugi::xml_node parent, const tiled::Object& o);

// Fills a tileset element for both an embedded map tileset and a standalone TSX file. Defaults are
// left out: spacing and margin of 0, alignment "unspecified" and a (0, 0) tile offset. The child
// order is tileoffset, properties, image, then one tile element for each entry in t.tiles, in that
// container's iteration order.
void TilesetBody(pugi::xml_node n, const Tileset& t) {
    n.append_attribute("name") = t.name.c_str();
    n.append_attribute("tilewidth") = t.tileSize.x;
    n.append_attribute("tileheight") = t.tileSize.y;
    if (t.spacing) n.append_attribute("spacing") = t.spacing;
    if (t.margin) n.append_attribute("margin") = t.margin;
    n.append_attribute("tilecount") = t.tileCount;
    n.append_attribute("columns") = t.columns;
    if (t.objectAlignment != "unspecified") n.append_attribute("objectalignment") = t.objectAlignment.c_str();
    if (t.tileOffset != sf::Vector2i(0, 0)) {
        pugi::xml_node offset = n.append_child("tileoffset");
        offset.append_attribute("x") = t.tileOffset.x;
        offset.append_attribute("y") = t.tileOffset.y;
    }
    WriteProperties(n, t.properties);
    if (!t.image.empty()) {
        pugi::xml_node image = n.append_child("image");
        image.append_attribute("source") = t.image.c_str();
        image.append_attribute("width") = t.imageSize.x;
        image.append_attribute("height") = t.imageSize.y;
    }
    for (const auto& [id, tile] : t.tiles) {
        pugi::xml_node e = n.append_child("tile");
        e.append_attribute("id") = id;
        if (!tile.type.empty()) e.append_attribute("type") = tile.type.c_str();
        WriteProperties(e, tile.properties);
        if (!tile.image.empty()) {
            pugi::xml_node image = e.append_child("image");
            image.append_attribute("width") = tile.imageSize.x;
            image.append_attribute("height") = tile.imageSize.y;
            image.append_attribute("source") = tile.image.c_str();
        }
        if (!tile.shapes.empty()) {
            pugi::xml_node group = e.append_child("objectgroup");
            // Tile collision shapes are written in their stored order with draw order "index".
            group.append_attribute("draworder") = "index";
            for (const tiled::Object& o : tile.shapes) Object(group, o);
        }
        if (!tile.animation.empty()) {
            pugi::xml_node animation = e.append_child("animation");
            for (const Frame& f : tile.animation) {
                pugi::xml_node frame = animation.append_child("frame");
                frame.append_attribute("tileid") = f.tileId;
                // The cast selects pugixml's long long overload, so the duration is written as a
                // whole number.
                frame.append_attribute("duration") = static_cast<long long>(f.duration);
            }
        }
    }
}

// Sets the attributes shared by all four layer kinds. The id and name are always written; the rest
// only when they differ from their defaults (visible, opacity 1, no tint, zero offsets, unlocked,
// parallax 1).
void LayerCommon(pugi::xml_node n, const Layer& l) {
    n.append_attribute("id") = l.id;
    n.append_attribute("name") = l.name.c_str();
    if (!l.visible) n.append_attribute("visible") = 0;
    if (l.opacity != 1) n.append_attribute("opacity") = Num(l.opacity).c_str();
    // The second argument is true only when the tint's alpha isn't 255, so opaque and translucent
    // tints are formatted differently.
    if (l.hasTint) n.append_attribute("tintcolor") = detail::FormatColour(l.tint, l.tint.a != 255).c_str();
    if (l.offset.x != 0) n.append_attribute("offsetx") = Num(l.offset.x).c_str();
    if (l.offset.y != 0) n.append_attribute("offsety") = Num(l.offset.y).c_str();
    if (l.locked) n.append_attribute("locked") = 1;
    if (l.parallax.x != 1) n.append_attribute("parallaxx") = Num(l.parallax.x).c_str();
    if (l.parallax.y != 1) n.append_attribute("parallaxy") = Num(l.parallax.y).c_str();
}

// The gid is written only for tile objects. Width, height and rotation are skipped when zero. The
// shape-specific child element comes after the properties.
void Object(pugi::xml_node parent, const tiled::Object& o) {
    pugi::xml_node n = parent.append_child("object");
    n.append_attribute("id") = o.id;
    if (!o.name.empty()) n.append_attribute("name") = o.name.c_str();
    if (!o.type.empty()) n.append_attribute("type") = o.type.c_str();
    if (o.shape == tiled::Object::Shape::Tile) n.append_attribute("gid") = o.gid;
    n.append_attribute("x") = Num(o.x).c_str();
    n.append_attribute("y") = Num(o.y).c_str();
    if (o.width != 0) n.append_attribute("width") = Num(o.width).c_str();
    if (o.height != 0) n.append_attribute("height") = Num(o.height).c_str();
    if (o.rotation != 0) n.append_attribute("rotation") = Num(o.rotation).c_str();
    if (!o.visible) n.append_attribute("visible") = 0;
    WriteProperties(n, o.properties);
    switch (o.shape) {
    case tiled::Object::Shape::Ellipse: n.append_child("ellipse"); break;
    case tiled::Object::Shape::Point: n.append_child("point"); break;
    case tiled::Object::Shape::Polygon:
    case tiled::Object::Shape::Polyline: {
        std::string points;
        // Joins the points as space-separated "x,y" pairs, e.g. (0, 0) and (16, 8.5) become "0,0
        // 16,8.5".
        for (const sf::Vector2f& p : o.points) points += (points.empty() ? "" : " ") + Num(p.x) + "," + Num(p.y);
        n.append_child(o.shape == tiled::Object::Shape::Polygon ? "polygon" : "polyline").append_attribute("points") = points.c_str();
        break;
    }
    case tiled::Object::Shape::Text: {
        pugi::xml_node t = n.append_child("text");
        const Text& x = o.text;
        // The family "sans-serif" and a size of 16 are left out as defaults, but the colour is
        // always written.
        if (x.fontFamily != "sans-serif") t.append_attribute("fontfamily") = x.fontFamily.c_str();
        if (x.pixelSize != 16) t.append_attribute("pixelsize") = x.pixelSize;
        if (x.wrap) t.append_attribute("wrap") = 1;
        t.append_attribute("color") = detail::FormatColour(x.colour, x.colour.a != 255).c_str();
        if (x.bold) t.append_attribute("bold") = 1;
        if (x.italic) t.append_attribute("italic") = 1;
        if (x.underline) t.append_attribute("underline") = 1;
        if (x.strikeout) t.append_attribute("strikeout") = 1;
        t.text() = x.text.c_str();
        break;
    }
    // Shapes not listed here get no child element.
    default: break;
    }
}

// Recurses through group layers. Each kind becomes its own element, and each element is written in
// this order: common attributes, kind-specific attributes, properties, then contents.
void Layers(pugi::xml_node parent, const std::vector<Layer>& layers) {
    for (const Layer& l : layers) {
        switch (l.kind) {
        case Layer::Kind::Tiles: {
            pugi::xml_node n = parent.append_child("layer");
            LayerCommon(n, l);
            n.append_attribute("width") = l.size.x;
            n.append_attribute("height") = l.size.y;
            WriteProperties(n, l.properties);
            pugi::xml_node data = n.append_child("data");
            data.append_attribute("encoding") = "csv";
            // The gids are written as CSV text, with the layer width passed to the encoder
            // alongside them.
            data.text() = EncodeCsv(l.gids, l.size.x).c_str();
            break;
        }
        case Layer::Kind::Objects: {
            pugi::xml_node n = parent.append_child("objectgroup");
            LayerCommon(n, l);
            // "topdown" is the default and is left out.
            if (l.drawOrder != "topdown") n.append_attribute("draworder") = l.drawOrder.c_str();
            WriteProperties(n, l.properties);
            for (const tiled::Object& o : l.objects) Object(n, o);
            break;
        }
        case Layer::Kind::Image: {
            pugi::xml_node n = parent.append_child("imagelayer");
            LayerCommon(n, l);
            if (l.repeatX) n.append_attribute("repeatx") = "1";
            if (l.repeatY) n.append_attribute("repeaty") = "1";
            WriteProperties(n, l.properties);
            n.append_child("image").append_attribute("source") = l.image.c_str();
            break;
        }
        case Layer::Kind::Group: {
            pugi::xml_node n = parent.append_child("group");
            LayerCommon(n, l);
            WriteProperties(n, l.properties);
            Layers(n, l.layers);
            break;
        }
        }
    }
}

// Returns the largest layer id anywhere in the tree, including nested groups. Through the
// out-parameter it raises objects to the largest object id, so the caller must initialise objects
// first. Example: layer 1 plus group 3 holding layer 7 with objects 2 and 5 returns 7 and leaves
// objects at 5. An empty list returns 0 and leaves objects unchanged.
std::uint32_t MaxId(const std::vector<Layer>& layers, std::uint32_t& objects) {
    std::uint32_t top = 0;
    for (const Layer& l : layers) {
        top = std::max(top, l.id);
        for (const tiled::Object& o : l.objects) objects = std::max(objects, o.id);
        top = std::max(top, MaxId(l.layers, objects));
    }
    return top;
}

} // namespace

// Builds the map document with its declaration, attributes, properties, tilesets and then layers.
// Maps are always written with infinite set to 0.
std::string WriteTmx(const Map& map) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node n = doc.append_child("map");
    std::uint32_t objects = 0;
    // Computed before the attributes because the next free ids depend on the whole layer tree.
    // With the example above, nextlayerid becomes 8 and nextobjectid becomes 6.
    const std::uint32_t layers = MaxId(map.layers, objects);
    n.append_attribute("version") = "1.8";
    n.append_attribute("orientation") = map.orientation.c_str();
    n.append_attribute("renderorder") = map.renderOrder.c_str();
    n.append_attribute("width") = map.size.x;
    n.append_attribute("height") = map.size.y;
    n.append_attribute("tilewidth") = map.tileSize.x;
    n.append_attribute("tileheight") = map.tileSize.y;
    n.append_attribute("infinite") = 0;
    // The background colour is always formatted with its alpha, whatever the alpha value.
    if (map.hasBackground) n.append_attribute("backgroundcolor") = detail::FormatColour(map.background, true).c_str();
    if (map.parallaxOrigin.x != 0) n.append_attribute("parallaxoriginx") = Num(map.parallaxOrigin.x).c_str();
    if (map.parallaxOrigin.y != 0) n.append_attribute("parallaxoriginy") = Num(map.parallaxOrigin.y).c_str();
    n.append_attribute("nextlayerid") = layers + 1;
    n.append_attribute("nextobjectid") = objects + 1;
    WriteProperties(n, map.properties);
    // A tileset with a source is written as a reference holding only firstgid and source. Any
    // other tileset is embedded in full.
    for (const Tileset& t : map.tilesets) {
        pugi::xml_node e = n.append_child("tileset");
        e.append_attribute("firstgid") = t.firstGid;
        if (!t.source.empty()) e.append_attribute("source") = t.source.c_str();
        else TilesetBody(e, t);
    }
    Layers(n, map.layers);
    return Save(doc);
}

// Writes a standalone tileset. It has the same body as an embedded one, but no firstgid.
std::string WriteTsx(const Tileset& tileset) {
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    pugi::xml_node n = doc.append_child("tileset");
    n.append_attribute("version") = "1.8";
    TilesetBody(n, tileset);
    return Save(doc);
}

} // namespace tiled
