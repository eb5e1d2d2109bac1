// Primitive type, GPU buffer flag and the vertices of vertex objects.
#include "script/LuaApi.hpp"

#include "level/Graphics.hpp"

namespace rux::LuaApi {
namespace {

// Vertices one object may hold when a script sizes it.
constexpr std::int64_t c_maxVertices = 1'000'000;

// Null for other object types after NotA. Getters then push zeros and setters do nothing.
VertexObject* VerticesOf(lua_State* L, const Level::Object& o) {
    if (!o.vertexObject) NotA(L, "vertex object");
    return o.vertexObject.get();
}

// The vertex at `index`, or null when the index is not one of the object's.
sf::Vertex* At(VertexObject* vo, std::int64_t index) {
    // Covers both a missing vertex object and an index outside 0..count-1, so callers test one
    // pointer. With 3 vertices, index 3 or -1 gives null.
    if (!vo || index < 0 || index >= static_cast<std::int64_t>(vo->vertices.getVertexCount())) return nullptr;
    return &vo->vertices[static_cast<std::size_t>(index)];
}

// Needs both the object's flag and the platform's support. Only Upload in this code consults it.
bool GpuInUse(const VertexObject& vo) { return vo.useGpuBuffer && Graphics::vertexBuffersAvailable(); }

int GetPrimitive(lua_State* L) {
    const VertexObject* vo = VerticesOf(L, Target(L));
    return Push(L, {vo ? static_cast<double>(vo->vertices.getPrimitiveType()) : 0.0});
}

int GetBuffer(lua_State* L) {
    const VertexObject* vo = VerticesOf(L, Target(L));
    // Reports the stored flag only. It can read 1 where vertex buffers are unavailable, and in
    // that case Upload does nothing.
    return Push(L, {vo && vo->useGpuBuffer ? 1.0 : 0.0});
}

int GetBounds(lua_State* L) {
    const VertexObject* vo = VerticesOf(L, Target(L));
    // The bounds enclose the positions of all vertices. An empty array gives a zero rectangle, as
    // does a non-vertex object.
    const sf::FloatRect r = vo ? vo->vertices.getBounds() : sf::FloatRect();
    return Push(L, {r.left, r.top, r.width, r.height});
}

int GetCount(lua_State* L) {
    const VertexObject* vo = VerticesOf(L, Target(L));
    return Push(L, {vo ? static_cast<double>(vo->vertices.getVertexCount()) : 0.0});
}

int SetPrimitive(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t type = CheckInt(L, 2);
    // Codes outside 0..5 are kept for saving and drawn as triangles.
    if (VertexObject* vo = VerticesOf(L, o)) vo->setPrimitiveCode(static_cast<std::int32_t>(type));
    return 0;
}

int SetBuffer(lua_State* L) {
    Level::Object& o = Changed(L);
    // Any nonzero integer turns the GPU buffer flag on. Setting the flag uploads nothing here.
    const bool on = CheckInt(L, 2) != 0;
    if (VertexObject* vo = VerticesOf(L, o)) vo->useGpuBuffer = on;
    return 0;
}

int GetPosition(lua_State* L) {
    const Level::Object& o = Target(L);
    const std::int64_t index = CheckInt(L, 2);
    const sf::Vertex* v = At(VerticesOf(L, o), index);
    // An out-of-range index, or a non-vertex object, reads as 0, 0 instead of failing.
    return v ? Push(L, {v->position.x, v->position.y}) : Push(L, {0, 0});
}

int GetColor(lua_State* L) {
    const Level::Object& o = Target(L);
    const std::int64_t index = CheckInt(L, 2);
    const sf::Vertex* v = At(VerticesOf(L, o), index);
    // The fallback is opaque black, which differs from the white colour of a vertex added by
    // Append.
    const sf::Color c = v ? v->color : sf::Color(0, 0, 0, 255);
    return Push(L, {static_cast<double>(c.r), static_cast<double>(c.g), static_cast<double>(c.b),
                    static_cast<double>(c.a)});
}

int GetTexCoords(lua_State* L) {
    const Level::Object& o = Target(L);
    const std::int64_t index = CheckInt(L, 2);
    const sf::Vertex* v = At(VerticesOf(L, o), index);
    return v ? Push(L, {v->texCoords.x, v->texCoords.y}) : Push(L, {0, 0});
}

// One setter serves position and texture coordinates through a pointer to the vertex member. A bad
// index is ignored after both floats are read.
template <sf::Vector2f sf::Vertex::*Member> int SetPair(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t index = CheckInt(L, 2);
    const float x = CheckFloat(L, 3), y = CheckFloat(L, 4);
    if (sf::Vertex* v = At(VerticesOf(L, o), index)) v->*Member = {x, y};
    return 0;
}

int SetColor(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t index = CheckInt(L, 2);
    sf::Uint8 c[4];
    // Each channel keeps its low 8 bits, so 256 becomes 0 and 511 becomes 255.
    for (int i = 0; i < 4; ++i) c[i] = static_cast<sf::Uint8>(static_cast<std::uint64_t>(CheckInt(L, 3 + i)));
    if (sf::Vertex* v = At(VerticesOf(L, o), index)) v->color = {c[0], c[1], c[2], c[3]};
    return 0;
}

int Append(lua_State* L) {
    Level::Object& o = Changed(L);
    VertexObject* vo = VerticesOf(L, o);
    if (!vo) return 0;
    // Appending is refused once the count has reached c_maxVertices. The message names the count
    // the append would have made, 1000001.
    if (static_cast<std::int64_t>(vo->vertices.getVertexCount()) >= c_maxVertices) {
        Report(L) << "Invalid vertex count: " << c_maxVertices + 1 << " (0 to " << c_maxVertices << ")" << std::endl;
        Fail(L);
    }
    // Adds a default vertex: position and texture coordinates 0, 0 and a white colour.
    vo->vertices.append(sf::Vertex());
    return 0;
}

int Clear(lua_State* L) {
    Level::Object& o = Changed(L);
    if (VertexObject* vo = VerticesOf(L, o)) vo->vertices.clear();
    return 0;
}

int Resize(lua_State* L) {
    Level::Object& o = Changed(L);
    const std::int64_t count = CheckInt(L, 2);
    VertexObject* vo = VerticesOf(L, o);
    if (!vo) return 0;
    // The range is inclusive, 0 to 1000000. Resizing keeps the existing vertices up to the new
    // count and adds default ones beyond it.
    if (count < 0 || count > c_maxVertices) {
        Report(L) << "Invalid vertex count: " << count << " (0 to " << c_maxVertices << ")" << std::endl;
        Fail(L);
    }
    vo->vertices.resize(static_cast<std::size_t>(count));
    return 0;
}

int Upload(lua_State* L) {
    Level::Object& o = Changed(L);
    // Update runs only when the flag is on and vertex buffers are available; otherwise the call
    // does nothing.
    if (VertexObject* vo = VerticesOf(L, o); vo && GpuInUse(*vo)) vo->Update();
    return 0;
}

// The help text for rux_vxo_upd asks scripts to call it after changes, because the vertex setters
// here do not upload anything themselves.
constexpr Function c_functions[] = {
    {"rux_vxo_gprt", Guard<GetPrimitive>, "int rux_vxo_gprt(string name);", "get primitive type"},
    {"rux_vxo_gbuf", Guard<GetBuffer>, "bool rux_vxo_gbuf(string name);",
     "checks if vertices are in GPU memory (for increased performance)"},
    {"rux_vxo_gbnd", Guard<GetBounds>, "float, float, float, float rux_vxo_gbnd(string name);", "get bounds"},
    {"rux_vxo_gvxc", Guard<GetCount>, "int rux_vxo_gvxc(string name);", "get vertex count"},
    {"rux_vxo_sprt", Guard<SetPrimitive>, "void rux_vxo_sprt(string name, int type);",
     "set primitive type (RUX_Points...)"},
    {"rux_vxo_sbuf", Guard<SetBuffer>, "void rux_vxo_sbuf(string name, bool buffer);", "use GPU memory"},
    {"rux_vxo_gpos", Guard<GetPosition>, "float, float rux_vxo_gpos(string name, int index);", "get vertex position"},
    {"rux_vxo_gcol", Guard<GetColor>, "int, int, int, int rux_vxo_gcol(string name, int index);", "get vertex color"},
    {"rux_vxo_gtex", Guard<GetTexCoords>, "float, float rux_vxo_gtex(string name, int index);",
     "get vertex texture coordinates"},
    {"rux_vxo_spos", Guard<SetPair<&sf::Vertex::position>>, "void rux_vxo_spos(string name, int index, float x, float y);",
     "set vertex position"},
    {"rux_vxo_scol", Guard<SetColor>, "void rux_vxo_scol(string name, int index, int r, int g, int b, int a);",
     "set vertex color"},
    {"rux_vxo_stex", Guard<SetPair<&sf::Vertex::texCoords>>, "void rux_vxo_stex(string name, int index, float x, float y);",
     "set vertex texture coordinates"},
    {"rux_vxo_push", Guard<Append>, "void rux_vxo_push(string name);", "append an empty vertex to the end"},
    {"rux_vxo_clr", Guard<Clear>, "void rux_vxo_clr(string name);", "erase all vertices from the array"},
    {"rux_vxo_resz", Guard<Resize>, "void rux_vxo_resz(string name, int count);", "resize the array"},
    {"rux_vxo_upd", Guard<Upload>, "void rux_vxo_upd(string name);",
     "update all changes in the GPU memory (call after changing vertex data)"},
};

} // namespace

std::span<const Function> VertexFunctions() { return c_functions; }

} // namespace rux::LuaApi
