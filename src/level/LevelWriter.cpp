// Writing the level image, "#1.7", or "#1.8" when the level uses cell flags or custom
// properties, or "#1.9" ("#1.8" and the layer table) when it has layers, or "#1.10" ("#1.9"
// and the tile sets) when its atlases carry tile data. Deterministic: the same level always gives the same bytes (objects in name
// order, assets in key order, no uninitialised or address-dependent data).
#include "level/Binary.hpp"
#include "level/Level.hpp"
#include "level/ObjectFields.hpp"
#include "level/TextCodec.hpp"
#include <unordered_map>
#include <unordered_set>

namespace rux {
namespace {

// Each float channel becomes one byte through ColorByte, written in x, y, z, w order, so a colour
// always takes exactly four bytes of the record.
void PutColorBytes(std::string& out, const sf::Glsl::Vec4& c) {
    PutU8(out, ColorByte(c.x));
    PutU8(out, ColorByte(c.y));
    PutU8(out, ColorByte(c.z));
    PutU8(out, ColorByte(c.w));
}

// Two 32-bit floats, x before y, so every vector in the image takes eight bytes.
void PutVector(std::string& out, sf::Vector2f v) {
    PutF32(out, v.x);
    PutF32(out, v.y);
}

// Writes the part of an object record that depends on its kind, after the common fields written by
// saveToMemory. Kinds not listed, such as None, add nothing. When newest is false, tile maps stop
// after their ids, which keeps the older layout.
void PutPayload(std::string& out, const std::string& name, const Level::Object& o, ObjectType kind, bool newest) {
    switch (kind) {
    case ObjectType::TileMap: {
        const TileMap& m = *o.tileMap;
        // Eight unsigned 32-bit values, each pair x then y: atlas gap, atlas cell size, cell count
        // and tile size.
        PutU32(out, m.gap.x);
        PutU32(out, m.gap.y);
        PutU32(out, m.textureTileSize.x);
        PutU32(out, m.textureTileSize.y);
        PutU32(out, m.count.x);
        PutU32(out, m.count.y);
        PutU32(out, m.tileSize.x);
        PutU32(out, m.tileSize.y);
        // Ids go column by column, with x outer and y inner, giving exactly count.x * count.y
        // values. Columns missing from tiles, or too short, are padded with 0. For example, count
        // 3 x 2 with only two stored columns writes the four stored ids and then two zeros.
        for (std::size_t x = 0; x < m.count.x; ++x) {
            const bool column = x < m.tiles.size();
            for (std::size_t y = 0; y < m.count.y; ++y)
                PutU16(out, column && y < m.tiles[x].size() ? m.tiles[x][y] : 0);
        }
        // Older tags end the tile map record here. A reader of those versions expects the next
        // object's name at this point.
        if (!newest) break;
        // Only maps that use flags carry them: one byte per cell, in the order of the ids.
        const bool withFlags = m.hasCellFlags();
        // Newer images always carry this byte, even when no flags follow. It is 0 for a map
        // without flags.
        PutU8(out, withFlags ? 1 : 0);
        if (withFlags)
            for (unsigned x = 0; x < m.count.x; ++x)
                for (unsigned y = 0; y < m.count.y; ++y) PutU8(out, m.getTileFlags(x, y));
        break;
    }
    case ObjectType::Sprite: {
        // Only the texture rectangle is stored here. The texture itself is named by the asset
        // index in the common part of the record.
        const sf::IntRect r = o.sprite->getTextureRect();
        PutI32(out, r.left);
        PutI32(out, r.top);
        PutI32(out, r.width);
        PutI32(out, r.height);
        break;
    }
    case ObjectType::ParticleSystem: o.particleSystem->saveToMemory(out, false); break;
    case ObjectType::Text: {
        const sf::Text& t = *o.text;
        // Text is stored as UTF-8, then character size, style, line spacing and letter spacing.
        // Only the low byte of the style survives the cast.
        PutStr(out, ToUtf8(t.getString()));
        PutU32(out, t.getCharacterSize());
        PutU8(out, static_cast<std::uint8_t>(t.getStyle()));
        PutF32(out, t.getLineSpacing());
        PutF32(out, t.getLetterSpacing());
        break;
    }
    case ObjectType::VertexObject: {
        const VertexObject& v = *o.vertexObject;
        // Vertex records are primitive code, GPU flag byte and vertex count. Each vertex then
        // takes 20 bytes: position, four colour bytes and texture coordinates.
        PutI32(out, v.getPrimitiveCode());
        PutU8(out, v.useGpuBuffer);
        const std::size_t n = v.vertices.getVertexCount();
        PutU32(out, static_cast<std::uint32_t>(n));
        for (std::size_t i = 0; i < n; ++i) {
            const sf::Vertex& vx = v.vertices[i];
            PutVector(out, vx.position);
            PutU8(out, vx.color.r);
            PutU8(out, vx.color.g);
            PutU8(out, vx.color.b);
            PutU8(out, vx.color.a);
            PutVector(out, vx.texCoords);
        }
        break;
    }
    case ObjectType::Camera: {
        const Camera& c = *o.camera;
        PutVector(out, c.getCenter());
        // The camera named c_mainCameraName stores only its centre and texture multiplier. Every
        // other camera also stores size and rotation between them.
        if (name != c_mainCameraName) {
            PutVector(out, c.getSize());
            PutF32(out, c.getRotation());
        }
        PutF32(out, c.textureMultiplier);
        break;
    }
    case ObjectType::PointLight:
        // Lights store a radius or a size, then intensity and a 16-bit resolution.
        PutF32(out, o.pointLight->radius);
        PutF32(out, o.pointLight->intensity);
        PutU16(out, o.pointLight->resolution);
        break;
    case ObjectType::DirectionalLight:
        PutVector(out, o.directionalLight->size);
        PutF32(out, o.directionalLight->intensity);
        PutU16(out, o.directionalLight->resolution);
        break;
    default: break;
    }
}


} // namespace

namespace {
// A tile set counts only if at least one of its tile entries is non-empty. Sets that hold only
// empty entries, and an empty map of sets, give false.
bool HasTileData(const TileSets& sets) {
    for (const auto& [path, set] : sets)
        for (const auto& [id, t] : set.tiles)
            if (!t.empty()) return true;
    return false;
}
} // namespace

// Layers or tile data force the newer format. Otherwise only objects that will be written count,
// and they do so by holding a custom property or a tile map with cell flags.
bool Level::usesNewestVersion() const {
    if (!layers.empty() || HasTileData(tileSets)) return true;
    for (const auto& [name, o] : objects) {
        if (!o.anyUsed()) continue;
        if (!o.properties.empty()) return true;
        if (ObjectKindOf(o) == ObjectType::TileMap && o.tileMap->hasCellFlags()) return true;
    }
    return false;
}

// The tag is chosen in priority order: tile data, then layers, then properties or flags, then the
// base tag. Both earlier branches imply usesNewestVersion, so saveToMemory writes properties and
// flags whenever the tag is newer than the base one. For example, a level with layers but no tile
// data gets the layers tag with newest set to true.
const std::string& Level::versionTag() const {
    if (HasTileData(tileSets)) return c_versionWithTileSets;
    if (!layers.empty()) return c_versionWithLayers;
    return usesNewestVersion() ? c_versionWithProperties : c_version;
}

// out is cleared first, so the result is the whole image. The order is tag, asset table, object
// count, object records, then the optional layer table and tile sets.
void Level::saveToMemory(std::string& out) const {
    out.clear();
    const bool newest = usesNewestVersion();
    SaveStr(out, versionTag());

    // Pointers are gathered from every object, including those skipped later by anyUsed.
    std::unordered_set<const AssetObject*> usedTexture, usedFont, usedFragment, usedVertex;
    for (const auto& [name, o] : objects) {
        if (o.texture) usedTexture.insert(o.texture);
        if (o.font) usedFont.insert(o.font);
        if (o.fragmentShader) usedFragment.insert(o.fragmentShader);
        if (o.vertexShader) usedVertex.insert(o.vertexShader);
    }
    std::vector<const AssetObject*> used;
    for (const auto& [key, a] : assets) {
        // An asset is kept only if some object refers to it through the slot that matches the
        // asset's own type. Its table index is its position among the kept assets, in key order.
        const bool isUsed = (a.type == ObjectType::Texture && usedTexture.count(&a)) ||
                            (a.type == ObjectType::Font && usedFont.count(&a)) ||
                            (a.type == ObjectType::FragmentShader && usedFragment.count(&a)) ||
                            (a.type == ObjectType::VertexShader && usedVertex.count(&a));
        if (isUsed) used.push_back(&a);
    }
    std::unordered_map<const AssetObject*, std::int32_t> index;
    const auto assetCount = static_cast<std::int32_t>(used.size());
    PutI32(out, assetCount);
    // Each table entry is type, path, smooth byte and repeat byte. Both bytes are 0 for anything
    // that is not a texture.
    for (std::int32_t i = 0; i < assetCount; ++i) {
        const AssetObject& a = *used[static_cast<std::size_t>(i)];
        index[&a] = i;
        PutI32(out, static_cast<std::int32_t>(a.type));
        PutStr(out, a.path.string());
        const bool tex = a.type == ObjectType::Texture;
        PutU8(out, tex && a.isSmooth());
        PutU8(out, tex && a.isRepeated());
    }
    // Null gives -1, as does an asset of the wrong kind or one not in the table. The shared
    // missing texture and missing font map to assetCount, one past the last entry. With three
    // table entries, for example, they get index 3.
    auto indexOf = [&](const AssetObject* a, ObjectType kind) -> std::int32_t {
        if (!a) return -1;
        if (kind == ObjectType::Texture && a == getMissingTexture()) return assetCount;
        if (kind == ObjectType::Font && a == getMissingFont()) return assetCount;
        const auto it = index.find(a);
        return it != index.end() && a->type == kind ? it->second : -1;
    };

    std::int32_t objectCount = 0;
    // This uses the same anyUsed filter as the record loop below, so the count always matches the
    // number of records written.
    for (const auto& [name, o] : objects) objectCount += o.anyUsed();
    PutI32(out, objectCount);
    // The 96 bytes per object only reserve capacity and do not limit the record size.
    out.reserve(out.size() + static_cast<std::size_t>(objectCount) * 96);

    for (const auto& [name, o] : objects) {
        if (!o.anyUsed()) continue;
        // The drawable decides the record's layout, so the two can never disagree.
        const ObjectType kind = ObjectKindOf(o);
        PutStr(out, name);
        PutColorBytes(out, o.color);
        PutI32(out, static_cast<std::int32_t>(kind));
        // Text records index the font table entry. Every other kind indexes its texture.
        std::int32_t asset = kind == ObjectType::Text ? indexOf(o.font, ObjectType::Font)
                                                      : indexOf(o.texture, ObjectType::Texture);
        // Sprites, tile maps and texts always name an asset; without one they get the missing
        // asset rather than -1, which no reader accepts for them.
        if (asset == -1 && (kind == ObjectType::Sprite || kind == ObjectType::TileMap || kind == ObjectType::Text))
            asset = assetCount;
        PutI32(out, asset);
        const std::int32_t fs = indexOf(o.fragmentShader, ObjectType::FragmentShader);
        PutI32(out, fs);
        // Uniform bytes follow only a valid shader index and are stored as a length-prefixed byte
        // string.
        if (fs != -1) PutStr(out, std::string_view(reinterpret_cast<const char*>(o.fragmentUniformData.data()),
                                                   o.fragmentUniformData.size()));
        const std::int32_t vs = indexOf(o.vertexShader, ObjectType::VertexShader);
        PutI32(out, vs);
        if (vs != -1) PutStr(out, std::string_view(reinterpret_cast<const char*>(o.vertexUniformData.data()),
                                                   o.vertexUniformData.size()));
        PutI32(out, o.visible ? 1 : 0);
        PutI32(out, o.zOrder);
        const int blend = BlendIndex(o.blendMode);
        // A blend mode with no known index is stored as the default index.
        PutI32(out, blend < 0 ? c_defaultBlendIndex : blend);
        // Cameras have no transform block, since their placement lies in the payload. For other
        // kinds, a missing transformable writes an identity transform so the record layout stays
        // fixed.
        if (kind != ObjectType::Camera) {
            const sf::Transformable* t = o.transformable;
            const sf::Transformable identity;
            if (!t) t = &identity;
            PutVector(out, t->getPosition());
            PutF32(out, t->getRotation());
            PutVector(out, t->getScale());
            PutVector(out, t->getOrigin());
        }
        // The hitbox is a presence byte, then the line count and 16 bytes per line, start before
        // end.
        PutU8(out, o.hitbox ? 1 : 0);
        if (o.hitbox) {
            PutI32(out, static_cast<std::int32_t>(o.hitbox->lines.size()));
            for (const auto& line : o.hitbox->lines) {
                PutVector(out, line.start);
                PutVector(out, line.end);
            }
        }
        PutPayload(out, name, o, kind, newest);
        // Properties follow the payload only in newer images.
        if (newest) PutProperties(out, o.properties);
    }
    const bool withTileSets = HasTileData(tileSets);
    // The tile set format also carries the layer table, so the table is written even when there
    // are no layers. Tile sets always come last.
    if (!layers.empty() || withTileSets) PutLayerTable(out, layers);
    if (withTileSets) PutTileSets(out, tileSets);
}

} // namespace rux
