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
    // How one cell shows its atlas cell, held per cell in `cellFlags`. The three flips are the
    // bits other tile editors write: FlipDiagonal mirrors the cell across its top-left to
    // bottom-right diagonal and is applied first, so the three together give all 8 quarter
    // turns and mirror images. An Empty cell draws nothing whatever its id.
    enum CellFlag : std::uint8_t { FlipHorizontal = 1, FlipVertical = 2, FlipDiagonal = 4, Empty = 8 };
    // The bits of CellFlag; others are dropped when set.
    static constexpr std::uint8_t c_cellFlagMask = 15;

    // Creates a 5 x 5 map of tile 0 on `texture`.
    explicit TileMap(const sf::Texture& texture);
    // Without a texture (headless readers); the atlas is then treated as 65535 cells wide.
    explicit TileMap(const sf::Texture* texture = nullptr);
    // A copy holds the same tiles and settings; it builds its own geometry when drawn.
    TileMap(const TileMap& other);
    TileMap& operator=(const TileMap& other);
    ~TileMap() override;

    // Makes `tiles` and `cellFlags` count.x columns of count.y cells (each axis capped at
    // c_maxTileCount), keeping the cells both sizes share, and requests a full rebuild.
    void ResizeBuffer();
    // Applies `flags` and the tiles changed by setTile to the geometry built so far. Drawing
    // does this by itself; parts of the map not yet seen are built when they first are.
    void DrawUpdate() const;
    // Changes one tile and clears its cell flags; only the chunk holding it is refreshed.
    // Out-of-range cells are ignored.
    void setTile(unsigned x, unsigned y, std::uint16_t id);
    // Changes one tile's id and its CellFlag bits together.
    void setTile(unsigned x, unsigned y, std::uint16_t id, std::uint8_t cellFlags);
    // The CellFlag bits of one cell; 0 out of range.
    std::uint8_t getTileFlags(unsigned x, unsigned y) const;
    // Whether any cell has a CellFlag bit set (files then store the flags).
    bool hasCellFlags() const;
    // Atlas cells per row for the current texture, cell size and gap (at least 1).
    std::uint16_t tilesPerRow() const;
    // Atlas cells that start inside the texture; ids from this one on draw nothing. 65536
    // without a texture.
    std::uint32_t atlasCellCount() const;

    // The atlas cell that tile `id` shows now: another one while its animation plays.
    std::uint16_t shownCell(std::uint16_t id) const { return id < m_shown.size() ? m_shown[id] : id; }
    // Makes ids show other cells, entry `id` for tile `id` (ids past the end show themselves);
    // the level sets this from its animations before drawing. Geometry is refreshed only when
    // the table changes.
    void showCells(std::vector<std::uint16_t> shown) const;

    // Tile files: ".tlm" ("TLM001" magic, or "TLM002" when cells carry flags) or the older
    // ".tmap" without a magic. Import replaces count, ids and flags only when the whole file
    // is valid; otherwise the map stays as it was and `error` (when given) says why.
    bool loadFromFile(const std::filesystem::path& path, std::string* error = nullptr);
    // Reads a tile file image from memory; `withMagic` is false for the ".tmap" layout.
    bool loadFromMemory(std::string_view bytes, bool withMagic, std::string* error = nullptr);
    // Writes the count, ids and (when any is set) cell flags; ".tmap" paths get no magic and
    // cannot hold flags. False, with `error` saying why, when the file cannot be written.
    bool saveToFile(const std::filesystem::path& path, std::string* error = nullptr) const;
    // Appends the tile file image to `out`: "TLM001" when no cell flag is set, else "TLM002".
    // Without the magic the flags are left out.
    void saveToMemory(std::string& out, bool withMagic) const;

    sf::Vector2u count{5, 5};                 // tiles per axis (x columns, y rows)
    sf::Vector2u tileSize{10, 10};            // size of one tile in local units
    sf::Vector2u textureTileSize{16, 16};     // size of one atlas cell in texture pixels
    sf::Color color = sf::Color::White;       // colour of every vertex
    const sf::Texture* texture = nullptr;     // the atlas, not owned
    sf::Vector2u gap{0, 0};                   // pixels between atlas cells, per axis
    mutable std::uint8_t flags = All;         // update requests (Flags), cleared when applied
    std::vector<std::vector<std::uint16_t>> tiles; // tile ids, tiles[x][y]
    // CellFlag bits, cellFlags[x][y], the same shape as `tiles`; raise TexCoords after changing.
    std::vector<std::vector<std::uint8_t>> cellFlags;

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    friend class Level;
    // Draws the chunks in view, or all of them when `shaderMovesVertices` (a vertex shader
    // may place a tile anywhere). Level objects know whether their shader has a vertex stage.
    void drawChunks(sf::RenderTarget& target, sf::RenderStates states, bool shaderMovesVertices) const;
    TileChunks& chunks() const;

    mutable std::unique_ptr<TileChunks> m_chunks;
    mutable std::vector<std::uint16_t> m_shown;
};

} // namespace rux
