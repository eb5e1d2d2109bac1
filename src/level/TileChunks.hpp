#pragma once
// The geometry of one tile map, cut into square chunks of c_side x c_side tiles. A chunk's
// six vertices per tile are built when the chunk is first drawn and uploaded to a vertex
// buffer (the CPU copy is then let go); later changes refresh only the tiles asked for. Only
// the chunks that intersect the view are drawn, and a chunk that has not been drawn for
// c_keepDraws draws of its map loses its geometry again.
//
// Vertex positions are in the map's own coordinates, exactly as one array for the whole map
// would hold them, so the pixels do not depend on how the map is cut.
#include "level/GpuBuffer.hpp"

#include <SFML/Graphics/RenderStates.hpp>
#include <SFML/Graphics/Vertex.hpp>
#include <SFML/System/Vector2.hpp>

#include <atomic>
#include <cstdint>
#include <vector>

namespace sf { class RenderTarget; }

namespace rux {

class TileMap;

class TileChunks {
public:
    static constexpr unsigned c_side = 64;
    static constexpr std::uint32_t c_keepDraws = 60;
    // Most chunks one map keeps built at once (128 chunks are about 60 MB of vertices). Chunks
    // in view beyond it are built into a scratch array for each draw and not kept, so a huge
    // map zoomed out to its whole size is slow to draw but does not take gigabytes.
    static constexpr std::uint32_t c_maxKept = 128;

    // Process-wide counts, for tests and benchmarks: chunks holding geometry now, full chunk
    // builds, and tiles refreshed without rebuilding their chunk.
    struct Stats {
        std::atomic<std::int64_t> live{0};
        std::atomic<std::uint64_t> builds{0};
        std::atomic<std::uint64_t> tileRefreshes{0};
        std::atomic<std::uint64_t> unkept{0}; // chunks drawn from scratch, over the budget
    };
    static Stats& stats();
    // The budget of built chunks per map, c_maxKept unless a test lowers it.
    static std::uint32_t& maxKept();

    TileChunks() = default;
    TileChunks(const TileChunks&) = delete;
    TileChunks& operator=(const TileChunks&) = delete;
    ~TileChunks();

    // Every chunk built so far is rebuilt before it is drawn again.
    void markAll();
    // The chunk holding tile (x, y) refreshes that tile before it is drawn again.
    void markTile(unsigned x, unsigned y);
    // Drops all geometry.
    void clear();
    // Brings the chunks built so far up to date with `map`; builds no new ones.
    void update(const TileMap& map);
    // Draws the chunks of `map` that intersect the target's view, or every chunk when `cull`
    // is false, building those that lack geometry. `states` already holds the map's transform
    // and texture.
    void draw(const TileMap& map, sf::RenderTarget& target, const sf::RenderStates& states, bool cull);

private:
    struct Chunk {
        std::vector<sf::Vertex> vertices; // kept only while no vertex buffer holds them
        GpuBuffer buffer;
        std::uint32_t lastDrawn = 0;
        // Tiles to refresh, in the chunk's column-major tile order: [dirtyBegin, dirtyEnd).
        std::uint32_t dirtyBegin = 0, dirtyEnd = 0;
        bool built = false;
        bool stale = false; // the whole chunk is to be rebuilt
    };
    struct Range {
        unsigned x0 = 0, y0 = 0, x1 = 0, y1 = 0; // chunks [x0, x1) x [y0, y1)
    };

    // Fits the grid to the map's tile count; a new count drops all geometry.
    void fit(const TileMap& map);
    bool visibleRange(const TileMap& map, const sf::RenderTarget& target, const sf::Transform& transform,
                      Range& range) const;
    sf::Vector2u tilesOf(unsigned cx, unsigned cy) const;
    void build(const TileMap& map, std::size_t index);
    void drawUnkept(const TileMap& map, std::size_t index, sf::RenderTarget& target, const sf::RenderStates& states);
    void refresh(const TileMap& map, std::size_t index);
    void drop(std::size_t index);
    void dropUnseen();

    std::vector<Chunk> m_chunks;         // column-major: cx * m_grid.y + cy
    std::vector<std::uint32_t> m_built;  // indices of the chunks holding geometry
    sf::Vector2u m_count;                // the map's tile count the grid was made for
    sf::Vector2u m_grid;                 // chunks per axis
    std::uint32_t m_draws = 0;
    std::vector<sf::Vertex> m_scratch;   // vertices on their way to a vertex buffer
};

} // namespace rux
