#pragma once
// The level model shared by the editor and games: named objects, the assets they use, and
// the readers, writers and drawing rules of level files.
#include "level/Camera.hpp"
#include "level/Constants.hpp"
#include "level/CustomProperty.hpp"
#include "level/DirectionalLight.hpp"
#include "level/Hitbox.hpp"
#include "level/Layers.hpp"
#include "level/ObjectType.hpp"
#include "level/ParticleSystem.hpp"
#include "level/PointLight.hpp"
#include "level/TileMap.hpp"
#include "level/TileSet.hpp"
#include "level/VertexObject.hpp"
#include <SFML/Graphics/BlendMode.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Font.hpp>
#include <SFML/Graphics/Glsl.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <SFML/Graphics/Sprite.hpp>
#include <SFML/Graphics/Text.hpp>
#include <SFML/Graphics/Texture.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Time.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sf { class InputStream; }

namespace rux {

// A level: named objects drawn in z order and the assets (textures, fonts, shader sources)
// they use. Draw it as any SFML drawable; its transform moves the whole level.
class Level : public sf::Drawable, public sf::Transformable {
public:
    // The uniforms a shader source declares, in declaration order, and how an object's
    // uniform bytes are laid out for them.
    struct Uniforms {
        // A uniform's GLSL type; the number is what level files store.
        enum DataTypes : std::int32_t {
            Bool = 0, Float = 1, Int = 2, Vec2 = 3, Vec3 = 4, Vec4 = 5, IVec2 = 6, IVec3 = 7, IVec4 = 8,
        };
        // Bytes one value of `type` occupies in an object's uniform data (0 for unknown codes).
        static std::uint32_t SizeOf(std::int32_t type);

        // Sets uniform names[index] on `shader` from the value at `data`.
        void setUniform(unsigned index, const void* data, sf::Shader* shader) const;

        std::vector<DataTypes> types; // the type of each uniform
        std::vector<std::string> names; // the name of each uniform
        std::uint32_t totalSize = 0;    // bytes of one object's values for all of them
    };

    // The outline an object is drawn with; an editor marks what is selected or under the mouse.
    enum class Outline : std::uint8_t { None, Hovered, Selected };

    // One file the level uses: a texture, a font or a shader source.
    struct AssetObject {
        std::unique_ptr<sf::Texture> texture;   // set for texture assets
        std::unique_ptr<sf::Font> font;         // set for font assets
        std::filesystem::path path;             // relative to the project folder
        std::unique_ptr<Uniforms> uniforms;     // set for shader assets
        ObjectType type = ObjectType::None;     // Texture, Font, VertexShader or FragmentShader
        std::string source;                     // a shader's text as last read
        // A texture's filtering as its level file stored it. Headless readers create no texture
        // and keep the flags here, so that what they save or export still carries them.
        bool smooth = false;   // drawn with linear filtering
        bool repeated = false; // repeats beyond its edges

        // Whether it holds a texture, font or uniform list already.
        bool hasResource() const { return texture || font || uniforms; }
        // The texture's own flags when there is a texture, else the stored ones.
        bool isSmooth() const { return texture ? texture->isSmooth() : smooth; }
        // The same for the repeat flag.
        bool isRepeated() const { return texture ? texture->isRepeated() : repeated; }
    };

    // One named object: exactly one of the kind members below is set (none for an empty
    // entry), with its shader, uniform values, z order, visibility and blend mode.
    class Object : public sf::Drawable {
    public:
        // An empty object of no kind.
        Object() = default;
        // Objects move but do not copy (the editor copies them member by member).
        Object(Object&&) noexcept = default;
        Object& operator=(Object&&) noexcept = default;
        ~Object() override = default;

        // Whether one of the kind members is set.
        bool anyUsed() const;
        // The set kind member, as an untyped pointer; null when there is none.
        void* getPointer() const;
        // Each writes "Object not a ...!" to sf::err() when the object is of another kind.
        sf::Sprite* getSprite() const;               // null for any other kind
        TileMap* getTileMap() const;                 // null for any other kind
        ParticleSystem* getParticleSystem() const;   // null for any other kind
        sf::Text* getText() const;                   // null for any other kind
        VertexObject* getVertexObject() const;       // null for any other kind
        Camera* getCamera() const;                   // null for any other kind
        PointLight* getPointLight() const;           // null for any other kind
        DirectionalLight* getDirectionalLight() const; // null for any other kind

        // Makes an empty object a 5 x 5 tile map on `textureAsset`; false when it already has a kind.
        bool UseTileMap(const AssetObject& textureAsset);
        // Makes an empty object a particle system with the default settings; false when it
        // already has a kind.
        bool UseParticleSystem();

        // Local rectangle the selection outline surrounds; false for objects without one.
        bool getOutlineRect(sf::FloatRect& rect) const;
        // Draws three one-pixel strips around getOutlineRect, in the object's space: yellow
        // for Outline::Selected, orange for Outline::Hovered, nothing for Outline::None.
        void drawOutline(sf::RenderTarget& target, sf::RenderStates states, Outline outline) const;

        // The custom property called `name`, or null.
        const CustomProperty* findProperty(std::string_view name) const;
        // Replaces the property of the same name, or appends `p` when there is none.
        void setProperty(const CustomProperty& p);
        // Removes the property called `name`; false when there was none.
        bool removeProperty(std::string_view name);

        std::unique_ptr<sf::Sprite> sprite;                 // kind Sprite
        std::unique_ptr<TileMap> tileMap;                   // kind TileMap
        std::unique_ptr<ParticleSystem> particleSystem;     // kind ParticleSystem
        std::unique_ptr<sf::Text> text;                     // kind Text
        std::unique_ptr<VertexObject> vertexObject;         // kind VertexObject
        std::unique_ptr<Camera> camera;                     // kind Camera (never drawn)
        std::unique_ptr<PointLight> pointLight;             // kind PointLight
        std::unique_ptr<DirectionalLight> directionalLight; // kind DirectionalLight
        std::unique_ptr<Hitbox> hitbox;                     // collision shapes, in the object's space
        sf::Transformable* transformable = nullptr;         // the kind member's transform; null for cameras
        const AssetObject* texture = nullptr;               // texture asset of a sprite, tile map or particle system
        const AssetObject* font = nullptr;                  // font asset of a text
        std::unique_ptr<sf::Shader> shader;                 // compiled from the two shader assets
        std::vector<std::uint8_t> fragmentUniformData;      // values of the fragment stage's uniforms
        std::vector<std::uint8_t> vertexUniformData;        // values of the vertex stage's uniforms
        ObjectType type = ObjectType::None;                 // which kind member is set
        std::int8_t zOrder = 0;                             // layer: higher draws on top
        bool visible = true;                                // hidden objects draw nothing
        sf::BlendMode blendMode = c_blendModes[c_defaultBlendIndex]; // how it blends with what is below
        const AssetObject* vertexShader = nullptr;          // vertex stage asset, or null
        const AssetObject* fragmentShader = nullptr;        // fragment stage asset, or null
        sf::Glsl::Vec4 color{0.f, 0.f, 0.f, 0.f};           // the colour the editor shows, 0..1 per channel
        std::vector<CustomProperty> properties;             // the game's own data, in the order they were added

    protected:
        void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
    };

    // An empty level.
    Level() = default;
    // Levels move but do not copy.
    Level(Level&&) = default;
    Level& operator=(Level&&) = default;
    // Destroys the objects before the assets they point at.
    ~Level() override;

    // Reads a level file ("#1.10", "#1.9", "#1.8", "#1.7", or the older "#1.6", "#1.5", "#1.4") into this level,
    // adding to what it holds. Asset files are opened at folder / path. A file that is not a
    // level, or is truncated or corrupt, gives false and a line on sf::err(); the records
    // read completely before the fault stay.
    bool loadFromStream(sf::InputStream& stream, const std::filesystem::path& folder);
    // Reads L/N.rux with assets from its project folder L/N.
    bool loadFromFile(const std::filesystem::path& levelFile);
    // The message of the last failed load, for tools and dialogs ("" after a good one).
    const std::string& getLoadError() const { return m_loadError; }
    // L/N.rux -> L/N: the folder that asset paths of the level are relative to.
    static std::filesystem::path ProjectFolder(const std::filesystem::path& levelFile);

    // The complete image of the level; same level, same bytes. The tag is "#1.7" unless a tile
    // map has cell flags or an object has custom properties, which need "#1.8", the level
    // has layers, which need "#1.9", or tile data, which needs "#1.10".
    void saveToMemory(std::string& out) const;
    // Whether the level needs "#1.8" or later to be saved whole.
    bool usesNewestVersion() const;
    // The tag saveToMemory writes for the level as it is.
    const std::string& versionTag() const;
    // Writes the image to L/N.rux, replacing the file only once the whole image is written;
    // false (with the reason in `error` when given) when it cannot be written.
    bool saveToFile(const std::filesystem::path& levelFile, std::string* error = nullptr) const;
    // Appends the JSON export of the level.
    void saveJSON(std::string& out) const;

    // Reads a string stored as a 4-byte length and its bytes; false when the stream ends first.
    static bool LoadStr(sf::InputStream& stream, std::string& out);
    // Appends `s` as a 4-byte length and its bytes.
    static void SaveStr(std::string& out, const std::string& s);
    // Sets every uniform of the object's shader from its stored values.
    static void ApplyUniforms(const Object& object);
    // The shared stand-in for textures that could not be loaded (a magenta check), made a copy
    // of `replacement` when one is given.
    static AssetObject* getMissingTexture(const sf::Texture* replacement = nullptr);
    // The shared stand-in for fonts that could not be loaded, likewise.
    static AssetObject* getMissingFont(const sf::Font* replacement = nullptr);

    // The tile set of a tile map object's atlas, or null when the atlas has none.
    const TileSet* tileSetOf(const Object& tileMapObject) const;
    // Moves every tile animation on by `step`; true when some tile now shows another frame.
    // All cells showing one animated tile change together.
    bool advanceAnimations(sf::Time step);
    // Puts the tile animations where they are `ms` milliseconds after the start.
    void setAnimationTime(std::uint64_t ms);
    // Milliseconds the tile animations have run.
    std::uint64_t animationTime() const { return m_animationUs / 1000; }
    // Milliseconds until some tile next shows another frame; 0 when no tile is animated.
    std::uint64_t untilNextFrame() const;

    // How one file version differs from the current one (defined beside the reader).
    struct Format;

    std::map<std::string, Object> objects;               // by name
    std::map<std::filesystem::path, AssetObject> assets; // by path relative to the project folder
    bool assetsMissing = false;                          // a load replaced an asset by a stand-in
    LayerTable layers;                                   // names and settings of z orders; empty draws as before
    TileSets tileSets;                                   // data of atlas cells, by the atlas's asset path

    // Objects in drawing order (z ascending, then name), re-sorted only when the sequence of
    // objects or their z orders changed since the last call.
    const std::vector<const Object*>& drawOrder() const;
    // Scratch vertices for the drawer's sprite runs, kept so that a frame allocates nothing.
    std::vector<sf::Vertex>& batchVertices() const { return m_batch; }
    // Draws the level as draw does, each object with the outline `outline` gives it (none when
    // it is empty): how an editor marks what is selected or under the mouse.
    void drawOutlined(sf::RenderTarget& target, sf::RenderStates states,
                      const std::function<Outline(const Object&)>& outline) const;
    // Points every tile map at the frames its atlas's animations show now; drawing does this first.
    void showAnimationFrames() const;

protected:
    // Draws the visible objects in z order, then name order, culling those outside the view
    // and submitting runs of plain sprites together (see LevelDrawer). Objects of a hidden layer
    // are skipped; the others get their layer's offset, parallax, opacity and tint.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    bool loaderv153(sf::InputStream& stream, const std::filesystem::path& folder);
    bool loaderv162(sf::InputStream& stream, const std::filesystem::path& folder);
    bool readLevel(sf::InputStream& stream, const std::filesystem::path& folder, const Format& format);

    mutable std::vector<std::pair<const Object*, std::int8_t>> m_drawKey;
    mutable std::vector<const Object*> m_drawOrder;
    mutable std::vector<sf::Vertex> m_batch;
    std::string m_loadError;
    std::uint64_t m_animationUs = 0;
    mutable bool m_framesShown = false; // some tile map was given an animation's frames
};

} // namespace rux
