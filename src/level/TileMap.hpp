#pragma once
// Object kind 1: a grid of tiles, each one cell of a texture atlas.
#include <SFML/Graphics/Color.hpp>
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sf { class InputStream; class Texture; }

namespace rux {

class Level;
class TileChunks;

// The geometry is kept in square chunks of tiles: a chunk's vertices are built, and uploaded
// to the graphics card, when the chunk first comes into view or after its tiles change, and
// only the chunks inside the view are drawn. Chunks that have not been seen for a while are
// dropped again, so memory follows what is on screen rather than the size of the map.
class TileMap : public sf::Transformable, public sf::Drawable {
public:
    // Update requests held in `flags`: raise them after changing members directly.
    enum Flags : std::uint8_t { Positions = 1, Colors = 2, TexCoords = 4, All = 7 };

    // Creates a 5 x 5 map of tile 0 on `texture`.
    explicit TileMap(const sf::Texture& texture);
    // Without a texture (headless readers); the atlas is then treated as 65535 cells wide.
    explicit TileMap(const sf::Texture* texture = nullptr);
    // A copy holds the same tiles and settings; it builds its own geometry when drawn.
    TileMap(const TileMap& other);
    TileMap& operator=(const TileMap& other);
    ~TileMap() override;

    // Makes `tiles` count.x columns of count.y ids (each axis capped at c_maxTileCount), keeping
    // the ids both sizes share, and requests a full rebuild.
    void ResizeBuffer();
    // Applies `flags` and the tiles changed by setTile to the geometry built so far. Drawing
    // does this by itself; parts of the map not yet seen are built when they first are.
    void DrawUpdate() const;
    // Changes one tile; only the chunk holding it is refreshed. Out-of-range cells are ignored.
    void setTile(unsigned x, unsigned y, std::uint16_t id);
    // Atlas cells per row for the current texture, cell size and gap (at least 1).
    std::uint16_t tilesPerRow() const;

    // Tile files: ".tlm" ("TLM001" magic) or the older ".tmap" without it. Import replaces
    // count and ids only when the whole file is valid; otherwise the map stays as it was and
    // `error` (when given) says why.
    bool loadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
    // Reads a tile file image from memory; `withMagic` is false for the ".tmap" layout.
    bool loadFromMemory(std::string_view bytes, bool withMagic, std::string* error = nullptr);
    // Writes the count and ids; ".tmap" paths get no magic. False when the file cannot be written.
    bool saveToFile(const std::filesystem::path& path) const;
    // Appends the tile file image to `out`.
    void saveToMemory(std::string& out, bool withMagic) const;

    sf::Vector2u count{5, 5};                 // tiles per axis (x columns, y rows)
    sf::Vector2u tileSize{10, 10};            // size of one tile in local units
    sf::Vector2u textureTileSize{16, 16};     // size of one atlas cell in texture pixels
    sf::Color color = sf::Color::White;       // colour of every vertex
    const sf::Texture* texture = nullptr;     // the atlas, not owned
    sf::Vector2u gap{0, 0};                   // pixels between atlas cells, per axis
    mutable std::uint8_t flags = All;         // update requests (Flags), cleared when applied
    std::vector<std::vector<std::uint16_t>> tiles; // tile ids, tiles[x][y]

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    friend class Level;
    // Draws the chunks in view, or all of them when `shaderMovesVertices` (a vertex shader
    // may place a tile anywhere). Level objects know whether their shader has a vertex stage.
    void drawChunks(sf::RenderTarget& target, sf::RenderStates states, bool shaderMovesVertices) const;
    TileChunks& chunks() const;

    mutable std::unique_ptr<TileChunks> m_chunks;
};

} // namespace rux
