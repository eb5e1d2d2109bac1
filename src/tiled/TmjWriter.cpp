// Tiled JSON text through nlohmann::json, keys in the order Tiled writes them.
#include "ReaderCommon.hpp"
#include "TiledExport.hpp"
#include <nlohmann/json.hpp>

namespace tiled {
namespace {

using Json = nlohmann::ordered_json;

// Turns a Map into indented Tiled JSON text, keeping keys in insertion order through ordered_json.
// WriteTmj first walks the layer tree with MaxIds to set nextlayerid and nextobjectid, then writes
// map attributes, each tileset through TilesetJson, and the layer tree through LayersJson, which
// recurses into group layers. ObjectJson serves both object layers and per-tile collision shapes.
// WriteProperties adds a properties array to any element only when it has entries, and
// PropertyValue turns int and float texts into numbers, falling back to the raw string when
// parsing throws. Many optional keys are left out when they hold their default value.
Json PropertyValue(const Property& p) {
    try {
        if (p.type == "int") return std::stoll(p.value);
        if (p.type == "float") return std::stod(p.value);
    } catch (const std::exception&) {
        return p.value;
    }
    if (p.type == "bool") return p.value == "true" || p.value == "1";
    if (p.type == "object") return p.value.empty() ? 0 : std::stoll(p.value);
    return p.value;
}

// An empty list adds no "properties" key at all. Each entry is written as name, type, value in
// that order.
void WriteProperties(Json& j, const tiled::Properties& props) {
    if (props.empty()) return;
    Json list = Json::array();
    for (const Property& p : props) {
        Json e;
        e["name"] = p.name;
        e["type"] = p.type;
        e["value"] = PropertyValue(p);
        list.push_back(std::move(e));
    }
    j["properties"] = std::move(list);
}

// Declared ahead because TilesetJson writes tile collision shapes through ObjectJson, which is
// defined after it.
Json ObjectJson(const Object& o);

Json TilesetJson(const Tileset& t) {
    Json j;
    j["firstgid"] = t.firstGid;
    j["name"] = t.name;
    j["tilewidth"] = t.tileSize.x;
    j["tileheight"] = t.tileSize.y;
    j["spacing"] = t.spacing;
    j["margin"] = t.margin;
    j["tilecount"] = t.tileCount;
    j["columns"] = t.columns;
    // The default alignment "unspecified" is left out, as is a zero tile offset on the next line.
    if (t.objectAlignment != "unspecified") j["objectalignment"] = t.objectAlignment;
    if (t.tileOffset != sf::Vector2i(0, 0)) j["tileoffset"] = {{"x", t.tileOffset.x}, {"y", t.tileOffset.y}};
    if (!t.image.empty()) {
        j["image"] = t.image;
        j["imagewidth"] = t.imageSize.x;
        j["imageheight"] = t.imageSize.y;
    }
    WriteProperties(j, t.properties);
    if (!t.tiles.empty()) {
        Json tiles = Json::array();
        for (const auto& [id, tile] : t.tiles) {
            Json e;
            e["id"] = id;
            if (!tile.image.empty()) {
                e["image"] = tile.image;
                e["imagewidth"] = tile.imageSize.x;
                e["imageheight"] = tile.imageSize.y;
            }
            WriteProperties(e, tile.properties);
            if (!tile.type.empty()) e["type"] = tile.type;
            if (!tile.shapes.empty()) {
                Json objects = Json::array();
                for (const Object& o : tile.shapes) objects.push_back(ObjectJson(o));
                // Tile shapes are wrapped in a fixed object group: index draw order, empty name,
                // opacity 1, visible, at 0,0.
                e["objectgroup"] = {{"type", "objectgroup"}, {"draworder", "index"}, {"name", ""}, {"opacity", 1},
                                    {"visible", true}, {"x", 0}, {"y", 0}, {"objects", std::move(objects)}};
            }
            if (!tile.animation.empty()) {
                Json frames = Json::array();
                for (const Frame& f : tile.animation) frames.push_back({{"tileid", f.tileId}, {"duration", f.duration}});
                e["animation"] = std::move(frames);
            }
            tiles.push_back(std::move(e));
        }
        j["tiles"] = std::move(tiles);
    }
    return j;
}

Json ObjectJson(const Object& o) {
    Json j;
    j["id"] = o.id;
    j["name"] = o.name;
    j["type"] = o.type;
    // The gid is written only for tile objects, and it goes before the position keys.
    if (o.shape == Object::Shape::Tile) j["gid"] = o.gid;
    j["x"] = o.x;
    j["y"] = o.y;
    j["width"] = o.width;
    j["height"] = o.height;
    j["rotation"] = o.rotation;
    j["visible"] = o.visible;
    switch (o.shape) {
    case Object::Shape::Ellipse: j["ellipse"] = true; break;
    case Object::Shape::Point: j["point"] = true; break;
    case Object::Shape::Polygon:
    case Object::Shape::Polyline: {
        Json points = Json::array();
        for (const sf::Vector2f& p : o.points) points.push_back({{"x", p.x}, {"y", p.y}});
        // One branch serves both shapes, and the shape picks the key: a Polygon writes "polygon",
        // a Polyline writes "polyline".
        j[o.shape == Object::Shape::Polygon ? "polygon" : "polyline"] = std::move(points);
        break;
    }
    case Object::Shape::Text: {
        const Text& x = o.text;
        Json t;
        t["text"] = x.text;
        // The defaults "sans-serif" and a pixel size of 16 are omitted.
        if (x.fontFamily != "sans-serif") t["fontfamily"] = x.fontFamily;
        if (x.pixelSize != 16) t["pixelsize"] = x.pixelSize;
        if (x.wrap) t["wrap"] = true;
        // The second argument is true only for a colour that isn't fully opaque.
        t["color"] = detail::FormatColour(x.colour, x.colour.a != 255);
        if (x.bold) t["bold"] = true;
        if (x.italic) t["italic"] = true;
        if (x.underline) t["underline"] = true;
        if (x.strikeout) t["strikeout"] = true;
        j["text"] = std::move(t);
        break;
    }
    // Rectangles and tile objects need no shape key beyond what is already written.
    default: break;
    }
    WriteProperties(j, o.properties);
    return j;
}

Json LayersJson(const std::vector<Layer>& layers) {
    Json list = Json::array();
    for (const Layer& l : layers) {
        Json j;
        j["id"] = l.id;
        j["name"] = l.name;
        switch (l.kind) {
        case Layer::Kind::Tiles:
            j["type"] = "tilelayer";
            // Tile layers are always placed at 0,0 and carry their gids as one flat array of width
            // × height.
            j["x"] = 0;
            j["y"] = 0;
            j["width"] = l.size.x;
            j["height"] = l.size.y;
            j["data"] = l.gids;
            break;
        case Layer::Kind::Objects: {
            j["type"] = "objectgroup";
            j["draworder"] = l.drawOrder;
            Json objects = Json::array();
            for (const Object& o : l.objects) objects.push_back(ObjectJson(o));
            j["objects"] = std::move(objects);
            break;
        }
        case Layer::Kind::Image:
            j["type"] = "imagelayer";
            j["image"] = l.image;
            if (l.repeatX) j["repeatx"] = true;
            if (l.repeatY) j["repeaty"] = true;
            break;
        case Layer::Kind::Group:
            j["type"] = "group";
            // Group layers recurse, so nested layers are written the same way at any depth.
            j["layers"] = LayersJson(l.layers);
            break;
        }
        // Keys shared by every kind come after the kind-specific ones. Offsets of 0 and parallax
        // factors of 1 are omitted.
        j["visible"] = l.visible;
        j["opacity"] = l.opacity;
        if (l.hasTint) j["tintcolor"] = detail::FormatColour(l.tint, l.tint.a != 255);
        if (l.offset.x != 0) j["offsetx"] = l.offset.x;
        if (l.offset.y != 0) j["offsety"] = l.offset.y;
        if (l.locked) j["locked"] = true;
        if (l.parallax.x != 1) j["parallaxx"] = l.parallax.x;
        if (l.parallax.y != 1) j["parallaxy"] = l.parallax.y;
        WriteProperties(j, l.properties);
        list.push_back(std::move(j));
    }
    return list;
}

// Folds the largest layer id and object id into the given values, recursing into group layers. It
// only raises them, so callers start both at 0.
void MaxIds(const std::vector<Layer>& layers, std::uint32_t& layer, std::uint32_t& object) {
    for (const Layer& l : layers) {
        layer = std::max(layer, l.id);
        for (const Object& o : l.objects) object = std::max(object, o.id);
        MaxIds(l.layers, layer, object);
    }
}

} // namespace

std::string WriteTmj(const Map& map) {
    Json j;
    std::uint32_t layers = 0, objects = 0;
    // For example, a largest layer id of 7 and a largest object id of 12 give nextlayerid 8 and
    // nextobjectid 13.
    MaxIds(map.layers, layers, objects);
    j["type"] = "map";
    j["version"] = "1.8";
    j["tiledversion"] = "1.8.2";
    j["orientation"] = map.orientation;
    j["renderorder"] = map.renderOrder;
    j["width"] = map.size.x;
    j["height"] = map.size.y;
    j["tilewidth"] = map.tileSize.x;
    j["tileheight"] = map.tileSize.y;
    // Always written as false, since tile layers here carry a size and flat data rather than
    // chunks.
    j["infinite"] = false;
    // The background colour always passes true as the second argument, unlike the tint and text
    // colours.
    if (map.hasBackground) j["backgroundcolor"] = detail::FormatColour(map.background, true);
    if (map.parallaxOrigin.x != 0) j["parallaxoriginx"] = map.parallaxOrigin.x;
    if (map.parallaxOrigin.y != 0) j["parallaxoriginy"] = map.parallaxOrigin.y;
    j["nextlayerid"] = layers + 1;
    j["nextobjectid"] = objects + 1;
    WriteProperties(j, map.properties);
    Json sets = Json::array();
    for (const Tileset& t : map.tilesets) sets.push_back(TilesetJson(t));
    j["tilesets"] = std::move(sets);
    j["layers"] = LayersJson(map.layers);
    // The indent is one space per nesting level.
    return j.dump(1);
}

} // namespace tiled
