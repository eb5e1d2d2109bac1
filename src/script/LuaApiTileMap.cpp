// Sizes and tile ids of tile maps.
#include "script/LuaApi.hpp"

#include "editor/Scene.hpp"

namespace rux::LuaApi {
namespace {

// Null for other object types after NotA. Callers then push zeros or do nothing.
TileMap* MapOf(lua_State* L, const Level::Object& o) {
    if (!o.tileMap) NotA(L, "tilemap");
    return o.tileMap.get();
}

// One getter serves count, tile size, gap and texture tile size through a pointer to the member. A
// non-tilemap reads as 0, 0.
template <sf::Vector2u TileMap::*Member> int GetPair(lua_State* L) {
    const TileMap* map = MapOf(L, Target(L));
    const sf::Vector2u v = map ? map->*Member : sf::Vector2u();
    return Push(L, {static_cast<double>(v.x), static_cast<double>(v.y)});
}

// Tile sizes, gaps and atlas cell sizes are unsigned; a negative number wraps as it always did.
template <sf::Vector2u TileMap::*Member, std::uint8_t Flag> int SetPair(lua_State* L) {
    Level::Object& o = Changed(L);
    // Both arguments are read before the tilemap check. As an example of the wrap, -1 becomes
    // 4294967295.
    const auto x = static_cast<std::uint32_t>(CheckInt(L, 2)), y = static_cast<std::uint32_t>(CheckInt(L, 3));
    if (TileMap* map = MapOf(L, o)) {
        map->*Member = {x, y};
        // Flag is ORed into map->flags: tile size sets Positions, while gap and texture tile size
        // set TexCoords. Nothing in this code clears it.
        map->flags |= Flag;
    }
    return 0;
}

// Where the cells a function changes are noted, so that the run's undo step compares those
// and not the whole map.
TileChanges& Noted(lua_State* L) {
    std::size_t length = 0;
    // The name is read again from argument 1 and keys the change record. operator[] creates an
    // empty record the first time a name is used.
    const char* name = luaL_checklstring(L, 1, &length);
    return TheScene(L).state.tileChanges[std::string(name, length)];
}

bool InRange(const TileMap& map, std::int64_t x, std::int64_t y) {
    // Tiles are indexed column first, as tiles[x][y], and each column's own length bounds y. The x
    // test comes first, so an out-of-range column is never indexed.
    return x >= 0 && y >= 0 && x < static_cast<std::int64_t>(map.tiles.size()) &&
           y < static_cast<std::int64_t>(map.tiles[static_cast<std::size_t>(x)].size());
}

// Marked noreturn, so callers need no code after it. The what argument names the action in the
// message, for example "get" or "set".
[[noreturn]] void BadCell(lua_State* L, const char* what, std::int64_t x, std::int64_t y) {
    Report(L) << "Failed to " << what << " tile ID at position: " << x << " " << y << std::endl;
    Fail(L);
}

int GetId(lua_State* L) {
    const Level::Object& o = Target(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3);
    const TileMap* map = MapOf(L, o);
    // Non-tilemaps read as id 0, and no range check takes place.
    if (!map) return Push(L, {0});
    if (!InRange(*map, x, y)) BadCell(L, "get", x, y);
    return Push(L, {static_cast<double>(map->tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)])});
}

int SetId(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3), id = CheckInt(L, 4);
    TileMap* map = MapOf(L, o);
    if (!map) return 0;
    if (!InRange(*map, x, y)) BadCell(L, "set", x, y);
    const sf::Vector2u cell(static_cast<unsigned>(x), static_cast<unsigned>(y));
    // The id keeps its low 16 bits, so 70000 is stored as 4464.
    map->setTile(cell.x, cell.y, static_cast<std::uint16_t>(static_cast<std::uint64_t>(id)));
    // The cell is recorded only after the write. A failed range check reports before anything is
    // noted.
    Noted(L).add(cell);
    return 0;
}

int SetFlags(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3), flags = CheckInt(L, 4);
    TileMap* map = MapOf(L, o);
    if (!map) return 0;
    if (!InRange(*map, x, y)) BadCell(L, "set", x, y);
    const auto ux = static_cast<unsigned>(x), uy = static_cast<unsigned>(y);
    // The current id is passed back unchanged so that only the flags change. The flags keep their
    // low 8 bits, so 257 becomes 1.
    map->setTile(ux, uy, map->tiles[ux][uy], static_cast<std::uint8_t>(static_cast<std::uint64_t>(flags)));
    Noted(L).add({ux, uy});
    return 0;
}

int GetFlags(lua_State* L) {
    const Level::Object& o = Target(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3);
    const TileMap* map = MapOf(L, o);
    if (!map) return Push(L, {0});
    if (!InRange(*map, x, y)) BadCell(L, "get", x, y);
    // Flags are read through getTileFlags, not from the tiles array that GetId reads.
    return Push(L, {static_cast<double>(map->getTileFlags(static_cast<unsigned>(x), static_cast<unsigned>(y)))});
}

int Terrain(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3);
    std::size_t length = 0;
    const char* setName = luaL_checklstring(L, 4, &length);
    // A missing, nil or false fifth argument erases terrain; any other value paints.
    const bool paint = lua_toboolean(L, 5) != 0;
    TileMap* map = MapOf(L, o);
    if (!map) return 0;
    if (!InRange(*map, x, y)) BadCell(L, "paint terrain at", x, y);
    const TerrainSet* set = nullptr;
    {
        const std::string name(setName, length);
        set = TheScene(L).state.terrainSets.find(name);
    }
    if (!set) {
        Report(L) << "Unknown terrain set: " << std::string_view(setName, length) << std::endl;
        Fail(L);
    }
    // The change record is passed as a pointer, so PaintTerrain notes the cells it changes in the
    // same record the other setters use.
    PaintTerrain(*map, *set, {static_cast<unsigned>(x), static_cast<unsigned>(y)}, paint, &Noted(L));
    return 0;
}

int SetCount(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t x = CheckInt(L, 2), y = CheckInt(L, 3);
    TileMap* map = MapOf(L, o);
    if (!map) return 0;
    // Both axes are bounded inclusively by c_maxTileCount, and zero is allowed. A non-tilemap has
    // already returned before this check.
    const auto limit = static_cast<std::int64_t>(c_maxTileCount);
    if (x < 0 || y < 0 || x > limit || y > limit) {
        Report(L) << "Invalid tile count: " << x << " " << y << " (0 to " << limit << " per axis)" << std::endl;
        Fail(L);
    }
    map->count = {static_cast<unsigned>(x), static_cast<unsigned>(y)};
    map->ResizeBuffer();
    // Shrinking then growing back to the old size clears cells anywhere.
    Noted(L).addAll();
    return 0;
}

// The four getters and three pair setters are the same two templates instantiated per member. The
// flag help text gives the bit values for rux_tmp_sflg.
constexpr Function c_functions[] = {
    {"rux_tmp_gcnt", Guard<GetPair<&TileMap::count>>, "int, int rux_tmp_gcnt(string name);", "get tile counts per axis"},
    {"rux_tmp_gtsz", Guard<GetPair<&TileMap::tileSize>>, "int, int rux_tmp_gtsz(string name);",
     "get tile sizes per axis"},
    {"rux_tmp_gtgp", Guard<GetPair<&TileMap::gap>>, "int, int rux_tmp_gtgp(string name);", "get texture gaps per axis"},
    {"rux_tmp_gtts", Guard<GetPair<&TileMap::textureTileSize>>, "int, int rux_tmp_gtts(string name);",
     "get texture tile sizes per axis"},
    {"rux_tmp_gtid", Guard<GetId>, "int rux_tmp_gtid(string name, int x, int y);", "get tile id"},
    {"rux_tmp_scnt", Guard<SetCount>, "void rux_tmp_scnt(string name, int x, int y);", "set tile count"},
    {"rux_tmp_stsz", Guard<SetPair<&TileMap::tileSize, TileMap::Positions>>,
     "void rux_tmp_stsz(string name, int x, int y);", "set tile size"},
    {"rux_tmp_stgp", Guard<SetPair<&TileMap::gap, TileMap::TexCoords>>, "void rux_tmp_stgp(string name, int x, int y);",
     "set texture gap"},
    {"rux_tmp_stts", Guard<SetPair<&TileMap::textureTileSize, TileMap::TexCoords>>,
     "void rux_tmp_stts(string name, int x, int y);", "set texture tile size"},
    {"rux_tmp_stid", Guard<SetId>, "void rux_tmp_stid(string name, int x, int y, int id);", "set tile id"},
    {"rux_tmp_sflg", Guard<SetFlags>, "void rux_tmp_sflg(string name, int x, int y, int flags);",
     "set tile flags (1 flip x, 2 flip y, 4 diagonal, 8 empty)"},
    {"rux_tmp_gflg", Guard<GetFlags>, "int rux_tmp_gflg(string name, int x, int y);", "get tile flags"},
    {"rux_tmp_terrain", Guard<Terrain>, "void rux_tmp_terrain(string name, int x, int y, string set, bool paint);",
     "paint or erase terrain (a project set, corner16 or blob47)"},
};

} // namespace

std::span<const Function> TileMapFunctions() { return c_functions; }

} // namespace rux::LuaApi
