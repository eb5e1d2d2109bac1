#include "level/Level.hpp"
#include "level/Binary.hpp"
#include "level/FileIO.hpp"
#include "level/Graphics.hpp"
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/FileInputStream.hpp>
#include <SFML/System/InputStream.hpp>
#include <cstring>

namespace rux {

// Members are destroyed in reverse declaration order, and `objects` is declared before `assets`,
// so without this clear the assets would be destroyed while objects still point at them.
Level::~Level() {
    // Objects refer to assets, so they go first.
    objects.clear();
}

// --- Uniforms ---------------------------------------------------------------------------

std::uint32_t Level::Uniforms::SizeOf(std::int32_t type) {
    // Values are packed with no padding: Bool then Vec3 puts the Vec3 at byte 1, for 13 bytes in
    // all. An unknown code takes no bytes.
    switch (type) {
    case Bool: return 1;
    case Float: case Int: return 4;
    case Vec2: case IVec2: return 8;
    case Vec3: case IVec3: return 12;
    case Vec4: case IVec4: return 16;
    default: return 0;
    }
}

void Level::Uniforms::setUniform(unsigned index, const void* data, sf::Shader* shader) const {
    // `types` and `names` are separate vectors and may differ in length, so the index is checked
    // against both.
    if (!shader || index >= types.size() || index >= names.size() || !data) return;
    const std::string& name = names[index];
    float f[4];
    std::int32_t n[4];
    const std::uint32_t size = SizeOf(types[index]);
    // The same bytes serve as floats or ints through memcpy, so the integer cases get the stored
    // bit pattern, not a converted float.
    std::memcpy(f, data, size > 16 ? 16 : size);
    std::memcpy(n, f, sizeof f);
    switch (types[index]) {
    // Bool takes one byte straight from `data`, since it is the only one-byte type.
    case Bool: shader->setUniform(name, *static_cast<const std::uint8_t*>(data) != 0); break;
    case Float: shader->setUniform(name, f[0]); break;
    case Int: shader->setUniform(name, static_cast<int>(n[0])); break;
    case Vec2: shader->setUniform(name, sf::Glsl::Vec2(f[0], f[1])); break;
    case Vec3: shader->setUniform(name, sf::Glsl::Vec3(f[0], f[1], f[2])); break;
    case Vec4: shader->setUniform(name, sf::Glsl::Vec4(f[0], f[1], f[2], f[3])); break;
    case IVec2: shader->setUniform(name, sf::Glsl::Ivec2(n[0], n[1])); break;
    case IVec3: shader->setUniform(name, sf::Glsl::Ivec3(n[0], n[1], n[2])); break;
    case IVec4: shader->setUniform(name, sf::Glsl::Ivec4(n[0], n[1], n[2], n[3])); break;
    default: break;
    }
}

namespace {
// Example: types {Float, Vec2} with 8 stored bytes apply the Float at offset 0, then stop because
// the Vec2 would need bytes 4 to 12.
void ApplyShaderData(const Level::AssetObject* asset, const std::vector<std::uint8_t>& data,
                     sf::Shader* shader) {
    if (!asset || !asset->uniforms) return;
    const Level::Uniforms& u = *asset->uniforms;
    std::uint64_t offset = 0;
    for (unsigned i = 0; i < u.types.size(); ++i) {
        const std::uint32_t size = Level::Uniforms::SizeOf(u.types[i]);
        // A value that runs past the stored data is not applied, nor is anything after it.
        if (offset + size > data.size()) return;
        // Unknown type codes are skipped and advance the offset by nothing.
        if (size != 0) u.setUniform(i, data.data() + offset, shader);
        offset += size;
    }
}
} // namespace

void Level::ApplyUniforms(const Object& object) {
    if (!object.shader) return;
    // The fragment stage's values are applied before the vertex stage's, both onto the object's
    // one compiled shader.
    ApplyShaderData(object.fragmentShader, object.fragmentUniformData, object.shader.get());
    ApplyShaderData(object.vertexShader, object.vertexUniformData, object.shader.get());
}

// --- Missing assets ---------------------------------------------------------------------

Level::AssetObject* Level::getMissingTexture(const sf::Texture* replacement) {
    static AssetObject missing;
    if (replacement) {
        if (!missing.hasResource()) {
            missing.texture = std::make_unique<sf::Texture>();
            missing.type = ObjectType::Texture;
        }
        if (missing.texture) *missing.texture = *replacement;
        return &missing;
    }
    // Once built or replaced, the same texture is returned without rebuilding it.
    if (missing.texture) return &missing;
    missing.type = ObjectType::Texture;
    // Without a graphics context the asset stays a texture asset with no texture object.
    if (Graphics::isHeadless()) return &missing;
    missing.texture = std::make_unique<sf::Texture>();
    sf::Image image;
    // A 16 x 16 black image with its top-left and bottom-right 8 x 8 quarters magenta; setRepeated
    // lets it tile over any texture rectangle.
    image.create(16, 16, sf::Color::Black);
    for (unsigned x = 0; x < 8; ++x)
        for (unsigned y = 0; y < 8; ++y) {
            image.setPixel(x, y, sf::Color::Magenta);
            image.setPixel(x + 8, y + 8, sf::Color::Magenta);
        }
    missing.texture->loadFromImage(image);
    missing.texture->setRepeated(true);
    return &missing;
}

Level::AssetObject* Level::getMissingFont(const sf::Font* replacement) {
    // Unlike the texture, no default font is built: until a replacement is given, the shared asset
    // has no font and its type stays None.
    static AssetObject missing;
    if (replacement) {
        if (!missing.hasResource()) {
            missing.font = std::make_unique<sf::Font>();
            missing.type = ObjectType::Font;
        }
        if (missing.font) *missing.font = *replacement;
    }
    return &missing;
}

// --- Object -----------------------------------------------------------------------------

bool Level::Object::anyUsed() const {
    // The hitbox is not a kind, so an object with only a hitbox still counts as empty.
    return sprite || tileMap || particleSystem || text || vertexObject || camera || pointLight ||
           directionalLight;
}

const CustomProperty* Level::Object::findProperty(std::string_view name) const {
    for (const CustomProperty& p : properties)
        if (p.name == name) return &p;
    return nullptr;
}

void Level::Object::setProperty(const CustomProperty& p) {
    for (CustomProperty& existing : properties)
        if (existing.name == p.name) {
            existing = p;
            return;
        }
    properties.push_back(p);
}

bool Level::Object::removeProperty(std::string_view name) {
    // Every property with the name is removed, not just the first.
    return std::erase_if(properties, [&](const CustomProperty& p) { return p.name == name; }) != 0;
}

void* Level::Object::getPointer() const {
    // An object has at most one kind set, so the order of these checks only matters for a
    // malformed object.
    if (sprite) return sprite.get();
    if (tileMap) return tileMap.get();
    if (particleSystem) return particleSystem.get();
    if (text) return text.get();
    if (vertexObject) return vertexObject.get();
    if (camera) return camera.get();
    if (pointLight) return pointLight.get();
    if (directionalLight) return directionalLight.get();
    return nullptr;
}

namespace {
template <class T> T* Checked(const std::unique_ptr<T>& p, const char* message) {
    // The message is only logged; the caller still gets null and must check it.
    if (!p) sf::err() << message << std::endl;
    return p.get();
}
} // namespace

sf::Sprite* Level::Object::getSprite() const { return Checked(sprite, "Object not a sprite!"); }
TileMap* Level::Object::getTileMap() const { return Checked(tileMap, "Object not a tilemap!"); }
ParticleSystem* Level::Object::getParticleSystem() const {
    return Checked(particleSystem, "Object not a particle system!");
}
sf::Text* Level::Object::getText() const { return Checked(text, "Object not a text object!"); }
VertexObject* Level::Object::getVertexObject() const {
    return Checked(vertexObject, "Object not a vertex object!");
}
Camera* Level::Object::getCamera() const { return Checked(camera, "Object not a camera!"); }
PointLight* Level::Object::getPointLight() const { return Checked(pointLight, "Object not a point light!"); }
DirectionalLight* Level::Object::getDirectionalLight() const {
    return Checked(directionalLight, "Object not a directional light!");
}

bool Level::Object::UseTileMap(const AssetObject& textureAsset) {
    if (anyUsed()) return false;
    // `transformable` points into the map this object owns, and `texture` at an asset the level
    // must keep alive while the object exists.
    tileMap = std::make_unique<TileMap>(textureAsset.texture.get());
    transformable = tileMap.get();
    texture = &textureAsset;
    type = ObjectType::TileMap;
    return true;
}

bool Level::Object::UseParticleSystem() {
    if (anyUsed()) return false;
    particleSystem = std::make_unique<ParticleSystem>();
    transformable = particleSystem.get();
    type = ObjectType::ParticleSystem;
    return true;
}

// --- Strings and files --------------------------------------------------------------------

bool Level::LoadStr(sf::InputStream& stream, std::string& out) {
    std::uint32_t n = 0;
    // The length is read in the host's byte order.
    if (stream.read(&n, 4) != 4) return false;
    const sf::Int64 size = stream.getSize(), pos = stream.tell();
    // A length beyond what the stream still holds is damage, not a reason to allocate.
    if (size >= 0 && pos >= 0 && n > size - pos) return false;
    out.resize(n);
    return n == 0 || stream.read(out.data(), n) == static_cast<sf::Int64>(n);
}

void Level::SaveStr(std::string& out, const std::string& s) { PutStr(out, s); }

std::filesystem::path Level::ProjectFolder(const std::filesystem::path& levelFile) {
    return levelFile.parent_path() / levelFile.stem();
}

bool Level::loadFromFile(const std::filesystem::path& levelFile) {
    sf::FileInputStream stream;
    // Only the open failure sets the error here; loadFromStream records its own faults.
    if (!stream.open(levelFile.string())) {
        m_loadError = "cannot open the file";
        sf::err() << levelFile.string() << ": " << m_loadError << std::endl;
        return false;
    }
    return loadFromStream(stream, ProjectFolder(levelFile));
}

bool Level::saveToFile(const std::filesystem::path& levelFile, std::string* error) const {
    std::string bytes;
    saveToMemory(bytes);
    return WriteFileAtomically(levelFile, bytes, error);
}

} // namespace rux
