/*
 * Builds a rux::Level from a parsed Tiled map and lists in ImportFiles the images and font to copy
 * or write, the notes on what the level cannot keep, and the map's bounds. ImportMap runs one
 * Importer. The Importer walks the layer tree, sending tile layers to tile maps or per-cell
 * sprites, object layers to sprites, texts and vertex objects with hitboxes, and image layers to
 * one sprite each. Atlases, image sizes and tile data are cached per import so each image is
 * queued once. Object-typed properties are collected during the walk and resolved only after every
 * object has its level name.
 */
#include "TiledImport.hpp"
#include "ReaderCommon.hpp"
#include "SpriteNudge.hpp"
#include "TileSetData.hpp"
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
#include <set>

namespace tiled {
namespace {

// What a layer passes to the layers inside it.
struct Inherited {
    // Defaults are the identity: a layer with nothing set passes them through Apply unchanged.
    float opacity = 1;
    float tint[4] = {1, 1, 1, 1};
    bool visible = true;
    // Summed pixel offset of the enclosing layers, added to object positions when the level has no
    // layer of its own to move them.
    sf::Vector2f offset{0, 0};
};

// Combines a layer into what its parent passes down: opacity and each tint channel multiply,
// visibility needs both, offsets add. A parent at opacity 0.5 holding a layer at 0.5 gives 0.25.
Inherited Apply(const Inherited& parent, const Layer& l) {
    Inherited r = parent;
    r.opacity *= l.opacity;
    if (l.hasTint) {
        r.tint[0] *= l.tint.r / 255.f;
        r.tint[1] *= l.tint.g / 255.f;
        r.tint[2] *= l.tint.b / 255.f;
        r.tint[3] *= l.tint.a / 255.f;
    }
    r.visible = r.visible && l.visible;
    r.offset += l.offset;
    return r;
}

// Scales each channel of `base` by the tint; only alpha also takes the opacity. Tint alpha 1,
// opacity 0.5 and base alpha 255 give 0.5.
sf::Glsl::Vec4 ColourOf(const Inherited& in, Colour base = Colour{}) {
    return {in.tint[0] * base.r / 255.f, in.tint[1] * base.g / 255.f, in.tint[2] * base.b / 255.f,
            in.tint[3] * in.opacity * base.a / 255.f};
}

sf::Color ToColor(const sf::Glsl::Vec4& c) {
    // Clamps to 0..1 and rounds to the nearest byte: 0.5 gives 127.5 + 0.5, stored as 128.
    auto byte = [](float v) { return static_cast<sf::Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

// Zero-pads to `width` digits, so Pad(7, 4) is "0007"; wider values print in full. Names built
// from these compare as text in numeric order while they fit.
std::string Pad(unsigned value, int width) {
    char text[16];
    std::snprintf(text, sizeof text, "%0*u", width, value);
    return text;
}

// Moves Tiled's flip bits from the top of a gid into the tile map's per-cell flag bits, one to
// one.
std::uint8_t CellFlags(std::uint32_t gid) {
    std::uint8_t f = 0;
    if (gid & c_flipHorizontal) f |= rux::TileMap::FlipHorizontal;
    if (gid & c_flipVertical) f |= rux::TileMap::FlipVertical;
    if (gid & c_flipDiagonal) f |= rux::TileMap::FlipDiagonal;
    return f;
}

// Holds the state of one import; Run is its only public entry, and it throws detail::ReadError
// through Bad on any input it cannot use.
class Importer {
public:
    Importer(const Map& map, const ImportOptions& options, rux::Level& level, ImportFiles& files)
        : m_map(map), m_options(options), m_level(level), m_files(files) {}

    // Order matters: layers must be imported before references are resolved, and the camera is set
    // from the bounds only once every layer has grown them.
    void Run() {
        for (const Property& p : m_map.properties)
            m_files.report.push_back("map property \"" + p.name + "\" = \"" + p.value + "\" has no place in a level");
        for (const Tileset& t : m_map.tilesets) {
            for (const Property& p : t.properties)
                m_files.report.push_back("tileset \"" + t.name + "\" property \"" + p.name + "\" has no place in a level");
        }
        // A fixed map's bounds are its grid in pixels, e.g. 40 by 30 tiles of 16 give 640 by 480.
        m_bounds = {0, 0, float(m_map.size.x * m_map.tileSize.x), float(m_map.size.y * m_map.tileSize.y)};
        // An infinite map starts without bounds, so the first Grow sets them.
        m_haveBounds = !m_map.infinite;
        // Groups add no count of their own, as only their contents draw.
        const std::size_t drawn = CountLayers(m_map.layers);
        // One z order per layer while there are enough; beyond that the layers share one, their
        // settings applied to their objects.
        m_layered = drawn <= 256;
        if (m_layered) {
            // Keeps every z in the int8 range: up to 128 layers count up from 0; 200 layers start
            // at -72 and end at 127, and 256 start at -128.
            m_nextZ = drawn <= 128 ? 0 : 128 - int(drawn);
            m_level.layers.parallaxOrigin = m_map.parallaxOrigin;
        } else {
            m_files.report.push_back("the map has " + std::to_string(drawn) + " layers, more than a level's 256 z orders: "
                                     "they share z order 0, their settings applied to their objects");
        }
        // -1 marks the top level, outside any level group.
        Layers(m_map.layers, Inherited{}, -1);
        // Runs after the walk so that every imported object already has its level name.
        ResolveObjectReferences();
        m_files.bounds = m_bounds;
        // operator[] creates the main camera entry when the level lacks one; a camera it already
        // has keeps its settings apart from size and centre.
        rux::Level::Object& cam = m_level.objects[rux::c_mainCameraName];
        if (!cam.camera) {
            cam.camera = std::make_unique<rux::Camera>();
            cam.type = rux::ObjectType::Camera;
            cam.color = {1, 1, 1, 1};
        }
        // An empty extent falls back to 1280 by 720, e.g. an infinite map whose layers held
        // nothing.
        cam.camera->setSize(m_bounds.width > 0 ? m_bounds.width : 1280, m_bounds.height > 0 ? m_bounds.height : 720);
        cam.camera->setCenter(m_bounds.left + m_bounds.width / 2, m_bounds.top + m_bounds.height / 2);
        // Keeps map values on the camera as integer properties, which the level otherwise has no
        // field for.
        auto keep = [&cam](const char* name, unsigned value) {
            rux::CustomProperty p;
            p.name = name;
            p.type = rux::CustomProperty::Type::Integer;
            p.integer = value;
            cam.setProperty(p);
        };
        // An infinite map has no fixed size, so only its tile size is kept.
        if (!m_map.infinite) {
            keep(c_mapWidthProperty, m_map.size.x);
            keep(c_mapHeightProperty, m_map.size.y);
        }
        keep(c_mapTileWidthProperty, m_map.tileSize.x);
        keep(c_mapTileHeightProperty, m_map.tileSize.y);
    }

private:
    // One tileset image as the level uses it, cached in m_atlases so it is loaded and queued once.
    struct Atlas {
        const rux::Level::AssetObject* asset = nullptr;
        sf::Vector2u imageSize;
        std::uint32_t columns = 0;
        std::uint32_t tileCount = 0; // as Tiled counts them in the image
    };

    const Map& m_map;
    const ImportOptions& m_options;
    rux::Level& m_level;
    ImportFiles& m_files;
    // The map's extent in level pixels, copied to the import's bounds when Run ends.
    sf::FloatRect m_bounds;
    // Once true, Grow can widen the bounds only on infinite maps; a fixed map's bounds never
    // change.
    bool m_haveBounds = false;
    bool m_layered = true;             // each Tiled layer becomes a level layer
    int m_nextZ = 0;                   // the z order the next layer gets
    std::int8_t m_z = 0;               // the z order of the layer being imported
    sf::Vector2f m_layerOffset{0, 0};  // what its level layer moves it by
    // Counts tile, object and image layers in walk order, giving each the prefix of its object
    // names.
    unsigned m_layerIndex = 0;
    // Tiles that become sprites cost an object each; a map of millions of them is refused.
    static constexpr std::size_t c_maxCellSprites = 1u << 18;
    // Sprites made for cells so far, checked against c_maxCellSprites.
    std::size_t m_cellSprites = 0;
    std::map<std::string, Atlas> m_atlases;                      // by tileset path + name
    // Lets a cached asset report its size without loading the image again.
    std::map<std::filesystem::path, sf::Vector2u> m_imageSizes;  // by resolved source
    std::map<std::uint32_t, std::string> m_objectNames;          // Tiled object id -> level name
    std::set<const Tileset*> m_animated;                         // reported already
    std::set<std::filesystem::path> m_tileData;                  // atlases whose tile data is imported
    // Deferred object properties: the owner, the property name and the Tiled id it refers to.
    std::vector<std::pair<rux::Level::Object*, std::pair<std::string, std::uint32_t>>> m_objectRefs;

    // Every fatal problem goes through here; ImportMap turns the throw into its false result.
    [[noreturn]] void Bad(const std::string& what) const { throw detail::ReadError(what); }

    // Takes a rectangle in the layer's own coordinates; adding m_layerOffset places it where its
    // level layer will draw it.
    void Grow(sf::FloatRect r) {
        r.left += m_layerOffset.x;
        r.top += m_layerOffset.y;
        if (!m_haveBounds) {
            m_bounds = r;
            m_haveBounds = true;
            return;
        }
        const float l = std::min(m_bounds.left, r.left), t = std::min(m_bounds.top, r.top);
        const float rr = std::max(m_bounds.left + m_bounds.width, r.left + r.width);
        const float b = std::max(m_bounds.top + m_bounds.height, r.top + r.height);
        // A fixed map keeps its grid as bounds even when content lies beyond it.
        if (m_map.infinite) m_bounds = {l, t, rr - l, b - t};
    }

    // The owner is the tileset with the largest firstGid not above the gid: with firstGids 1 and
    // 65, gid 70 belongs to the second. Null when the gid is below every firstGid.
    const Tileset* TilesetOf(std::uint32_t gid) const {
        const Tileset* best = nullptr;
        for (const Tileset& t : m_map.tilesets)
            if (t.firstGid <= gid && (!best || t.firstGid > best->firstGid)) best = &t;
        return best;
    }

    // The image `source` names, its colour key made transparent.
    std::shared_ptr<sf::Image> LoadImage(const std::filesystem::path& source, const std::optional<Colour>& trans) const {
        // Any load failure ends the import through Bad.
        auto image = std::make_shared<sf::Image>();
        if (!image->loadFromFile(source.string())) Bad(source.string() + ": the image is missing or unreadable");
        // Pixels matching the key get alpha 0; the key's own alpha is not compared.
        if (trans) image->createMaskFromColor(sf::Color(trans->r, trans->g, trans->b), 0);
        return image;
    }

    // The texture asset for an image the map names, copied into the project. A colour-keyed
    // image is written anew with the key made transparent, so that games see it as Tiled does.
    rux::Level::AssetObject& ImageAsset(const std::string& baseDir, const std::string& relative,
                                              sf::Vector2u& size, std::shared_ptr<sf::Image> replacement = nullptr,
                                              const std::string& suffix = "", const std::optional<Colour>& trans = {}) {
        // A path that leaves the map's folder stops the import.
        std::filesystem::path source;
        if (!ResolveInside(m_map.baseDir, baseDir, relative, source))
            Bad(source.string() + ": outside the map's folder");
        // The asset keeps the image's place below the map's folder, under the options' prefix.
        std::filesystem::path inside = source.lexically_relative(std::filesystem::path(m_map.baseDir).lexically_normal());
        // A keyed image without an explicit suffix gets "-keyed", so "tiles/grass.bmp" becomes
        // "tiles/grass-keyed.png" and the keyed copy never shares a path with the source.
        const std::string ending = suffix.empty() && trans ? "-keyed" : suffix;
        if (!ending.empty()) inside.replace_filename(inside.stem().string() + ending + ".png");
        const std::filesystem::path target = (m_options.prefix / inside).lexically_normal();
        // An image already taken as an asset returns at once with its recorded size, so each
        // target is queued once.
        auto found = m_level.assets.find(target);
        if (found != m_level.assets.end()) {
            size = m_imageSizes[target];
            return found->second;
        }
        // A keyed image with no replacement given is loaded here, and that copy is written instead
        // of the source.
        if (!replacement && trans) replacement = LoadImage(source, trans);
        if (replacement) {
            size = replacement->getSize();
            m_files.files.push_back({target, source, replacement});
        } else {
            // With nothing to write, the image is still loaded, to check that it can be read and
            // to learn its size; the file entry then copies the source.
            sf::Image image;
            if (!image.loadFromFile(source.string())) Bad(source.string() + ": the image is missing or unreadable");
            size = image.getSize();
            m_files.files.push_back({target, source, nullptr});
        }
        // Recorded for the early return above on later calls.
        m_imageSizes[target] = size;
        rux::Level::AssetObject& a = m_level.assets[target];
        a.type = rux::ObjectType::Texture;
        a.path = target;
        return a;
    }

    // The tileset's atlas as RUX reads one: cells from the top-left corner, `spacing` apart.
    // A margin, a colour key, or a width that leaves RUX another column count gets a cut copy.
    const Atlas& AtlasOf(const Tileset& t) {
        // firstGid is part of the key, so the same tileset file used twice in one map gets two
        // cache entries.
        const std::string key = t.path + "|" + t.name + "|" + std::to_string(t.firstGid);
        auto found = m_atlases.find(key);
        if (found != m_atlases.end()) return found->second;
        std::filesystem::path source;
        if (!ResolveInside(m_map.baseDir, t.baseDir, t.image, source))
            Bad(source.string() + ": outside the map's folder");
        const std::shared_ptr<sf::Image> image = LoadImage(source, t.trans);
        const sf::Vector2u size = image->getSize();
        // One cell's stride: a tile plus the spacing after it.
        const std::uint32_t stepX = t.tileSize.x + t.spacing, stepY = t.tileSize.y + t.spacing;
        // Tiled counts the tiles in the image it loads, whatever the file declares.
        Atlas atlas;
        atlas.columns = detail::TilesAlong(size.x, t.tileSize.x, t.margin, t.spacing);
        const std::uint32_t rows = detail::TilesAlong(size.y, t.tileSize.y, t.margin, t.spacing);
        if (atlas.columns == 0 || rows == 0) Bad(source.string() + ": the image is smaller than one tile of tileset \"" + t.name + "\"");
        // Capped at c_gidMask, as no gid can name a tile beyond it.
        atlas.tileCount = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(atlas.columns) * rows, c_gidMask));
        // The image is used as it stands only when RUX's column count, width divided by stride,
        // matches Tiled's and nothing needs cutting or keying.
        if (t.margin == 0 && !t.trans && size.x / stepX == atlas.columns) {
            atlas.asset = &ImageAsset(t.baseDir, t.image, atlas.imageSize);
        } else {
            // The copy starts at the margin, sized to whole strides: columns × stepX by rows ×
            // stepY, transparent where the source gives nothing.
            auto cut = std::make_shared<sf::Image>();
            cut->create(atlas.columns * stepX, rows * stepY, sf::Color::Transparent);
            // The copied image has the colour key already applied, as it comes from LoadImage.
            cut->copy(*image, 0, 0, sf::IntRect(int(t.margin), int(t.margin), int(atlas.columns * stepX), int(rows * stepY)));
            atlas.asset = &ImageAsset(t.baseDir, t.image, atlas.imageSize, cut, "-tiles");
        }
        // std::map keeps this reference valid while later atlases are added.
        return m_atlases.emplace(key, atlas).first->second;
    }

    // operator[] and then a reset: a name already in the level is replaced by a fresh object on
    // the current layer's z.
    rux::Level::Object& NewObject(const std::string& name) {
        rux::Level::Object& o = m_level.objects[name];
        o = rux::Level::Object();
        o.zOrder = m_z;
        return o;
    }

    // Counts the layers that draw: a group holding 3 layers, beside one more layer, counts 4; an
    // empty group counts 0.
    static std::size_t CountLayers(const std::vector<Layer>& layers) {
        std::size_t n = 0;
        for (const Layer& l : layers) n += l.kind == Layer::Kind::Group ? CountLayers(l.layers) : 1;
        return n;
    }

    // Layer settings as the level keeps them; `group` is the index of the enclosing level group,
    // -1 at the top.
    static rux::LayerSettings SettingsOf(const Layer& l, std::int32_t group) {
        rux::LayerSettings s;
        // Longer names are cut to the level's limit.
        s.name = l.name.substr(0, rux::LayerTable::c_maxName);
        s.visible = l.visible;
        s.locked = l.locked;
        s.opacity = l.opacity;
        if (l.hasTint) s.tint = sf::Color(l.tint.r, l.tint.g, l.tint.b, l.tint.a);
        s.offset = l.offset;
        s.parallax = l.parallax;
        s.group = group;
        return s;
    }

    // `group` is the level's group the layers are in; `parent` what they inherit when the
    // level has no layer for each of them.
    void Layers(const std::vector<Layer>& layers, const Inherited& parent, std::int32_t group) {
        // Saved so each sibling starts from the parent's offset and the caller gets it back.
        const sf::Vector2f around = m_layerOffset;
        for (const Layer& l : layers) {
            const std::string where = "layer \"" + l.name + "\"";
            for (const Property& p : l.properties)
                m_files.report.push_back(where + " property \"" + p.name + "\" = \"" + p.value + "\" has no place in a level");
            Inherited in = Apply(parent, l);
            // With one level layer per Tiled layer, the layer carries its own settings, so the
            // objects inherit nothing and positions accumulate in m_layerOffset instead.
            if (m_layered) {
                in = Inherited{};
                // The offset the level layer will apply, used by Grow and image repeats.
                m_layerOffset = around + l.offset;
                if (l.kind == Layer::Kind::Group) {
                    // A group becomes a level group; its index, size - 1 right after the push, is
                    // what its children name as their group.
                    m_level.layers.groups.push_back(SettingsOf(l, group));
                    Layers(l.layers, in, std::int32_t(m_level.layers.groups.size() - 1));
                    m_layerOffset = around;
                    continue;
                }
                // Fits int8 by the start chosen in Run.
                m_z = static_cast<std::int8_t>(m_nextZ++);
                m_level.layers.byZ[m_z] = SettingsOf(l, group);
            }
            switch (l.kind) {
            // Reached only when not layered: the group's settings flow into its children through
            // `in`, and no level group is made.
            case Layer::Kind::Group: Layers(l.layers, in, group); break;
            case Layer::Kind::Tiles: TileLayer(l, in); break;
            case Layer::Kind::Objects: ObjectLayer(l, in); break;
            case Layer::Kind::Image: ImageLayer(l, in); break;
            }
            m_layerOffset = around;
        }
    }

    // Each call uses up one index, even for a layer that then makes nothing.
    std::string Prefix() { return Pad(m_layerIndex++, 4); }

    // Every object of the layer shares one prefix, whichever tilesets it draws from.
    void TileLayer(const Layer& l, const Inherited& in) {
        const std::string prefix = Prefix();
        const sf::Vector2u grid = m_map.tileSize;
        // origin is the layer's top-left cell, so infinite-map chunks land where Tiled puts them.
        const sf::Vector2f at(in.offset.x + float(l.origin.x) * float(grid.x), in.offset.y + float(l.origin.y) * float(grid.y));
        // An infinite map grows by the layer's whole grid, empty cells included.
        if (m_map.infinite && l.size.x && l.size.y)
            Grow({at.x, at.y, float(l.size.x * grid.x), float(l.size.y * grid.y)});
        // One pass per tileset the layer uses: a tile map for atlas tiles of the grid's size,
        // sprites for the others, which Tiled draws from the cell's bottom-left corner.
        std::map<const Tileset*, bool> used;
        // Masking removes the flip bits; gid 0 is an empty cell. A gid no tileset owns stops the
        // import.
        for (std::uint32_t gid : l.gids) {
            const std::uint32_t raw = gid & c_gidMask;
            if (raw == 0) continue;
            const Tileset* t = TilesetOf(raw);
            if (!t) Bad(m_map.file + ": layer \"" + l.name + "\" uses tile " + std::to_string(raw) + ", which no tileset holds");
            used[t] = true;
        }
        for (const auto& [t, yes] : used) {
            // Image-collection tilesets and tiles of another size than the grid cannot sit in a
            // tile map, so they become sprites.
            const bool asMap = !t->image.empty() && t->tileSize == grid;
            if (asMap) TileMapsFor(l, in, *t, prefix, at);
            else TileSprites(l, in, *t, prefix, at);
        }
    }

    // Makes one tile map per block of the layer, each holding only this tileset's cells.
    void TileMapsFor(const Layer& l, const Inherited& in, const Tileset& t, const std::string& prefix, sf::Vector2f at) {
        const Atlas& atlas = AtlasOf(t);
        // Blocks keep each map within the level's tile count per side; a layer larger than this
        // gets maps named with their block column and row, e.g. "1,0".
        const std::uint32_t block = rux::c_maxTileCount;
        for (std::uint32_t by = 0; by < l.size.y; by += block)
            for (std::uint32_t bx = 0; bx < l.size.x; bx += block) {
                std::string name = prefix + " " + l.name + " [" + t.name + "]";
                if (l.size.x > block || l.size.y > block) name += " " + std::to_string(bx / block) + "," + std::to_string(by / block);
                rux::Level::Object& o = NewObject(name);
                o.tileMap = std::make_unique<rux::TileMap>(atlas.asset->texture.get());
                o.transformable = o.tileMap.get();
                o.texture = atlas.asset;
                o.type = rux::ObjectType::TileMap;
                o.visible = in.visible;
                o.color = ColourOf(in);
                rux::TileMap& m = *o.tileMap;
                // The last block takes what is left: a remainder of 3 cells gives a map 3 cells
                // wide.
                m.count = {std::min(block, l.size.x - bx), std::min(block, l.size.y - by)};
                m.tileSize = m_map.tileSize;
                m.textureTileSize = t.tileSize;
                m.gap = {t.spacing, t.spacing};
                m.color = ToColor(o.color);
                m.ResizeBuffer();
                // Each block sits at its cell offset in map tiles, moved by the tileset's drawing
                // offset.
                m.setPosition(at.x + float(bx * m_map.tileSize.x) + float(t.tileOffset.x),
                              at.y + float(by * m_map.tileSize.y) + float(t.tileOffset.y));
                std::uint32_t skipped = 0;
                // Before the cells, so the tile data exists once per atlas whichever layer uses it
                // first.
                TileDataFor(t, atlas);
                for (std::uint32_t x = 0; x < m.count.x; ++x) {
                    auto& ids = m.tiles[x];
                    auto& flags = m.cellFlags[x];
                    for (std::uint32_t y = 0; y < m.count.y; ++y) {
                        // gids are row by row across the whole layer, while the tile map is
                        // indexed by column and then row.
                        const std::uint32_t gid = l.gids[std::size_t(by + y) * l.size.x + bx + x];
                        const std::uint32_t raw = gid & c_gidMask;
                        // Cells of other tilesets stay empty here; their own pass fills them.
                        if (raw < t.firstGid || TilesetOf(raw) != &t) {
                            ids[y] = 0;
                            flags[y] = rux::TileMap::Empty;
                            continue;
                        }
                        const std::uint32_t local = raw - t.firstGid;
                        // Ids are 16-bit and must lie inside the image's tiles; anything else is
                        // left empty and counted.
                        if (local > 0xffff || local >= atlas.tileCount) {
                            ++skipped;
                            ids[y] = 0;
                            flags[y] = rux::TileMap::Empty;
                            continue;
                        }
                        ids[y] = static_cast<std::uint16_t>(local);
                        flags[y] = CellFlags(gid);
                    }
                }
                m.flags = rux::TileMap::All;
                if (skipped)
                    m_files.report.push_back("layer \"" + l.name + "\": " + std::to_string(skipped) +
                                             " cells name tiles beyond tileset \"" + t.name + "\" and were left empty");
            }
    }

    // The tile a sprite or a tile object shows: an animated tile's first frame, as sprites do
    // not animate (tile maps do, from their atlas's tile set).
    std::uint32_t Shown(const Tileset& t, std::uint32_t local) {
        // A tile without data or without animation shows itself.
        const auto it = t.tiles.find(local);
        if (it == t.tiles.end() || !it->second.animated) return local;
        // The note is added once per tileset.
        if (m_animated.insert(&t).second)
            m_files.report.push_back("tileset \"" + t.name + "\": animated tiles placed as sprites or tile objects show their first frame");
        return it->second.firstFrame;
    }

    // The tile data of the tileset, kept with its atlas once.
    void TileDataFor(const Tileset& t, const Atlas& atlas) {
        // Keyed by the atlas's asset path, so tilesets sharing an image share one tile set.
        if (!m_tileData.insert(atlas.asset->path).second) return;
        // With no owner, object properties of tiles stay plain ids.
        rux::TileSet set = TileSetFromTiled(t, atlas.tileCount, [this](const Property& p) { return Converted(p, nullptr); },
                                            m_files.report);
        // A tileset with no tile data adds nothing to the level.
        if (!set.tiles.empty()) m_level.tileSets[atlas.asset->path] = std::move(set);
    }

    // Texture, texture rectangle and tile size of one tile of `t`.
    bool TileImage(const Tileset& t, std::uint32_t local, const rux::Level::AssetObject*& asset, sf::IntRect& rect) {
        local = Shown(t, local);
        // An image-collection tileset: each tile has its own image and shows all of it; a tile
        // without one yields false.
        if (t.image.empty()) {
            const auto it = t.tiles.find(local);
            if (it == t.tiles.end() || it->second.image.empty()) return false;
            sf::Vector2u size;
            asset = &ImageAsset(t.baseDir, it->second.image, size, nullptr, "", it->second.trans);
            // Tile size here is the image's own size, whatever the tileset declares.
            rect = {0, 0, int(size.x), int(size.y)};
            return true;
        }
        const Atlas& atlas = AtlasOf(t);
        if (local >= atlas.tileCount) return false;
        asset = atlas.asset;
        const int stepX = int(t.tileSize.x + t.spacing), stepY = int(t.tileSize.y + t.spacing);
        // Column and row come from the id: with 8 columns, tile 19 is at column 3, row 2, i.e. x =
        // 3 × stepX, y = 2 × stepY.
        rect = {int(local % atlas.columns) * stepX, int(local / atlas.columns) * stepY, int(t.tileSize.x), int(t.tileSize.y)};
        return true;
    }

    // The sprite's colour is the inherited tint applied to `base`, kept both on the object and on
    // the sprite as bytes.
    rux::Level::Object& NewSprite(const std::string& name, const rux::Level::AssetObject& asset, sf::IntRect rect,
                                  const Inherited& in, Colour base = Colour{}) {
        rux::Level::Object& o = NewObject(name);
        o.sprite = std::make_unique<sf::Sprite>();
        o.sprite->setTextureRect(rect);
        // The texture is set only when the asset has one loaded; false keeps the rectangle just
        // set.
        if (asset.texture) o.sprite->setTexture(*asset.texture, false);
        o.transformable = o.sprite.get();
        o.texture = &asset;
        o.type = rux::ObjectType::Sprite;
        o.visible = in.visible;
        o.color = ColourOf(in, base);
        o.sprite->setColor(ToColor(o.color));
        return o;
    }

    // One sprite per cell of this tileset, named by layer prefix, row and column.
    void TileSprites(const Layer& l, const Inherited& in, const Tileset& t, const std::string& prefix, sf::Vector2f at) {
        const sf::Vector2u grid = m_map.tileSize;
        std::uint32_t missing = 0;
        for (std::uint32_t y = 0; y < l.size.y; ++y)
            for (std::uint32_t x = 0; x < l.size.x; ++x) {
                const std::uint32_t gid = l.gids[std::size_t(y) * l.size.x + x];
                const std::uint32_t raw = gid & c_gidMask;
                if (raw == 0 || TilesetOf(raw) != &t) continue;
                const rux::Level::AssetObject* asset = nullptr;
                sf::IntRect rect;
                if (!TileImage(t, raw - t.firstGid, asset, rect)) {
                    ++missing;
                    continue;
                }
                const float w = float(rect.width), h = float(rect.height);
                // A diagonal flip swaps the drawn width and height.
                const bool d = gid & c_flipDiagonal;
                const float hx = (gid & c_flipHorizontal) ? -1.f : 1.f, vy = (gid & c_flipVertical) ? -1.f : 1.f;
                // The footprint's top-left: the cell's bottom-left corner less the drawn height.
                const float left = at.x + float(x * grid.x) + float(t.tileOffset.x);
                const float bottom = at.y + float((y + 1) * grid.y) + float(t.tileOffset.y);
                // For a 16 by 32 tile in a 16-pixel grid, the top is 16 pixels above the cell's
                // top.
                const float top = bottom - (d ? w : h);
                // Mirror first across the diagonal (a quarter turn and a mirror), then the flips.
                const sf::Vector2f scale = d ? sf::Vector2f(vy, -hx) : sf::Vector2f(hx, vy);
                // The diagonal mirror is the quarter turn with the scale's axes swapped and one
                // negated.
                const float rotation = d ? 90.f : 0.f;
                // Finds the top-left of the transformed tile: each corner is scaled and, when
                // diagonal, turned a quarter by (x, y) to (-y, x).
                float minX = 1e30f, minY = 1e30f;
                for (const sf::Vector2f c : {sf::Vector2f(0, 0), sf::Vector2f(w, 0), sf::Vector2f(0, h), sf::Vector2f(w, h)}) {
                    const sf::Vector2f p = d ? sf::Vector2f(-scale.y * c.y, scale.x * c.x) : sf::Vector2f(scale.x * c.x, scale.y * c.y);
                    minX = std::min(minX, p.x);
                    minY = std::min(minY, p.y);
                }
                // Counted across the whole import, not per layer.
                if (++m_cellSprites > c_maxCellSprites)
                    Bad(m_map.file + ": more than " + std::to_string(c_maxCellSprites) +
                        " tiles of another size than the grid; each would be a sprite");
                // A horizontal flip alone gives scale (-1, 1), corners from -w to 0, minX = -w, so
                // the sprite sits at left + w and draws leftward over the cell.
                rux::Level::Object& o = NewSprite(prefix + "." + Pad(y, 5) + "." + Pad(x, 5) + " " + l.name, *asset, rect, in);
                o.sprite->setRotation(rotation);
                o.sprite->setScale(scale);
                o.sprite->setPosition(left - minX, top - minY);
                AddTileProperties(o, t, raw - t.firstGid);
            }
        if (missing)
            m_files.report.push_back("layer \"" + l.name + "\": " + std::to_string(missing) + " cells name tiles tileset \"" +
                                     t.name + "\" does not hold; they were left out");
    }

    // An image layer without an image still uses up its prefix index and makes nothing.
    void ImageLayer(const Layer& l, const Inherited& in) {
        const std::string prefix = Prefix();
        if (l.image.empty()) return;
        sf::Vector2u size;
        rux::Level::AssetObject& asset = ImageAsset(m_map.baseDir, l.image, size, nullptr, "", l.trans);
        // Tiled repeats the image over all it shows, in step with the layer's offset; the level
        // repeats it over the map, from the first whole copy left of and above the map's corner.
        const bool repeatX = l.repeatX && !m_map.infinite && size.x, repeatY = l.repeatY && !m_map.infinite && size.y;
        // Without repeat the sprite covers the image once at the layer's offset.
        sf::Vector2f at = in.offset;
        sf::Vector2i cover(int(size.x), int(size.y));
        // Starts at the last copy at or before `from` in step with `offset`, and covers whole
        // steps up to `to`.
        auto spread = [](float offset, float step, float from, float to, float& start, int& length) {
            // Offset 10, step 64, from 0: start = 10 + floor(-10 / 64) × 64 = -54.
            start = offset + std::floor((from - offset) / step) * step;
            // To 200: length = ceil((200 + 54) / 64) × 64 = 256, covering -54 to 202.
            length = int(std::ceil((to - start) / step) * step);
        };
        // The map's bounds as the layer's own coordinates see them.
        const float left = m_bounds.left - m_layerOffset.x, top = m_bounds.top - m_layerOffset.y;
        // The rectangle wider than the image draws repeats only because the texture is set to
        // repeat below.
        if (repeatX) spread(in.offset.x, float(size.x), left, left + m_bounds.width, at.x, cover.x);
        if (repeatY) spread(in.offset.y, float(size.y), top, top + m_bounds.height, at.y, cover.y);
        // Repeat is a setting of the shared asset, so every sprite using this texture repeats.
        if (repeatX || repeatY) {
            asset.repeated = true;
            if (asset.texture) asset.texture->setRepeated(true);
        }
        rux::Level::Object& o = NewSprite(prefix + " " + l.name, asset, {0, 0, cover.x, cover.y}, in);
        o.sprite->setPosition(at);
        // Only the image's first copy grows an infinite map.
        if (m_map.infinite) Grow({in.offset.x, in.offset.y, float(size.x), float(size.y)});
        if (m_map.infinite && (l.repeatX || l.repeatY))
            m_files.report.push_back("image layer \"" + l.name + "\" repeats its image in Tiled; on a map without fixed bounds the level shows it once");
    }

    // Objects are placed in drawing order and named by rank, so their names keep that order.
    void ObjectLayer(const Layer& l, const Inherited& in) {
        const std::string prefix = Prefix();
        std::vector<const Object*> order;
        for (const Object& o : l.objects) order.push_back(&o);
        // Any draw order but "index" sorts by y, top to bottom; the stable sort keeps file order
        // among equal y.
        if (l.drawOrder != "index")
            std::stable_sort(order.begin(), order.end(), [](const Object* a, const Object* b) { return a->y < b->y; });
        unsigned rank = 0;
        for (const Object* o : order) {
            // The label is the name, else the class, else "object" and the id.
            const std::string label = o->name.empty() ? (o->type.empty() ? "object " + std::to_string(o->id) : o->type) : o->name;
            const std::string name = prefix + "." + Pad(rank++, 5) + " " + label;
            rux::Level::Object* made = nullptr;
            switch (o->shape) {
            case Object::Shape::Tile: made = TileObject(*o, name, in); break;
            case Object::Shape::Text: made = TextObject(*o, name, in); break;
            default: made = ShapeObject(*o, name, in, l.colour); break;
            }
            // Objects that made nothing are not named, so references to them are reported later.
            if (!made) continue;
            made->visible = made->visible && o->visible;
            // A later object with the same id replaces the name an earlier one left.
            m_objectNames[o->id] = name;
            for (const Property& p : o->properties) AddProperty(*made, p);
            // The class travels as a text property named "class", set after the object's own
            // properties.
            if (!o->type.empty()) AddProperty(*made, Property{"class", "string", o->type});
        }
    }

    // Places a tile object as a sprite anchored as Tiled anchors it, scaled to the object's box.
    rux::Level::Object* TileObject(const Object& o, const std::string& name, const Inherited& in) {
        const std::uint32_t raw = o.gid & c_gidMask;
        const Tileset* t = TilesetOf(raw);
        const rux::Level::AssetObject* asset = nullptr;
        sf::IntRect rect;
        if (!t || !TileImage(*t, raw - t->firstGid, asset, rect)) {
            m_files.report.push_back("object " + std::to_string(o.id) + " shows tile " + std::to_string(raw) +
                                     ", which no tileset holds; it was left out");
            return nullptr;
        }
        const float tw = float(rect.width), th = float(rect.height);
        // An object without a size takes its tile's size.
        const float w = o.width > 0 ? o.width : tw, h = o.height > 0 ? o.height : th;
        const bool fh = o.gid & c_flipHorizontal, fv = o.gid & c_flipVertical;
        // Any alignment not named below keeps bottom-left. "center" gives (0.5, 0.5); "bottom"
        // gives (0.5, 1).
        float ax = 0, ay = 1; // the anchor inside the box: bottom-left unless the tileset says
        const std::string& a = t->objectAlignment;
        if (a == "topleft" || a == "top" || a == "topright") ay = 0;
        if (a == "left" || a == "center" || a == "right") ay = 0.5f;
        if (a == "top" || a == "center" || a == "bottom") ax = 0.5f;
        if (a == "topright" || a == "right" || a == "bottomright") ax = 1;
        rux::Level::Object& s = NewSprite(name, *asset, rect, in);
        // The scale stretches the tile to the box, negative on a flipped axis.
        const sf::Vector2f scale((fh ? -w : w) / tw, (fv ? -h : h) / th);
        // A flipped axis mirrors the anchor too, so the same corner of the box stays at the
        // object's position.
        s.sprite->setOrigin(sf::Vector2f((fh ? 1 - ax : ax) * tw, (fv ? 1 - ay : ay) * th) + detail::PictureNudge(o.rotation, scale));
        s.sprite->setScale(scale);
        s.sprite->setRotation(o.rotation);
        // Tiled scales the tileset's offset with the object and turns it with it.
        const sf::Vector2f offset = sf::Transform().rotate(o.rotation).transformPoint(
            float(t->tileOffset.x) * w / tw, float(t->tileOffset.y) * h / th);
        // The object's position is its anchor point in the layer.
        s.sprite->setPosition(in.offset.x + o.x + offset.x, in.offset.y + o.y + offset.y);
        // Uses the drawn, turned bounds, so a rotated tile grows the map by its full extent.
        if (m_map.infinite) Grow(s.sprite->getGlobalBounds());
        AddTileProperties(s, *t, raw - t->firstGid);
        return &s;
    }

    // Makes a text object in the font the options give; Tiled's own font family is not used.
    rux::Level::Object* TextObject(const Object& o, const std::string& name, const Inherited& in) {
        if (m_options.font.empty()) {
            m_files.report.push_back("text object " + std::to_string(o.id) + " left out: no font to show it with");
            return nullptr;
        }
        // The font is copied into the project under "fonts", by file name.
        const std::filesystem::path target = m_options.prefix / "fonts" / m_options.font.filename();
        rux::Level::AssetObject& font = m_level.assets[target];
        // Only the first text object queues the font file; later ones find the asset already typed
        // as a font.
        if (font.type != rux::ObjectType::Font) {
            font.type = rux::ObjectType::Font;
            font.path = target;
            m_files.files.push_back({target, m_options.font, nullptr});
        }
        rux::Level::Object& t = NewObject(name);
        t.text = std::make_unique<sf::Text>();
        t.transformable = t.text.get();
        t.font = &font;
        // The font is set only when the asset has one loaded.
        if (font.font) t.text->setFont(*font.font);
        t.type = rux::ObjectType::Text;
        t.visible = in.visible;
        t.text->setString(sf::String::fromUtf8(o.text.text.begin(), o.text.text.end()));
        // At least 1 pixel, even when the map gives 0 or less.
        t.text->setCharacterSize(unsigned(std::max(1, o.text.pixelSize)));
        sf::Uint32 style = sf::Text::Regular;
        if (o.text.bold) style |= sf::Text::Bold;
        if (o.text.italic) style |= sf::Text::Italic;
        if (o.text.underline) style |= sf::Text::Underlined;
        if (o.text.strikeout) style |= sf::Text::StrikeThrough;
        t.text->setStyle(style);
        t.color = ColourOf(in, o.text.colour);
        t.text->setFillColor(ToColor(t.color));
        t.text->setPosition(in.offset.x + o.x, in.offset.y + o.y);
        t.text->setRotation(o.rotation);
        // Only left and top alignment without wrapping keeps the exact layout.
        if (o.text.hAlign != "left" || o.text.vAlign != "top" || o.text.wrap)
            m_files.report.push_back("text object " + std::to_string(o.id) + ": alignment and wrapping are not kept; it starts at its top-left corner");
        if (o.text.fontFamily != "sans-serif")
            m_files.report.push_back("text object " + std::to_string(o.id) + ": font \"" + o.text.fontFamily + "\" replaced by " +
                                     m_options.font.filename().string());
        return &t;
    }

    // Turns a shape into a vertex outline in the layer's colour, with a hitbox along its edges.
    rux::Level::Object* ShapeObject(const Object& o, const std::string& name, const Inherited& in, Colour colour) {
        std::vector<sf::Vector2f> outline;
        bool closed = true;
        switch (o.shape) {
        case Object::Shape::Rectangle:
            // Rectangles and ellipses are built in the box from (0, 0) to (width, height), as
            // Tiled places them from their top-left.
            outline = {{0, 0}, {o.width, 0}, {o.width, o.height}, {0, o.height}};
            break;
        case Object::Shape::Ellipse:
            // 32 points around the box; point 0 is (width, height / 2), the middle of the right
            // side.
            for (int i = 0; i < 32; ++i) {
                const float a = float(i) * 6.2831853f / 32;
                outline.push_back({o.width / 2 * (1 + std::cos(a)), o.height / 2 * (1 + std::sin(a))});
            }
            break;
        case Object::Shape::Polygon: outline = o.points; break;
        // A polyline stays open, so no edge joins its ends.
        case Object::Shape::Polyline: outline = o.points, closed = false; break;
        case Object::Shape::Point: outline = {{0, 0}}, closed = false; break;
        // Any other shape keeps an empty outline: no vertices and no hitbox.
        default: break;
        }
        rux::Level::Object& v = NewObject(name);
        v.vertexObject = std::make_unique<rux::VertexObject>();
        v.transformable = v.vertexObject.get();
        v.type = rux::ObjectType::VertexObject;
        v.visible = in.visible;
        v.color = {1, 1, 1, 1};
        rux::VertexObject& vo = *v.vertexObject;
        // A single point takes another primitive code than every outline.
        vo.setPrimitiveCode(outline.size() == 1 ? 0 : 2);
        const sf::Color c = ToColor(ColourOf(in, colour));
        for (const sf::Vector2f& p : outline) vo.vertices.append(sf::Vertex(p, c));
        // A closed outline repeats its first point, so the last edge is drawn and becomes a hitbox
        // line.
        if (closed && outline.size() > 2) vo.vertices.append(sf::Vertex(outline.front(), c));
        vo.setPosition(in.offset.x + o.x, in.offset.y + o.y);
        vo.setRotation(o.rotation);
        // Hitbox lines join consecutive vertices: 5 lines for a closed rectangle, 3 for an open
        // 4-point polyline, none for a point.
        if (outline.size() > 1) {
            v.hitbox = std::make_unique<rux::Hitbox>();
            for (std::size_t i = 0; i + 1 < vo.vertices.getVertexCount(); ++i)
                v.hitbox->lines.push_back({vo.vertices[i].position, vo.vertices[i + 1].position});
        }
        return &v;
    }

    // Adds the tile's own properties, if the tileset has any for it.
    void AddTileProperties(rux::Level::Object& o, const Tileset& t, std::uint32_t local) {
        const auto it = t.tiles.find(local);
        if (it == t.tiles.end()) return;
        for (const Property& p : it->second.properties) AddProperty(o, p);
    }

    // Converts with this object as owner, so object properties are resolved later.
    void AddProperty(rux::Level::Object& o, const Property& p) { o.setProperty(Converted(p, &o)); }

    // An object property of `owner` is resolved once every object is named; tiles have no
    // objects of their own to name, so theirs keep the Tiled id as a number.
    rux::CustomProperty Converted(const Property& p, rux::Level::Object* owner) {
        // Converts a Tiled property by its type; any value that fails to parse is kept as text and
        // reported.
        rux::CustomProperty c;
        c.name = p.name;
        try {
            if (p.type == "int") {
                c.type = rux::CustomProperty::Type::Integer;
                // std::stoll reads leading digits, so "12px" becomes 12; only text with no number,
                // or out of range, throws.
                c.integer = std::stoll(p.value);
            } else if (p.type == "float") {
                c.type = rux::CustomProperty::Type::Number;
                c.number = std::stod(p.value);
            } else if (p.type == "bool") {
                c.type = rux::CustomProperty::Type::Boolean;
                // Any other value, "True" included, is false.
                c.boolean = p.value == "true" || p.value == "1";
            } else if (p.type == "color") {
                c.type = rux::CustomProperty::Type::Colour;
                Colour k{0, 0, 0, 0};
                // An empty value stays all zero.
                if (!p.value.empty()) detail::ParseColour(p.value, k);
                c.colour = {k.r, k.g, k.b, k.a};
            } else if (p.type == "object" && owner) {
                c.type = rux::CustomProperty::Type::Object;
                m_objectRefs.push_back({owner, {p.name, std::uint32_t(std::stoul(p.value.empty() ? "0" : p.value))}});
            } else if (p.type == "object") {
                m_files.report.push_back("tile property \"" + p.name + "\" refers to an object; kept as its id");
                c.type = rux::CustomProperty::Type::Integer;
                c.integer = std::stoll(p.value.empty() ? "0" : p.value);
            } else {
                if (p.type == "class") m_files.report.push_back("property \"" + p.name + "\" is of a class type; its members were left out");
                c.type = rux::CustomProperty::Type::Text;
                c.text = p.value;
            }
        } catch (const std::exception&) {
            // Reached when a number cannot be read, e.g. an int property holding "abc".
            m_files.report.push_back("property \"" + p.name + "\" holds \"" + p.value + "\", not a " + p.type + "; kept as text");
            c.type = rux::CustomProperty::Type::Text;
            c.text = p.value;
        }
        return c;
    }

    // Object properties name objects by Tiled id; the level names them by name.
    void ResolveObjectReferences() {
        // Sets each deferred property again, now with the name of the object it refers to.
        for (auto& [object, ref] : m_objectRefs) {
            rux::CustomProperty c;
            c.name = ref.first;
            c.type = rux::CustomProperty::Type::Object;
            const auto it = m_objectNames.find(ref.second);
            // An id that names no imported object leaves the name empty; id 0, an unset reference,
            // is not reported.
            if (it != m_objectNames.end()) c.text = it->second;
            else if (ref.second) m_files.report.push_back("property \"" + ref.first + "\" refers to object " + std::to_string(ref.second) + ", which was not imported");
            object->setProperty(c);
        }
    }
};

} // namespace

// On failure `error` holds the message and the level may hold what was imported before the
// failure; exceptions other than detail::ReadError pass through.
bool ImportMap(const Map& map, const ImportOptions& options, rux::Level& level, ImportFiles& files, std::string& error) {
    try {
        // A new Importer per call, so no caches carry over between imports.
        Importer(map, options, level, files).Run();
    } catch (const detail::ReadError& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace tiled
