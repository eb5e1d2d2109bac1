// Reading level files: version dispatch and one parser for all versions. Each asset and object
// record is parsed and checked completely before it touches the level, so a damaged file
// leaves only whole records behind.
#include "level/Binary.hpp"
#include "level/FileIO.hpp"
#include "level/Graphics.hpp"
#include "level/Level.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/TextCodec.hpp"
#include <SFML/System/Err.hpp>
#include <SFML/System/InputStream.hpp>
#include <algorithm>
#include <array>

namespace rux {

namespace {
// Process-wide switch read through AssetFilesChecked. When false, ReadAsset records texture
// settings without looking at the disk and never reads shader sources, and AttachShaders treats
// every named shader file as present.
bool s_checkAssetFiles = true;
} // namespace

void SetAssetFilesChecked(bool checked) { s_checkAssetFiles = checked; }
bool AssetFilesChecked() { return s_checkAssetFiles; }

// Walks the start of an image without building anything: skips the leading string, then each asset
// record (an i32, a string and two bytes), and reports the object count that follows. Returns
// false on a negative count or when the reader faults. The loop stops at the first fault, and the
// object count read after it then fails too.
bool CountObjectRecords(std::string_view image, std::size_t& count) {
    ByteReader in(image);
    in.str();
    const std::int32_t assets = in.i32();
    // The asset count goes through fits at 10 bytes per record before the loop runs, so a huge
    // count is rejected without walking it.
    if (!in.ok() || assets < 0 || !in.fits(std::uint32_t(assets), 10, "asset")) return false;
    for (std::int32_t i = 0; i < assets && in.ok(); ++i) {
        in.i32();
        in.str();
        in.bytes(2);
    }
    const std::int32_t objects = in.i32();
    if (!in.ok() || objects < 0) return false;
    count = static_cast<std::size_t>(objects);
    return true;
}

// What distinguishes the file versions.
struct Level::Format {
    bool reservedIndex = true;    // index assetCount selects the missing asset (no shader)
    bool oldPaths = false;        // paths carry two extra leading components
    bool markMissing = true;      // failed asset loads point at the missing asset
    bool trimNameZero = false;    // names may end in one zero byte
    bool cameraAndLights = true;  // kinds 10..12 exist
    bool transformAlways = false; // cameras have a transform block too
    // When false, records carry no hitbox flag byte at all, so ParseObject does not read it.
    bool hitboxes = true;
    bool narrowGaps = false;      // tile map gaps are uint16
    // When true, particle payloads start without the 6-byte tag; ParseObject skips the tag check
    // and PoolParticles starts at offset 0.
    bool headerlessParticles = false;
    bool clampPrimitive = false;  // vertex primitive above 5 means triangles
    bool flagsAndProperties = false; // "#1.8": tile maps may carry cell flags, objects properties
    bool layerTable = false;      // "#1.9": the layer table follows the objects
    bool tileSets = false;        // "#1.10": the tile sets follow the layer table
};

namespace {

// An object record parsed and checked but not yet applied. The string_view members point into the
// buffer the ByteReader reads, so they are valid only while readLevel's data string lives.
// fragmentData and vertexData are the uniform bytes after each shader index, and payload is the
// kind's own bytes in the layout ApplyPayload reads.
struct ObjectRecord {
    std::string name;
    std::array<std::uint8_t, 4> color{};
    std::int32_t type = 0;
    std::int32_t assetIndex = -1;
    std::int32_t fragmentIndex = -1;
    std::string_view fragmentData;
    std::int32_t vertexIndex = -1;
    std::string_view vertexData;
    std::int32_t visible = 1, zOrder = 0, blend = 0;
    bool hasTransform = false;
    std::array<float, 7> transform{};
    bool hasHitbox = false;
    std::string_view hitLines;
    std::string_view payload;
    std::vector<CustomProperty> properties;
};

// Used only to build error messages; unknown kinds read as "object".
const char* KindName(std::int32_t type) {
    switch (type) {
    case 1: return "tile map";
    case 2: return "sprite";
    case 6: return "particle system";
    case 8: return "text";
    case 9: return "vertex object";
    case 10: return "camera";
    case 11: return "point light";
    case 12: return "directional light";
    default: return "object";
    }
}

// Everything up to and including the first '/' or '\' removed; empty when there is none.
std::string DropFirstComponent(std::string_view p) {
    // Applied twice for old paths: "a/b/c.png" gives "b/c.png", and a path with no separator gives
    // the empty string.
    const auto cut = p.find_first_of("/\\");
    return cut == std::string_view::npos ? std::string() : std::string(p.substr(cut + 1));
}

bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    // The error_code overload makes a missing or unreadable path yield false rather than throw.
    return std::filesystem::is_regular_file(p, ec);
}

sf::Color ToColor(const std::array<std::uint8_t, 4>& c) { return sf::Color(c[0], c[1], c[2], c[3]); }

// True when the object already holds the drawable of the given kind; ReadObject uses it to refuse
// a name reused for another kind. Unknown kinds give false.
bool HasDrawableOf(const Level::Object& o, std::int32_t type) {
    switch (type) {
    case 1: return o.tileMap != nullptr;
    case 2: return o.sprite != nullptr;
    case 6: return o.particleSystem != nullptr;
    case 8: return o.text != nullptr;
    case 9: return o.vertexObject != nullptr;
    case 10: return o.camera != nullptr;
    case 11: return o.pointLight != nullptr;
    case 12: return o.directionalLight != nullptr;
    default: return false;
    }
}

// Parses one object record; checks indices, counts and the kind's payload size.
bool ParseObject(ByteReader& in, const Level::Format& f, std::int32_t tableSize, ObjectRecord& r) {
    const std::string_view name = in.str();
    r.name.assign(name);
    // Only a single trailing zero byte is removed, and only in formats that set trimNameZero.
    if (f.trimNameZero && !r.name.empty() && r.name.back() == '\0') r.name.pop_back();
    for (auto& c : r.color) c = in.u8();
    r.type = in.i32();
    if (!in.ok()) return false;
    // Kinds 10 to 12 count as known only in formats with cameras and lights, so an older file
    // naming them fails here.
    const bool known = r.type == 1 || r.type == 2 || r.type == 6 || r.type == 8 || r.type == 9 ||
                       (f.cameraAndLights && (r.type == 10 || r.type == 11 || r.type == 12));
    if (!known) {
        in.fail("object '" + r.name + "' has unknown kind " + std::to_string(r.type));
        return false;
    }
    // -1 means no asset and is always accepted; any other value must lie in [0, tableSize). With 3
    // assets and a reserved index, tableSize is 4: index 3 passes and later selects the missing
    // asset, index 4 fails.
    auto index = [&](std::int32_t& out, const char* what) {
        out = in.i32();
        if (in.ok() && out != -1 && (out < 0 || out >= tableSize))
            in.fail("object '" + r.name + "': " + what + " index " + std::to_string(out) + " out of range");
    };
    index(r.assetIndex, "asset");
    // Tile maps, sprites and text need a texture or font; the other kinds may name none.
    if (in.ok() && r.assetIndex == -1 && (r.type == 1 || r.type == 2 || r.type == 8))
        in.fail("object '" + r.name + "': " + KindName(r.type) + " without " + (r.type == 8 ? "font" : "texture"));
    index(r.fragmentIndex, "fragment shader");
    // Uniform bytes follow a shader index only when that index is set.
    if (in.ok() && r.fragmentIndex != -1) r.fragmentData = in.str();
    index(r.vertexIndex, "vertex shader");
    if (in.ok() && r.vertexIndex != -1) r.vertexData = in.str();
    r.visible = in.i32();
    r.zOrder = in.i32();
    r.blend = in.i32();
    // The range matters because ApplyCommon indexes c_blendModes with this value unchecked.
    if (in.ok() && (r.blend < 0 || r.blend > 3))
        in.fail("object '" + r.name + "': blend mode " + std::to_string(r.blend) + " out of range");
    // Cameras store no transform unless the format has transformAlways.
    r.hasTransform = f.transformAlways || r.type != 10;
    if (r.hasTransform)
        for (auto& v : r.transform) v = in.f32();
    // A nonzero flag byte introduces a line count and 16 bytes per line, the four floats
    // ApplyCommon reads back.
    if (f.hitboxes && in.u8() != 0) {
        r.hasHitbox = true;
        const std::int32_t lines = in.i32();
        if (in.ok() && lines < 0) in.fail("object '" + r.name + "': negative hit line count");
        if (in.fits(std::uint32_t(lines), 16, "hit line")) r.hitLines = in.bytes(std::uint64_t(lines) * 16);
    }
    // The common part must be whole before the kind's payload is measured.
    if (!in.ok()) return false;

    // The payload is sliced from here to the end of the kind's data, so ApplyPayload can re-read
    // it with its own reader in the same layout.
    const std::size_t start = in.offset();
    switch (r.type) {
    case 1: {
        // Tile map layout: gap (two u16 or two u32), texture tile size (8 bytes), the counts cx
        // and cy, tile size (8 bytes), then one u16 per cell.
        in.bytes(f.narrowGaps ? 4 : 8);
        in.bytes(8);
        const std::uint32_t cx = in.u32(), cy = in.u32();
        in.bytes(8);
        // Each count is capped before cx * cy is used, which bounds both the tile bytes and the
        // buffer ApplyPayload sizes from these counts.
        if (in.ok() && (cx > c_maxTileCount || cy > c_maxTileCount))
            in.fail("object '" + r.name + "': tile count " + std::to_string(cx) + " x " + std::to_string(cy) + " too large");
        if (in.fits(std::uint64_t(cx) * cy, 2, "tile")) in.bytes(std::uint64_t(cx) * cy * 2);
        // One layout byte: 0 means no cell flags, 1 means one byte per cell follows, anything else
        // fails.
        if (f.flagsAndProperties && in.ok()) {
            const std::uint8_t withFlags = in.u8();
            if (in.ok() && withFlags > 1)
                in.fail("object '" + r.name + "': unknown cell flag layout " + std::to_string(withFlags));
            if (withFlags == 1 && in.fits(std::uint64_t(cx) * cy, 1, "cell flag")) in.bytes(std::uint64_t(cx) * cy);
        }
        break;
    }
    case 2: in.bytes(16); break;
    case 6:
        if (!f.headerlessParticles) {
            // Either tag is accepted, although the message names only PSY002. The tag stays in the
            // payload because loadFromMemory is told whether one is present.
            const std::string_view magic = in.bytes(6);
            if (in.ok() && magic != "PSY002" && magic != "PSY001")
                in.fail("object '" + r.name + "': particle system data without its PSY002 tag");
        }
        in.bytes(ParticleSystem::c_imageSize);
        break;
    // Text: a string, then character size (u32), style (u8), line spacing and letter spacing (f32
    // each).
    case 8: in.str(); in.bytes(4 + 1 + 4 + 4); break;
    // Primitive (i32) and GPU flag (u8), then a count of 20-byte vertices: two floats for
    // position, four colour bytes and two floats for texture coordinates.
    case 9: {
        in.bytes(4 + 1);
        const std::uint32_t n = in.u32();
        if (in.fits(n, 20, "vertex")) in.bytes(std::uint64_t(n) * 20);
        break;
    }
    // The main camera stores only its centre and multiplier (12 bytes); any other camera adds size
    // and rotation, giving 24.
    case 10: in.bytes(r.name == c_mainCameraName ? 12 : 24); break;
    // Radius and intensity (f32 each) and a u16 resolution; the directional light below has a
    // two-float size in place of the radius.
    case 11: in.bytes(4 + 4 + 2); break;
    case 12: in.bytes(8 + 4 + 2); break;
    }
    if (!in.ok()) return false;
    r.payload = in.slice(start, in.offset());
    // Properties follow the payload but are not part of it, and exist only in files from "#1.8"
    // on.
    return !f.flagsAndProperties || ReadProperties(in, r.properties);
}

} // namespace

namespace {

// Adds the particles a pool-mode image allocates up front to `total` and returns the sum.
std::int64_t PoolParticles(std::string_view image, bool headerless, std::int64_t& total) {
    // The 6-byte tag is skipped unless the image is headerless. The i32 at offset 32 is the pool
    // size, and the flag byte at offset 81 selects whether it counts.
    ByteReader p(image.substr(headerless ? 0 : 6));
    p.bytes(32);
    const std::int32_t max = p.i32();
    p.bytes(81 - 36);
    const bool newestTop = p.u8() != 0;
    // The pool is clamped into [0, c_maxParticles] before it is added. A single pool therefore
    // never exceeds the budget alone, but two pools each just over half of c_maxParticles do.
    if (!newestTop) total += std::clamp(max, 0, c_maxParticles);
    return total;
}

// One slot per table index for each kind. A record fills only the table of its own kind, so an
// object naming a font's index as a texture finds nullptr there, which BindAsset turns into the
// missing asset.
struct AssetTables {
    std::vector<const Level::AssetObject*> texture, font, fragment, vertex;
    void resize(std::size_t n) {
        // assign clears every slot to nullptr as well as sizing the table.
        texture.assign(n, nullptr);
        font.assign(n, nullptr);
        fragment.assign(n, nullptr);
        vertex.assign(n, nullptr);
    }
};

// Reads the payload in the order ParseObject checked it, then applies the record's colour and the
// object's texture or font to the drawable CreateDrawable made.
void ApplyPayload(Level::Object& obj, const ObjectRecord& r, const Level::Format& f) {
    ByteReader p(r.payload);
    const sf::Color color = ToColor(r.color);
    const sf::Texture* tex = obj.texture ? obj.texture->texture.get() : nullptr;
    switch (r.type) {
    case 1: {
        TileMap& map = *obj.tileMap;
        if (f.narrowGaps) {
            const std::uint32_t gx = p.u16();
            map.gap = {gx, p.u16()};
        } else {
            const std::uint32_t gx = p.u32();
            map.gap = {gx, p.u32()};
        }
        const std::uint32_t tx = p.u32();
        map.textureTileSize = {tx, p.u32()};
        const std::uint32_t cx = p.u32();
        map.count = {cx, p.u32()};
        // The loops below walk map.tiles and map.cellFlags, so the counts are set and the buffer
        // resized before them.
        map.ResizeBuffer();
        const std::uint32_t sx = p.u32();
        map.tileSize = {sx, p.u32()};
        map.color = color;
        for (auto& column : map.tiles)
            for (auto& id : column) id = p.u16();
        // With no flag byte, or a 0 byte, every cell's flags are cleared. Read flags are masked
        // with c_cellFlagMask.
        const bool withFlags = f.flagsAndProperties && p.u8() == 1;
        for (auto& column : map.cellFlags)
            for (auto& bits : column) bits = withFlags ? p.u8() & TileMap::c_cellFlagMask : 0;
        map.texture = tex;
        map.flags = TileMap::All;
        break;
    }
    case 2: {
        sf::Sprite& s = *obj.sprite;
        s.setColor(color);
        sf::IntRect rect;
        rect.left = p.i32();
        rect.top = p.i32();
        rect.width = p.i32();
        rect.height = p.i32();
        s.setTextureRect(rect);
        // Passing false keeps the rectangle just set. CreateDrawable passes true, which resets the
        // rectangle to the whole texture.
        if (tex) s.setTexture(*tex, false);
        break;
    }
    case 6: {
        ParticleSystem& ps = *obj.particleSystem;
        // The particle system parses the whole payload itself, including the tag when there is
        // one.
        ps.loadFromMemory(r.payload, f.headerlessParticles);
        if (tex) {
            ps.texture = tex;
            ps.applyTexture(tex);
        }
        break;
    }
    case 8: {
        sf::Text& t = *obj.text;
        t.setString(FromStoredText(p.str()));
        t.setCharacterSize(p.u32());
        t.setStyle(p.u8());
        t.setLineSpacing(p.f32());
        t.setLetterSpacing(p.f32());
        if (obj.font && obj.font->font) t.setFont(*obj.font->font);
        t.setFillColor(color);
        break;
    }
    case 9: {
        VertexObject& vo = *obj.vertexObject;
        std::int32_t code = p.i32();
        // In formats with clampPrimitive, any code above 5 is stored as 3.
        if (f.clampPrimitive && code > 5) code = 3;
        vo.useGpuBuffer = p.u8() != 0;
        vo.setPrimitiveCode(code);
        const std::uint32_t n = p.u32();
        vo.vertices.resize(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            sf::Vertex& v = vo.vertices[i];
            v.position.x = p.f32();
            v.position.y = p.f32();
            v.color.r = p.u8();
            v.color.g = p.u8();
            v.color.b = p.u8();
            v.color.a = p.u8();
            v.texCoords.x = p.f32();
            v.texCoords.y = p.f32();
        }
        if (tex) vo.texture = tex;
        // Update runs only after the vertices and texture are in place, and only for objects that
        // use the GPU buffer.
        if (vo.useGpuBuffer) vo.Update();
        break;
    }
    case 10: {
        Camera& cam = *obj.camera;
        const float cx = p.f32();
        cam.setCenter(cx, p.f32());
        // Matches ParseObject's sizes: the main camera has no size or rotation in its record.
        if (r.name != c_mainCameraName) {
            const float sx = p.f32();
            cam.setSize(sx, p.f32());
            cam.setRotation(p.f32());
        }
        cam.textureMultiplier = p.f32();
        break;
    }
    case 11: {
        PointLight& l = *obj.pointLight;
        l.radius = p.f32();
        l.intensity = p.f32();
        l.resolution = ClampLightResolution(p.u16());
        l.color = color;
        break;
    }
    case 12: {
        DirectionalLight& l = *obj.directionalLight;
        const float sx = p.f32();
        l.size = {sx, p.f32()};
        l.intensity = p.f32();
        l.resolution = ClampLightResolution(p.u16());
        l.color = color;
        break;
    }
    }
}

// Builds an empty drawable of the record's kind and points transformable at it; ApplyPayload fills
// it afterwards. Cameras get no transformable. The text size of 30 and the single vertex are
// defaults that the payload overwrites.
void CreateDrawable(Level::Object& obj, std::int32_t type) {
    const sf::Texture* tex = obj.texture ? obj.texture->texture.get() : nullptr;
    switch (type) {
    case 1:
        obj.tileMap = std::make_unique<TileMap>(tex);
        obj.transformable = obj.tileMap.get();
        break;
    case 2:
        obj.sprite = std::make_unique<sf::Sprite>();
        if (tex) obj.sprite->setTexture(*tex, true);
        obj.transformable = obj.sprite.get();
        break;
    case 6: obj.UseParticleSystem(); break;
    case 8:
        obj.text = std::make_unique<sf::Text>();
        if (obj.font && obj.font->font) obj.text->setFont(*obj.font->font);
        obj.text->setCharacterSize(30);
        obj.transformable = obj.text.get();
        break;
    case 9:
        obj.vertexObject = std::make_unique<VertexObject>();
        obj.vertexObject->vertices.resize(1);
        obj.transformable = obj.vertexObject.get();
        break;
    case 10: obj.camera = std::make_unique<Camera>(); break;
    case 11:
        obj.pointLight = std::make_unique<PointLight>();
        obj.transformable = obj.pointLight.get();
        break;
    case 12:
        obj.directionalLight = std::make_unique<DirectionalLight>();
        obj.transformable = obj.directionalLight.get();
        break;
    }
}

} // namespace

namespace {

// One file being read into a level. The passes share the byte reader (which keeps the first
// fault), the format and the tables through which object records name assets.
struct Reading {
    // Holds references only: the level, the reader, the folder and the format must outlive the
    // Reading, as readLevel's locals do.
    Reading(Level& into, ByteReader& reader, const std::filesystem::path& base, const Level::Format& format)
        : level(into), in(reader), folder(base), f(format) {}

    Level& level;
    ByteReader& in;
    const std::filesystem::path& folder;
    const Level::Format& f;
    // Read once per file; it decides whether textures are created and loaded and whether shaders
    // are compiled.
    const bool headless = Graphics::isHeadless();
    std::int32_t assetCount = 0;
    std::int32_t tableSize = 0; // assetCount plus the reserved missing-asset index
    AssetTables tables;
    // Running sum of pool particles over every object of the file, checked in ReadObject.
    std::int64_t poolParticles = 0;
};

// Records the message in the reader, which keeps only the first fault, and returns false so
// callers can fail in one statement.
bool Fail(ByteReader& in, const std::string& what) {
    in.fail(what);
    return false;
}

// Loads (or re-uses) the asset of one table record and enters it into the tables at `slot`.
bool ReadAsset(Reading& rd, std::size_t slot, std::int32_t type, std::string_view stored, bool smooth, bool repeated) {
    const Level::Format& f = rd.f;
    std::string key(stored);
    if (f.oldPaths) {
        // Old files stored "Projects/<project>/<path>"; the file is at folder / <path>, and
        // it is keyed by that too so the next save still finds it.
        key = DropFirstComponent(DropFirstComponent(key));
        for (auto& c : key)
            if (c == '\\') c = '/';
    }
    const auto kind = static_cast<ObjectType>(type);
    auto& assets = rd.level.assets;
    auto found = assets.find(key);
    // A path repeated with the same kind reuses the existing entry, so several table records can
    // share one asset. An entry of type None may be claimed by any kind.
    if (found != assets.end() && found->second.type != ObjectType::None && found->second.type != kind)
        return Fail(rd.in, "asset '" + key + "' is stored as two kinds");
    Level::AssetObject& asset = assets[key];
    asset.type = kind;
    // Resources are created only once per asset. Headless, a texture asset gets no sf::Texture, so
    // its failure can come only from the file check.
    if (!asset.hasResource()) {
        if (kind == ObjectType::Texture && !rd.headless) asset.texture = std::make_unique<sf::Texture>();
        else if (kind == ObjectType::Font) asset.font = std::make_unique<sf::Font>();
        else if (kind == ObjectType::FragmentShader || kind == ObjectType::VertexShader)
            asset.uniforms = std::make_unique<Level::Uniforms>();
    }
    asset.path = key;

    const std::filesystem::path file = rd.folder / key;
    bool failed = false;
    // With checks off, no file is opened, so shader sources stay as they were.
    if (!AssetFilesChecked()) {
        asset.smooth = smooth;
        asset.repeated = repeated;
    } else if (kind == ObjectType::Texture) {
        failed = !IsFile(file) || (asset.texture && !asset.texture->loadFromFile(file.string()));
        asset.smooth = smooth;
        asset.repeated = repeated;
        if (asset.texture) {
            asset.texture->setSmooth(smooth);
            asset.texture->setRepeated(repeated);
        }
    } else if (kind == ObjectType::Font) {
        // Headless, a font file is only checked for existence, not loaded.
        failed = !IsFile(file) || (!rd.headless && asset.font && !asset.font->loadFromFile(file.string()));
    } else if (IsFile(file)) {
        // Read once: the objects' programs compile from it and the editor finds its uniforms in it.
        ReadWholeFile(file, asset.source);
    }
    AssetTables& tables = rd.tables;
    switch (kind) {
    case ObjectType::Texture: tables.texture[slot] = &asset; break;
    case ObjectType::Font: tables.font[slot] = &asset; break;
    case ObjectType::FragmentShader: tables.fragment[slot] = &asset; break;
    // Any kind other than the first three goes into the vertex table.
    default: tables.vertex[slot] = &asset; break;
    }
    // Only formats with markMissing replace the slot with a placeholder and flag the level. Older
    // formats keep the asset that failed to load in its slot and set no flag here.
    if (failed && f.markMissing) {
        if (kind == ObjectType::Texture) tables.texture[slot] = Level::getMissingTexture();
        if (kind == ObjectType::Font) tables.font[slot] = Level::getMissingFont();
        rd.level.assetsMissing = true;
    }
    return true;
}

// The first pass: the asset table.
bool ReadAssetTable(Reading& rd) {
    ByteReader& in = rd.in;
    rd.assetCount = in.i32();
    if (!in.ok()) return false;
    if (rd.assetCount < 0) return Fail(in, "negative asset count");
    if (!in.fits(std::uint32_t(rd.assetCount), 10, "asset")) return false;
    rd.tableSize = rd.assetCount + (rd.f.reservedIndex ? 1 : 0);
    rd.tables.resize(static_cast<std::size_t>(rd.tableSize));
    // The reserved slot, the last one, always gives the missing texture or font. Its shader slots
    // stay null, which AttachShaders reads as no shader.
    if (rd.f.reservedIndex) {
        rd.tables.texture.back() = Level::getMissingTexture();
        rd.tables.font.back() = Level::getMissingFont();
    }
    for (std::int32_t i = 0; i < rd.assetCount; ++i) {
        const std::int32_t type = in.i32();
        const std::string_view stored = in.str();
        const bool smooth = in.u8() != 0;
        const bool repeated = in.u8() != 0;
        // Everything is read before a record is used, so a short file fails here instead of
        // reaching ReadAsset with a partial record.
        if (!in.ok()) return false;
        // Records of unknown kinds are skipped, but their slots stay null, so objects naming them
        // get the missing asset.
        if (!IsAssetKind(type)) continue;
        if (!ReadAsset(rd, static_cast<std::size_t>(i), type, stored, smooth, repeated)) return false;
    }
    return true;
}

// Points the object at the texture or font its record names; another kind's index, or a
// failed load, gives the missing asset.
void BindAsset(Reading& rd, Level::Object& obj, const ObjectRecord& r) {
    // The index was already range-checked by ParseObject, so idx lies inside every table.
    if (r.assetIndex == -1) return;
    const auto idx = static_cast<std::size_t>(r.assetIndex);
    if (r.type == 8) {
        obj.font = rd.tables.font[idx];
        if (!obj.font) obj.font = Level::getMissingFont();
    } else {
        obj.texture = rd.tables.texture[idx];
        if (!obj.texture) obj.texture = Level::getMissingTexture();
    }
    // The flag is tested on the table slot, not on obj, so the reserved index (a filled slot) is
    // not flagged, while an empty slot of the wrong kind is.
    if (!(r.type == 8 ? rd.tables.font[idx] : rd.tables.texture[idx])) rd.level.assetsMissing = true;
}

// Shader assets and uniform values of the record, and the compiled shader.
void AttachShaders(Reading& rd, Level::Object& obj, const ObjectRecord& r) {
    const Level::Format& f = rd.f;
    // index < assetCount keeps the reserved shader index, which always has an empty slot, from
    // flagging the level. The uniform bytes are copied because the views point into the read
    // buffer.
    auto shaderSlot = [&](std::int32_t index, const std::vector<const Level::AssetObject*>& table,
                          const Level::AssetObject*& target, std::vector<std::uint8_t>& store, std::string_view bytes) {
        if (index == -1) return;
        target = table[static_cast<std::size_t>(index)];
        if (!target && index < rd.assetCount) rd.level.assetsMissing = true;
        store.assign(bytes.begin(), bytes.end());
    };
    shaderSlot(r.fragmentIndex, rd.tables.fragment, obj.fragmentShader, obj.fragmentUniformData, r.fragmentData);
    shaderSlot(r.vertexIndex, rd.tables.vertex, obj.vertexShader, obj.vertexUniformData, r.vertexData);
    if (!obj.vertexShader && !obj.fragmentShader) return;
    const std::filesystem::path vs = obj.vertexShader ? rd.folder / obj.vertexShader->path : std::filesystem::path();
    const std::filesystem::path fs = obj.fragmentShader ? rd.folder / obj.fragmentShader->path : std::filesystem::path();
    // Present when checks are off or every named shader file exists.
    const bool present = !AssetFilesChecked() ||
                         ((!obj.vertexShader || IsFile(vs)) && (!obj.fragmentShader || IsFile(fs)));
    if (!present && f.markMissing) rd.level.assetsMissing = true;
    // Headless, the files are only checked: compiling needs a graphics context.
    if (rd.headless) return;
    // A missing file leaves an empty program.
    obj.shader = std::make_unique<sf::Shader>();
    // Formats without markMissing compile even when a file is missing. Otherwise a missing file
    // leaves the new shader unloaded.
    const bool load = present || !f.markMissing;
    if (load && obj.vertexShader && obj.fragmentShader)
        obj.shader->loadFromMemory(obj.vertexShader->source, obj.fragmentShader->source);
    else if (load && obj.vertexShader)
        obj.shader->loadFromMemory(obj.vertexShader->source, sf::Shader::Vertex);
    else if (load)
        obj.shader->loadFromMemory(obj.fragmentShader->source, sf::Shader::Fragment);
}

// Visibility, layer, blend mode, transform and hitbox: what every kind's record holds.
void ApplyCommon(Level::Object& obj, const ObjectRecord& r) {
    obj.visible = r.visible != 0;
    // Only the low byte is kept and read as signed: 300 gives 44, and 255 gives -1.
    obj.zOrder = static_cast<std::int8_t>(static_cast<std::uint8_t>(r.zOrder & 0xFF));
    obj.blendMode = c_blendModes[static_cast<std::size_t>(r.blend)];
    // A camera created here has no transformable, so a transform read under transformAlways goes
    // unused.
    if (obj.transformable && r.hasTransform) {
        const auto& t = r.transform;
        obj.transformable->setPosition(t[0], t[1]);
        obj.transformable->setRotation(t[2]);
        obj.transformable->setScale(t[3], t[4]);
        obj.transformable->setOrigin(t[5], t[6]);
    }
    if (!r.hasHitbox) return;
    obj.hitbox = std::make_unique<Hitbox>();
    ByteReader h(r.hitLines);
    // hitLines holds whole 16-byte lines, so the division leaves no remainder.
    obj.hitbox->lines.resize(r.hitLines.size() / 16);
    for (auto& line : obj.hitbox->lines) {
        line.start.x = h.f32();
        line.start.y = h.f32();
        line.end.x = h.f32();
        line.end.y = h.f32();
    }
}

// One object record, checked whole before it touches the level.
bool ReadObject(Reading& rd) {
    ObjectRecord r;
    // Nothing touches the level until the record parses and passes the pool budget, so a failing
    // record leaves no trace.
    if (!ParseObject(rd.in, rd.f, rd.tableSize, r)) return false;
    // Pools are allocated in full when read: a few bytes may ask for hundreds of megabytes,
    // so the pools of one file share one budget.
    if (r.type == 6 && PoolParticles(r.payload, rd.f.headerlessParticles, rd.poolParticles) > c_maxParticles)
        return Fail(rd.in, "particle pools ask for more than " + std::to_string(c_maxParticles) + " particles in all");

    auto& objects = rd.level.objects;
    auto existing = objects.find(r.name);
    // A repeated name updates the earlier object when that object is empty or holds the same kind
    // of drawable; any other kind fails the read.
    if (existing != objects.end() && existing->second.anyUsed() && !HasDrawableOf(existing->second, r.type))
        return Fail(rd.in, "object '" + r.name + "' already exists as another kind");
    Level::Object& obj = existing != objects.end() ? existing->second : objects[r.name];

    // Colour bytes map to [0, 1]: 255 gives 1.0 and 128 gives about 0.502.
    obj.color = {r.color[0] / 255.f, r.color[1] / 255.f, r.color[2] / 255.f, r.color[3] / 255.f};
    obj.type = static_cast<ObjectType>(r.type);
    // Binding comes before CreateDrawable so a new sprite, tile map or text starts with its
    // texture or font.
    BindAsset(rd, obj, r);
    if (!obj.anyUsed()) CreateDrawable(obj, r.type);
    AttachShaders(rd, obj, r);
    ApplyCommon(obj, r);
    ApplyPayload(obj, r, rd.f);
    // Properties belong to the record like the rest: a name read again takes the file's.
    obj.properties.clear();
    for (const CustomProperty& p : r.properties) obj.setProperty(p);
    return true;
}

// The second pass: the object records.
bool ReadObjects(Reading& rd) {
    ByteReader& in = rd.in;
    const std::int32_t objectCount = in.i32();
    if (!in.ok()) return false;
    if (objectCount < 0) return Fail(in, "negative object count");
    // The object count goes through fits at 36 bytes per record before any record is read.
    if (!in.fits(std::uint32_t(objectCount), 36, "object")) return false;
    for (std::int32_t i = 0; i < objectCount; ++i)
        if (!ReadObject(rd)) return false;
    return true;
}

} // namespace

// The whole rest of the stream is read into data, which every ByteReader view and ObjectRecord
// view points into. The passes run in file order and stop at the first failure; objects already
// applied stay in the level. The layer table and tile sets are parsed into locals, so a failure
// leaves the level's layers and tile sets unchanged.
bool Level::readLevel(sf::InputStream& stream, const std::filesystem::path& folder, const Format& f) {
    std::string data;
    if (!ReadRest(stream, data)) {
        m_loadError = "read error";
        sf::err() << "Cannot read level: " << m_loadError << std::endl;
        return false;
    }
    ByteReader in(data);
    Reading reading(*this, in, folder, f);
    LayerTable table;
    TileSets sets;
    if (!ReadAssetTable(reading) || !ReadObjects(reading) || (f.layerTable && !ReadLayerTable(in, table)) ||
        (f.tileSets && !ReadTileSets(in, sets))) {
        m_loadError = in.error();
        sf::err() << "Cannot read level: " << m_loadError << std::endl;
        return false;
    }
    // A file with a table replaces the layers; one without leaves those the level holds.
    if (f.layerTable) layers = std::move(table);
    if (f.tileSets) {
        for (auto& [path, set] : sets) {
            // Frames past the atlas can only be told once the atlas is known.
            const auto asset = assets.find(path);
            // Repair runs only when the atlas texture is loaded with a nonzero width. An atlas
            // whose atlasGrid gives 8 × 4 allows 32 frames.
            if (asset != assets.end() && asset->second.texture && asset->second.texture->getSize().x > 0) {
                const sf::Vector2u grid = set.atlasGrid(asset->second.texture->getSize());
                RepairTileSet(set, grid.x * grid.y, "Level tile set \"" + path.string() + "\"");
            }
            // Sets from the file replace those with the same path; other paths the level holds are
            // kept.
            tileSets[path] = std::move(set);
        }
    }
    m_loadError.clear();
    return true;
}

// Differs from the "#1.7" defaults only in narrow gaps, tag-less particle data and primitive
// clamping.
bool Level::loaderv162(sf::InputStream& stream, const std::filesystem::path& folder) {
    Format f;
    f.narrowGaps = true;
    f.headerlessParticles = true;
    f.clampPrimitive = true;
    return readLevel(stream, folder, f);
}

// "#1.5" and "#1.4" files: old project paths, no reserved index, no cameras, lights or hitboxes,
// and no missing-asset marking.
bool Level::loaderv153(sf::InputStream& stream, const std::filesystem::path& folder) {
    Format f;
    f.reservedIndex = false;
    f.oldPaths = true;
    f.markMissing = false;
    f.trimNameZero = true;
    f.cameraAndLights = false;
    f.transformAlways = true;
    f.hitboxes = false;
    f.narrowGaps = true;
    f.headerlessParticles = true;
    f.clampPrimitive = true;
    return readLevel(stream, folder, f);
}

bool Level::loadFromStream(sf::InputStream& stream, const std::filesystem::path& folder) {
    std::uint32_t length = 0;
    std::string tag;
    // A length over 16 or a short read leaves the tag empty, which matches no known version and
    // ends in the error below.
    if (stream.read(&length, 4) == 4 && length <= 16) {
        tag.resize(length);
        if (length != 0 && stream.read(tag.data(), length) != static_cast<sf::Int64>(length)) tag.clear();
    }
    // All three newest tags carry properties and cell flags. The layers and tile sets tags add the
    // layer table, and only the tile sets tag adds tile sets.
    if (tag == c_versionWithProperties || tag == c_versionWithLayers || tag == c_versionWithTileSets) {
        Format f;
        f.flagsAndProperties = true;
        f.layerTable = tag != c_versionWithProperties;
        f.tileSets = tag == c_versionWithTileSets;
        return readLevel(stream, folder, f);
    }
    if (tag == "#1.7") return readLevel(stream, folder, Format{});
    // folder / "" gives a non-empty folder a trailing separator before it reaches the older
    // loaders.
    if (tag == "#1.6") return loaderv162(stream, folder / "");
    if (tag == "#1.5" || tag == "#1.4") return loaderv153(stream, folder / "");
    m_loadError = "not a level file (unknown version tag)";
    sf::err() << "Cannot read level: " << m_loadError << std::endl;
    return false;
}

} // namespace rux
