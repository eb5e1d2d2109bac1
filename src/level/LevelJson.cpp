// The JSON export of a level: every asset and object as a flat table of texts.
#include "level/Binary.hpp"
#include "level/LevelJson.hpp"
#include "level/Level.hpp"
#include "level/TextCodec.hpp"
#include "level/TileCollision.hpp"
#include <charconv>

namespace rux {
namespace {

// The float is widened to double and written in fixed notation with six decimals, e.g. 1.5f gives
// "1.500000". The largest finite float has 39 integer digits, so 64 chars hold it with sign, point
// and decimals.
std::string Real(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<double>(v), std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}
// The components are joined by a comma with no space, e.g. (2, -0.5) gives "2.000000,-0.500000".
std::string Pair(sf::Vector2f v) { return Real(v.x) + "," + Real(v.y); }
// Unsigned components are written as plain integers, e.g. (16, 8) gives "16,8".
std::string Pair(sf::Vector2u v) { return std::to_string(v.x) + "," + std::to_string(v.y); }
// Packs RGBA into one 32-bit value with red in the top byte, e.g. (255, 0, 128, 255) gives
// 0xFF0080FF.
std::uint32_t Colour(sf::Color c) {
    return (std::uint32_t(c.r) << 24) | (std::uint32_t(c.g) << 16) | (std::uint32_t(c.b) << 8) | c.a;
}
// Each float component goes through ColorByte first, then is packed in the same r, g, b, a order
// as an sf::Color.
std::uint32_t Colour(const sf::Glsl::Vec4& c) {
    return Colour(sf::Color(ColorByte(c.x), ColorByte(c.y), ColorByte(c.z), ColorByte(c.w)));
}

// Returns nullptr for every other type, and the caller then writes no "type" key for that asset.
const char* AssetTypeName(ObjectType t) {
    switch (t) {
    case ObjectType::Texture: return "texture";
    case ObjectType::FragmentShader: return "fragment-shader";
    case ObjectType::VertexShader: return "vertex-shader";
    case ObjectType::Font: return "font";
    default: return nullptr;
    }
}

// Vectors are written as comma pairs, colours as packed integers, and counts and flags as native
// values. Float settings go through the table below, so they all share Real's formatting.
void WriteParticles(JSON& doc, const ParticleSystem& p) {
    doc.setValueStr("constant-force", Pair(p.constantForce));
    doc.setValueStr("start-force", Pair(p.startForce));
    doc.setValueStr("spawn-position", Pair(p.spawnPosition));
    doc.setValue("start-color", Colour(p.startColor));
    doc.setValue("end-color", Colour(p.endColor));
    doc.setValue("secondary-start", Colour(p.secondaryStart));
    doc.setValue("secondary-end", Colour(p.secondaryEnd));
    doc.setValue("max-particles", p.maxParticles);
    doc.setValue("particle-type", p.particleType);
    doc.setValue("spawn-count", p.spawnCount);
    doc.setValue("random-rotation", p.randomRotation);
    doc.setValue("newest-top", p.newestTop);
    doc.setValue("keep-up-framerate", p.keepUpFramerate);
    // Pairing keys with values lets one loop write them all. The keys are set in the order of this
    // table.
    const std::pair<const char*, float> reals[] = {
        {"end-rotation", p.endRotation},         {"end-size", p.endSize},
        {"end-speed", p.endSpeed},               {"fading", p.fading},
        {"lifetime", p.lifetime},                {"spawn-angle", p.spawnAngle},
        {"spawn-rate", p.spawnRate},             {"spawn-rotation", p.spawnRotation},
        {"start-rotation", p.startRotation},     {"start-size", p.startSize},
        {"start-speed", p.startSpeed},           {"random-lifetime", p.randomLifetime},
        {"random-end-size", p.randomEndSize},    {"random-start-size", p.randomStartSize},
        {"random-end-speed", p.randomEndSpeed},  {"random-start-speed", p.randomStartSpeed},
        {"spawn-radius", p.spawnRadius},
    };
    for (const auto& [key, value] : reals) doc.setValueStr(key, Real(value));
}

// Only the first present kind pointer in this chain is written, in the order tile map, sprite,
// particle system, text, vertex object, camera, point light and directional light. An object with
// none of them gets no "type" key.
void WriteKind(JSON& doc, const Level::Object& o) {
    if (o.tileMap) {
        const TileMap& m = *o.tileMap;
        doc.setValueStr("type", "tilemap");
        doc.setValueStr("gap", Pair(m.gap));
        doc.setValueStr("texture-tile-size", Pair(m.textureTileSize));
        doc.setValueStr("tile-count", Pair(m.count));
        doc.setValueStr("tile-size", Pair(m.tileSize));
        // Each tile id becomes four lowercase hex digits. Cells run column by column: x outer, y
        // inner.
        static const char digits[] = "0123456789abcdef";
        std::string data;
        // count.x * count.y cells of 4 chars each. Because short columns are padded below, the
        // string always has exactly this length.
        data.reserve(std::size_t(m.count.x) * m.count.y * 4);
        for (std::size_t x = 0; x < m.count.x; ++x)
            for (std::size_t y = 0; y < m.count.y; ++y) {
                // A cell that count reaches but the tiles vectors lack is written as id 0, which
                // keeps the fixed length.
                const std::uint16_t id = x < m.tiles.size() && y < m.tiles[x].size() ? m.tiles[x][y] : 0;
                // Shifts of 12, 8, 4 and 0 take the nibbles highest first, e.g. id 0x01A3 gives
                // "01a3".
                for (int shift = 12; shift >= 0; shift -= 4) data += digits[(id >> shift) & 15];
            }
        doc.setValueStr("tile-data", data);
        // Beside the ids, only for maps that use flags: one byte per cell in the same order.
        if (m.hasCellFlags()) {
            std::string bits;
            bits.reserve(std::size_t(m.count.x) * m.count.y);
            for (unsigned x = 0; x < m.count.x; ++x)
                for (unsigned y = 0; y < m.count.y; ++y) bits += static_cast<char>(m.getTileFlags(x, y));
            // The flag bytes are reinterpreted as unsigned bytes for Hex, one per cell.
            doc.setValueStr("tile-flags", Hex(reinterpret_cast<const std::uint8_t*>(bits.data()), bits.size()));
        }
    } else if (o.sprite) {
        // The rectangle is written as four integers, "left,top,width,height".
        const sf::IntRect r = o.sprite->getTextureRect();
        doc.setValueStr("type", "sprite");
        doc.setValueStr("texture-rect", std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                                            std::to_string(r.width) + "," + std::to_string(r.height));
    } else if (o.particleSystem) {
        doc.setValueStr("type", "particle-system");
        WriteParticles(doc, *o.particleSystem);
    } else if (o.text) {
        const sf::Text& t = *o.text;
        doc.setValueStr("type", "text");
        // The displayed string is converted to UTF-8, since the table holds byte strings.
        doc.setValueStr("string", ToUtf8(t.getString()));
        doc.setValue("char-size", t.getCharacterSize());
        // The style bit flags are stored as one unsigned number.
        doc.setValue("style", static_cast<std::uint32_t>(t.getStyle()));
        doc.setValueStr("line-spacing", Real(t.getLineSpacing()));
        doc.setValueStr("letter-spacing", Real(t.getLetterSpacing()));
    } else if (o.vertexObject) {
        const VertexObject& v = *o.vertexObject;
        doc.setValueStr("type", "vertex-object");
        doc.setValue("primitive-type", v.getPrimitiveCode());
        doc.setValue("use-gpu", v.useGpuBuffer);
        // The count is written before the per-vertex keys "vertex-<k>-pos/-col/-tex", so a reader
        // knows how many indices to look for.
        doc.setValue("vertex-count", static_cast<std::int32_t>(v.vertices.getVertexCount()));
        for (std::size_t k = 0; k < v.vertices.getVertexCount(); ++k) {
            const std::string key = "vertex-" + std::to_string(k);
            doc.setValueStr(key + "-pos", Pair(v.vertices[k].position));
            doc.setValue(key + "-col", Colour(v.vertices[k].color));
            doc.setValueStr(key + "-tex", Pair(v.vertices[k].texCoords));
        }
    } else if (o.camera) {
        const Camera& c = *o.camera;
        doc.setValueStr("type", "camera");
        doc.setValueStr("center", Pair(c.getCenter()));
        doc.setValueStr("size", Pair(c.getSize()));
        doc.setValueStr("rotation", Real(c.getRotation()));
        // textureMultiplier is written alongside the view settings; its meaning lies outside this
        // file.
        doc.setValueStr("texture-multiplier", Real(c.textureMultiplier));
    } else if (o.pointLight) {
        doc.setValueStr("type", "point-light");
        doc.setValueStr("intensity", Real(o.pointLight->intensity));
        doc.setValue("resolution", static_cast<std::int32_t>(o.pointLight->resolution));
        doc.setValueStr("radius", Real(o.pointLight->radius));
    } else if (o.directionalLight) {
        doc.setValueStr("type", "directional-light");
        doc.setValueStr("intensity", Real(o.directionalLight->intensity));
        doc.setValue("resolution", static_cast<std::int32_t>(o.directionalLight->resolution));
        doc.setValueStr("size", Pair(o.directionalLight->size));
    }
}

// A number written so that reading it back gives the same double.
std::string Exact(double v) {
    char buf[64];
    // Without a format argument, to_chars writes the shortest text that round-trips, e.g. 0.1
    // gives "0.1". This differs from Real, so property numbers keep full double precision.
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Writes nothing when the list is empty, so objects without properties get no "property-count"
// key. Each property is keyed by its index, with a name, a type name and a value written according
// to its type.
void WriteProperties(JSON& doc, const std::vector<CustomProperty>& properties) {
    if (properties.empty()) return;
    doc.setValue("property-count", static_cast<std::int32_t>(properties.size()));
    for (std::size_t k = 0; k < properties.size(); ++k) {
        const CustomProperty& p = properties[k];
        const std::string key = "property-" + std::to_string(k);
        doc.setValueStr(key + "-name", AsUtf8(p.name));
        doc.setValueStr(key + "-type", PropertyTypeName(p.type));
        switch (p.type) {
        // Integers are written as decimal text rather than a native value.
        case CustomProperty::Type::Integer: doc.setValueStr(key + "-value", std::to_string(p.integer)); break;
        case CustomProperty::Type::Number: doc.setValueStr(key + "-value", Exact(p.number)); break;
        case CustomProperty::Type::Boolean: doc.setValue(key + "-value", p.boolean); break;
        case CustomProperty::Type::Colour: doc.setValue(key + "-value", Colour(p.colour)); break;
        // Every type not listed above is written as its text field in UTF-8.
        default: doc.setValueStr(key + "-value", AsUtf8(p.text)); break;
        }
    }
}

// Writes under whatever doc.prefix the caller has set, so the same keys serve both groups and
// layers.
void WriteLayer(JSON& doc, const LayerSettings& l) {
    doc.setValueStr("name", AsUtf8(l.name));
    doc.setValue("visible", l.visible);
    doc.setValue("locked", l.locked);
    doc.setValueStr("opacity", Real(l.opacity));
    doc.setValue("tint", Colour(l.tint));
    doc.setValueStr("offset", Pair(l.offset));
    doc.setValueStr("parallax", Pair(l.parallax));
    doc.setValue("group", l.group);
}

// Only levels with layers carry these keys, so that the export of any other level is as before.
void WriteLayers(JSON& doc, const LayerTable& table) {
    if (table.empty()) return;
    // The prefix is cleared so the origin and the group count land at the top level.
    doc.prefix.clear();
    doc.setValueStr("layer-parallax-origin", Pair(table.parallaxOrigin));
    doc.setValue("layer-group-count", static_cast<std::int32_t>(table.groups.size()));
    for (std::size_t g = 0; g < table.groups.size(); ++g) {
        // Groups are indexed from 0 in table order, e.g. "layer-groups[0].name".
        doc.prefix = "layer-groups[" + std::to_string(g) + "].";
        WriteLayer(doc, table.groups[g]);
    }
    doc.prefix.clear();
    doc.setValue("layer-count", static_cast<std::int32_t>(table.byZ.size()));
    std::size_t k = 0;
    // The layer index k counts up in byZ's iteration order. The actual z key is stored separately
    // as "z-order", because the index need not equal it.
    for (const auto& [z, l] : table.byZ) {
        doc.prefix = "layers[" + std::to_string(k++) + "].";
        doc.setValue("z-order", static_cast<std::int32_t>(z));
        WriteLayer(doc, l);
    }
}

// Points are joined as "x,y;x,y", with no separator before the first. An empty list gives an empty
// string.
std::string Points(const std::vector<sf::Vector2f>& points) {
    std::string text;
    for (const sf::Vector2f& p : points) text += (text.empty() ? "" : ";") + Pair(p);
    return text;
}

// Only levels with tile data carry these keys, so that the export of any other level is as before.
void WriteTileSets(JSON& doc, const TileSets& sets) {
    // s counts only the sets that are written, so skipping sets without tiles leaves no gaps in
    // the "tile-sets[...]" indexes.
    std::size_t s = 0;
    for (const auto& [path, set] : sets) {
        if (set.tiles.empty()) continue;
        doc.prefix = "tile-sets[" + std::to_string(s++) + "].";
        doc.setValueStr("atlas", AsUtf8(path.string()));
        doc.setValueStr("cell-size", Pair(set.cellSize));
        doc.setValueStr("gap", Pair(set.gap));
        doc.setValue("tile-count", static_cast<std::int32_t>(set.tiles.size()));
        std::size_t k = 0;
        for (const auto& [id, t] : set.tiles) {
            // s was already incremented at the set's prefix, so s - 1 is the current set's index.
            // The prefix is rebuilt for each tile.
            doc.prefix = "tile-sets[" + std::to_string(s - 1) + "].tiles[" + std::to_string(k++) + "].";
            doc.setValue("id", static_cast<std::int32_t>(id));
            if (!t.type.empty()) doc.setValueStr("type", AsUtf8(t.type));
            if (!t.animation.empty()) {
                std::string frames;
                for (const TileFrame& f : t.animation)
                    frames += (frames.empty() ? "" : ";") + std::to_string(f.cell) + "," + std::to_string(f.duration);
                doc.setValueStr("animation", frames);
            }
            // The shape count is written even when it is zero, unlike the optional type and
            // animation keys.
            doc.setValue("shape-count", static_cast<std::int32_t>(t.shapes.size()));
            for (std::size_t j = 0; j < t.shapes.size(); ++j) {
                const TileShape& sh = t.shapes[j];
                const std::string key = "shape-" + std::to_string(j);
                doc.setValueStr(key + "-kind", ShapeKindName(sh.kind));
                if (!sh.name.empty()) doc.setValueStr(key + "-name", AsUtf8(sh.name));
                // A polygon writes its point list. A point writes rect.left and rect.top as one
                // pair. Every other kind writes its rectangle as four reals.
                if (sh.kind == TileShape::Kind::Polygon) doc.setValueStr(key + "-points", Points(sh.points));
                else if (sh.kind == TileShape::Kind::Point) doc.setValueStr(key + "-points", Pair(sf::Vector2f(sh.rect.left, sh.rect.top)));
                else doc.setValueStr(key + "-rect", Real(sh.rect.left) + "," + Real(sh.rect.top) + "," +
                                                        Real(sh.rect.width) + "," + Real(sh.rect.height));
            }
            WriteProperties(doc, t.properties);
        }
    }
    // The total is written only when at least one set was written, which keeps other levels'
    // exports unchanged.
    if (s > 0) {
        doc.prefix.clear();
        doc.setValue("tile-set-count", static_cast<std::int32_t>(s));
    }
}

// A tile map's collision in level coordinates: merged outlines of full cells, then the other shapes.
void WriteCollision(JSON& doc, const TileMap& map, const TileSet& set) {
    // The outlines and shapes come from CollisionOf. Each outline writes its outer ring, then its
    // holes by index.
    const TileMapCollision c = CollisionOf(map, set);
    doc.setValue("collision-outline-count", static_cast<std::int32_t>(c.outlines.size()));
    for (std::size_t k = 0; k < c.outlines.size(); ++k) {
        const std::string key = "collision-outline-" + std::to_string(k);
        doc.setValueStr(key + "-outer", Points(c.outlines[k].outer));
        doc.setValue(key + "-hole-count", static_cast<std::int32_t>(c.outlines[k].holes.size()));
        for (std::size_t h = 0; h < c.outlines[k].holes.size(); ++h)
            doc.setValueStr(key + "-hole-" + std::to_string(h), Points(c.outlines[k].holes[h]));
    }
    doc.setValue("collision-shape-count", static_cast<std::int32_t>(c.shapes.size()));
    for (std::size_t k = 0; k < c.shapes.size(); ++k) {
        const PlacedShape& p = c.shapes[k];
        const std::string key = "collision-shape-" + std::to_string(k);
        doc.setValueStr(key + "-kind", ShapeKindName(p.kind));
        if (!p.name.empty()) doc.setValueStr(key + "-name", AsUtf8(p.name));
        // Each placed shape records the cell it came from and that cell's tile id, beside its
        // points.
        doc.setValueStr(key + "-cell", Pair(p.cell));
        doc.setValue(key + "-tile", static_cast<std::int32_t>(p.tile));
        doc.setValueStr(key + "-points", Points(p.points));
    }
}

} // namespace

// Writes the version tag, then every asset under "texture-objects[j]." (fonts and shaders
// included, despite the key's name), then every object, then layers and tile sets. The count keys
// are set at the top level before their elements, and the prefix is reset for each element.
JSON LevelJsonTable(const Level& level) {
    const auto& assets = level.assets;
    const auto& objects = level.objects;
    JSON doc;
    doc.setValueStr("rux-ver", level.versionTag());
    doc.setValue("texture-objects-count", static_cast<std::int32_t>(assets.size()));
    std::size_t j = 0;
    for (const auto& [key, asset] : assets) {
        doc.prefix = "texture-objects[" + std::to_string(j++) + "].";
        // Assets whose type AssetTypeName does not name get no "type" key.
        if (const char* name = AssetTypeName(asset.type)) doc.setValueStr("type", name);
        if (asset.type == ObjectType::Texture) {
            // Only textures carry the smooth and repeated flags.
            doc.setValue("smooth", asset.isSmooth());
            doc.setValue("repeated", asset.isRepeated());
        }
        doc.setValueStr("location", AsUtf8(key.string()));
    }
    doc.prefix.clear();
    doc.setValue("object-count", static_cast<std::int32_t>(objects.size()));
    std::size_t i = 0;
    // Objects are indexed in level.objects' iteration order, and each stores its map key as
    // "name".
    for (const auto& [name, o] : objects) {
        doc.prefix = "objects[" + std::to_string(i++) + "].";
        doc.setValueStr("name", AsUtf8(name));
        doc.setValue("color", Colour(o.color));
        if (o.texture) doc.setValueStr("texture", AsUtf8(o.texture->path.string()));
        // Each shader's raw uniform bytes are hex-encoded only when that shader is set.
        if (o.vertexShader) {
            doc.setValueStr("vertex-shader", AsUtf8(o.vertexShader->path.string()));
            doc.setValueStr("vertex-shader-data", Hex(o.vertexUniformData.data(), o.vertexUniformData.size()));
        }
        if (o.fragmentShader) {
            doc.setValueStr("fragment-shader", AsUtf8(o.fragmentShader->path.string()));
            doc.setValueStr("fragment-shader-data", Hex(o.fragmentUniformData.data(), o.fragmentUniformData.size()));
        }
        doc.setValue("visible", o.visible);
        doc.setValue("z-order", static_cast<std::int32_t>(o.zOrder));
        // A blend mode with no index in BlendIndex (a negative result) writes no "blend" key.
        // Otherwise the name at that index is written.
        const int blend = BlendIndex(o.blendMode);
        if (blend >= 0) doc.setValueStr("blend", std::string(c_blendModeNames[static_cast<std::size_t>(blend)]));
        if (o.transformable) {
            doc.setValueStr("position", Pair(o.transformable->getPosition()));
            doc.setValueStr("scale", Pair(o.transformable->getScale()));
            doc.setValueStr("origin", Pair(o.transformable->getOrigin()));
            doc.setValueStr("rotation", Real(o.transformable->getRotation()));
        }
        if (o.hitbox) {
            doc.setValue("hitbox-count", static_cast<std::int32_t>(o.hitbox->lines.size()));
            for (std::size_t k = 0; k < o.hitbox->lines.size(); ++k) {
                const std::string key = "hitbox-" + std::to_string(k);
                doc.setValueStr(key + "-start", Pair(o.hitbox->lines[k].start));
                doc.setValueStr(key + "-end", Pair(o.hitbox->lines[k].end));
            }
        }
        WriteKind(doc, o);
        // Collision keys follow the kind keys only when the object's tile set is found and holds
        // tile data.
        if (const TileSet* set = level.tileSetOf(o); set && !set->tiles.empty()) WriteCollision(doc, *o.tileMap, *set);
        WriteProperties(doc, o.properties);
    }
    // These functions set their own prefixes and write nothing for levels without layers or tile
    // data.
    WriteLayers(doc, level.layers);
    WriteTileSets(doc, level.tileSets);
    // The prefix is cleared so that keys a caller adds to the returned table land at the top
    // level.
    doc.prefix.clear();
    return doc;
}

// Builds the flat table and serialises it into `out`.
void Level::saveJSON(std::string& out) const { LevelJsonTable(*this).saveToMemory(out); }

} // namespace rux
