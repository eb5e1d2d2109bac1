/*
 * Turns each editable property of a level object into bytes and back, so that undo steps can store
 * a value, put it back and build the step that reverses it. A table of Property rows, one per
 * UndoAction, holds read, write and optional invert functions. Most rows are generated by the On,
 * Field, TileVector, Particle and Uniforms templates from a part accessor plus a getter and a
 * setter. FindProperty indexes that table by action, and the public ReadProperty, WriteProperty,
 * InverseStep and DiffedActions all go through it. Structural steps (tile cells, vertices, hit
 * lines, hitboxes) carry an index or a cell list and may invert into a different action. Values
 * are packed with memcpy in native layout and read back with Cursor.
 */
#include "editor/ObjectProperty.hpp"

#include "level/Binary.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <cstring>

namespace rux {
namespace {

using A = UndoAction;
using PS = ParticleSystem;

// --- byte packing ---------------------------------------------------------------------------

template <class T> void Put(PropertyBytes& out, const T& v) {
    // Appends the raw in-memory bytes of v, so the stored layout is the machine's own and reads
    // back by copying the same number of bytes into the same type.
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}
// The vector and colour overloads write their components one after another, x before y, with no
// padding; Cursor's matching overloads read them back in the same order.
void Put(PropertyBytes& out, sf::Vector2f v) {
    Put(out, v.x);
    Put(out, v.y);
}
void Put(PropertyBytes& out, sf::Vector2u v) {
    Put(out, v.x);
    Put(out, v.y);
}
void Put(PropertyBytes& out, const sf::Glsl::Vec4& v) {
    Put(out, v.x);
    Put(out, v.y);
    Put(out, v.z);
    Put(out, v.w);
}

// Reads fields in order; `end` says whether exactly all bytes were used.
class Cursor {
public:
    explicit Cursor(const PropertyBytes& bytes) : b(bytes) {}
    template <class T> bool get(T& v) {
        static_assert(std::is_trivially_copyable_v<T>);
        // pos never passes b.size(), so the subtraction cannot wrap, and a short read fails
        // without moving pos.
        if (b.size() - pos < sizeof(T)) return false;
        std::memcpy(&v, b.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
    // A compound read can fail after taking some of its components, leaving pos moved; callers
    // then give up on the whole step.
    bool get(sf::Vector2f& v) { return get(v.x) && get(v.y); }
    bool get(sf::Vector2u& v) { return get(v.x) && get(v.y); }
    bool get(sf::Glsl::Vec4& v) { return get(v.x) && get(v.y) && get(v.z) && get(v.w); }
    // Succeeds only if every field reads and no byte is left over, so a step with trailing bytes
    // is refused. Example: all(index, p) on 12 bytes takes 4 + 8 and passes, but on 16 bytes it
    // fails.
    template <class... T> bool all(T&... v) { return (get(v) && ...) && pos == b.size(); }
    bool end() const { return pos == b.size(); }
    std::size_t left() const { return b.size() - pos; }

private:
    const PropertyBytes& b;
    std::size_t pos = 0;
};

void PutString(PropertyBytes& out, const sf::String& s) {
    // Each code point takes four bytes, with no length in front; the byte count gives the length,
    // which WriteText checks is a multiple of four.
    for (const sf::Uint32 cp : s) Put(out, cp);
}

} // namespace

// Pushes the object's colour into every part it has: sprite and text take it directly, the tile
// map also gets its Colors flag set, and the lights copy it.
void ApplyObjectColor(Level::Object& o) {
    const sf::Color c(ColorByte(o.color.x), ColorByte(o.color.y), ColorByte(o.color.z), ColorByte(o.color.w));
    if (o.sprite) o.sprite->setColor(c);
    if (o.text) o.text->setFillColor(c);
    if (o.tileMap) {
        o.tileMap->color = c;
        o.tileMap->flags |= TileMap::Colors;
    }
    if (o.pointLight) o.pointLight->color = c;
    if (o.directionalLight) o.directionalLight->color = c;
}

// Records the asset and hands its texture, or none for a null asset, to each part present. The
// tile map's flags are replaced by All rather than added to.
void SetObjectTexture(Level::Object& o, const Level::AssetObject* asset) {
    o.texture = asset;
    const sf::Texture* tex = asset ? asset->texture.get() : nullptr;
    if (o.sprite) {
        if (tex) {
            o.sprite->setTexture(*tex, false);
        } else {
            // A sprite cannot drop its texture; a fresh one takes over everything else.
            sf::Sprite bare;
            // Copies position, rotation, scale and origin through the Transformable base, then the
            // rect and the colour; the new sprite has no texture.
            static_cast<sf::Transformable&>(bare) = *o.sprite;
            bare.setTextureRect(o.sprite->getTextureRect());
            bare.setColor(o.sprite->getColor());
            *o.sprite = bare;
        }
    }
    if (o.tileMap) {
        o.tileMap->texture = tex;
        o.tileMap->flags = TileMap::All;
    }
    if (o.particleSystem) {
        o.particleSystem->texture = tex;
        o.particleSystem->applyTexture(tex);
    }
    if (o.vertexObject) o.vertexObject->texture = tex;
}

void SetObjectFont(Level::Object& o, const Level::AssetObject* asset) {
    o.font = asset;
    // A null asset or one without a font falls through to the bare path. sf::Text keeps a font
    // pointer that cannot be cleared, so a fresh text without a font takes over the string, size,
    // style, spacing and colours.
    if (!o.text) return;
    if (asset && asset->font) {
        o.text->setFont(*asset->font);
        return;
    }
    sf::Text bare;
    const sf::Text& t = *o.text;
    static_cast<sf::Transformable&>(bare) = t;
    bare.setString(t.getString());
    bare.setCharacterSize(t.getCharacterSize());
    bare.setStyle(t.getStyle());
    bare.setLetterSpacing(t.getLetterSpacing());
    bare.setLineSpacing(t.getLineSpacing());
    bare.setFillColor(t.getFillColor());
    bare.setOutlineColor(t.getOutlineColor());
    bare.setOutlineThickness(t.getOutlineThickness());
    *o.text = bare;
}

// Layout: a uint32 count, then 20 bytes per vertex: position (two floats), colour r, g, b, a (one
// byte each) and texture coordinates (two floats). Three vertices make 4 + 60 = 64 bytes.
PropertyBytes VertexArrayBytes(const VertexObject& vo) {
    const sf::VertexArray& va = vo.vertices;
    PropertyBytes out;
    out.reserve(4 + va.getVertexCount() * 20);
    Put(out, static_cast<std::uint32_t>(va.getVertexCount()));
    for (std::size_t k = 0; k < va.getVertexCount(); ++k) {
        const sf::Vertex& v = va[k];
        Put(out, v.position);
        Put(out, v.color.r), Put(out, v.color.g), Put(out, v.color.b), Put(out, v.color.a);
        Put(out, v.texCoords);
    }
    return out;
}

// Layout: width and height, then every tile id column by column, then every cell's flag byte in
// the same order. A 2 by 3 map gives 8 + 6 * 2 + 6 = 26 bytes, the 3 bytes per cell that
// WriteTiles checks for.
PropertyBytes TileBytes(const TileMap& map) {
    PropertyBytes out;
    Put(out, map.count.x);
    Put(out, map.count.y);
    // A column at a time: a big map's step is tens of megabytes. Cells missing from short
    // columns stay 0.
    const std::size_t rows = map.count.y;
    const std::size_t cells = std::size_t(map.count.x) * rows;
    const std::size_t head = out.size();
    // resize zero-fills, which is what leaves the cells of short or missing columns at 0.
    out.resize(head + cells * (sizeof(std::uint16_t) + 1));
    std::uint8_t* flags = out.data() + head + cells * sizeof(std::uint16_t);
    // Columns beyond map.tiles and rows beyond count.y are left out, and the flags copy at most as
    // many bytes as the ids did.
    for (std::size_t x = 0; x < map.count.x && x < map.tiles.size(); ++x) {
        const auto& column = map.tiles[x];
        const std::size_t n = std::min(rows, column.size());
        if (n != 0) std::memcpy(out.data() + head + x * rows * sizeof(std::uint16_t), column.data(), n * sizeof(std::uint16_t));
        if (x < map.cellFlags.size())
            std::memcpy(flags + x * rows, map.cellFlags[x].data(), std::min(n, map.cellFlags[x].size()));
    }
    return out;
}

namespace {
// Appends the cells of column x, rows [first, last], where `now` differs from `before`.
void ChangedCells(const TileMap& now, const TileMap& before, unsigned x, unsigned first, unsigned last,
                  PropertyBytes& out) {
    const auto& a = now.tiles[x];
    const auto& b = before.tiles[x];
    const unsigned rows = static_cast<unsigned>(std::min(a.size(), b.size()));
    // y < rows also bounds the loop when last is ~0u, a value y <= last alone would never pass.
    for (unsigned y = first; y <= last && y < rows; ++y) {
        const std::uint8_t f = before.getTileFlags(x, y);
        if (a[y] == b[y] && now.getTileFlags(x, y) == f) continue;
        // Each entry holds x, y and before's id and flags, 7 bytes in all, so writing the result
        // puts before's values back.
        Put(out, static_cast<std::uint16_t>(x));
        Put(out, static_cast<std::uint16_t>(y));
        Put(out, b[y]);
        Put(out, f);
    }
}
} // namespace

// Builds a TileCells step that turns `now` back into `before`: before's size as the header, then
// one entry per differing cell. Only columns that both maps have, within before's width, are
// compared. Returns false when nothing differs, leaving only the header in out.
bool TileCellBytes(const TileMap& now, const TileMap& before, PropertyBytes& out, const TileChanges* only) {
    out.clear();
    Put(out, before.count.x);
    Put(out, before.count.y);
    const std::size_t head = out.size();
    const unsigned columns = std::min<unsigned>(before.count.x, static_cast<unsigned>(std::min(now.tiles.size(), before.tiles.size())));
    // With a change list, only the listed row ranges are looked at. The loop stops at the first
    // column past the shared range, so it relies on the list coming in ascending column order.
    if (only && !only->whole) {
        for (const auto& [x, rows] : only->columns) {
            if (x >= columns) break;
            ChangedCells(now, before, x, rows.first, rows.second, out);
        }
        return out.size() > head;
    }
    for (unsigned x = 0; x < columns; ++x) {
        const bool sameIds = now.tiles[x] == before.tiles[x];
        // A column whose flags are missing from either map never counts as unchanged, so it is
        // compared cell by cell.
        const bool sameFlags = (x < now.cellFlags.size() && x < before.cellFlags.size() &&
                                now.cellFlags[x] == before.cellFlags[x]);
        // Whole columns compare at memory speed; only a changed one is looked at cell by cell.
        if (sameIds && sameFlags) continue;
        ChangedCells(now, before, x, 0, ~0u, out);
    }
    return out.size() > head;
}

namespace {

using O = Level::Object;
using PS = ParticleSystem;

// Serialises the list with the level library's property writer; this read never fails.
bool ReadCustomProperties(const O& o, PropertyBytes& out) {
    std::string bytes;
    PutProperties(bytes, o.properties);
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteCustomProperties(O& o, const PropertyBytes& v) {
    ByteReader in(reinterpret_cast<const char*>(v.data()), v.size());
    std::vector<CustomProperty> list;
    // Refuses bytes that the reader rejects or does not use up, leaving the old list untouched.
    if (!ReadProperties(in, list) || in.remaining() != 0) return false;
    o.properties = std::move(list);
    return true;
}
using Vec2 = sf::Vector2f;

// One editable property, the one place that knows its step's bytes. `read` takes the object's
// value (null: the step keeps no value of the object, only what happened to it); `write` puts
// a step's bytes back; `invert` gives the step that takes such a write back again (null: the
// value read before writing). Each gives false when the object has no such part, a write also
// when the bytes do not fit. A `diffed` property is found by comparing an object with its twin.
struct Property {
    // The row's key: FindProperty indexes rows by it, and a later row with the same action
    // replaces an earlier one.
    A action;
    bool (*read)(const O&, PropertyBytes&);
    bool (*write)(O&, const PropertyBytes&);
    bool (*invert)(const O&, const PropertyBytes&, A&, PropertyBytes&) = nullptr;
    bool diffed = false;
};

constexpr Property Diffed(Property p) {
    p.diffed = true;
    return p;
}

// A value stored as the bytes of one T. Part finds what holds it in the object (null when the
// object has no such part); Get reads it there and Set writes it, false to refuse the value.
template <class T, auto Part, auto Get, auto Set> constexpr Property On(A action) {
    // The read appends exactly sizeof(T) bytes of the value cast to T, and the write needs exactly
    // that many. A Set that returns bool can refuse a value; any other Set counts as success.
    // Example: Visible stores its bool as one U8, so a 2-byte write fails.
    return {action,
            [](const O& o, PropertyBytes& out) {
                const auto* part = Part(o);
                if (!part) return false;
                Put(out, static_cast<T>(Get(*part)));
                return true;
            },
            [](O& o, const PropertyBytes& bytes) {
                auto* part = Part(o);
                Cursor c(bytes);
                T v{};
                if (!part || !c.all(v)) return false;
                if constexpr (std::is_same_v<decltype(Set(*part, v)), bool>) return Set(*part, v);
                else return Set(*part, v), true;
            }};
}

// Generic, so it yields a const pointer for a read and a mutable one for a write. The unique_ptr
// accessors below take const O& yet still serve writes, because get() on a const unique_ptr
// returns a pointer to a non-const part.
constexpr auto object = [](auto& o) { return &o; };
constexpr auto transformable = [](const O& o) { return o.transformable; };
constexpr auto sprite = [](const O& o) { return o.sprite.get(); };
constexpr auto tileMap = [](const O& o) { return o.tileMap.get(); };
constexpr auto text = [](const O& o) { return o.text.get(); };
constexpr auto vertexObject = [](const O& o) { return o.vertexObject.get(); };
constexpr auto camera = [](const O& o) { return o.camera.get(); };
constexpr auto pointLight = [](const O& o) { return o.pointLight.get(); };
constexpr auto directionalLight = [](const O& o) { return o.directionalLight.get(); };
constexpr auto particles = [](const O& o) { return o.particleSystem.get(); };
constexpr auto hitbox = [](const O& o) { return o.hitbox.get(); };

// A plain member of a part, stored as T.
template <class T, auto Part, auto Member> constexpr Property Field(A action) {
    return On<T, Part, [](const auto& p) { return p.*Member; }, [](auto& p, const T& v) { p.*Member = v; }>(action);
}

// A size pair of the tile map; any change rebuilds the whole map.
template <sf::Vector2u TileMap::*Member> constexpr Property TileVector(A action) {
    return On<sf::Vector2u, tileMap, [](const TileMap& m) { return m.*Member; }, [](TileMap& m, const sf::Vector2u& v) {
        m.*Member = v;
        m.flags = TileMap::All;
    }>(action);
}

// Settings whose change invalidates the particle arrays.
bool ResetsParticles(A a) { return a == A::MaxParticles || a == A::ParticleType || a == A::NewestOnTop; }

// A plain member of the particle system, stored as T (switches as one byte).
template <class T, auto Member, A Action> constexpr Property Particle() {
    // Only the read of an On row is reused here; its Set does nothing. The write assigns directly
    // so that a bool member takes a stored byte as v != 0, and it calls setupArray after the
    // actions that ResetsParticles names.
    return {Action, On<T, particles, [](const PS& p) { return p.*Member; }, [](PS&, const T&) {}>(Action).read,
            [](O& o, const PropertyBytes& bytes) {
                Cursor c(bytes);
                T v{};
                if (!o.particleSystem || !c.all(v)) return false;
                PS& ps = *o.particleSystem;
                if constexpr (std::is_same_v<std::remove_cvref_t<decltype(ps.*Member)>, bool>) ps.*Member = v != 0;
                else ps.*Member = v;
                if (ResetsParticles(Action)) ps.setupArray();
                return true;
            }};
}

// The uniform bytes of one shader stage, taken whole.
template <std::vector<std::uint8_t> O::*Data> constexpr Property Uniforms(A action) {
    // The whole vector is the value, of any length. A write takes it as it is and then hands it to
    // ApplyUniforms.
    return {action, [](const O& o, PropertyBytes& out) { return out.assign((o.*Data).begin(), (o.*Data).end()), true; },
            [](O& o, const PropertyBytes& bytes) {
                o.*Data = bytes;
                Level::ApplyUniforms(o);
                return true;
            }};
}

bool ReadText(const O& o, PropertyBytes& out) { return o.text && (PutString(out, o.text->getString()), true); }
bool WriteText(O& o, const PropertyBytes& v) {
    // Refuses a byte count that is not a multiple of four before touching the text. Example: "Hi"
    // is stored as 8 bytes and gives two code points back.
    if (!o.text || v.size() % 4 != 0) return false;
    sf::String str;
    for (std::size_t k = 0; k < v.size(); k += 4) {
        sf::Uint32 cp;
        std::memcpy(&cp, v.data() + k, 4);
        str += cp;
    }
    o.text->setString(str);
    return true;
}


// --- structures: tiles, vertices, hit lines, hitboxes ----------------------------------------

// A stored index that no longer fits the object (the step is ignored).
bool OutOfRange(const char* what, std::int32_t index, std::size_t size) {
    // Logs through sf::err and always returns false, so a caller can return its result directly.
    sf::err() << what << " index " << index << " out of range (" << size << "), undo step ignored" << std::endl;
    return false;
}

bool Fits(std::int32_t index, std::size_t size) { return index >= 0 && static_cast<std::size_t>(index) < size; }

bool ReadTiles(const O& o, PropertyBytes& out) { return o.tileMap && (out = TileBytes(*o.tileMap), true); }

bool WriteTiles(O& o, const PropertyBytes& v) {
    Cursor c(v);
    sf::Vector2u count;
    if (!o.tileMap || !c.get(count)) return false;
    const std::uint64_t cells = static_cast<std::uint64_t>(count.x) * count.y;
    // Expects the TileBytes layout: 3 bytes per cell after the 8-byte header. The count is taken
    // in 64 bits, so a large width times height cannot overflow.
    if (cells * 3 != c.left()) return false;
    TileMap& map = *o.tileMap;
    // At the same size only the cells that differ are written through setTile, so undoing
    // a stroke refreshes the chunks it touched rather than rebuilding the whole map.
    const bool sameSize = map.count == count && map.tiles.size() == count.x &&
                          std::all_of(map.tiles.begin(), map.tiles.end(),
                                      [&](const auto& column) { return column.size() == count.y; });
    if (!sameSize) {
        map.count = count;
        map.ResizeBuffer(); // requests a full rebuild
    }
    // The flags start after the header and all the ids; the ids themselves are read in order from
    // the cursor.
    const std::uint8_t* flags = v.data() + 8 + cells * 2;
    for (std::size_t x = 0; x < count.x; ++x)
        for (std::size_t y = 0; y < count.y; ++y) {
            std::uint16_t id = 0;
            // The id is taken before the bounds check, so the cursor stays in step with the flags
            // even for skipped cells.
            c.get(id);
            // Only the bits of c_cellFlagMask are kept from a stored flag byte.
            const std::uint8_t f = flags[x * count.y + y] & TileMap::c_cellFlagMask;
            if (x >= map.tiles.size() || y >= map.tiles[x].size()) continue;
            const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
            if (!sameSize) {
                map.tiles[x][y] = id;
                map.cellFlags[x][y] = f;
            } else if (map.tiles[x][y] != id || map.getTileFlags(ux, uy) != f) {
                map.setTile(ux, uy, id, f);
            }
        }
    return true;
}

// The cells of a TileCells step, after its header has been checked against the map.
template <class Cell> bool EachCell(const O& o, const PropertyBytes& v, Cell cell) {
    Cursor c(v);
    sf::Vector2u count;
    // The step's size must match the map exactly, so a step recorded before a resize is refused.
    // Entries are 7 bytes each (x, y, id, flags). A callback that returns false stops the walk,
    // but cells already handled stay handled.
    if (!o.tileMap || !c.get(count) || o.tileMap->count != count || c.left() % 7 != 0) return false;
    std::uint16_t x = 0, y = 0, id = 0;
    std::uint8_t flags = 0;
    while (c.get(x) && c.get(y) && c.get(id) && c.get(flags))
        if (!cell(x, y, id, flags)) return false;
    return true;
}

bool WriteTileCells(O& o, const PropertyBytes& v) {
    return EachCell(o, v, [&](std::uint16_t x, std::uint16_t y, std::uint16_t id, std::uint8_t flags) {
        o.tileMap->setTile(x, y, id, flags);
        return true;
    });
}

bool InvertTileCells(const O& o, const PropertyBytes& v, A&, PropertyBytes& out) {
    // Builds a TileCells step over the same cells holding the map's current ids and flags, so
    // writing it undoes the step v. The header is the current size, which EachCell then checks
    // against v's. A cell outside the columns fails the whole inversion.
    if (o.tileMap) Put(out, o.tileMap->count);
    return EachCell(o, v, [&](std::uint16_t x, std::uint16_t y, std::uint16_t, std::uint8_t) {
        const TileMap& map = *o.tileMap;
        if (x >= map.tiles.size() || y >= map.tiles[x].size()) return false;
        Put(out, x);
        Put(out, y);
        Put(out, map.tiles[x][y]);
        Put(out, map.getTileFlags(x, y));
        return true;
    });
}

bool ReadVertexArray(const O& o, PropertyBytes& out) {
    return o.vertexObject && (out = VertexArrayBytes(*o.vertexObject), true);
}

bool WriteVertexArray(O& o, const PropertyBytes& v) {
    Cursor c(v);
    std::uint32_t count = 0;
    // Exactly 20 bytes per vertex must follow the count; once that holds, the per-field reads
    // below cannot fail, so their results go unchecked.
    if (!o.vertexObject || !c.get(count) || static_cast<std::uint64_t>(count) * 20 != c.left()) return false;
    VertexObject& vo = *o.vertexObject;
    vo.vertices.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        sf::Vertex& x = vo.vertices[k];
        c.get(x.position), c.get(x.color.r), c.get(x.color.g), c.get(x.color.b), c.get(x.color.a);
        c.get(x.texCoords);
    }
    // The GPU copy is refreshed only when the object draws from it.
    if (vo.useGpuBuffer) vo.Update();
    return true;
}

std::size_t VertexCount(const O& o) { return o.vertexObject ? o.vertexObject->vertices.getVertexCount() : 0; }
std::size_t LineCount(const O& o) { return o.hitbox ? o.hitbox->lines.size() : 0; }

// Copies into a std::vector so that insertions and removals can use vector insert and erase;
// SetVertices writes the list back and refreshes the GPU copy.
std::vector<sf::Vertex> Vertices(const VertexObject& vo) {
    std::vector<sf::Vertex> list(vo.vertices.getVertexCount());
    for (std::size_t k = 0; k < list.size(); ++k) list[k] = vo.vertices[k];
    return list;
}

void SetVertices(VertexObject& vo, const std::vector<sf::Vertex>& list) {
    vo.vertices.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) vo.vertices[k] = list[k];
    if (vo.useGpuBuffer) vo.Update();
}

// A Vertex or VertexRemoved step: the one vertex is put back at its index, over the one there
// or inserted before it.
template <bool Insert> bool PutVertex(O& o, const PropertyBytes& v) {
    Cursor c(v);
    std::int32_t index = 0;
    sf::Vertex vx;
    if (!o.vertexObject || !c.all(index, vx.position.x, vx.position.y, vx.color.r, vx.color.g, vx.color.b,
                                  vx.color.a, vx.texCoords.x, vx.texCoords.y))
        return false;
    std::vector<sf::Vertex> list = Vertices(*o.vertexObject);
    const auto at = static_cast<std::size_t>(index);
    // The bytes follow the VertexBytes layout, 24 in all. Inserting accepts index == size, which
    // appends at the end; replacing does not. Example: with 3 vertices, index 3 inserts a fourth,
    // but a Vertex step at 3 is refused and logged.
    if (index < 0 || at > list.size() || (!Insert && at == list.size())) return OutOfRange("Vertex", index, list.size());
    if (Insert) list.insert(list.begin() + index, vx);
    else list[at] = vx;
    SetVertices(*o.vertexObject, list);
    return true;
}

// The inverse of a Vertex step is a Vertex step at the same index holding the vertex as it is now;
// only the index is read from v.
bool InvertVertex(const O& o, const PropertyBytes& v, A&, PropertyBytes& out) {
    std::int32_t index = -1;
    if (!o.vertexObject || !Cursor(v).get(index) || !Fits(index, VertexCount(o))) return false;
    out = VertexBytes(index, o.vertexObject->vertices[static_cast<std::size_t>(index)]);
    return true;
}

// Which element a step that adds one (the last) or inserts one (at the stored index) put in.
template <bool Last> bool AddedIndex(const PropertyBytes& v, std::size_t size, std::int32_t& index) {
    // A trailing add carries no index: the last element is taken, giving -1 on an empty list,
    // which Fits then refuses. For an insert the bytes must be exactly one int32.
    if (Last) return index = static_cast<std::int32_t>(size) - 1, true;
    return Cursor(v).all(index);
}

// Undoes an append (Last) or an insert of a vertex by erasing it.
template <bool Last> bool RemoveVertex(O& o, const PropertyBytes& v) {
    if (!o.vertexObject || o.vertexObject->vertices.getVertexCount() == 0) return false;
    std::vector<sf::Vertex> list = Vertices(*o.vertexObject);
    std::int32_t index = -1;
    if (!AddedIndex<Last>(v, list.size(), index)) return false;
    if (!Fits(index, list.size())) return OutOfRange("Vertex", index, list.size());
    list.erase(list.begin() + index);
    SetVertices(*o.vertexObject, list);
    return true;
}

// Taking an element out, a vertex or a hit line, comes back as a removal that keeps it.
template <bool Last, A Removed, std::size_t (*Count)(const O&), PropertyBytes (*BytesAt)(const O&, std::int32_t)>
bool InvertTakeOut(const O& o, const PropertyBytes& v, A& inverse, PropertyBytes& out) {
    // The count is read before the step is written, so for an append the index is that of the
    // element still in place. The resulting Removed step carries the index and the whole element,
    // and its write inserts the element back.
    inverse = Removed;
    std::int32_t index = -1;
    if (!AddedIndex<Last>(v, Count(o), index) || !Fits(index, Count(o))) return false;
    out = BytesAt(o, index);
    return true;
}

PropertyBytes VertexAt(const O& o, std::int32_t index) {
    return VertexBytes(index, o.vertexObject->vertices[static_cast<std::size_t>(index)]);
}

PropertyBytes HitLineAt(const O& o, std::int32_t index) {
    return HitLineBytes(index, o.hitbox->lines[static_cast<std::size_t>(index)]);
}

// A removal, of a vertex or a hit line, comes back as an insertion at the same index.
template <A Inserted, auto Part, std::size_t (*Count)(const O&)>
bool InvertPutBack(const O& o, const PropertyBytes& v, A& inverse, PropertyBytes& out) {
    inverse = Inserted;
    std::int32_t index = -1;
    // Reads only the leading index of the removal step. index == count is allowed because the
    // removal's write inserts there. The output, the bare index, is the 4-byte Inserted step that
    // erases the element again.
    if (!Part(o) || !Cursor(v).get(index) || index < 0 || static_cast<std::size_t>(index) > Count(o)) return false;
    Put(out, index);
    return true;
}

template <bool Last> bool RemoveHitLine(O& o, const PropertyBytes& v) {
    // An empty list refuses a trailing remove at once, while an indexed remove goes on to Fits and
    // is logged.
    if (!o.hitbox || (Last && o.hitbox->lines.empty())) return false;
    auto& lines = o.hitbox->lines;
    std::int32_t index = -1;
    if (!AddedIndex<Last>(v, lines.size(), index)) return false;
    if (!Fits(index, lines.size())) return OutOfRange("Hit line", index, lines.size());
    lines.erase(lines.begin() + index);
    return true;
}

bool InsertHitLine(O& o, const PropertyBytes& v) {
    std::int32_t index = 0;
    Hitbox::HitLine line;
    // Bytes: index, start, end, 20 in all, as HitLineBytes writes them; index may equal the line
    // count.
    if (!o.hitbox || !Cursor(v).all(index, line.start, line.end)) return false;
    auto& lines = o.hitbox->lines;
    if (index < 0 || static_cast<std::size_t>(index) > lines.size()) return OutOfRange("Hit line", index, lines.size());
    lines.insert(lines.begin() + index, line);
    return true;
}

// One end of a hit line, stored with the line's index.
template <Vec2 Hitbox::HitLine::*End> bool WriteHitLineEnd(O& o, const PropertyBytes& v) {
    std::int32_t index = 0;
    Vec2 p;
    // Bytes: the line index, then one point, 12 in all. The inverse below has the same layout,
    // holding the current point.
    if (!o.hitbox || !Cursor(v).all(index, p)) return false;
    if (!Fits(index, LineCount(o))) return OutOfRange("Hit line", index, LineCount(o));
    o.hitbox->lines[static_cast<std::size_t>(index)].*End = p;
    return true;
}

template <Vec2 Hitbox::HitLine::*End>
bool InvertHitLineEnd(const O& o, const PropertyBytes& v, A&, PropertyBytes& out) {
    std::int32_t index = -1;
    if (!o.hitbox || !Cursor(v).get(index) || !Fits(index, LineCount(o))) return false;
    Put(out, index);
    Put(out, o.hitbox->lines[static_cast<std::size_t>(index)].*End);
    return true;
}

// The write of a HitboxAdded step: it drops the hitbox, ignores the bytes and fails when there is
// no hitbox.
bool RemoveHitbox(O& o, const PropertyBytes&) {
    if (!o.hitbox) return false;
    o.hitbox.reset();
    return true;
}

bool InvertRemoveHitbox(const O& o, const PropertyBytes&, A& inverse, PropertyBytes& out) {
    // Its inverse is a HitboxDeleted step carrying every line, so restoring brings all of them
    // back.
    inverse = A::HitboxDeleted;
    return o.hitbox && (out = HitboxBytes(*o.hitbox), true);
}

bool RestoreHitbox(O& o, const PropertyBytes& v) {
    Cursor c(v);
    std::uint32_t count = 0;
    // A uint32 count, then 16 bytes per line (two points); any hitbox already there is replaced.
    if (!c.get(count) || static_cast<std::uint64_t>(count) * 16 != c.left()) return false;
    auto box = std::make_unique<Hitbox>();
    box->lines.resize(count);
    for (auto& line : box->lines) c.get(line.start), c.get(line.end);
    o.hitbox = std::move(box);
    return true;
}

bool InvertRestoreHitbox(const O& o, const PropertyBytes&, A& inverse, PropertyBytes&) {
    inverse = A::HitboxAdded;
    // The inverse needs no bytes, and it is refused when the object already has a hitbox.
    return !o.hitbox;
}

using U8 = std::uint8_t;
using I8 = std::int8_t;
using Vec4 = sf::Glsl::Vec4;

// Every property an undo step can concern, with its byte layout (UndoAction.hpp). Diffed rows
// are compared in the order they stand here.
const Property c_properties[] = {
    Diffed(On<U8, object, [](const O& o) { return o.visible; }, [](O& o, U8 v) { o.visible = v != 0; }>(A::Visible)),
    Field<I8, object, &O::zOrder>(A::ZOrder),
    Diffed(On<Vec4, object, [](const O& o) { return o.color; }, [](O& o, const Vec4& v) {
        // ApplyObjectColor pushes the stored colour into the parts that draw it.
        o.color = v;
        ApplyObjectColor(o);
    }>(A::Color)),
    On<I8, object, [](const O& o) { const int i = BlendIndex(o.blendMode); return i < 0 ? c_defaultBlendIndex : i; },
       [](O& o, I8 v) {
           // Indices outside c_blendModes are refused. The read falls back to c_defaultBlendIndex
           // when BlendIndex finds no match.
           if (v < 0 || v >= static_cast<int>(c_blendModes.size())) return false;
           o.blendMode = c_blendModes[static_cast<std::size_t>(v)];
           return true;
       }>(A::BlendMode),
    Diffed(On<Vec2, transformable, [](const auto& t) { return t.getPosition(); }, [](auto& t, Vec2 v) { t.setPosition(v); }>(A::Position)),
    Diffed(On<float, transformable, [](const auto& t) { return t.getRotation(); }, [](auto& t, float v) { t.setRotation(v); }>(A::Rotation)),
    Diffed(On<Vec2, transformable, [](const auto& t) { return t.getScale(); }, [](auto& t, Vec2 v) { t.setScale(v); }>(A::Scale)),
    Diffed(On<Vec2, transformable, [](const auto& t) { return t.getOrigin(); }, [](auto& t, Vec2 v) { t.setOrigin(v); }>(A::Origin)),
    Diffed(On<sf::IntRect, sprite, [](const sf::Sprite& s) { return s.getTextureRect(); },
              [](sf::Sprite& s, const sf::IntRect& r) { s.setTextureRect(r); }>(A::TextureRect)),
    Diffed(TileVector<&TileMap::textureTileSize>(A::TileTextureSize)),
    Diffed(TileVector<&TileMap::gap>(A::TileTextureGap)),
    TileVector<&TileMap::tileSize>(A::TileSize),
    {A::Tiles, ReadTiles, WriteTiles},
    {A::TileCells, nullptr, WriteTileCells, InvertTileCells},
    Uniforms<&O::vertexUniformData>(A::VertexUniforms),
    Uniforms<&O::fragmentUniformData>(A::FragmentUniforms),
    Diffed({A::TextString, ReadText, WriteText}),
    On<std::uint32_t, text, [](const sf::Text& t) { return t.getCharacterSize(); },
       [](sf::Text& t, std::uint32_t v) { t.setCharacterSize(v); }>(A::CharacterSize),
    On<std::uint32_t, text, [](const sf::Text& t) { return t.getStyle(); }, [](sf::Text& t, std::uint32_t v) { t.setStyle(v); }>(A::TextStyle),
    Diffed(On<float, text, [](const sf::Text& t) { return t.getLetterSpacing(); },
              [](sf::Text& t, float v) { t.setLetterSpacing(v); }>(A::LetterSpacing)),
    Diffed(On<float, text, [](const sf::Text& t) { return t.getLineSpacing(); },
              [](sf::Text& t, float v) { t.setLineSpacing(v); }>(A::LineSpacing)),
    On<std::int32_t, vertexObject, [](const VertexObject& v) { return v.getPrimitiveCode(); },
       [](VertexObject& v, std::int32_t code) { v.setPrimitiveCode(code); }>(A::PrimitiveType),
    On<U8, vertexObject, [](const VertexObject& v) { return v.useGpuBuffer; }, [](VertexObject& v, U8 on) {
        // Switching the buffer on refreshes it from the vertices; switching it off does no
        // refresh.
        v.useGpuBuffer = on != 0;
        if (v.useGpuBuffer) v.Update();
    }>(A::VertexBuffer),
    {A::VertexArray, ReadVertexArray, WriteVertexArray},
    {A::Vertex, nullptr, PutVertex<false>, InvertVertex},
    {A::VertexAppended, nullptr, RemoveVertex<true>, InvertTakeOut<true, A::VertexRemoved, VertexCount, VertexAt>},
    {A::VertexInserted, nullptr, RemoveVertex<false>, InvertTakeOut<false, A::VertexRemoved, VertexCount, VertexAt>},
    {A::VertexRemoved, nullptr, PutVertex<true>, InvertPutBack<A::VertexInserted, vertexObject, VertexCount>},
    {A::HitLineAdded, nullptr, RemoveHitLine<true>, InvertTakeOut<true, A::HitLineRemoved, LineCount, HitLineAt>},
    {A::HitLineInserted, nullptr, RemoveHitLine<false>, InvertTakeOut<false, A::HitLineRemoved, LineCount, HitLineAt>},
    {A::HitLineRemoved, nullptr, InsertHitLine, InvertPutBack<A::HitLineInserted, hitbox, LineCount>},
    {A::HitLineStart, nullptr, WriteHitLineEnd<&Hitbox::HitLine::start>, InvertHitLineEnd<&Hitbox::HitLine::start>},
    {A::HitLineEnd, nullptr, WriteHitLineEnd<&Hitbox::HitLine::end>, InvertHitLineEnd<&Hitbox::HitLine::end>},
    {A::HitboxAdded, nullptr, RemoveHitbox, InvertRemoveHitbox},
    {A::HitboxDeleted, nullptr, RestoreHitbox, InvertRestoreHitbox},
    {A::CustomProperties, ReadCustomProperties, WriteCustomProperties},
    On<Vec2, camera, [](const Camera& c) { return c.getCenter(); }, [](Camera& c, Vec2 v) { c.setCenter(v); }>(A::CameraCenter),
    On<Vec2, camera, [](const Camera& c) { return c.getSize(); }, [](Camera& c, Vec2 v) { c.setSize(v); }>(A::CameraSize),
    On<float, camera, [](const Camera& c) { return c.getRotation(); }, [](Camera& c, float v) { c.setRotation(v); }>(A::CameraRotation),
    Diffed(Field<float, pointLight, &PointLight::intensity>(A::PointIntensity)),
    Field<std::uint16_t, pointLight, &PointLight::resolution>(A::PointResolution),
    Diffed(Field<float, pointLight, &PointLight::radius>(A::PointRadius)),
    Diffed(Field<float, directionalLight, &DirectionalLight::intensity>(A::DirectionalIntensity)),
    Field<std::uint16_t, directionalLight, &DirectionalLight::resolution>(A::DirectionalResolution),
    Diffed(Field<Vec2, directionalLight, &DirectionalLight::size>(A::DirectionalSize)),
    Diffed(Particle<Vec4, &PS::secondaryStart, A::SecondaryStart>()),
    Diffed(Particle<Vec4, &PS::secondaryEnd, A::SecondaryEnd>()),
    Diffed(Particle<float, &PS::lifetime, A::Lifetime>()),
    Diffed(Particle<Vec2, &PS::spawnPosition, A::SpawnPosition>()),
    Diffed(Particle<float, &PS::spawnRadius, A::SpawnRadius>()),
    Diffed(Particle<float, &PS::startRotation, A::StartRotation>()),
    Diffed(Particle<float, &PS::endRotation, A::EndRotation>()),
    Diffed(Particle<Vec2, &PS::constantForce, A::ConstantForce>()),
    Diffed(Particle<Vec2, &PS::startForce, A::StartForce>()),
    Diffed(Particle<float, &PS::startSize, A::StartSize>()),
    Diffed(Particle<float, &PS::endSize, A::EndSize>()),
    Diffed(Particle<float, &PS::startSpeed, A::StartSpeed>()),
    Diffed(Particle<float, &PS::endSpeed, A::EndSpeed>()),
    Diffed(Particle<float, &PS::spawnAngle, A::FireAngle>()),
    Diffed(Particle<float, &PS::spawnRotation, A::FireRotation>()),
    Diffed(Particle<float, &PS::fading, A::Fading>()),
    Diffed(Particle<Vec4, &PS::startColor, A::StartColor>()),
    Diffed(Particle<Vec4, &PS::endColor, A::EndColor>()),
    Diffed(Particle<float, &PS::randomLifetime, A::RandomLifetime>()),
    Diffed(Particle<float, &PS::randomStartSpeed, A::RandomStartSpeed>()),
    Diffed(Particle<float, &PS::randomEndSpeed, A::RandomEndSpeed>()),
    Diffed(Particle<float, &PS::randomStartSize, A::RandomStartSize>()),
    Diffed(Particle<float, &PS::randomEndSize, A::RandomEndSize>()),
    Particle<float, &PS::spawnRate, A::SpawnDelay>(),
    Particle<std::int32_t, &PS::maxParticles, A::MaxParticles>(),
    Particle<std::int32_t, &PS::spawnCount, A::SpawnCount>(),
    Particle<std::int32_t, &PS::particleType, A::ParticleType>(),
    Particle<U8, &PS::updateEnabled, A::UpdateParticles>(),
    Particle<U8, &PS::useBothColors, A::UseBothColors>(),
    Particle<U8, &PS::randomRotation, A::RandomRotation>(),
    Particle<U8, &PS::newestTop, A::NewestOnTop>(),
    Particle<U8, &PS::continuousEmission, A::CreateOnUpdate>(),
    Particle<U8, &PS::keepUpFramerate, A::KeepUpFrameRate>(),
    Particle<U8, &PS::useSecondaryColors, A::UseSecondaryColors>(),
};

const Property* FindProperty(A action) {
    // Built once, on first use, as a vector with one slot per action value up to the largest in
    // the table. Values with no row stay null, so a lookup is a bounds check plus one access.
    static const auto byAction = [] {
        std::vector<const Property*> index;
        for (const Property& p : c_properties) {
            const auto at = static_cast<std::size_t>(p.action);
            if (index.size() <= at) index.resize(at + 1, nullptr);
            index[at] = &p;
        }
        return index;
    }();
    const auto at = static_cast<std::size_t>(action);
    return at < byAction.size() ? byAction[at] : nullptr;
}

} // namespace

const std::vector<UndoAction>& DiffedActions() {
    // Built once, keeping the table's order.
    static const std::vector<UndoAction> list = [] {
        std::vector<UndoAction> l;
        for (const Property& p : c_properties)
            if (p.diffed) l.push_back(p.action);
        return l;
    }();
    return list;
}

bool IsDiffedAction(UndoAction a) {
    const Property* p = FindProperty(a);
    return p && p->diffed;
}

bool ReadProperty(const Level::Object& o, UndoAction a, PropertyBytes& out) {
    // Clears out first because the row readers append. Returns false for an unknown action, for a
    // step-only row with no read (such as Vertex or TileCells) and for an object that lacks the
    // part.
    out.clear();
    const Property* p = FindProperty(a);
    return p && p->read && p->read(o, out);
}

bool WriteProperty(Level::Object& o, UndoAction a, const PropertyBytes& v) {
    const Property* p = FindProperty(a);
    return p && p->write(o, v);
}

bool InverseStep(const Level::Object& o, A a, const PropertyBytes& v, A& inverse, PropertyBytes& out) {
    out.clear();
    // inverse starts as the step's own action, and the invert functions of structural rows may
    // change it. Rows without an invert undo by writing the value read now; for example, a
    // Position step's inverse is a Position step holding the current position.
    inverse = a;
    const Property* p = FindProperty(a);
    if (!p) return false;
    return p->invert ? p->invert(o, v, inverse, out) : ReadProperty(o, a, out);
}

// 24 bytes: an int32 index, then the vertex as in VertexArrayBytes, the layout that PutVertex
// reads.
PropertyBytes VertexBytes(std::int32_t index, const sf::Vertex& v) {
    PropertyBytes out;
    Put(out, index);
    Put(out, v.position);
    Put(out, v.color.r), Put(out, v.color.g), Put(out, v.color.b), Put(out, v.color.a);
    Put(out, v.texCoords);
    return out;
}

// 20 bytes: an int32 index, then start and end.
PropertyBytes HitLineBytes(std::int32_t index, const Hitbox::HitLine& line) {
    PropertyBytes out;
    Put(out, index);
    Put(out, line.start);
    Put(out, line.end);
    return out;
}

// 4 bytes plus 16 per line, the layout that RestoreHitbox reads.
PropertyBytes HitboxBytes(const Hitbox& box) {
    PropertyBytes out;
    Put(out, static_cast<std::uint32_t>(box.lines.size()));
    for (const auto& line : box.lines) Put(out, line.start), Put(out, line.end);
    return out;
}

} // namespace rux
