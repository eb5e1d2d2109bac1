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
    static_assert(std::is_trivially_copyable_v<T>);
    const std::size_t at = out.size();
    out.resize(at + sizeof(T));
    std::memcpy(out.data() + at, &v, sizeof(T));
}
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
        if (b.size() - pos < sizeof(T)) return false;
        std::memcpy(&v, b.data() + pos, sizeof(T));
        pos += sizeof(T);
        return true;
    }
    bool get(sf::Vector2f& v) { return get(v.x) && get(v.y); }
    bool get(sf::Vector2u& v) { return get(v.x) && get(v.y); }
    bool get(sf::Glsl::Vec4& v) { return get(v.x) && get(v.y) && get(v.z) && get(v.w); }
    template <class... T> bool all(T&... v) { return (get(v) && ...) && pos == b.size(); }
    bool end() const { return pos == b.size(); }
    std::size_t left() const { return b.size() - pos; }

private:
    const PropertyBytes& b;
    std::size_t pos = 0;
};

void PutString(PropertyBytes& out, const sf::String& s) {
    for (const sf::Uint32 cp : s) Put(out, cp);
}

} // namespace

bool IsDiffedAction(UndoAction a) {
    const auto& d = DiffedActions();
    return std::find(d.begin(), d.end(), a) != d.end();
}

const std::vector<UndoAction>& DiffedActions() {
    static const std::vector<UndoAction> list = [] {
        std::vector<UndoAction> l{A::Visible,         A::Color,         A::Position,      A::Rotation,
                                  A::Scale,           A::Origin,        A::TextureRect,   A::TileTextureSize,
                                  A::TileTextureGap,  A::TextString,    A::LetterSpacing, A::LineSpacing,
                                  A::PointIntensity,  A::PointRadius,   A::DirectionalIntensity,
                                  A::DirectionalSize, A::SecondaryStart, A::SecondaryEnd};
        for (int i = 29; i <= 44; ++i) l.push_back(static_cast<A>(i));
        for (int i = 50; i <= 54; ++i) l.push_back(static_cast<A>(i));
        return l;
    }();
    return list;
}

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

void SetObjectTexture(Level::Object& o, const Level::AssetObject* asset) {
    o.texture = asset;
    const sf::Texture* tex = asset ? asset->texture.get() : nullptr;
    if (o.sprite) {
        if (tex) {
            o.sprite->setTexture(*tex, false);
        } else {
            // A sprite cannot drop its texture; a fresh one takes over everything else.
            sf::Sprite bare;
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

PropertyBytes TileBytes(const TileMap& map) {
    PropertyBytes out;
    Put(out, map.count.x);
    Put(out, map.count.y);
    // A column at a time: a big map's step is tens of megabytes. Cells missing from short
    // columns stay 0.
    const std::size_t rows = map.count.y;
    const std::size_t cells = std::size_t(map.count.x) * rows;
    const std::size_t head = out.size();
    out.resize(head + cells * (sizeof(std::uint16_t) + 1));
    std::uint8_t* flags = out.data() + head + cells * sizeof(std::uint16_t);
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
    for (unsigned y = first; y <= last && y < rows; ++y) {
        const std::uint8_t f = before.getTileFlags(x, y);
        if (a[y] == b[y] && now.getTileFlags(x, y) == f) continue;
        Put(out, static_cast<std::uint16_t>(x));
        Put(out, static_cast<std::uint16_t>(y));
        Put(out, b[y]);
        Put(out, f);
    }
}
} // namespace

bool TileCellBytes(const TileMap& now, const TileMap& before, PropertyBytes& out, const TileChanges* only) {
    out.clear();
    Put(out, before.count.x);
    Put(out, before.count.y);
    const std::size_t head = out.size();
    const unsigned columns = std::min<unsigned>(before.count.x, static_cast<unsigned>(std::min(now.tiles.size(), before.tiles.size())));
    if (only && !only->whole) {
        for (const auto& [x, rows] : only->columns) {
            if (x >= columns) break;
            ChangedCells(now, before, x, rows.first, rows.second, out);
        }
        return out.size() > head;
    }
    for (unsigned x = 0; x < columns; ++x) {
        const bool sameIds = now.tiles[x] == before.tiles[x];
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

bool ReadCustomProperties(const O& o, PropertyBytes& out) {
    std::string bytes;
    PutProperties(bytes, o.properties);
    out.assign(bytes.begin(), bytes.end());
    return true;
}

bool WriteCustomProperties(O& o, const PropertyBytes& v) {
    ByteReader in(reinterpret_cast<const char*>(v.data()), v.size());
    std::vector<CustomProperty> list;
    if (!ReadProperties(in, list) || in.remaining() != 0) return false;
    o.properties = std::move(list);
    return true;
}
using Vec2 = sf::Vector2f;

// One editable property: how its bytes are read from an object and written back. Both give
// false when the object has no such property; a write also when the bytes do not fit. A null
// `write`: the bytes are taken back by ReverseStructural instead.
struct Property {
    A action;
    bool (*read)(const O&, PropertyBytes&);
    bool (*write)(O&, const PropertyBytes&);
};

// A value stored as the bytes of one T. Part finds what holds it in the object (null when the
// object has no such part); Get reads it there and Set writes it, false to refuse the value.
template <class T, auto Part, auto Get, auto Set> constexpr Property On(A action) {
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
    return {action, [](const O& o, PropertyBytes& out) { return out.assign((o.*Data).begin(), (o.*Data).end()), true; },
            [](O& o, const PropertyBytes& bytes) {
                o.*Data = bytes;
                Level::ApplyUniforms(o);
                return true;
            }};
}

bool ReadText(const O& o, PropertyBytes& out) { return o.text && (PutString(out, o.text->getString()), true); }
bool WriteText(O& o, const PropertyBytes& v) {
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

using U8 = std::uint8_t;
using I8 = std::int8_t;
using Vec4 = sf::Glsl::Vec4;

// Every property an undo step can hold as a value, with its byte layout (UndoAction.hpp).
const Property c_properties[] = {
    On<U8, object, [](const O& o) { return o.visible; }, [](O& o, U8 v) { o.visible = v != 0; }>(A::Visible),
    Field<I8, object, &O::zOrder>(A::ZOrder),
    On<Vec4, object, [](const O& o) { return o.color; }, [](O& o, const Vec4& v) {
        o.color = v;
        ApplyObjectColor(o);
    }>(A::Color),
    On<I8, object, [](const O& o) { const int i = BlendIndex(o.blendMode); return i < 0 ? c_defaultBlendIndex : i; },
       [](O& o, I8 v) {
           if (v < 0 || v >= static_cast<int>(c_blendModes.size())) return false;
           o.blendMode = c_blendModes[static_cast<std::size_t>(v)];
           return true;
       }>(A::BlendMode),
    On<Vec2, transformable, [](const auto& t) { return t.getPosition(); }, [](auto& t, Vec2 v) { t.setPosition(v); }>(A::Position),
    On<float, transformable, [](const auto& t) { return t.getRotation(); }, [](auto& t, float v) { t.setRotation(v); }>(A::Rotation),
    On<Vec2, transformable, [](const auto& t) { return t.getScale(); }, [](auto& t, Vec2 v) { t.setScale(v); }>(A::Scale),
    On<Vec2, transformable, [](const auto& t) { return t.getOrigin(); }, [](auto& t, Vec2 v) { t.setOrigin(v); }>(A::Origin),
    On<sf::IntRect, sprite, [](const sf::Sprite& s) { return s.getTextureRect(); },
       [](sf::Sprite& s, const sf::IntRect& r) { s.setTextureRect(r); }>(A::TextureRect),
    TileVector<&TileMap::textureTileSize>(A::TileTextureSize),
    TileVector<&TileMap::gap>(A::TileTextureGap),
    TileVector<&TileMap::tileSize>(A::TileSize),
    {A::Tiles, [](const O& o, PropertyBytes& out) { return o.tileMap && (out = TileBytes(*o.tileMap), true); }, nullptr},
    Uniforms<&O::vertexUniformData>(A::VertexUniforms),
    Uniforms<&O::fragmentUniformData>(A::FragmentUniforms),
    {A::TextString, ReadText, WriteText},
    On<std::uint32_t, text, [](const sf::Text& t) { return t.getCharacterSize(); },
       [](sf::Text& t, std::uint32_t v) { t.setCharacterSize(v); }>(A::CharacterSize),
    On<std::uint32_t, text, [](const sf::Text& t) { return t.getStyle(); }, [](sf::Text& t, std::uint32_t v) { t.setStyle(v); }>(A::TextStyle),
    On<float, text, [](const sf::Text& t) { return t.getLetterSpacing(); },
       [](sf::Text& t, float v) { t.setLetterSpacing(v); }>(A::LetterSpacing),
    On<float, text, [](const sf::Text& t) { return t.getLineSpacing(); }, [](sf::Text& t, float v) { t.setLineSpacing(v); }>(A::LineSpacing),
    On<std::int32_t, vertexObject, [](const VertexObject& v) { return v.getPrimitiveCode(); },
       [](VertexObject& v, std::int32_t code) { v.setPrimitiveCode(code); }>(A::PrimitiveType),
    On<U8, vertexObject, [](const VertexObject& v) { return v.useGpuBuffer; }, [](VertexObject& v, U8 on) {
        v.useGpuBuffer = on != 0;
        if (v.useGpuBuffer) v.Update();
    }>(A::VertexBuffer),
    {A::VertexArray, [](const O& o, PropertyBytes& out) { return o.vertexObject && (out = VertexArrayBytes(*o.vertexObject), true); },
     nullptr},
    {A::CustomProperties, ReadCustomProperties, WriteCustomProperties},
    On<Vec2, camera, [](const Camera& c) { return c.getCenter(); }, [](Camera& c, Vec2 v) { c.setCenter(v); }>(A::CameraCenter),
    On<Vec2, camera, [](const Camera& c) { return c.getSize(); }, [](Camera& c, Vec2 v) { c.setSize(v); }>(A::CameraSize),
    On<float, camera, [](const Camera& c) { return c.getRotation(); }, [](Camera& c, float v) { c.setRotation(v); }>(A::CameraRotation),
    Field<float, pointLight, &PointLight::intensity>(A::PointIntensity),
    Field<std::uint16_t, pointLight, &PointLight::resolution>(A::PointResolution),
    Field<float, pointLight, &PointLight::radius>(A::PointRadius),
    Field<float, directionalLight, &DirectionalLight::intensity>(A::DirectionalIntensity),
    Field<std::uint16_t, directionalLight, &DirectionalLight::resolution>(A::DirectionalResolution),
    Field<Vec2, directionalLight, &DirectionalLight::size>(A::DirectionalSize),
    Particle<float, &PS::spawnRate, A::SpawnDelay>(),
    Particle<float, &PS::lifetime, A::Lifetime>(),
    Particle<float, &PS::spawnRadius, A::SpawnRadius>(),
    Particle<float, &PS::startRotation, A::StartRotation>(),
    Particle<float, &PS::endRotation, A::EndRotation>(),
    Particle<float, &PS::startSize, A::StartSize>(),
    Particle<float, &PS::endSize, A::EndSize>(),
    Particle<float, &PS::startSpeed, A::StartSpeed>(),
    Particle<float, &PS::endSpeed, A::EndSpeed>(),
    Particle<float, &PS::spawnAngle, A::FireAngle>(),
    Particle<float, &PS::spawnRotation, A::FireRotation>(),
    Particle<float, &PS::fading, A::Fading>(),
    Particle<float, &PS::randomLifetime, A::RandomLifetime>(),
    Particle<float, &PS::randomStartSpeed, A::RandomStartSpeed>(),
    Particle<float, &PS::randomEndSpeed, A::RandomEndSpeed>(),
    Particle<float, &PS::randomStartSize, A::RandomStartSize>(),
    Particle<float, &PS::randomEndSize, A::RandomEndSize>(),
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
    Particle<Vec2, &PS::spawnPosition, A::SpawnPosition>(),
    Particle<Vec2, &PS::constantForce, A::ConstantForce>(),
    Particle<Vec2, &PS::startForce, A::StartForce>(),
    Particle<Vec4, &PS::startColor, A::StartColor>(),
    Particle<Vec4, &PS::endColor, A::EndColor>(),
    Particle<Vec4, &PS::secondaryStart, A::SecondaryStart>(),
    Particle<Vec4, &PS::secondaryEnd, A::SecondaryEnd>(),
};

const Property* FindProperty(A action) {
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

bool ReadProperty(const Level::Object& o, UndoAction a, PropertyBytes& out) {
    out.clear();
    const Property* p = FindProperty(a);
    return p && p->read(o, out);
}

bool WriteProperty(Level::Object& o, UndoAction a, const PropertyBytes& v) {
    const Property* p = FindProperty(a);
    return p && p->write && p->write(o, v);
}

namespace {

bool ReadVertex(Cursor& c, std::int32_t& index, sf::Vertex& vx) {
    return c.all(index, vx.position.x, vx.position.y, vx.color.r, vx.color.g, vx.color.b, vx.color.a,
                 vx.texCoords.x, vx.texCoords.y);
}

void SetVertices(VertexObject& vo, const std::vector<sf::Vertex>& list) {
    vo.vertices.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) vo.vertices[k] = list[k];
    if (vo.useGpuBuffer) vo.Update();
}

// A stored index that no longer fits the object (the step is ignored).
bool OutOfRange(const char* what, std::int32_t index, std::size_t size) {
    sf::err() << what << " index " << index << " out of range (" << size << "), undo step ignored" << std::endl;
    return false;
}

std::vector<sf::Vertex> Vertices(const VertexObject& vo) {
    std::vector<sf::Vertex> list(vo.vertices.getVertexCount());
    for (std::size_t k = 0; k < list.size(); ++k) list[k] = vo.vertices[k];
    return list;
}

} // namespace

bool ReverseStructural(Level::Object& o, UndoAction a, const PropertyBytes& v) {
    Cursor c(v);
    std::int32_t index = 0;
    switch (a) {
    case A::TileCells: {
        sf::Vector2u count;
        if (!o.tileMap || !c.get(count) || o.tileMap->count != count || c.left() % 7 != 0) return false;
        TileMap& map = *o.tileMap;
        std::uint16_t x = 0, y = 0, id = 0;
        std::uint8_t flags = 0;
        while (c.get(x) && c.get(y) && c.get(id) && c.get(flags)) map.setTile(x, y, id, flags);
        return true;
    }
    case A::Tiles: {
        sf::Vector2u count;
        if (!o.tileMap || !c.get(count)) return false;
        const std::uint64_t cells = static_cast<std::uint64_t>(count.x) * count.y;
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
        const std::uint8_t* flags = v.data() + 8 + cells * 2;
        for (std::size_t x = 0; x < count.x; ++x)
            for (std::size_t y = 0; y < count.y; ++y) {
                std::uint16_t id = 0;
                c.get(id);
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
    case A::Vertex:
    case A::VertexRemoved: {
        sf::Vertex vx;
        if (!o.vertexObject || !ReadVertex(c, index, vx)) return false;
        if (index < 0) return OutOfRange("Vertex", index, o.vertexObject->vertices.getVertexCount());
        std::vector<sf::Vertex> list = Vertices(*o.vertexObject);
        const auto at = static_cast<std::size_t>(index);
        if (a == A::Vertex) {
            if (at >= list.size()) return OutOfRange("Vertex", index, list.size());
            list[at] = vx;
        } else {
            if (at > list.size()) return OutOfRange("Vertex", index, list.size());
            list.insert(list.begin() + index, vx);
        }
        SetVertices(*o.vertexObject, list);
        return true;
    }
    case A::VertexArray: {
        std::uint32_t count = 0;
        if (!o.vertexObject || !c.get(count) || static_cast<std::uint64_t>(count) * 20 != c.left()) return false;
        VertexObject& vo = *o.vertexObject;
        vo.vertices.resize(count);
        for (std::size_t k = 0; k < count; ++k) {
            sf::Vertex& v = vo.vertices[k];
            c.get(v.position), c.get(v.color.r), c.get(v.color.g), c.get(v.color.b), c.get(v.color.a);
            c.get(v.texCoords);
        }
        if (vo.useGpuBuffer) vo.Update();
        return true;
    }
    case A::VertexAppended:
    case A::VertexInserted: {
        if (!o.vertexObject || o.vertexObject->vertices.getVertexCount() == 0) return false;
        std::vector<sf::Vertex> list = Vertices(*o.vertexObject);
        if (a == A::VertexAppended) {
            list.pop_back();
        } else {
            if (!c.all(index)) return false;
            if (index < 0 || static_cast<std::size_t>(index) >= list.size())
                return OutOfRange("Vertex", index, list.size());
            list.erase(list.begin() + index);
        }
        SetVertices(*o.vertexObject, list);
        return true;
    }
    case A::HitLineAdded:
        if (!o.hitbox || o.hitbox->lines.empty()) return false;
        o.hitbox->lines.pop_back();
        return true;
    case A::HitLineInserted:
        if (!o.hitbox || !c.all(index)) return false;
        if (index < 0 || static_cast<std::size_t>(index) >= o.hitbox->lines.size())
            return OutOfRange("Hit line", index, o.hitbox->lines.size());
        o.hitbox->lines.erase(o.hitbox->lines.begin() + index);
        return true;
    case A::HitLineRemoved: {
        Hitbox::HitLine line;
        if (!o.hitbox || !c.all(index, line.start, line.end)) return false;
        if (index < 0 || static_cast<std::size_t>(index) > o.hitbox->lines.size())
            return OutOfRange("Hit line", index, o.hitbox->lines.size());
        o.hitbox->lines.insert(o.hitbox->lines.begin() + index, line);
        return true;
    }
    case A::HitLineStart:
    case A::HitLineEnd: {
        sf::Vector2f p;
        if (!o.hitbox || !c.all(index, p)) return false;
        if (index < 0 || static_cast<std::size_t>(index) >= o.hitbox->lines.size())
            return OutOfRange("Hit line", index, o.hitbox->lines.size());
        Hitbox::HitLine& line = o.hitbox->lines[static_cast<std::size_t>(index)];
        (a == A::HitLineStart ? line.start : line.end) = p;
        return true;
    }
    case A::HitboxAdded:
        if (!o.hitbox) return false;
        o.hitbox.reset();
        return true;
    case A::HitboxDeleted: {
        std::uint32_t count = 0;
        if (!c.get(count) || static_cast<std::uint64_t>(count) * 16 != c.left()) return false;
        auto box = std::make_unique<Hitbox>();
        box->lines.resize(count);
        for (auto& line : box->lines) c.get(line.start), c.get(line.end);
        o.hitbox = std::move(box);
        return true;
    }
    default: return false;
    }
}

PropertyBytes VertexBytes(std::int32_t index, const sf::Vertex& v) {
    PropertyBytes out;
    Put(out, index);
    Put(out, v.position);
    Put(out, v.color.r), Put(out, v.color.g), Put(out, v.color.b), Put(out, v.color.a);
    Put(out, v.texCoords);
    return out;
}

PropertyBytes HitLineBytes(std::int32_t index, const Hitbox::HitLine& line) {
    PropertyBytes out;
    Put(out, index);
    Put(out, line.start);
    Put(out, line.end);
    return out;
}

PropertyBytes HitboxBytes(const Hitbox& box) {
    PropertyBytes out;
    Put(out, static_cast<std::uint32_t>(box.lines.size()));
    for (const auto& line : box.lines) Put(out, line.start), Put(out, line.end);
    return out;
}

bool InverseStep(const Level::Object& o, A a, const PropertyBytes& v, A& inverse, PropertyBytes& out) {
    Cursor c(v);
    std::int32_t index = -1;
    const std::size_t vertices = o.vertexObject ? o.vertexObject->vertices.getVertexCount() : 0;
    const std::size_t lines = o.hitbox ? o.hitbox->lines.size() : 0;
    auto fits = [](std::int32_t i, std::size_t size) { return i >= 0 && static_cast<std::size_t>(i) < size; };
    out.clear();
    inverse = a;
    // Vertices and hit lines alike: taking an element out (the last one, or the one at a stored
    // index) comes back as a removal that keeps it; a removal comes back as an insertion.
    const auto takeOut = [&](bool present, std::size_t size, bool last, auto bytesAt) {
        if (last) index = static_cast<std::int32_t>(size) - 1;
        else if (!c.all(index)) return false;
        if (!present || !fits(index, size)) return false;
        out = bytesAt(static_cast<std::size_t>(index));
        return true;
    };
    const auto putBack = [&](bool present, std::size_t size) {
        if (!present || !c.get(index) || index < 0 || static_cast<std::size_t>(index) > size) return false;
        Put(out, index);
        return true;
    };
    switch (a) {
    case A::Tiles:
        if (!o.tileMap) return false;
        out = TileBytes(*o.tileMap);
        return true;
    case A::TileCells: {
        sf::Vector2u count;
        if (!o.tileMap || !c.get(count) || o.tileMap->count != count || c.left() % 7 != 0) return false;
        const TileMap& map = *o.tileMap;
        Put(out, count.x);
        Put(out, count.y);
        std::uint16_t x = 0, y = 0, id = 0;
        std::uint8_t flags = 0;
        while (c.get(x) && c.get(y) && c.get(id) && c.get(flags)) {
            if (x >= map.tiles.size() || y >= map.tiles[x].size()) return false;
            Put(out, x);
            Put(out, y);
            Put(out, map.tiles[x][y]);
            Put(out, map.getTileFlags(x, y));
        }
        return true;
    }
    case A::Vertex:
        if (!o.vertexObject || !c.get(index) || !fits(index, vertices)) return false;
        out = VertexBytes(index, o.vertexObject->vertices[static_cast<std::size_t>(index)]);
        return true;
    case A::VertexAppended:
    case A::VertexInserted:
        inverse = A::VertexRemoved;
        return takeOut(o.vertexObject != nullptr, vertices, a == A::VertexAppended,
                       [&](std::size_t i) { return VertexBytes(index, o.vertexObject->vertices[i]); });
    case A::VertexRemoved:
        inverse = A::VertexInserted;
        return putBack(o.vertexObject != nullptr, vertices);
    case A::HitLineAdded:
    case A::HitLineInserted:
        inverse = A::HitLineRemoved;
        return takeOut(o.hitbox != nullptr, lines, a == A::HitLineAdded,
                       [&](std::size_t i) { return HitLineBytes(index, o.hitbox->lines[i]); });
    case A::HitLineRemoved:
        inverse = A::HitLineInserted;
        return putBack(o.hitbox != nullptr, lines);
    case A::HitLineStart:
    case A::HitLineEnd: {
        if (!o.hitbox || !c.get(index) || !fits(index, lines)) return false;
        const Hitbox::HitLine& line = o.hitbox->lines[static_cast<std::size_t>(index)];
        Put(out, index);
        Put(out, a == A::HitLineStart ? line.start : line.end);
        return true;
    }
    case A::HitboxAdded:
        if (!o.hitbox) return false;
        inverse = A::HitboxDeleted;
        out = HitboxBytes(*o.hitbox);
        return true;
    case A::HitboxDeleted:
        if (o.hitbox) return false;
        inverse = A::HitboxAdded;
        return true;
    default: return ReadProperty(o, a, out);
    }
}

} // namespace rux
