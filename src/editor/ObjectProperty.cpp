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

// Particle-system settings that are plain members, by action.
template <class T> struct Field {
    A action;
    T PS::*member;
};
const Field<float> c_particleFloats[] = {
    {A::SpawnDelay, &PS::spawnRate},         {A::Lifetime, &PS::lifetime},
    {A::SpawnRadius, &PS::spawnRadius},      {A::StartRotation, &PS::startRotation},
    {A::EndRotation, &PS::endRotation},      {A::StartSize, &PS::startSize},
    {A::EndSize, &PS::endSize},              {A::StartSpeed, &PS::startSpeed},
    {A::EndSpeed, &PS::endSpeed},            {A::FireAngle, &PS::spawnAngle},
    {A::FireRotation, &PS::spawnRotation},   {A::Fading, &PS::fading},
    {A::RandomLifetime, &PS::randomLifetime}, {A::RandomStartSpeed, &PS::randomStartSpeed},
    {A::RandomEndSpeed, &PS::randomEndSpeed}, {A::RandomStartSize, &PS::randomStartSize},
    {A::RandomEndSize, &PS::randomEndSize},
};
const Field<std::int32_t> c_particleInts[] = {
    {A::MaxParticles, &PS::maxParticles}, {A::SpawnCount, &PS::spawnCount}, {A::ParticleType, &PS::particleType}};
const Field<bool> c_particleBools[] = {
    {A::UpdateParticles, &PS::updateEnabled}, {A::UseBothColors, &PS::useBothColors},
    {A::RandomRotation, &PS::randomRotation}, {A::NewestOnTop, &PS::newestTop},
    {A::CreateOnUpdate, &PS::continuousEmission}, {A::KeepUpFrameRate, &PS::keepUpFramerate},
    {A::UseSecondaryColors, &PS::useSecondaryColors}};
const Field<sf::Vector2f> c_particleVectors[] = {
    {A::SpawnPosition, &PS::spawnPosition}, {A::ConstantForce, &PS::constantForce}, {A::StartForce, &PS::startForce}};
const Field<sf::Glsl::Vec4> c_particleColors[] = {
    {A::StartColor, &PS::startColor}, {A::EndColor, &PS::endColor},
    {A::SecondaryStart, &PS::secondaryStart}, {A::SecondaryEnd, &PS::secondaryEnd}};

template <class T, std::size_t N> T PS::*Find(const Field<T> (&table)[N], A action) {
    for (const auto& f : table)
        if (f.action == action) return f.member;
    return nullptr;
}

// Settings whose change invalidates the particle arrays.
bool ResetsParticles(A a) { return a == A::MaxParticles || a == A::ParticleType || a == A::NewestOnTop; }

bool ReadParticle(const PS& ps, A a, PropertyBytes& out) {
    if (auto m = Find(c_particleFloats, a)) return Put(out, ps.*m), true;
    if (auto m = Find(c_particleInts, a)) return Put(out, ps.*m), true;
    if (auto m = Find(c_particleBools, a)) return Put(out, static_cast<std::uint8_t>(ps.*m)), true;
    if (auto m = Find(c_particleVectors, a)) return Put(out, ps.*m), true;
    if (auto m = Find(c_particleColors, a)) return Put(out, ps.*m), true;
    return false;
}

bool WriteParticle(PS& ps, A a, const PropertyBytes& v) {
    Cursor c(v);
    bool done = false;
    if (auto m = Find(c_particleFloats, a)) {
        float f;
        if (!c.all(f)) return false;
        ps.*m = f;
        done = true;
    } else if (auto m = Find(c_particleInts, a)) {
        std::int32_t i;
        if (!c.all(i)) return false;
        ps.*m = i;
        done = true;
    } else if (auto m = Find(c_particleBools, a)) {
        std::uint8_t b;
        if (!c.all(b)) return false;
        ps.*m = b != 0;
        done = true;
    } else if (auto m = Find(c_particleVectors, a)) {
        sf::Vector2f p;
        if (!c.all(p)) return false;
        ps.*m = p;
        done = true;
    } else if (auto m = Find(c_particleColors, a)) {
        sf::Glsl::Vec4 col;
        if (!c.all(col)) return false;
        ps.*m = col;
        done = true;
    }
    if (done && ResetsParticles(a)) ps.setupArray();
    return done;
}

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

bool TileCellBytes(const TileMap& now, const TileMap& before, PropertyBytes& out) {
    out.clear();
    Put(out, before.count.x);
    Put(out, before.count.y);
    const std::size_t head = out.size();
    const unsigned columns = std::min<unsigned>(before.count.x, static_cast<unsigned>(std::min(now.tiles.size(), before.tiles.size())));
    for (unsigned x = 0; x < columns; ++x) {
        const auto& a = now.tiles[x];
        const auto& b = before.tiles[x];
        const bool sameIds = a == b;
        const bool sameFlags = (x < now.cellFlags.size() && x < before.cellFlags.size() &&
                                now.cellFlags[x] == before.cellFlags[x]);
        // Whole columns compare at memory speed; only a changed one is looked at cell by cell.
        if (sameIds && sameFlags) continue;
        const unsigned rows = static_cast<unsigned>(std::min(a.size(), b.size()));
        for (unsigned y = 0; y < rows; ++y) {
            const std::uint8_t f = before.getTileFlags(x, y);
            if (a[y] == b[y] && now.getTileFlags(x, y) == f) continue;
            Put(out, static_cast<std::uint16_t>(x));
            Put(out, static_cast<std::uint16_t>(y));
            Put(out, b[y]);
            Put(out, f);
        }
    }
    return out.size() > head;
}

bool ReadProperty(const Level::Object& o, UndoAction a, PropertyBytes& out) {
    out.clear();
    const sf::Transformable* t = o.transformable;
    switch (a) {
    case A::Visible: Put(out, static_cast<std::uint8_t>(o.visible)); return true;
    case A::ZOrder: Put(out, o.zOrder); return true;
    case A::Color: Put(out, o.color); return true;
    case A::BlendMode: {
        const int i = BlendIndex(o.blendMode);
        Put(out, static_cast<std::int8_t>(i < 0 ? c_defaultBlendIndex : i));
        return true;
    }
    case A::Position: return t && (Put(out, t->getPosition()), true);
    case A::Rotation: return t && (Put(out, t->getRotation()), true);
    case A::Scale: return t && (Put(out, t->getScale()), true);
    case A::Origin: return t && (Put(out, t->getOrigin()), true);
    case A::TextureRect: {
        if (!o.sprite) return false;
        const sf::IntRect r = o.sprite->getTextureRect();
        Put(out, r.left), Put(out, r.top), Put(out, r.width), Put(out, r.height);
        return true;
    }
    case A::TileTextureSize: return o.tileMap && (Put(out, o.tileMap->textureTileSize), true);
    case A::TileTextureGap: return o.tileMap && (Put(out, o.tileMap->gap), true);
    case A::TileSize: return o.tileMap && (Put(out, o.tileMap->tileSize), true);
    case A::Tiles: return o.tileMap && (out = TileBytes(*o.tileMap), true);
    case A::VertexUniforms: out.assign(o.vertexUniformData.begin(), o.vertexUniformData.end()); return true;
    case A::FragmentUniforms: out.assign(o.fragmentUniformData.begin(), o.fragmentUniformData.end()); return true;
    case A::TextString: return o.text && (PutString(out, o.text->getString()), true);
    case A::CharacterSize: return o.text && (Put(out, static_cast<std::uint32_t>(o.text->getCharacterSize())), true);
    case A::TextStyle: return o.text && (Put(out, static_cast<std::uint32_t>(o.text->getStyle())), true);
    case A::LetterSpacing: return o.text && (Put(out, o.text->getLetterSpacing()), true);
    case A::LineSpacing: return o.text && (Put(out, o.text->getLineSpacing()), true);
    case A::PrimitiveType: return o.vertexObject && (Put(out, o.vertexObject->getPrimitiveCode()), true);
    case A::VertexBuffer:
        return o.vertexObject && (Put(out, static_cast<std::uint8_t>(o.vertexObject->useGpuBuffer)), true);
    case A::VertexArray: return o.vertexObject && (out = VertexArrayBytes(*o.vertexObject), true);
    case A::CustomProperties: {
        std::string bytes;
        PutProperties(bytes, o.properties);
        out.assign(bytes.begin(), bytes.end());
        return true;
    }
    case A::CameraCenter: return o.camera && (Put(out, o.camera->getCenter()), true);
    case A::CameraSize: return o.camera && (Put(out, o.camera->getSize()), true);
    case A::CameraRotation: return o.camera && (Put(out, o.camera->getRotation()), true);
    case A::PointIntensity: return o.pointLight && (Put(out, o.pointLight->intensity), true);
    case A::PointResolution: return o.pointLight && (Put(out, o.pointLight->resolution), true);
    case A::PointRadius: return o.pointLight && (Put(out, o.pointLight->radius), true);
    case A::DirectionalIntensity: return o.directionalLight && (Put(out, o.directionalLight->intensity), true);
    case A::DirectionalResolution: return o.directionalLight && (Put(out, o.directionalLight->resolution), true);
    case A::DirectionalSize: return o.directionalLight && (Put(out, o.directionalLight->size), true);
    default: return o.particleSystem && ReadParticle(*o.particleSystem, a, out);
    }
}

bool WriteProperty(Level::Object& o, UndoAction a, const PropertyBytes& v) {
    Cursor c(v);
    sf::Transformable* t = o.transformable;
    sf::Vector2f p;
    sf::Vector2u u;
    float f;
    std::uint8_t b;
    std::uint16_t s;
    std::uint32_t n;
    std::int32_t i;
    switch (a) {
    case A::CustomProperties: {
        ByteReader in(reinterpret_cast<const char*>(v.data()), v.size());
        std::vector<CustomProperty> list;
        if (!ReadProperties(in, list) || in.remaining() != 0) return false;
        o.properties = std::move(list);
        return true;
    }
    case A::Visible:
        if (!c.all(b)) return false;
        o.visible = b != 0;
        return true;
    case A::ZOrder: {
        std::int8_t z;
        if (!c.all(z)) return false;
        o.zOrder = z;
        return true;
    }
    case A::Color: {
        sf::Glsl::Vec4 col;
        if (!c.all(col)) return false;
        o.color = col;
        ApplyObjectColor(o);
        return true;
    }
    case A::BlendMode: {
        std::int8_t index;
        if (!c.all(index) || index < 0 || index >= static_cast<int>(c_blendModes.size())) return false;
        o.blendMode = c_blendModes[static_cast<std::size_t>(index)];
        return true;
    }
    case A::Position:
        if (!t || !c.all(p)) return false;
        t->setPosition(p);
        return true;
    case A::Rotation:
        if (!t || !c.all(f)) return false;
        t->setRotation(f);
        return true;
    case A::Scale:
        if (!t || !c.all(p)) return false;
        t->setScale(p);
        return true;
    case A::Origin:
        if (!t || !c.all(p)) return false;
        t->setOrigin(p);
        return true;
    case A::TextureRect: {
        sf::IntRect r;
        if (!o.sprite || !c.all(r.left, r.top, r.width, r.height)) return false;
        o.sprite->setTextureRect(r);
        return true;
    }
    case A::TileTextureSize:
    case A::TileTextureGap:
    case A::TileSize:
        if (!o.tileMap || !c.all(u)) return false;
        (a == A::TileTextureSize ? o.tileMap->textureTileSize : a == A::TileTextureGap ? o.tileMap->gap
                                                                                        : o.tileMap->tileSize) = u;
        o.tileMap->flags = TileMap::All;
        return true;
    case A::VertexUniforms:
    case A::FragmentUniforms:
        (a == A::VertexUniforms ? o.vertexUniformData : o.fragmentUniformData) = v;
        Level::ApplyUniforms(o);
        return true;
    case A::TextString: {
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
    case A::CharacterSize:
        if (!o.text || !c.all(n)) return false;
        o.text->setCharacterSize(n);
        return true;
    case A::TextStyle:
        if (!o.text || !c.all(n)) return false;
        o.text->setStyle(n);
        return true;
    case A::LetterSpacing:
        if (!o.text || !c.all(f)) return false;
        o.text->setLetterSpacing(f);
        return true;
    case A::LineSpacing:
        if (!o.text || !c.all(f)) return false;
        o.text->setLineSpacing(f);
        return true;
    case A::PrimitiveType:
        if (!o.vertexObject || !c.all(i)) return false;
        o.vertexObject->setPrimitiveCode(i);
        return true;
    case A::VertexBuffer:
        if (!o.vertexObject || !c.all(b)) return false;
        o.vertexObject->useGpuBuffer = b != 0;
        if (o.vertexObject->useGpuBuffer) o.vertexObject->Update();
        return true;
    case A::CameraCenter:
        if (!o.camera || !c.all(p)) return false;
        o.camera->setCenter(p);
        return true;
    case A::CameraSize:
        if (!o.camera || !c.all(p)) return false;
        o.camera->setSize(p);
        return true;
    case A::CameraRotation:
        if (!o.camera || !c.all(f)) return false;
        o.camera->setRotation(f);
        return true;
    case A::PointIntensity:
    case A::PointRadius:
        if (!o.pointLight || !c.all(f)) return false;
        (a == A::PointIntensity ? o.pointLight->intensity : o.pointLight->radius) = f;
        return true;
    case A::PointResolution:
        if (!o.pointLight || !c.all(s)) return false;
        o.pointLight->resolution = s;
        return true;
    case A::DirectionalIntensity:
        if (!o.directionalLight || !c.all(f)) return false;
        o.directionalLight->intensity = f;
        return true;
    case A::DirectionalResolution:
        if (!o.directionalLight || !c.all(s)) return false;
        o.directionalLight->resolution = s;
        return true;
    case A::DirectionalSize:
        if (!o.directionalLight || !c.all(p)) return false;
        o.directionalLight->size = p;
        return true;
    default: return o.particleSystem && WriteParticle(*o.particleSystem, a, v);
    }
}

namespace {

bool ReadVertex(Cursor& c, std::int32_t& index, sf::Vertex& vx) {
    return c.all(index, vx.position.x, vx.position.y, vx.color.r, vx.color.g, vx.color.b, vx.color.a,
                 vx.texCoords.x, vx.texCoords.y);
}

void SetVertices(VertexObject& vo, const std::vector<sf::Vertex>& list) {
    vo.vertices.resize(list.size());
    for (std::size_t k = 0; k < list.size(); ++k) vo.vertices[k] = list[k];
    vo.generateSelectIcons();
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
        vo.generateSelectIcons();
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
