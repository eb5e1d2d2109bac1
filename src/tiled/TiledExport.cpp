/*
 * Writes a rux::Level as a Tiled map, TMX with external TSX tilesets or a single JSON map,
 * collecting file contents in ExportFiles. ExportLevel checks the extension and runs one Exporter,
 * whose Run orders objects by z, gives them ids, picks the map's grid and size, then turns each
 * object into a tile layer, tile object, image layer, text object or point object, grouped per
 * level layer when the level has layers. Tile maps share an atlas tileset per texture and cell
 * layout; sprites share one image-collection tileset whose first gid is set only in Finish, when
 * sprite gids are shifted to match. What cannot be carried over becomes a report line; an
 * unreadable texture aborts through ReadError.
 */
#include "TiledExport.hpp"
#include "TileSetData.hpp"
#include "ReaderCommon.hpp"
#include "SpriteNudge.hpp"
#include <SFML/Graphics/Image.hpp>
#include <algorithm>
#include <cmath>
#include <map>

namespace tiled {
namespace {

// The first component found names the kind, so the order of these checks decides for an object
// that has several.
const char* KindName(const rux::Level::Object& o) {
    if (o.particleSystem) return "ParticleSystem";
    if (o.vertexObject) return "VertexObject";
    if (o.camera) return "Camera";
    if (o.pointLight) return "PointLight";
    if (o.directionalLight) return "DirectionalLight";
    return "Object";
}

// Clamps each channel to 0..1 and rounds to a byte: 0.5 → 127.5 + 0.5 → 128.
Colour ToColour(const sf::Glsl::Vec4& c) {
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    return {byte(c.x), byte(c.y), byte(c.z), byte(c.w)};
}

// Nine significant digits, e.g. 1.5 → "1.5" and 0.000001 → "1e-06".
std::string Num(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", v);
    return text;
}

// Forward slashes on every platform, as the map files store them.
std::string PortablePath(const std::filesystem::path& p) { return p.generic_string(); }

// Holds the state of one export; Run appends to its lists, counters and id sequences, so each
// export uses a fresh instance, as ExportLevel does.
class Exporter {
public:
    Exporter(const rux::Level& level, const std::filesystem::path& project, const std::filesystem::path& out, ExportFiles& files)
        : m_level(level), m_project(project), m_out(out), m_outDir(out.parent_path()), m_files(files) {}

    void Run(bool json) {
        for (const auto& [name, o] : m_level.objects) {
            // The main camera is not written as an object; only its properties are read back
            // through Kept.
            if (name == rux::c_mainCameraName || !o.anyUsed()) continue;
            m_order.push_back({name, &o});
        }
        // stable_sort keeps name order within each zOrder, so lower z draws first and ties go by
        // name.
        std::stable_sort(m_order.begin(), m_order.end(), [](const auto& a, const auto& b) {
            return a.second->zOrder < b.second->zOrder; // std::map gave name order already
        });
        // Object ids 1..n follow draw order; Hitboxes numbers its objects from n + 1.
        std::uint32_t id = 1;
        for (const auto& [name, o] : m_order) m_ids[name] = id++;
        ChooseGrid();
        Bounds();
        // Without level layers every object is placed by Add straight into the map's layers; with
        // them AddLayers builds one Tiled layer per level layer.
        if (m_level.layers.empty()) {
            for (const auto& [name, o] : m_order) Add(name, *o);
        } else {
            AddLayers();
        }
        // Hitboxes come last, so their hidden layer ends up above all others.
        Hitboxes();
        for (const auto& [kind, count] : m_otherKinds)
            m_files.report.push_back(std::to_string(count) + " " + kind + " object(s) written as point objects of class \"" +
                                     kind + "\" with their values as properties: Tiled has no such kind");
        // Must follow every Add, as the sprite tileset's first gid depends on all atlas tilesets
        // already made.
        Finish(json);
    }

private:
    // The map being built, plus the index of the sprite image-collection tileset; the all-ones
    // value means none has been made.
    struct Work {
        Map map;
        std::size_t sprites = std::size_t(-1); // index of the image-collection tileset
    };

    const rux::Level& m_level;
    std::filesystem::path m_project, m_out, m_outDir;
    ExportFiles& m_files;
    std::vector<std::pair<std::string, const rux::Level::Object*>> m_order;
    // Object name → exported object id, also used to write "object" properties.
    std::map<std::string, std::uint32_t> m_ids;
    // How many objects of each kind went out as points, for one report line per kind.
    std::map<std::string, std::size_t> m_otherKinds;
    Work m_map;
    // Next layer id; tile, object, image and group layers all draw from it.
    std::uint32_t m_layerId = 1;
    // Add and its helpers push new layers here; AddLayers points it at a scratch list while it
    // handles one level layer.
    std::vector<Layer>* m_target = &m_map.map.layers; // where the objects' layers go
    // Atlas key (texture path, cell size, gap, tile offset) → index of its tileset, so tile maps
    // with the same layout share one.
    std::map<std::string, std::size_t> m_atlasSets;      // key -> index in map.tilesets
    // Texture path, plus the rectangle when only part of it shows → local id in the sprite
    // tileset.
    std::map<std::string, std::uint32_t> m_spriteTiles;  // image key -> local id
    // Image pixel sizes by path, so each texture file is loaded once unless its pixels are needed.
    std::map<std::string, sf::Vector2u> m_imageSizes;
    std::vector<Object> m_hitboxes;

    // ReadError is what ExportLevel catches, so this ends the export with `what` as its error.
    [[noreturn]] void Bad(const std::string& what) const { throw detail::ReadError(what); }

    // A whole number the main camera keeps under `name` (an imported map's grid), or 0.
    std::uint32_t Kept(const char* name, std::uint32_t limit) const {
        // Example: an Integer property of 16 within `limit` gives 16; a missing camera or
        // property, another type, 0, a negative value or one above `limit` gives 0, meaning
        // nothing kept.
        const auto camera = m_level.objects.find(rux::c_mainCameraName);
        if (camera == m_level.objects.end()) return 0;
        const rux::CustomProperty* p = camera->second.findProperty(name);
        if (!p || p->type != rux::CustomProperty::Type::Integer || p->integer < 1 || p->integer > limit) return 0;
        return std::uint32_t(p->integer);
    }

    void ChooseGrid() {
        m_map.map.tileSize = {32, 32};
        // The first tile map in draw order with a non-zero tile size sets the grid; otherwise it
        // stays 32 by 32.
        for (const auto& [name, o] : m_order)
            if (o->tileMap && o->tileMap->tileSize.x && o->tileMap->tileSize.y) {
                m_map.map.tileSize = o->tileMap->tileSize;
                break;
            }
        const sf::Vector2u kept(Kept(c_mapTileWidthProperty, c_maxTileSide), Kept(c_mapTileHeightProperty, c_maxTileSide));
        // Sizes kept from an import win, but only when both sides were kept.
        if (kept.x && kept.y) m_map.map.tileSize = kept;
    }

    // The map cell a tile map's first cell goes into; a tile map left of or above the map's
    // corner keeps its cells and moves by its layer's offset instead.
    sf::Vector2i FirstCell(const rux::TileMap& m) const {
        // Example: grid 32 and a tile map whose corner is at x 70 → floor(2.19) = 2, cell 2, and
        // TileLayer carries the remaining 6 pixels as offset; at x -10 → floor(-0.31) = -1, raised
        // to cell 0. Cells are capped at c_maxMapSide.
        const sf::Vector2u g = m_map.map.tileSize;
        const sf::Vector2f topLeft = m.getTransform().transformPoint(0, 0);
        auto cell = [](float at, unsigned step) {
            const float c = std::floor(at / float(step));
            return c > 0 ? int(std::min(c, float(c_maxMapSide))) : 0;
        };
        return {cell(topLeft.x, g.x), cell(topLeft.y, g.y)};
    }

    // An imported map keeps its size, grown only where a tile map's cells would not fit; a
    // level made in RUX gets the smallest map that covers its content.
    void Bounds() {
        // Example: kept width 20 and a tile map starting at cell 15 with 10 columns → width 25;
        // the map only grows, never shrinks, and each side stays within c_maxMapSide.
        const sf::Vector2u kept(Kept(c_mapWidthProperty, c_maxMapSide), Kept(c_mapHeightProperty, c_maxMapSide));
        if (kept.x && kept.y) {
            sf::Vector2u size = kept;
            for (const auto& [name, o] : m_order)
                if (o->tileMap) {
                    const sf::Vector2i first = FirstCell(*o->tileMap);
                    size.x = std::max<unsigned>(size.x, unsigned(std::min<long long>((long long)first.x + o->tileMap->count.x, c_maxMapSide)));
                    size.y = std::max<unsigned>(size.y, unsigned(std::min<long long>((long long)first.y + o->tileMap->count.y, c_maxMapSide)));
                }
            m_map.map.size = size;
            return;
        }
        // Starting at 1 gives an empty level a map of at least one cell each way.
        float right = 1, bottom = 1;
        for (const auto& [name, o] : m_order) {
            // An object with no tile map, sprite, transformable or camera keeps an empty rectangle
            // at 0, 0 and so widens nothing.
            sf::FloatRect r;
            if (o->tileMap) {
                const rux::TileMap& m = *o->tileMap;
                r = m.getTransform().transformRect({0, 0, float(m.count.x * m.tileSize.x), float(m.count.y * m.tileSize.y)});
            } else if (o->sprite) {
                r = o->sprite->getGlobalBounds();
            } else if (o->transformable) {
                r = {o->transformable->getPosition(), {0, 0}};
            } else if (o->camera) {
                r = {o->camera->getCenter(), {0, 0}};
            }
            right = std::max(right, r.left + r.width);
            bottom = std::max(bottom, r.top + r.height);
        }
        const sf::Vector2u g = m_map.map.tileSize;
        // Rounded up to whole cells: content reaching x 100 on a 32 grid gives ceil(3.125) = 4
        // columns.
        m_map.map.size = {unsigned(std::ceil(right / float(g.x))), unsigned(std::ceil(bottom / float(g.y)))};
        m_map.map.size.x = std::min<unsigned>(m_map.map.size.x, c_maxMapSide);
        m_map.map.size.y = std::min<unsigned>(m_map.map.size.y, c_maxMapSide);
    }

    // With `keep` the image is always loaded again so its pixels can be handed back; otherwise a
    // cached size is returned. A texture that fails to load ends the export through Bad.
    sf::Vector2u ImageSize(const rux::Level::AssetObject& asset, sf::Image* keep = nullptr) {
        const std::string key = asset.path.generic_string();
        const auto it = m_imageSizes.find(key);
        if (it != m_imageSizes.end() && !keep) return it->second;
        sf::Image image;
        const std::filesystem::path file = m_project / asset.path;
        if (!image.loadFromFile(file.string())) Bad(file.string() + ": the texture is missing or unreadable");
        m_imageSizes[key] = image.getSize();
        if (keep) *keep = image;
        return image.getSize();
    }

    std::string RelativeToOut(const std::filesystem::path& file) const {
        // Paths in the map are relative to the output file's folder, or to the current folder when
        // `out` has no parent, written with forward slashes.
        const std::filesystem::path base = m_outDir.empty() ? std::filesystem::current_path() : std::filesystem::absolute(m_outDir);
        return PortablePath(std::filesystem::absolute(file).lexically_normal().lexically_relative(base.lexically_normal()));
    }

    // One past the highest gid any numbered tileset covers, each counting its tileCount or its
    // highest tile id + 1, whichever is larger. Example: firstGid 1 with 64 tiles → 65. The sprite
    // tileset, whose firstGid stays 0 until Finish, adds nothing.
    std::uint32_t NextGid() const {
        std::uint32_t next = 1;
        for (const Tileset& t : m_map.map.tilesets)
            if (t.firstGid) next = std::max(next, t.firstGid + std::max<std::uint32_t>(t.tileCount, t.tiles.empty() ? 0 : t.tiles.rbegin()->first + 1));
        return next;
    }

    // A new layer of `kind` that shows as `o` does: its visibility, and its colour as opacity and tint.
    Layer NewLayer(Layer::Kind kind, const std::string& name, const rux::Level::Object& o, sf::Glsl::Vec4 colour) {
        // Alpha becomes opacity and the RGB part the tint, which counts as a tint only when not
        // white. Example: (1, 0.5, 1, 0.5) → opacity 128/255, tint 255, 128, 255.
        Layer l;
        l.kind = kind;
        l.id = m_layerId++;
        l.name = name;
        l.visible = o.visible;
        Colour c = ToColour(colour);
        l.opacity = c.a / 255.f;
        c.a = 255;
        l.hasTint = c.r != 255 || c.g != 255 || c.b != 255;
        l.tint = c;
        return l;
    }

    // Objects join the last layer of m_target when it is an object layer with the same visibility,
    // opacity and tint; any other layer in between, or another look, starts a new one named after
    // its id.
    Layer& ObjectLayerFor(const rux::Level::Object& o, sf::Glsl::Vec4 colour) {
        Colour c = ToColour(colour);
        const float opacity = c.a / 255.f;
        c.a = 255;
        std::vector<Layer>& layers = *m_target;
        if (!layers.empty()) {
            Layer& last = layers.back();
            if (last.kind == Layer::Kind::Objects && last.visible == o.visible && last.opacity == opacity &&
                last.tint.r == c.r && last.tint.g == c.g && last.tint.b == c.b)
                return last;
        }
        Layer l = NewLayer(Layer::Kind::Objects, "Objects " + std::to_string(m_layerId), o, colour);
        l.drawOrder = "index";
        layers.push_back(std::move(l));
        return layers.back();
    }

    // Per-channel product rounded to nearest: 255 × 255 → 255, 128 × 128 → 64.
    static Colour Multiply(Colour a, sf::Color b) {
        auto mul = [](std::uint8_t x, std::uint8_t y) { return std::uint8_t((x * y + 127) / 255); };
        return {mul(a.r, b.r), mul(a.g, b.g), mul(a.b, b.b), mul(a.a, b.a)};
    }

    // `l` given the settings of a level layer or group on top of its own.
    static void Settle(Layer& l, const rux::LayerSettings& s) {
        // Visibility and opacity combine with the layer's own; locked and parallax are replaced;
        // offsets add up.
        l.visible = l.visible && s.visible;
        l.locked = s.locked;
        l.opacity *= std::clamp(s.opacity, 0.f, 1.f);
        // A layer without a tint multiplies from a default Colour; hasTint turns true if either
        // side has a tint.
        const Colour tint = Multiply(l.hasTint ? l.tint : Colour{}, s.tint);
        l.hasTint = l.hasTint || s.tint != sf::Color::White;
        l.tint = tint;
        l.offset += s.offset;
        l.parallax = s.parallax;
    }

    // Compares everything that shows except visibility, which OneLayer handles case by case.
    static bool SameLook(const Layer& a, const Layer& b) {
        return a.opacity == b.opacity && a.hasTint == b.hasTint && a.tint.r == b.tint.r && a.tint.g == b.tint.g &&
               a.tint.b == b.tint.b && a.tint.a == b.tint.a && a.offset == b.offset;
    }

    // What one level layer's objects became, as one Tiled layer: cells of several tile maps in
    // one tile layer, objects in one object layer; a group of them when they cannot share one.
    Layer OneLayer(std::vector<Layer>& made, const std::string& name) {
        // Worked out before the empty case below, where all_of over no layers is true for each.
        const bool tiles = std::all_of(made.begin(), made.end(), [](const Layer& l) { return l.kind == Layer::Kind::Tiles; });
        const bool objects = std::all_of(made.begin(), made.end(), [](const Layer& l) { return l.kind == Layer::Kind::Objects; });
        const bool alike = std::all_of(made.begin(), made.end(), [&](const Layer& l) { return SameLook(l, made.front()); });
        // A level layer with nothing exported still gets an empty object layer, so it is not lost.
        if (made.empty()) {
            Layer l;
            l.kind = Layer::Kind::Objects;
            l.drawOrder = "index";
            l.id = m_layerId++;
            made.push_back(std::move(l));
        } else if (made.size() > 1 && alike && tiles &&
                   std::all_of(made.begin(), made.end(), [&](const Layer& l) { return l.visible == made.front().visible; })) {
            Layer& first = made.front();
            for (std::size_t i = 1; i < made.size(); ++i) {
                // Each tile layer spans the whole map; a later layer's non-zero cells overwrite
                // earlier ones, as later tile maps draw on top.
                for (std::size_t c = 0; c < first.gids.size() && c < made[i].gids.size(); ++c)
                    if (made[i].gids[c]) first.gids[c] = made[i].gids[c];
            }
            made.resize(1);
        } else if (made.size() > 1 && alike && objects) {
            Layer& first = made.front();
            // Visibility moves from the layers onto each object, so the one merged layer can be
            // shown while objects from hidden layers stay hidden.
            for (Object& o : first.objects) o.visible = o.visible && first.visible;
            first.visible = true;
            for (std::size_t i = 1; i < made.size(); ++i)
                for (Object& o : made[i].objects) {
                    o.visible = o.visible && made[i].visible;
                    first.objects.push_back(std::move(o));
                }
            made.resize(1);
        }
        // Also covers a single layer from the start, which is only renamed.
        if (made.size() == 1) {
            Layer l = std::move(made.front());
            l.name = name;
            return l;
        }
        // Anything else becomes a group, reported since it adds structure the level did not have.
        m_files.report.push_back("layer \"" + name + "\" holds tile maps and other objects, or objects of different colours: "
                                 "written as a group of " + std::to_string(made.size()) + " Tiled layers");
        Layer group;
        group.kind = Layer::Kind::Group;
        group.id = m_layerId++;
        group.name = name;
        group.layers = std::move(made);
        return group;
    }

    // The groups around a level layer or group, outermost first.
    std::vector<std::int32_t> GroupChain(std::int32_t group) const {
        // Follows each group's parent until an index outside the table; the size bound stops a
        // chain of parents that loops back. Example: a layer in group 3, whose parent is 0 → {0,
        // 3}.
        std::vector<std::int32_t> chain;
        const auto& groups = m_level.layers.groups;
        while (group >= 0 && std::size_t(group) < groups.size() && chain.size() <= groups.size()) {
            chain.insert(chain.begin(), group);
            group = groups[std::size_t(group)].group;
        }
        return chain;
    }

    // One Tiled layer per level layer, in drawing order, inside Tiled groups for the level's.
    void AddLayers() {
        const rux::LayerTable& table = m_level.layers;
        std::map<int, std::vector<std::pair<std::string, const rux::Level::Object*>>> byZ;
        // Every level layer gets an entry, even without objects, so empty ones are written too;
        // std::map visits z from lowest, the drawing order.
        for (const auto& [z, l] : table.byZ) byZ[z];
        for (const auto& entry : m_order) byZ[entry.second->zOrder].push_back(entry);
        // `open` is the chain of Tiled groups now open; `into` holds the layer list at each depth,
        // the map's own list first, so it is always one longer.
        std::vector<std::int32_t> open;
        std::vector<std::vector<Layer>*> into{&m_map.map.layers};
        for (auto& [z, objects] : byZ) {
            const auto found = table.byZ.find(static_cast<std::int8_t>(z));
            const rux::LayerSettings settings = found != table.byZ.end() ? found->second : rux::LayerSettings{};
            const std::vector<std::int32_t> chain = GroupChain(settings.group);
            std::size_t keep = 0;
            while (keep < open.size() && keep < chain.size() && open[keep] == chain[keep]) ++keep;
            while (open.size() > keep) open.pop_back(), into.pop_back();
            for (std::size_t i = keep; i < chain.size(); ++i) {
                Layer group;
                group.kind = Layer::Kind::Group;
                group.id = m_layerId++;
                group.name = table.groups[std::size_t(chain[i])].name;
                // A group's own settings go on its Tiled group, so they apply once to everything
                // inside.
                Settle(group, table.groups[std::size_t(chain[i])]);
                into.back()->push_back(std::move(group));
                // The pointer stays valid because pushes only ever go into the deepest list, and a
                // parent list receives more layers only after this group is closed.
                into.push_back(&into.back()->back().layers);
                open.push_back(chain[i]);
            }
            std::vector<Layer> made;
            // Add writes into `made` for this one level layer; restored right after so later calls
            // reach the map again.
            m_target = &made;
            for (const auto& [name, o] : objects) Add(name, *o);
            m_target = &m_map.map.layers;
            // OneLayer folds the objects' layers into one, and then the level layer's settings go
            // on top.
            Layer layer = OneLayer(made, table.displayName(static_cast<std::int8_t>(z)));
            Settle(layer, settings);
            into.back()->push_back(std::move(layer));
        }
    }

    // One Tiled form per object, chosen by the first component present; a hitbox is written in
    // addition to any of them.
    void Add(const std::string& name, const rux::Level::Object& o) {
        if (o.fragmentShader || o.vertexShader)
            m_files.report.push_back("object \"" + name + "\": its shaders have no place in a Tiled map and were left out");
        if (o.tileMap) TileLayer(name, o);
        else if (o.sprite) Sprite(name, o);
        else if (o.text) TextObject(name, o);
        else Other(name, o);
        if (o.hitbox && !o.hitbox->lines.empty()) Hitbox(name, o);
    }

    void TileLayer(const std::string& name, const rux::Level::Object& o) {
        const rux::TileMap& m = *o.tileMap;
        // Tile maps without a real texture cannot name an atlas and are dropped.
        if (!o.texture || o.texture == rux::Level::getMissingTexture()) {
            m_files.report.push_back("tile map \"" + name + "\" has no texture and was left out");
            return;
        }
        if (m.getRotation() != 0 || m.getScale() != sf::Vector2f(1, 1) || m.tileSize != m.textureTileSize)
            m_files.report.push_back("tile map \"" + name + "\" is rotated, scaled or drawn at another size than its atlas cells; Tiled draws it unturned at the atlas cell size");
        if (m.gap.x != m.gap.y) m_files.report.push_back("tile map \"" + name + "\": Tiled has one spacing for both axes; the horizontal gap was kept");
        const sf::Vector2u g = m_map.map.tileSize;
        const sf::Vector2f topLeft = m.getTransform().transformPoint(0, 0);
        const sf::Vector2i cell0 = FirstCell(m);
        // The part of the corner's position that is not a whole number of map cells, kept as the
        // layer offset.
        sf::Vector2f offset(topLeft.x - float(cell0.x) * float(g.x), topLeft.y - float(cell0.y) * float(g.y));
        // A tile map reaching left of or above the map's corner (a tile offset, on import) goes
        // out with its atlas's tile offset: a layer offset there would move Tiled's picture.
        sf::Vector2i tileOffset(0, 0);
        // Example: grid 32, corner at (70, -8) → cell (2, 0), offset (6, -8); being whole and in
        // range, both parts move into the tile offset and the layer offset becomes 0.
        if ((offset.x < 0 || offset.y < 0) && offset.x == std::round(offset.x) && offset.y == std::round(offset.y) &&
            std::abs(offset.x) <= float(c_maxTileSide) && std::abs(offset.y) <= float(c_maxTileSide)) {
            tileOffset = {int(offset.x), int(offset.y)};
            offset = {0, 0};
        }
        // Tile maps on the same texture with the same cell size, gap and tile offset share one
        // tileset.
        const std::string key = o.texture->path.generic_string() + "|" + std::to_string(m.textureTileSize.x) + "x" +
                                std::to_string(m.textureTileSize.y) + "|" + std::to_string(m.gap.x) + "|" +
                                std::to_string(tileOffset.x) + "," + std::to_string(tileOffset.y);
        auto found = m_atlasSets.find(key);
        if (found == m_atlasSets.end()) {
            const sf::Vector2u size = ImageSize(*o.texture);
            Tileset t;
            t.name = o.texture->path.stem().string();
            t.tileSize = m.textureTileSize;
            t.spacing = m.gap.x;
            t.tileOffset = tileOffset;
            t.image = RelativeToOut(m_project / o.texture->path);
            t.imageSize = size;
            const std::uint32_t stepX = std::max<std::uint32_t>(1, t.tileSize.x + t.spacing);
            const std::uint32_t stepY = std::max<std::uint32_t>(1, t.tileSize.y + t.spacing);
            // Tiled's columns: image width 100, cells 32, spacing 2 → (100 + 2) / 34 = 3, where
            // RUX's count further down is 100 / 34 = 2.
            t.columns = (size.x + t.spacing) / stepX;
            t.tileCount = t.columns * ((size.y + t.spacing) / stepY);
            // Atlas tilesets take consecutive gid ranges in the order tile maps first use them.
            t.firstGid = NextGid();
            if (const rux::TileSet* set = m_level.tileSetOf(o)) {
                if (set->cellSize != t.tileSize)
                    m_files.report.push_back("tile map \"" + name + "\": its atlas's tile data is measured in cells of another size; the shapes were written unscaled");
                // RUX counts a row's cells without the gap after the last one; Tiled with it.
                const std::uint32_t ruxColumns = std::max<std::uint32_t>(1, size.x / stepX);
                // RUX cell 2 in the example above is row 1, column 0, which becomes Tiled local id
                // 1 × 3 + 0 = 3.
                TileSetToTiled(*set, t, [this](const rux::CustomProperty& p) { return Converted(p); },
                               [&](std::uint16_t id) { return id / ruxColumns * t.columns + id % ruxColumns; });
            }
            m_map.map.tilesets.push_back(std::move(t));
            found = m_atlasSets.emplace(key, m_map.map.tilesets.size() - 1).first;
        }
        // Looked up by index, as the tileset vector may have grown since the entry was made.
        const Tileset& t = m_map.map.tilesets[found->second];
        // RUX counts a row's cells without the gap after the last one; Tiled with it.
        const std::uint32_t ruxColumns = std::max<std::uint32_t>(1, t.imageSize.x / std::max<std::uint32_t>(1, t.tileSize.x + t.spacing));
        Layer l = NewLayer(Layer::Kind::Tiles, name, o, o.color);
        l.offset = offset;
        l.size = m_map.map.size;
        // Every tile layer covers the whole map, 0 meaning an empty cell.
        l.gids.assign(std::size_t(l.size.x) * l.size.y, 0);
        std::size_t outside = 0, beyond = 0;
        // RUX stores cells column first, tiles[x][y]; both the declared count and the stored size
        // bound the loop.
        for (std::uint32_t x = 0; x < m.count.x && x < m.tiles.size(); ++x)
            for (std::uint32_t y = 0; y < m.count.y && y < m.tiles[x].size(); ++y) {
                const std::uint8_t f = m.getTileFlags(x, y);
                if (f & rux::TileMap::Empty) continue;
                const long long cx = (long long)cell0.x + x, cy = (long long)cell0.y + y;
                // Cells past the map's size are counted, not written.
                if (cx < 0 || cy < 0 || cx >= l.size.x || cy >= l.size.y) {
                    ++outside;
                    continue;
                }
                const std::uint32_t id = m.tiles[x][y];
                const std::uint32_t col = id % ruxColumns, row = id / ruxColumns;
                const std::uint32_t local = row * t.columns + col;
                // Ids that land outside this tileset are counted and skipped rather than pointing
                // into another tileset's gid range.
                if (col >= t.columns || local >= t.tileCount) {
                    ++beyond;
                    continue;
                }
                std::uint32_t gid = t.firstGid + local;
                // Flip flags are high bits of the gid, on top of the tileset's range.
                if (f & rux::TileMap::FlipHorizontal) gid |= c_flipHorizontal;
                if (f & rux::TileMap::FlipVertical) gid |= c_flipVertical;
                if (f & rux::TileMap::FlipDiagonal) gid |= c_flipDiagonal;
                // Tiled's cells run row by row.
                l.gids[std::size_t(cy) * l.size.x + std::size_t(cx)] = gid;
            }
        if (outside) m_files.report.push_back("tile map \"" + name + "\": " + std::to_string(outside) + " cells beyond the largest map Tiled reads were left out");
        if (beyond) m_files.report.push_back("tile map \"" + name + "\": " + std::to_string(beyond) + " cells name tiles outside its atlas and were left out");
        m_target->push_back(std::move(l));
    }

    // Made on first use; with firstGid 0 it adds nothing to NextGid until Finish places it after
    // the atlas tilesets.
    Tileset& SpriteTileset() {
        if (m_map.sprites == std::size_t(-1)) {
            Tileset t;
            t.name = "sprites";
            t.firstGid = 0; // set by Finish, after the atlas tilesets have taken theirs
            m_map.map.tilesets.push_back(std::move(t));
            m_map.sprites = m_map.map.tilesets.size() - 1;
        }
        return m_map.map.tilesets[m_map.sprites];
    }

    void Sprite(const std::string& name, const rux::Level::Object& o) {
        const sf::Sprite& s = *o.sprite;
        if (!o.texture || o.texture == rux::Level::getMissingTexture()) {
            m_files.report.push_back("sprite \"" + name + "\" has no texture and was left out");
            return;
        }
        const sf::IntRect rect = s.getTextureRect();
        const sf::Vector2u size = ImageSize(*o.texture);
        // A texture rectangle larger than a repeating image comes from an image layer Tiled
        // repeats; only an unturned, unscaled one is written back that way.
        if (o.texture->isRepeated() && (rect.width > int(size.x) || rect.height > int(size.y)) &&
            s.getRotation() == 0 && s.getScale() == sf::Vector2f(1, 1)) {
            RepeatedImage(name, o, size);
            return;
        }
        // A sprite showing the whole image refers to the file itself; any other rectangle gets its
        // own cut-out PNG, each distinct rectangle being its own tile.
        const bool whole = rect.left == 0 && rect.top == 0 && rect.width == int(size.x) && rect.height == int(size.y);
        const std::string key = o.texture->path.generic_string() + (whole ? "" : "|" + std::to_string(rect.left) + "," +
                                std::to_string(rect.top) + "," + std::to_string(rect.width) + "," + std::to_string(rect.height));
        auto found = m_spriteTiles.find(key);
        if (found == m_spriteTiles.end()) {
            Tile tile;
            if (whole) {
                tile.image = RelativeToOut(m_project / o.texture->path);
                tile.imageSize = size;
            } else {
                sf::Image image;
                ImageSize(*o.texture, &image);
                auto cut = std::make_shared<sf::Image>();
                // A flipped rectangle has a negative width or height; this makes it positive from
                // its lower edge and keeps it from starting left of or above the image. Example:
                // left 32, width -16 → left 16, width 16.
                const sf::IntRect r(std::max(0, std::min(rect.left, rect.left + rect.width)), std::max(0, std::min(rect.top, rect.top + rect.height)),
                                    std::abs(rect.width), std::abs(rect.height));
                // At least 1 by 1 so an empty rectangle still gives an image; pixels not covered
                // stay transparent.
                cut->create(unsigned(std::max(1, r.width)), unsigned(std::max(1, r.height)), sf::Color::Transparent);
                cut->copy(image, 0, 0, r);
                // Cut-outs go in a folder named after the output file, one PNG per image and
                // rectangle; the pixels travel in ExportFiles to be written with the rest.
                const std::filesystem::path file = m_outDir / (m_out.stem().string() + "-images") /
                    (o.texture->path.stem().string() + "-" + std::to_string(r.left) + "-" + std::to_string(r.top) + "-" +
                     std::to_string(r.width) + "-" + std::to_string(r.height) + ".png");
                m_files.files.push_back({file, {}, cut});
                tile.image = RelativeToOut(file);
                tile.imageSize = cut->getSize();
            }
            Tileset& set = SpriteTileset();
            // Local ids run 0, 1, 2… in order of first use; the tileset's tile size grows to the
            // largest image in it.
            const std::uint32_t local = std::uint32_t(set.tiles.size());
            set.tiles[local] = tile;
            set.tileCount = local + 1;
            set.tileSize.x = std::max(set.tileSize.x, tile.imageSize.x);
            set.tileSize.y = std::max(set.tileSize.y, tile.imageSize.y);
            found = m_spriteTiles.emplace(key, local).first;
        }
        const Tileset& set = SpriteTileset();
        const Tile& tile = set.tiles.at(found->second);
        const float tw = float(tile.imageSize.x), th = float(tile.imageSize.y);
        const sf::Vector2f scale = s.getScale();
        // An imported sprite's origin leans a hair toward Tiled's rounding; Tiled needs none.
        sf::Transformable exact = s;
        // The nudge is taken off a copy of the transform only, so the anchor below lands on
        // Tiled's own values.
        exact.setOrigin(detail::WithoutNudge(s.getOrigin(), s.getRotation(), scale));
        // Tiled anchors a tile object at its bottom-left corner as shown, flips included.
        const sf::Vector2f anchor = exact.getTransform().transformPoint(scale.x < 0 ? tw : 0, scale.y < 0 ? 0 : th);
        Object t;
        t.id = m_ids[name];
        t.name = name;
        t.shape = Object::Shape::Tile;
        // Local id only for now; ShiftSpriteGids adds the sprite tileset's first gid in Finish.
        t.gid = found->second;
        if (scale.x < 0) t.gid |= c_flipHorizontal;
        if (scale.y < 0) t.gid |= c_flipVertical;
        t.x = anchor.x;
        t.y = anchor.y;
        // Tiled sizes a tile object by its width and height, so the image size times the absolute
        // scale.
        t.width = std::abs(scale.x) * tw;
        t.height = std::abs(scale.y) * th;
        t.rotation = s.getRotation();
        Properties(o, t.properties);
        ObjectLayerFor(o, o.color).objects.push_back(std::move(t));
    }

    // A sprite that repeats its texture beyond the image is what an image layer Tiled repeats
    // comes in as; it goes out as one again.
    void RepeatedImage(const std::string& name, const rux::Level::Object& o, sf::Vector2u size) {
        const sf::Sprite& s = *o.sprite;
        const sf::IntRect rect = s.getTextureRect();
        Layer l = NewLayer(Layer::Kind::Image, name, o, o.color);
        l.image = RelativeToOut(m_project / o.texture->path);
        // Each axis repeats only where the rectangle is wider or taller than the image.
        l.repeatX = rect.width > int(size.x);
        l.repeatY = rect.height > int(size.y);
        // The copy of the image that lands on the texture's own corner sets Tiled's steps.
        const sf::Vector2f corner = s.getTransform().transformPoint(0, 0);
        // Where the texture's own corner lands: the rectangle's corner moved back by its left and
        // top. Example: sprite at (100, 50), rect left 16, top 0 → offset (84, 50).
        l.offset = {corner.x - float(rect.left), corner.y - float(rect.top)};
        m_files.report.push_back("sprite \"" + name + "\" repeats its texture: written as an image layer, which Tiled repeats over all it shows");
        Properties(o, l.properties);
        m_target->push_back(std::move(l));
    }

    void TextObject(const std::string& name, const rux::Level::Object& o) {
        const sf::Text& s = *o.text;
        Object t;
        t.id = m_ids[name];
        t.name = name;
        t.shape = Object::Shape::Text;
        const std::string utf8 = [&] {
            std::string r;
            const sf::String& str = s.getString();
            sf::Utf32::toUtf8(str.begin(), str.end(), std::back_inserter(r));
            return r;
        }();
        t.text.text = utf8;
        // Tiled text has one pixel size, so only the vertical scale counts: 24 at scale 0.5 → 12,
        // never below 1.
        const float scale = std::abs(s.getScale().y);
        t.text.pixelSize = std::max(1, int(std::lround(float(s.getCharacterSize()) * scale)));
        // The colour goes into the text itself; the layer is asked for plain white so it is not
        // applied twice.
        t.text.colour = ToColour(o.color);
        const sf::Uint32 style = s.getStyle();
        t.text.bold = style & sf::Text::Bold;
        t.text.italic = style & sf::Text::Italic;
        t.text.underline = style & sf::Text::Underlined;
        t.text.strikeout = style & sf::Text::StrikeThrough;
        if (o.font && !o.font->path.empty()) t.text.fontFamily = o.font->path.stem().string();
        const sf::Vector2f at = s.getTransform().transformPoint(0, 0);
        t.x = at.x;
        t.y = at.y;
        t.rotation = s.getRotation();
        // A rough box for Tiled, counting code points per line as bytes that are not UTF-8
        // continuations. Example: "ab\ncde" at 10 px → 2 lines, longest 3 → width 28, height 25.
        std::size_t lines = 1, longest = 0, run = 0;
        for (char c : utf8) {
            if (c == '\n') ++lines, run = 0;
            else if ((c & 0xc0) != 0x80) longest = std::max(longest, ++run);
        }
        t.width = float(longest) * float(t.text.pixelSize) * 0.6f + float(t.text.pixelSize);
        t.height = float(lines) * float(t.text.pixelSize) * 1.25f;
        Properties(o, t.properties);
        ObjectLayerFor(o, {1, 1, 1, 1}).objects.push_back(std::move(t));
    }

    void Other(const std::string& name, const rux::Level::Object& o) {
        // Written as a point object whose class is the kind, its settings carried as properties.
        const std::string kind = KindName(o);
        ++m_otherKinds[kind];
        Object t;
        t.id = m_ids[name];
        t.name = name;
        t.type = kind;
        t.shape = Object::Shape::Point;
        sf::Vector2f at = o.transformable ? o.transformable->getPosition() : sf::Vector2f();
        // A camera's place is its centre, taken over any transformable's position.
        if (o.camera) at = o.camera->getCenter();
        t.x = at.x;
        t.y = at.y;
        auto add = [&](const std::string& n, const std::string& type, const std::string& v) { t.properties.push_back({n, type, v}); };
        const Colour c = ToColour(o.color);
        if (o.transformable) {
            // Rotation and scale are added only when they differ from the defaults.
            if (o.transformable->getRotation() != 0) add("rotation", "float", Num(o.transformable->getRotation()));
            if (o.transformable->getScale() != sf::Vector2f(1, 1)) {
                add("scaleX", "float", Num(o.transformable->getScale().x));
                add("scaleY", "float", Num(o.transformable->getScale().y));
            }
        }
        if (o.camera) {
            add("width", "float", Num(o.camera->getSize().x));
            add("height", "float", Num(o.camera->getSize().y));
            add("rotation", "float", Num(o.camera->getRotation()));
            add("textureMultiplier", "float", Num(o.camera->textureMultiplier));
        } else if (o.pointLight) {
            add("radius", "float", Num(o.pointLight->radius));
            add("intensity", "float", Num(o.pointLight->intensity));
            // The light's colour is the object's colour, alpha included.
            add("color", "color", detail::FormatColour(c, true));
        } else if (o.directionalLight) {
            add("width", "float", Num(o.directionalLight->size.x));
            add("height", "float", Num(o.directionalLight->size.y));
            add("intensity", "float", Num(o.directionalLight->intensity));
            add("color", "color", detail::FormatColour(c, true));
        } else if (o.vertexObject) {
            add("primitive", "int", std::to_string(o.vertexObject->getPrimitiveCode()));
            add("vertices", "int", std::to_string(o.vertexObject->vertices.getVertexCount()));
        }
        if (o.texture && o.texture != rux::Level::getMissingTexture())
            add("texture", "file", RelativeToOut(m_project / o.texture->path));
        Properties(o, t.properties);
        ObjectLayerFor(o, {1, 1, 1, 1}).objects.push_back(std::move(t));
    }

    // A hitbox's lines in level coordinates, as chains of joined segments.
    void Hitbox(const std::string& name, const rux::Level::Object& o) {
        // Lines go into level coordinates through the object's transform, or stay as they are
        // without one.
        const sf::Transform transform = o.transformable ? o.transformable->getTransform() : sf::Transform::Identity;
        std::vector<std::vector<sf::Vector2f>> chains;
        for (const auto& line : o.hitbox->lines) {
            const sf::Vector2f a = transform.transformPoint(line.start), b = transform.transformPoint(line.end);
            // A line starting where the previous one ended extends that chain; otherwise a new
            // chain begins.
            if (!chains.empty() && chains.back().back() == a) chains.back().push_back(b);
            else chains.push_back({a, b});
        }
        for (const auto& chain : chains) {
            Object t;
            t.name = name;
            t.type = "Hitbox";
            // Closed when a chain returns to its start with at least four points: a triangle of
            // three lines (4 points) becomes a polygon, while a→b→a (3 points) stays a polyline. A
            // polygon drops its repeated last point.
            const bool closed = chain.size() > 3 && chain.front() == chain.back();
            t.shape = closed ? Object::Shape::Polygon : Object::Shape::Polyline;
            t.x = chain.front().x;
            t.y = chain.front().y;
            for (std::size_t i = 0; i < chain.size() - (closed ? 1 : 0); ++i) t.points.push_back(chain[i] - chain.front());
            m_hitboxes.push_back(std::move(t));
        }
    }

    void Hitboxes() {
        if (m_hitboxes.empty()) return;
        // Hitbox ids follow all object ids, which run 1..m_ids.size().
        std::uint32_t id = std::uint32_t(m_ids.size()) + 1;
        Layer l;
        l.kind = Layer::Kind::Objects;
        l.id = m_layerId++;
        l.name = "Hitboxes";
        l.drawOrder = "index";
        // Games do not draw hitboxes; neither does Tiled until the layer is shown.
        l.visible = false;
        for (Object& o : m_hitboxes) {
            o.id = id++;
            l.objects.push_back(std::move(o));
        }
        m_map.map.layers.push_back(std::move(l));
    }

    void Properties(const rux::Level::Object& o, tiled::Properties& out) {
        for (const rux::CustomProperty& p : o.properties) out.push_back(Converted(p));
    }

    // An "object" property holds its target's name; it is written as that object's id, or 0 when
    // the name was not exported, such as the main camera.
    Property Converted(const rux::CustomProperty& p) {
        Property t;
        t.name = p.name;
        switch (p.type) {
        case rux::CustomProperty::Type::Text: t.type = "string", t.value = p.text; break;
        case rux::CustomProperty::Type::Integer: t.type = "int", t.value = std::to_string(p.integer); break;
        case rux::CustomProperty::Type::Number: t.type = "float", t.value = Num(p.number); break;
        case rux::CustomProperty::Type::Boolean: t.type = "bool", t.value = p.boolean ? "true" : "false"; break;
        case rux::CustomProperty::Type::Colour:
            t.type = "color";
            t.value = detail::FormatColour({p.colour.r, p.colour.g, p.colour.b, p.colour.a}, true);
            break;
        case rux::CustomProperty::Type::Object: {
            t.type = "object";
            const auto it = m_ids.find(p.text);
            t.value = it == m_ids.end() ? "0" : std::to_string(it->second);
            break;
        }
        }
        return t;
    }

    // Walks into groups too. Only Sprite makes tile objects here, so each is a sprite tile; the
    // flip bits are kept and the first gid is added to the id part.
    static void ShiftSpriteGids(std::vector<Layer>& layers, std::uint32_t first) {
        for (Layer& l : layers) {
            ShiftSpriteGids(l.layers, first);
            for (Object& o : l.objects)
                if (o.shape == Object::Shape::Tile) o.gid = (o.gid & ~c_gidMask) | ((o.gid & c_gidMask) + first);
        }
    }

    void Finish(bool json) {
        Map& map = m_map.map;
        // Every atlas tileset now has its range, so the sprite tileset goes after them all.
        if (m_map.sprites != std::size_t(-1)) {
            Tileset& sprites = map.tilesets[m_map.sprites];
            sprites.firstGid = NextGid();
            ShiftSpriteGids(map.layers, sprites.firstGid);
        }
        if (json) {
            // JSON writes the map alone, put in front of any cut-out images.
            m_files.files.insert(m_files.files.begin(), {m_out, WriteTmj(map), nullptr});
            return;
        }
        std::vector<ExportFiles::File> tilesets;
        for (Tileset& t : map.tilesets) {
            // Each tileset goes to its own .tsx beside the map, named after the map and the
            // tileset; a name already taken gets -2, -3 and so on.
            std::string stem = m_out.stem().string() + "-" + t.name;
            std::filesystem::path file = m_outDir / (stem + ".tsx");
            for (int n = 2; std::any_of(tilesets.begin(), tilesets.end(), [&](const auto& f) { return f.path == file; }); ++n)
                file = m_outDir / (stem + "-" + std::to_string(n) + ".tsx");
            tilesets.push_back({file, WriteTsx(t), nullptr});
            // Set after WriteTsx, so the map, written next, refers to the file.
            t.source = file.filename().string();
        }
        m_files.files.insert(m_files.files.begin(), tilesets.begin(), tilesets.end());
        // The final order is map, tilesets, then the cut-out images Sprite added.
        m_files.files.insert(m_files.files.begin(), {m_out, WriteTmx(map), nullptr});
    }
};

} // namespace

bool ExportLevel(const rux::Level& level, const std::filesystem::path& projectFolder, const std::filesystem::path& out,
                 ExportFiles& files, std::string& error) {
    const std::string name = out.filename().string();
    // The extension alone picks the format.
    const bool json = detail::EndsWith(name, ".tmj") || detail::EndsWith(name, ".json");
    if (!json && !detail::EndsWith(name, ".tmx")) {
        error = out.string() + ": the name must end in .tmx, .tmj or .json";
        return false;
    }
    try {
        // Only ReadError is caught and turned into `error`.
        Exporter(level, projectFolder, out, files).Run(json);
    } catch (const detail::ReadError& e) {
        error = e.what();
        return false;
    }
    return true;
}

} // namespace tiled
