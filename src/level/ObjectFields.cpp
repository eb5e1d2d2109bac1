// The field table of level objects. Values are shown exactly (shortest round-trip numbers,
// colours as the bytes files store), so equal text means equal stored values.
#include "level/ObjectFields.hpp"
#include "level/Binary.hpp"
#include "level/Graphics.hpp"
#include "level/TextCodec.hpp"
#include <charconv>
#include <cstring>

namespace rux {
namespace {

// std::to_chars without a precision gives the shortest text that parses back to the same double,
// so equal text means equal values. 64 characters are more than any double needs.
std::string Num(double v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
// The float overload is shortest for float precision, so 0.1f shows as "0.1" rather than its
// longer double expansion.
std::string Num(float v) {
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}
std::string Pair(sf::Vector2f v) { return Num(v.x) + ", " + Num(v.y); }
std::string Pair(sf::Vector2u v) { return std::to_string(v.x) + ", " + std::to_string(v.y); }
// The result is "#" followed by Hex of the r, g, b, a bytes, in that order.
std::string Colour(sf::Color c) {
    const std::uint8_t b[4] = {c.r, c.g, c.b, c.a};
    return "#" + Hex(b, 4);
}
// This uses the same ColorByte conversion as the level writer, so the text reflects the bytes a
// file would hold.
std::string Colour(const sf::Glsl::Vec4& c) {
    return Colour(sf::Color(ColorByte(c.x), ColorByte(c.y), ColorByte(c.z), ColorByte(c.w)));
}

using Obj = Level::Object;

// Each specialisation tests one drawable pointer. These tests serve as applies predicates in the
// field table.
template <class Kind> bool Has(const Obj& o);
template <> bool Has<TileMap>(const Obj& o) { return o.tileMap != nullptr; }
template <> bool Has<sf::Sprite>(const Obj& o) { return o.sprite != nullptr; }
template <> bool Has<ParticleSystem>(const Obj& o) { return o.particleSystem != nullptr; }
template <> bool Has<sf::Text>(const Obj& o) { return o.text != nullptr; }
template <> bool Has<VertexObject>(const Obj& o) { return o.vertexObject != nullptr; }
template <> bool Has<Camera>(const Obj& o) { return o.camera != nullptr; }
template <> bool Has<PointLight>(const Obj& o) { return o.pointLight != nullptr; }
template <> bool Has<DirectionalLight>(const Obj& o) { return o.directionalLight != nullptr; }

// Any makes a field apply to every object. Moves limits it to objects with a transformable, which
// cameras never get from MakeObjectKind.
bool Any(const Obj&) { return true; }
bool Moves(const Obj& o) { return o.transformable != nullptr; }

// The texture (or font) a drawable shows, set from the object's asset.
void BindTexture(Obj& o) {
    // A null texture clears the texture of tile maps, particle systems and vertex objects. A
    // sprite keeps its previous texture, because setTexture runs only with a non-null one.
    const sf::Texture* tex = o.texture ? o.texture->texture.get() : nullptr;
    if (o.tileMap) {
        o.tileMap->texture = tex;
        o.tileMap->flags = TileMap::All;
    }
    // Passing false as SFML's resetRect argument keeps the sprite's current texture rectangle.
    if (o.sprite && tex) o.sprite->setTexture(*tex, false);
    if (o.particleSystem) {
        o.particleSystem->texture = tex;
        if (tex) o.particleSystem->applyTexture(tex);
    }
    if (o.vertexObject) o.vertexObject->texture = tex;
}

// An object without a shader shows as empty text. Uniform bytes are appended in hex only when
// there are any.
std::string ShowShader(const Level::AssetObject* asset, const std::vector<std::uint8_t>& data) {
    if (!asset) return "";
    return ShowAsset(asset) + (data.empty() ? "" : " uniforms " + Hex(data.data(), data.size()));
}

// The format is the vertex count and a colon, then each vertex as position, colour and texture
// coordinates in parentheses.
std::string ShowVertices(const VertexObject& v) {
    std::string out = std::to_string(v.vertices.getVertexCount()) + ":";
    for (std::size_t i = 0; i < v.vertices.getVertexCount(); ++i) {
        const sf::Vertex& x = v.vertices[i];
        out += " (" + Pair(x.position) + " " + Colour(x.color) + " " + Pair(x.texCoords) + ")";
    }
    return out;
}

// An object without a hitbox shows as empty text. Otherwise the line count comes first, then each
// line as start and end pairs.
std::string ShowHitbox(const Obj& o) {
    if (!o.hitbox) return "";
    std::string out = std::to_string(o.hitbox->lines.size()) + " lines:";
    for (const auto& l : o.hitbox->lines) out += " (" + Pair(l.start) + " - " + Pair(l.end) + ")";
    return out;
}

// A particle system field held in a plain member.
template <class T> ObjectField Particle(const char* name, T ParticleSystem::*member) {
    ObjectField f;
    f.name = name;
    f.applies = Has<ParticleSystem>;
    f.show = [member](const Obj& o) {
        const T& v = (*o.particleSystem).*member;
        if constexpr (std::is_same_v<T, float>) return Num(v);
        else if constexpr (std::is_same_v<T, sf::Vector2f>) return Pair(v);
        else if constexpr (std::is_same_v<T, sf::Glsl::Vec4>) return Colour(v);
        else if constexpr (std::is_same_v<T, bool>) return std::string(v ? "yes" : "no");
        else return std::to_string(v);
    };
    f.copy = [member](Obj& to, Level&, const Obj& from) {
        ParticleSystem& ps = *to.particleSystem;
        ps.*member = (*from.particleSystem).*member;
        // Through the stored image, so that pools and vertices follow the new settings.
        std::string image;
        // The round trip through the image rebuilds the system from all its settings, including
        // the member just copied. The texture pointer is then applied again to the rebuilt system.
        ps.saveToMemory(image, false);
        ps.loadFromMemory(image, false);
        if (ps.texture) ps.applyTexture(ps.texture);
    };
    return f;
}

// Bundles a name, the predicate that decides whether the field applies, a formatter and a copier
// into one table entry.
ObjectField Field(const char* name, bool (*applies)(const Obj&), std::function<std::string(const Obj&)> show,
                  std::function<void(Obj&, Level&, const Obj&)> copy) {
    return ObjectField{name, applies, std::move(show), std::move(copy)};
}

// The order of the table matters. CopyObject skips index 0 and copies the remaining fields in
// table order. SameContent compares fields in this order and stops at the first difference.
std::vector<ObjectField> MakeFields() {
    std::vector<ObjectField> f;
    // Copying the kind rebuilds the whole object through CopyObject. This is why CopyObject itself
    // must start after this entry.
    f.push_back(Field("kind", Any, [](const Obj& o) { return std::string(ObjectKindName(o)); },
                      [](Obj& to, Level& level, const Obj& from) { CopyObject(to, level, from); }));
    // Besides the object colour, each drawable's own colour is copied when both sides have that
    // drawable. Tile maps also get the Colors flag added to their flags.
    f.push_back(Field("colour", Any, [](const Obj& o) { return Colour(o.color); }, [](Obj& to, Level&, const Obj& from) {
        to.color = from.color;
        if (to.sprite && from.sprite) to.sprite->setColor(from.sprite->getColor());
        if (to.text && from.text) to.text->setFillColor(from.text->getFillColor());
        if (to.tileMap && from.tileMap) {
            to.tileMap->color = from.tileMap->color;
            to.tileMap->flags |= TileMap::Colors;
        }
        if (to.pointLight && from.pointLight) to.pointLight->color = from.pointLight->color;
        if (to.directionalLight && from.directionalLight) to.directionalLight->color = from.directionalLight->color;
    }));
    f.push_back(Field("visible", Any, [](const Obj& o) { return std::string(o.visible ? "yes" : "no"); },
                      [](Obj& to, Level&, const Obj& from) { to.visible = from.visible; }));
    f.push_back(Field("layer", Any, [](const Obj& o) { return std::to_string(o.zOrder); },
                      [](Obj& to, Level&, const Obj& from) { to.zOrder = from.zOrder; }));
    // An unknown blend mode shows under the default name, matching the default index the writer
    // stores for it.
    f.push_back(Field("blend", Any, [](const Obj& o) {
        const int i = BlendIndex(o.blendMode);
        return std::string(c_blendModeNames[static_cast<std::size_t>(i < 0 ? c_defaultBlendIndex : i)]);
    }, [](Obj& to, Level&, const Obj& from) { to.blendMode = from.blendMode; }));
    // These four fields dereference transformable without a check. The Moves predicate is what
    // guarantees it exists.
    f.push_back(Field("position", Moves, [](const Obj& o) { return Pair(o.transformable->getPosition()); },
                      [](Obj& to, Level&, const Obj& from) { to.transformable->setPosition(from.transformable->getPosition()); }));
    f.push_back(Field("rotation", Moves, [](const Obj& o) { return Num(o.transformable->getRotation()); },
                      [](Obj& to, Level&, const Obj& from) { to.transformable->setRotation(from.transformable->getRotation()); }));
    f.push_back(Field("scale", Moves, [](const Obj& o) { return Pair(o.transformable->getScale()); },
                      [](Obj& to, Level&, const Obj& from) { to.transformable->setScale(from.transformable->getScale()); }));
    f.push_back(Field("origin", Moves, [](const Obj& o) { return Pair(o.transformable->getOrigin()); },
                      [](Obj& to, Level&, const Obj& from) { to.transformable->setOrigin(from.transformable->getOrigin()); }));
    // The texture field applies to every kind except text, cameras and lights, which includes
    // objects of kind None.
    f.push_back(Field("texture", [](const Obj& o) { return !o.text && !o.camera && !o.pointLight && !o.directionalLight; },
                      [](const Obj& o) { return ShowAsset(o.texture); }, [](Obj& to, Level& level, const Obj& from) {
        // AdoptAsset makes the pointer refer to an entry of the target level rather than the
        // source level. BindTexture then hands the texture to the drawable.
        to.texture = AdoptAsset(level, from.texture);
        BindTexture(to);
    }));
    f.push_back(Field("font", Has<sf::Text>, [](const Obj& o) { return ShowAsset(o.font); }, [](Obj& to, Level& level, const Obj& from) {
        to.font = AdoptAsset(level, from.font);
        // If the adopted asset holds no loaded font, the text keeps its previous font.
        if (to.font && to.font->font) to.text->setFont(*to.font->font);
    }));
    f.push_back(Field("fragment shader", Any, [](const Obj& o) { return ShowShader(o.fragmentShader, o.fragmentUniformData); },
                      [](Obj& to, Level& level, const Obj& from) {
        to.fragmentShader = AdoptAsset(level, from.fragmentShader);
        to.fragmentUniformData = from.fragmentUniformData;
    }));
    f.push_back(Field("vertex shader", Any, [](const Obj& o) { return ShowShader(o.vertexShader, o.vertexUniformData); },
                      [](Obj& to, Level& level, const Obj& from) {
        to.vertexShader = AdoptAsset(level, from.vertexShader);
        to.vertexUniformData = from.vertexUniformData;
    }));
    f.push_back(Field("hitbox", Any, ShowHitbox, [](Obj& to, Level&, const Obj& from) {
        // The hitbox is deep-copied, so the two objects never share one. A missing source hitbox
        // removes the target's hitbox.
        to.hitbox = from.hitbox ? std::make_unique<Hitbox>(*from.hitbox) : nullptr;
    }));

    f.push_back(Field("tile count", Has<TileMap>, [](const Obj& o) { return Pair(o.tileMap->count); }, [](Obj& to, Level&, const Obj& from) {
        to.tileMap->count = from.tileMap->count;
        // The tile buffers are resized to match the new count.
        to.tileMap->ResizeBuffer();
    }));
    f.push_back(Field("tile size", Has<TileMap>, [](const Obj& o) { return Pair(o.tileMap->tileSize); }, [](Obj& to, Level&, const Obj& from) {
        to.tileMap->tileSize = from.tileMap->tileSize;
        to.tileMap->flags = TileMap::All;
    }));
    f.push_back(Field("atlas cell size", Has<TileMap>, [](const Obj& o) { return Pair(o.tileMap->textureTileSize); },
                      [](Obj& to, Level&, const Obj& from) {
        to.tileMap->textureTileSize = from.tileMap->textureTileSize;
        to.tileMap->flags = TileMap::All;
    }));
    f.push_back(Field("atlas gap", Has<TileMap>, [](const Obj& o) { return Pair(o.tileMap->gap); }, [](Obj& to, Level&, const Obj& from) {
        to.tileMap->gap = from.tileMap->gap;
        to.tileMap->flags = TileMap::All;
    }));

    // The rectangle shows as "left, top, width x height".
    f.push_back(Field("texture rect", Has<sf::Sprite>, [](const Obj& o) {
        const sf::IntRect r = o.sprite->getTextureRect();
        return std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.width) + " x " + std::to_string(r.height);
    }, [](Obj& to, Level&, const Obj& from) { to.sprite->setTextureRect(from.sprite->getTextureRect()); }));

    f.push_back(Field("text", Has<sf::Text>, [](const Obj& o) { return ToUtf8(o.text->getString()); },
                      [](Obj& to, Level&, const Obj& from) { to.text->setString(from.text->getString()); }));
    f.push_back(Field("character size", Has<sf::Text>, [](const Obj& o) { return std::to_string(o.text->getCharacterSize()); },
                      [](Obj& to, Level&, const Obj& from) { to.text->setCharacterSize(from.text->getCharacterSize()); }));
    // Only the low byte of the style is shown, which is the one byte the writer stores.
    f.push_back(Field("style", Has<sf::Text>, [](const Obj& o) { return std::to_string(o.text->getStyle() & 0xFF); },
                      [](Obj& to, Level&, const Obj& from) { to.text->setStyle(from.text->getStyle()); }));
    f.push_back(Field("line spacing", Has<sf::Text>, [](const Obj& o) { return Num(o.text->getLineSpacing()); },
                      [](Obj& to, Level&, const Obj& from) { to.text->setLineSpacing(from.text->getLineSpacing()); }));
    f.push_back(Field("letter spacing", Has<sf::Text>, [](const Obj& o) { return Num(o.text->getLetterSpacing()); },
                      [](Obj& to, Level&, const Obj& from) { to.text->setLetterSpacing(from.text->getLetterSpacing()); }));

    f.push_back(Field("primitive", Has<VertexObject>, [](const Obj& o) { return std::to_string(o.vertexObject->getPrimitiveCode()); },
                      [](Obj& to, Level&, const Obj& from) { to.vertexObject->setPrimitiveCode(from.vertexObject->getPrimitiveCode()); }));
    f.push_back(Field("gpu buffer", Has<VertexObject>, [](const Obj& o) { return std::string(o.vertexObject->useGpuBuffer ? "yes" : "no"); },
                      [](Obj& to, Level&, const Obj& from) {
        to.vertexObject->useGpuBuffer = from.vertexObject->useGpuBuffer;
        // The GPU buffer is refreshed only when the target uses one.
        if (to.vertexObject->useGpuBuffer) to.vertexObject->Update();
    }));
    f.push_back(Field("vertices", Has<VertexObject>, [](const Obj& o) { return ShowVertices(*o.vertexObject); },
                      [](Obj& to, Level&, const Obj& from) {
        to.vertexObject->vertices = from.vertexObject->vertices;
        // After the vertices are replaced, the target's current primitive code is applied again to
        // the new array.
        to.vertexObject->setPrimitiveCode(to.vertexObject->getPrimitiveCode());
        if (to.vertexObject->useGpuBuffer) to.vertexObject->Update();
    }));

    f.push_back(Field("centre", Has<Camera>, [](const Obj& o) { return Pair(o.camera->getCenter()); },
                      [](Obj& to, Level&, const Obj& from) { to.camera->setCenter(from.camera->getCenter()); }));
    // This field applies to every camera, including the main one, whose size the writer does not
    // store.
    f.push_back(Field("view size", Has<Camera>, [](const Obj& o) { return Pair(o.camera->getSize()); },
                      [](Obj& to, Level&, const Obj& from) { to.camera->setSize(from.camera->getSize()); }));
    f.push_back(Field("view rotation", Has<Camera>, [](const Obj& o) { return Num(o.camera->getRotation()); },
                      [](Obj& to, Level&, const Obj& from) { to.camera->setRotation(from.camera->getRotation()); }));
    f.push_back(Field("texture multiplier", Has<Camera>, [](const Obj& o) { return Num(o.camera->textureMultiplier); },
                      [](Obj& to, Level&, const Obj& from) { to.camera->textureMultiplier = from.camera->textureMultiplier; }));

    f.push_back(Field("radius", Has<PointLight>, [](const Obj& o) { return Num(o.pointLight->radius); },
                      [](Obj& to, Level&, const Obj& from) { to.pointLight->radius = from.pointLight->radius; }));
    // The names "intensity" and "resolution" appear for both light kinds. Their predicates, not
    // their names, keep the entries apart.
    f.push_back(Field("intensity", Has<PointLight>, [](const Obj& o) { return Num(o.pointLight->intensity); },
                      [](Obj& to, Level&, const Obj& from) { to.pointLight->intensity = from.pointLight->intensity; }));
    f.push_back(Field("resolution", Has<PointLight>, [](const Obj& o) { return std::to_string(o.pointLight->resolution); },
                      [](Obj& to, Level&, const Obj& from) { to.pointLight->resolution = from.pointLight->resolution; }));
    f.push_back(Field("light size", Has<DirectionalLight>, [](const Obj& o) { return Pair(o.directionalLight->size); },
                      [](Obj& to, Level&, const Obj& from) { to.directionalLight->size = from.directionalLight->size; }));
    f.push_back(Field("intensity", Has<DirectionalLight>, [](const Obj& o) { return Num(o.directionalLight->intensity); },
                      [](Obj& to, Level&, const Obj& from) { to.directionalLight->intensity = from.directionalLight->intensity; }));
    f.push_back(Field("resolution", Has<DirectionalLight>, [](const Obj& o) { return std::to_string(o.directionalLight->resolution); },
                      [](Obj& to, Level&, const Obj& from) { to.directionalLight->resolution = from.directionalLight->resolution; }));

    using P = ParticleSystem;
    // Every particle entry applies only to particle systems. Each copy runs the save and load
    // round trip once.
    f.push_back(Particle("constant force", &P::constantForce));
    f.push_back(Particle("start force", &P::startForce));
    f.push_back(Particle("spawn position", &P::spawnPosition));
    f.push_back(Particle("start colour", &P::startColor));
    f.push_back(Particle("end colour", &P::endColor));
    f.push_back(Particle("secondary start colour", &P::secondaryStart));
    f.push_back(Particle("secondary end colour", &P::secondaryEnd));
    f.push_back(Particle("max particles", &P::maxParticles));
    f.push_back(Particle("particle type", &P::particleType));
    f.push_back(Particle("spawn count", &P::spawnCount));
    f.push_back(Particle("random rotation", &P::randomRotation));
    f.push_back(Particle("newest on top", &P::newestTop));
    f.push_back(Particle("keep up frame rate", &P::keepUpFramerate));
    f.push_back(Particle("start rotation", &P::startRotation));
    f.push_back(Particle("end rotation", &P::endRotation));
    f.push_back(Particle("start size", &P::startSize));
    f.push_back(Particle("end size", &P::endSize));
    f.push_back(Particle("start speed", &P::startSpeed));
    f.push_back(Particle("end speed", &P::endSpeed));
    f.push_back(Particle("fading", &P::fading));
    f.push_back(Particle("lifetime", &P::lifetime));
    f.push_back(Particle("spawn angle", &P::spawnAngle));
    f.push_back(Particle("spawn rate", &P::spawnRate));
    f.push_back(Particle("spawn rotation", &P::spawnRotation));
    f.push_back(Particle("spawn radius", &P::spawnRadius));
    f.push_back(Particle("random lifetime", &P::randomLifetime));
    f.push_back(Particle("random start size", &P::randomStartSize));
    f.push_back(Particle("random end size", &P::randomEndSize));
    f.push_back(Particle("random start speed", &P::randomStartSpeed));
    f.push_back(Particle("random end speed", &P::randomEndSpeed));
    f.push_back(Particle("use both colours", &P::useBothColors));
    f.push_back(Particle("use secondary colours", &P::useSecondaryColors));
    return f;
}

} // namespace

// The table is built once, on the first call, by a function-local static. Its initialisation is
// thread-safe under C++11, and the reference stays valid for the rest of the program.
const std::vector<ObjectField>& ObjectFields() {
    static const std::vector<ObjectField> fields = MakeFields();
    return fields;
}

// The checks run in priority order, so an object holding more than one drawable reports the first
// one found. The writer picks the record layout from this result.
ObjectType ObjectKindOf(const Level::Object& o) {
    if (o.sprite) return ObjectType::Sprite;
    if (o.tileMap) return ObjectType::TileMap;
    if (o.particleSystem) return ObjectType::ParticleSystem;
    if (o.text) return ObjectType::Text;
    if (o.vertexObject) return ObjectType::VertexObject;
    if (o.camera) return ObjectType::Camera;
    if (o.pointLight) return ObjectType::PointLight;
    if (o.directionalLight) return ObjectType::DirectionalLight;
    return ObjectType::None;
}

const char* ObjectKindName(const Level::Object& o) {
    switch (ObjectKindOf(o)) {
    case ObjectType::Sprite: return "sprite";
    case ObjectType::TileMap: return "tile map";
    case ObjectType::ParticleSystem: return "particle system";
    case ObjectType::Text: return "text";
    case ObjectType::VertexObject: return "vertex object";
    case ObjectType::Camera: return "camera";
    case ObjectType::PointLight: return "point light";
    case ObjectType::DirectionalLight: return "directional light";
    default: return "none";
    }
}

// Every drawable and the transformable are cleared before one new drawable is created. Cameras get
// no transformable. An unknown kind leaves kind None with nothing created. Colour, assets, shaders
// and properties are left untouched.
void MakeObjectKind(Level::Object& o, ObjectType kind) {
    o.sprite.reset();
    o.tileMap.reset();
    o.particleSystem.reset();
    o.text.reset();
    o.vertexObject.reset();
    o.camera.reset();
    o.pointLight.reset();
    o.directionalLight.reset();
    o.transformable = nullptr;
    o.type = kind;
    switch (kind) {
    case ObjectType::TileMap: o.tileMap = std::make_unique<TileMap>(); o.transformable = o.tileMap.get(); break;
    case ObjectType::Sprite: o.sprite = std::make_unique<sf::Sprite>(); o.transformable = o.sprite.get(); break;
    case ObjectType::ParticleSystem: o.particleSystem = std::make_unique<ParticleSystem>(); o.transformable = o.particleSystem.get(); break;
    case ObjectType::Text: o.text = std::make_unique<sf::Text>(); o.transformable = o.text.get(); break;
    case ObjectType::VertexObject: o.vertexObject = std::make_unique<VertexObject>(); o.transformable = o.vertexObject.get(); break;
    case ObjectType::Camera: o.camera = std::make_unique<Camera>(); break;
    case ObjectType::PointLight: o.pointLight = std::make_unique<PointLight>(); o.transformable = o.pointLight.get(); break;
    case ObjectType::DirectionalLight: o.directionalLight = std::make_unique<DirectionalLight>(); o.transformable = o.directionalLight.get(); break;
    default: o.type = ObjectType::None; break;
    }
}

void CopyObject(Level::Object& to, Level& toLevel, const Level::Object& from) {
    // Every Has predicate matches on both objects after this call, so fields chosen with from can
    // be copied into to.
    MakeObjectKind(to, ObjectKindOf(from));
    const auto& fields = ObjectFields();
    // The tile count first: cells are copied into a map of the right size below.
    for (std::size_t i = 1; i < fields.size(); ++i)
        if (fields[i].applies(from)) fields[i].copy(to, toLevel, from);
    // Cells have no field of their own, so the whole tile and flag containers are copied here.
    // They replace the buffers that the tile count copy resized.
    if (to.tileMap) {
        to.tileMap->tiles = from.tileMap->tiles;
        to.tileMap->cellFlags = from.tileMap->cellFlags;
        to.tileMap->flags = TileMap::All;
    }
    to.properties = from.properties;
}

// The id goes in the low 16 bits and the flags in the bits above them. For example, id 5 with
// flags 2 gives 5 | (2 << 16) = 131077. Coordinates outside the count, or cells missing from
// tiles, give c_noCell.
CellValue CellAt(const TileMap& m, unsigned x, unsigned y) {
    if (x >= m.count.x || y >= m.count.y || x >= m.tiles.size() || y >= m.tiles[x].size()) return c_noCell;
    return CellValue(m.tiles[x][y]) | (CellValue(m.getTileFlags(x, y)) << 16);
}

// c_noCell is ignored, so a value read from outside one map never writes into another.
void SetCell(TileMap& m, unsigned x, unsigned y, CellValue v) {
    if (v == c_noCell) return;
    m.setTile(x, y, static_cast<std::uint16_t>(v & 0xFFFF), static_cast<std::uint8_t>(v >> 16));
}

// The Empty flag takes precedence over the id. Any of the low three flag bits adds " flipped",
// followed by a letter for each named flip flag that is set. For example, id 12 with
// FlipHorizontal shows as "12 flipped h".
std::string ShowCell(CellValue v) {
    if (v == c_noCell) return "outside";
    const unsigned flags = v >> 16;
    if (flags & TileMap::Empty) return "empty";
    std::string out = std::to_string(v & 0xFFFF);
    if (flags & 7) {
        out += " flipped";
        if (flags & TileMap::FlipHorizontal) out += " h";
        if (flags & TileMap::FlipVertical) out += " v";
        if (flags & TileMap::FlipDiagonal) out += " d";
    }
    return out;
}

namespace {
// Cells are compared through CellAt, so both ids and flags must match. A short column compares as
// c_noCell.
bool SameCells(const TileMap& a, const TileMap& b) {
    if (a.count != b.count) return false;
    for (unsigned x = 0; x < a.count.x; ++x)
        for (unsigned y = 0; y < a.count.y; ++y)
            if (CellAt(a, x, y) != CellAt(b, x, y)) return false;
    return true;
}
} // namespace

// Objects count as equal only if their kinds match, every field that applies to a shows the same
// text for both, and their properties match by name, whatever their order. Tile maps must also
// have the same cells.
bool SameContent(const Level::Object& a, const Level::Object& b) {
    if (ObjectKindOf(a) != ObjectKindOf(b)) return false;
    for (const ObjectField& f : ObjectFields())
        if (f.applies(a) && f.show(a) != f.show(b)) return false;
    if (a.properties.size() != b.properties.size()) return false;
    for (const CustomProperty& p : a.properties) {
        const CustomProperty* q = b.findProperty(p.name);
        if (!q || !p.sameValue(*q)) return false;
    }
    return !a.tileMap || SameCells(*a.tileMap, *b.tileMap);
}

// The output is the type name, a space and the value. Text values are quoted, and numbers use the
// same shortest form as the fields.
std::string ShowProperty(const CustomProperty* p) {
    if (!p) return "";
    std::string out = std::string(PropertyTypeName(p->type)) + " ";
    switch (p->type) {
    case CustomProperty::Type::Integer: return out + std::to_string(p->integer);
    case CustomProperty::Type::Number: return out + Num(p->number);
    case CustomProperty::Type::Boolean: return out + (p->boolean ? "true" : "false");
    case CustomProperty::Type::Colour: return out + Colour(p->colour);
    default: return out + "\"" + AsUtf8(p->text) + "\"";
    }
}

// A null asset shows as empty text, and both shared placeholders show as "missing". Other assets
// show their path with forward slashes.
std::string ShowAsset(const Level::AssetObject* a) {
    if (!a) return "";
    if (a == Level::getMissingTexture() || a == Level::getMissingFont()) return "missing";
    return AsUtf8(a->path.generic_string());
}

// Only textures have flags to show. Any other asset gives empty text.
std::string ShowAssetFlags(const Level::AssetObject& a) {
    if (a.type != ObjectType::Texture) return "";
    std::string out = a.isSmooth() ? "smooth" : "sharp";
    if (a.isRepeated()) out += ", repeated";
    return out;
}

// Null and the two shared placeholders are returned unchanged. Any other asset is looked up by
// path in the target level. Its data is copied only when that entry is new, so an entry that
// already exists is returned as it is, even if its flags differ. The returned pointer refers into
// level.assets.
const Level::AssetObject* AdoptAsset(Level& level, const Level::AssetObject* from) {
    if (!from || from == Level::getMissingTexture() || from == Level::getMissingFont()) return from;
    Level::AssetObject& a = level.assets[from->path];
    if (a.type == ObjectType::None) {
        a.type = from->type;
        a.path = from->path;
        a.source = from->source;
        a.smooth = from->isSmooth();
        a.repeated = from->isRepeated();
        if (from->uniforms) a.uniforms = std::make_unique<Level::Uniforms>(*from->uniforms);
        if (from->texture) {
            a.texture = std::make_unique<sf::Texture>(*from->texture);
        }
        if (from->font) a.font = std::make_unique<sf::Font>(*from->font);
    }
    return &a;
}

} // namespace rux
