/*
 * Editor operations that change one property of a named object and record an undo step for it.
 * Each object in `scene.level` is paired with the same-named twin in `scene.referenceLevel`, which
 * holds the value the last recorded step left. A commit compares the live object with its twin,
 * records the twin's value as the undo bytes, then copies the live value into the twin, so the
 * next commit compares against it. Structural edits (vertices, hit lines, hitboxes) and asset
 * changes record the step first and then apply the change to both objects alike. The clamp helpers
 * bound the values the property setters accept.
 */
#include "editor/PropertyEdit.hpp"

#include "editor/ObjectProperty.hpp"
#include "editor/TileEdit.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cstring>

namespace rux::PropertyEdit {
namespace {

using A = UndoAction;

// True only when both sides exist, so every operation refuses a name missing from either level.
struct Pair {
    Level::Object* object = nullptr;
    Level::Object* twin = nullptr;
    explicit operator bool() const { return object && twin; }
};

Pair Find(Scene& scene, const std::string& name) {
    Pair p;
    const auto s = scene.level.objects.find(name);
    const auto r = scene.referenceLevel.objects.find(name);
    if (s != scene.level.objects.end()) p.object = &s->second;
    if (r != scene.referenceLevel.objects.end()) p.twin = &r->second;
    return p;
}

// Appends the raw bytes of `v` in host layout. A hit-line point becomes an int32 index followed by
// two floats, 12 bytes in all.
template <class T> void Put(PropertyBytes& out, const T& v) {
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}

// Re-uploads the vertices only for objects that keep a GPU buffer.
void Refresh(VertexObject& vo) {
    if (vo.useGpuBuffer) vo.Update();
}

// Rebuilds the array without `index`: survivors are collected, the array is resized and refilled.
// For count 4 and index 1, vertices 0, 2 and 3 remain; an index past the end removes nothing.
void EraseVertex(VertexObject& vo, std::size_t index) {
    std::vector<sf::Vertex> list;
    for (std::size_t k = 0; k < vo.vertices.getVertexCount(); ++k)
        if (k != index) list.push_back(vo.vertices[k]);
    vo.vertices.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) vo.vertices[k] = list[k];
    Refresh(vo);
}

// Returns true when the index is bad, after logging it. Negatives are rejected before the cast, so
// -1 never turns into a huge size_t.
bool BadIndex(int index, std::size_t size, const char* what) {
    if (index >= 0 && static_cast<std::size_t>(index) < size) return false;
    sf::err() << what << " index " << index << " out of range (" << size << ")" << std::endl;
    return true;
}

// A null asset means the missing-font or missing-texture placeholder. Passing the same asset
// records nothing. The old asset's path is handed to the step, or an empty string when the old one
// was null or a placeholder. Both objects are switched at once, so no later commit is needed.
bool ChangeAsset(Scene& scene, const std::string& name, const Level::AssetObject* asset, bool font) {
    Pair p = Find(scene, name);
    if (!p) return false;
    const Level::AssetObject* old = font ? p.object->font : p.object->texture;
    const Level::AssetObject* now = asset ? asset : (font ? Level::getMissingFont() : Level::getMissingTexture());
    if (old == now) return false;
    const bool oldIsPlaceholder = !old || old == Level::getMissingTexture() || old == Level::getMissingFont();
    scene.undo.addModify(UndoStepType::ModifyObject, font ? A::FontAsset : A::TextureAsset, name, {},
                         oldIsPlaceholder ? std::string() : old->path.string());
    for (Level::Object* x : {p.object, p.twin}) font ? SetObjectFont(*x, now) : SetObjectTexture(*x, now);
    return true;
}

} // namespace

// No step when either side lacks the property or both read the same. The step keeps the twin's
// bytes, and the twin then takes the live bytes.
bool CommitEdit(Scene& scene, const std::string& name, UndoAction action) {
    Pair p = Find(scene, name);
    if (!p) return false;
    PropertyBytes now, before;
    if (!ReadProperty(*p.object, action, now) || !ReadProperty(*p.twin, action, before) || now == before) return false;
    scene.undo.addModify(UndoStepType::ModifyObject, action, name, before);
    WriteProperty(*p.twin, action, now);
    return true;
}

bool ChangeTexture(Scene& scene, const std::string& name, const Level::AssetObject* asset) {
    return ChangeAsset(scene, name, asset, false);
}
bool ChangeFont(Scene& scene, const std::string& name, const Level::AssetObject* asset) {
    return ChangeAsset(scene, name, asset, true);
}

// Proceeds only when the flag actually changes, so `!on` is the previous value the step keeps. The
// texture belongs to the asset, so there is no twin to update.
bool SetTextureSmooth(Scene& scene, const std::filesystem::path& path, bool on) {
    const auto it = scene.level.assets.find(path);
    if (it == scene.level.assets.end() || !it->second.texture || it->second.texture->isSmooth() == on) return false;
    scene.undo.addMAP(A::TextureSmooth, path.string(), !on);
    it->second.texture->setSmooth(on);
    return true;
}

bool SetTextureRepeated(Scene& scene, const std::filesystem::path& path, bool on) {
    const auto it = scene.level.assets.find(path);
    if (it == scene.level.assets.end() || !it->second.texture || it->second.texture->isRepeated() == on) return false;
    scene.undo.addMAP(A::TextureRepeated, path.string(), !on);
    it->second.texture->setRepeated(on);
    return true;
}

// --- vertices -------------------------------------------------------------------------------

bool AppendVertex(Scene& scene, const std::string& name, const sf::Vertex& vertex) {
    // The step keeps no value: undoing an append only has to drop the last vertex.
    Pair p = Find(scene, name);
    if (!p || !p.object->vertexObject || !p.twin->vertexObject) return false;
    scene.undo.addModify(UndoStepType::ModifyObject, A::VertexAppended, name, {});
    for (Level::Object* x : {p.object, p.twin}) {
        x->vertexObject->vertices.append(vertex);
        Refresh(*x->vertexObject);
    }
    return true;
}

bool RemoveVertex(Scene& scene, const std::string& name, int index) {
    Pair p = Find(scene, name);
    if (!p || !p.object->vertexObject || !p.twin->vertexObject) return false;
    VertexObject& vo = *p.object->vertexObject;
    // Checked against both counts, so erasing from the twin stays in range as well.
    if (BadIndex(index, vo.vertices.getVertexCount(), "Vertex") ||
        BadIndex(index, p.twin->vertexObject->vertices.getVertexCount(), "Vertex"))
        return false;
    const auto at = static_cast<std::size_t>(index);
    // The index and the removed vertex are kept, so undo can put the vertex back in place.
    scene.undo.addModify(UndoStepType::ModifyObject, A::VertexRemoved, name, VertexBytes(index, vo.vertices[at]));
    for (Level::Object* x : {p.object, p.twin}) EraseVertex(*x->vertexObject, at);
    return true;
}

// Compares the encoded vertex at `index` in the twin and the live object. On a difference it
// records the twin's encoding, copies the live vertex into the twin and refreshes both.
bool CommitVertex(Scene& scene, const std::string& name, int index) {
    Pair p = Find(scene, name);
    if (!p || !p.object->vertexObject || !p.twin->vertexObject) return false;
    VertexObject& vo = *p.object->vertexObject;
    VertexObject& twin = *p.twin->vertexObject;
    if (BadIndex(index, vo.vertices.getVertexCount(), "Vertex") ||
        BadIndex(index, twin.vertices.getVertexCount(), "Vertex"))
        return false;
    const auto at = static_cast<std::size_t>(index);
    PropertyBytes before = VertexBytes(index, twin.vertices[at]);
    if (before == VertexBytes(index, vo.vertices[at])) return false;
    scene.undo.addModify(UndoStepType::ModifyObject, A::Vertex, name, std::move(before));
    twin.vertices[at] = vo.vertices[at];
    Refresh(twin);
    if (vo.useGpuBuffer) vo.Update();
    return true;
}

// --- hitboxes -------------------------------------------------------------------------------

bool AddHitbox(Scene& scene, const std::string& name) {
    Pair p = Find(scene, name);
    // Only the live object is tested. The twin is given a fresh hitbox too, replacing any it held.
    if (!p || p.object->hitbox) return false;
    scene.undo.addModify(UndoStepType::ModifyObject, A::HitboxAdded, name, {});
    for (Level::Object* x : {p.object, p.twin}) x->hitbox = std::make_unique<Hitbox>();
    return true;
}

bool DeleteHitbox(Scene& scene, const std::string& name) {
    Pair p = Find(scene, name);
    if (!p || !p.object->hitbox) return false;
    // The whole live hitbox is kept, so undo can rebuild it.
    scene.undo.addModify(UndoStepType::ModifyObject, A::HitboxDeleted, name, HitboxBytes(*p.object->hitbox));
    for (Level::Object* x : {p.object, p.twin}) x->hitbox.reset();
    return true;
}

bool AddHitLine(Scene& scene, const std::string& name, sf::Vector2f start, sf::Vector2f end) {
    Pair p = Find(scene, name);
    if (!p || !p.object->hitbox || !p.twin->hitbox) return false;
    scene.undo.addModify(UndoStepType::ModifyObject, A::HitLineAdded, name, {});
    for (Level::Object* x : {p.object, p.twin}) x->hitbox->lines.push_back({start, end});
    return true;
}

bool RemoveHitLine(Scene& scene, const std::string& name, int index) {
    Pair p = Find(scene, name);
    if (!p || !p.object->hitbox || !p.twin->hitbox) return false;
    auto& lines = p.object->hitbox->lines;
    if (BadIndex(index, lines.size(), "Hit line") || BadIndex(index, p.twin->hitbox->lines.size(), "Hit line"))
        return false;
    scene.undo.addModify(UndoStepType::ModifyObject, A::HitLineRemoved, name,
                         HitLineBytes(index, lines[static_cast<std::size_t>(index)]));
    for (Level::Object* x : {p.object, p.twin}) x->hitbox->lines.erase(x->hitbox->lines.begin() + index);
    return true;
}

// `end` selects which endpoint is compared. `twin` refers into the twin's line, so the assignment
// at the end updates the twin in place. The step holds the index and the twin's old point: index 2
// and point (10, 5) give 12 bytes.
bool CommitHitLine(Scene& scene, const std::string& name, int index, bool end) {
    Pair p = Find(scene, name);
    if (!p || !p.object->hitbox || !p.twin->hitbox) return false;
    if (BadIndex(index, p.object->hitbox->lines.size(), "Hit line") ||
        BadIndex(index, p.twin->hitbox->lines.size(), "Hit line"))
        return false;
    const auto at = static_cast<std::size_t>(index);
    const sf::Vector2f now = end ? p.object->hitbox->lines[at].end : p.object->hitbox->lines[at].start;
    sf::Vector2f& twin = end ? p.twin->hitbox->lines[at].end : p.twin->hitbox->lines[at].start;
    if (now == twin) return false;
    PropertyBytes old;
    Put(old, static_cast<std::int32_t>(index));
    Put(old, twin.x), Put(old, twin.y);
    scene.undo.addModify(UndoStepType::ModifyObject, end ? A::HitLineEnd : A::HitLineStart, name, std::move(old));
    twin = now;
    return true;
}

// --- tiles ----------------------------------------------------------------------------------

bool RecordTileChanges(UndoSystem& undo, const std::string& name, const TileMap& now, TileMap& twin,
                       const TileChanges* only) {
    // With equal dimensions only the differing cells are recorded; otherwise the twin's whole map
    // is kept.
    if (now.count == twin.count) {
        PropertyBytes old;
        // No differing cell means no step and a false result.
        if (!TileCellBytes(now, twin, old, only)) return false;
        undo.addModify(UndoStepType::ModifyObject, A::TileCells, name, std::move(old));
        // Copies only the noted columns and their inclusive row ranges, clipped to both maps. It
        // stops at the first noted column that lies beyond either map.
        if (only && !only->whole) {
            for (const auto& [x, rows] : only->columns) {
                if (x >= now.tiles.size() || x >= twin.tiles.size()) break;
                for (unsigned y = rows.first; y <= rows.second && y < now.tiles[x].size() && y < twin.tiles[x].size(); ++y)
                    twin.tiles[x][y] = now.tiles[x][y];
                if (x < now.cellFlags.size() && x < twin.cellFlags.size())
                    for (unsigned y = rows.first; y <= rows.second && y < now.cellFlags[x].size() && y < twin.cellFlags[x].size(); ++y)
                        twin.cellFlags[x][y] = now.cellFlags[x][y];
            }
            return true;
        }
        // Column by column, so that the twin of a huge map is not copied whole for one cell.
        for (std::size_t x = 0; x < now.tiles.size() && x < twin.tiles.size(); ++x)
            if (twin.tiles[x] != now.tiles[x]) twin.tiles[x] = now.tiles[x];
        for (std::size_t x = 0; x < now.cellFlags.size() && x < twin.cellFlags.size(); ++x)
            if (twin.cellFlags[x] != now.cellFlags[x]) twin.cellFlags[x] = now.cellFlags[x];
        return true;
    }
    // Dimensions differ: the step keeps the twin's full tile map, then the twin takes the new
    // count, its buffer is resized, and tiles and flags are copied whole.
    undo.addModify(UndoStepType::ModifyObject, A::Tiles, name, TileBytes(twin));
    twin.count = now.count;
    twin.ResizeBuffer();
    twin.tiles = now.tiles;
    twin.cellFlags = now.cellFlags;
    return true;
}

namespace {
// The noted changes for `name` are taken out and erased on every call, before the object is looked
// up and even when `noted` is false. With `noted` false, the whole map is compared.
bool RecordTiles(Scene& scene, const std::string& name, bool noted) {
    // Whatever the step compares, the twin is up to date afterwards: nothing noted so far
    // needs looking at again.
    const auto it = scene.state.tileChanges.find(name);
    const bool found = it != scene.state.tileChanges.end();
    TileChanges changes;
    if (found) {
        changes = std::move(it->second);
        scene.state.tileChanges.erase(it);
    }
    const TileChanges* only = noted && found ? &changes : nullptr;
    Pair p = Find(scene, name);
    if (!p || !p.object->tileMap || !p.twin->tileMap) return false;
    if (!RecordTileChanges(scene.undo, name, *p.object->tileMap, *p.twin->tileMap, only)) {
        // A stroke that changed nothing is still the step the user made: an empty one.
        PropertyBytes none;
        const TileChanges nothing;
        TileCellBytes(*p.object->tileMap, *p.twin->tileMap, none, &nothing);
        scene.undo.addModify(UndoStepType::ModifyObject, A::TileCells, name, std::move(none));
    }
    return true;
}
} // namespace

bool RecordTiles(Scene& scene, const std::string& name) { return RecordTiles(scene, name, false); }
bool RecordNotedTiles(Scene& scene, const std::string& name) { return RecordTiles(scene, name, true); }

// Clamped first, so a count of {0, 5} becomes {1, 5}. A count that is unchanged after clamping
// records nothing. Otherwise only the live map is resized here, and RecordTiles then sees
// differing dimensions and records a whole-map step.
bool ResizeTiles(Scene& scene, const std::string& name, sf::Vector2u count) {
    Pair p = Find(scene, name);
    if (!p || !p.object->tileMap || !p.twin->tileMap) return false;
    count = ClampTileCount(count);
    TileMap& map = *p.object->tileMap;
    if (map.count == count) return false;
    map.count = count;
    map.ResizeBuffer();
    return RecordTiles(scene, name);
}

bool FillTiles(Scene& scene, const std::string& name, std::uint16_t id) {
    Pair p = Find(scene, name);
    if (!p || !p.object->tileMap || !p.twin->tileMap) return false;
    // Filling a map that already holds `id` everywhere still leads to an empty step through
    // RecordTiles.
    rux::FillTiles(*p.object->tileMap, id);
    return RecordTiles(scene, name);
}

bool ShiftTiles(Scene& scene, const std::string& name, int direction) {
    Pair p = Find(scene, name);
    if (!p || !p.object->tileMap || !p.twin->tileMap) return false;
    // Records only when the shift reports success; the && skips RecordTiles otherwise.
    return rux::ShiftTiles(*p.object->tileMap, direction) && RecordTiles(scene, name);
}

// --- clamps ---------------------------------------------------------------------------------

int ClampZ(int z) { return std::clamp(z, -120, 120); }
// A zero width or height becomes 1.
sf::Vector2u ClampTileSize(sf::Vector2u s) { return {std::max(s.x, 1u), std::max(s.y, 1u)}; }
sf::Vector2u ClampTileCount(sf::Vector2u c) {
    return {std::clamp(c.x, 1u, c_maxTileCount), std::clamp(c.y, 1u, c_maxTileCount)};
}
float ClampSpawnDelay(float s) { return s > 0.001f ? s : 0.001f; } // also turns NaN into the minimum
// Each of these two clamps to the range 1 through c_maxParticles.
std::int32_t ClampMaxParticles(std::int32_t n) { return std::clamp(n, 1, c_maxParticles); }
std::int32_t ClampSpawnCount(std::int32_t n) { return std::clamp(n, 1, c_maxParticles); }
// The exponent is clamped to 0–12, so 1 through 4096 reaches ClampLightResolution.
std::uint16_t LightResolutionFromExponent(int n) { return ClampLightResolution(1u << std::clamp(n, 0, 12)); }
// Gives the floor of log2: 1000 yields 9, since 512 ≤ 1000 < 1024. Both 0 and 1 yield 0.
int LightResolutionExponent(std::uint16_t resolution) {
    int n = 0;
    while (n < 15 && (1u << (n + 1)) <= resolution) ++n;
    return n;
}
// Clamped while still signed, so a negative size becomes 1 instead of wrapping to a huge unsigned
// value.
unsigned ClampCharacterSize(int size) { return static_cast<unsigned>(std::clamp(size, 1, c_maxCharacterSize)); }

} // namespace rux::PropertyEdit
