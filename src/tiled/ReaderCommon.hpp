#pragma once
// What the TMX and JSON readers share: the error they throw inside, colour and number parsing,
// and the finishing steps done on the parsed map whatever its format.
#include "tiled/TiledReader.hpp"
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>

namespace tiled::detail {

// Thrown inside the readers and turned into LoadMap's `error` at the top.
struct ReadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::filesystem::path& file, const std::string& what);

// "#RRGGBB" or "#AARRGGBB", the '#' optional.
bool ParseColour(const std::string& text, Colour& out);
std::string FormatColour(const Colour& c, bool withAlpha);

// Checks and turns a declared count into an unsigned, naming `what` in the error.
std::uint32_t CheckedCount(long long value, std::uint32_t limit, const std::filesystem::path& file, const char* what);

// Checks a signed coordinate against -limit..limit.
int CheckedOffset(long long value, std::uint32_t limit, const std::filesystem::path& file, const char* what);

// Per-load state: the map's folder, the file reader and the external files read so far.
struct Context {
    std::filesystem::path root;      // the map's folder: nothing outside it is read
    FileReader read;
    std::map<std::filesystem::path, Tileset> tilesets;  // external tilesets by resolved path
    std::map<std::filesystem::path, struct Template> templates;
    std::size_t depth = 0;

    // Reads the file `relative` names from folder `base`; fails when outside root or missing.
    std::string Load(const std::filesystem::path& from, const std::filesystem::path& base,
                     const std::string& relative, std::filesystem::path& resolved);
    // Checks that an image the map names is inside root and exists; returns its full path.
    std::filesystem::path Image(const std::filesystem::path& from, const std::filesystem::path& base,
                                const std::string& relative);
};

struct Chunk {
    sf::Vector2i at;
    sf::Vector2u size;
    std::vector<std::uint32_t> gids;
};
// Makes the layer's cells the union of the chunks (empty where none is).
void MergeChunks(Layer& layer, const std::vector<Chunk>& chunks, const std::filesystem::path& file);

// Gives a template's tile its gid in the map, adding the template's tileset when the map
// does not use it yet.
std::uint32_t MapTemplateGid(Map& map, std::uint32_t gid, const Tileset* templateTileset);

// Tiled's count of whole tiles in an atlas side of `length` pixels: the margin is taken off
// once, and the last tile needs no spacing after it.
std::uint32_t TilesAlong(std::uint32_t length, std::uint32_t tile, std::uint32_t margin, std::uint32_t spacing);
// Fills in the columns and tile count an older tileset leaves out, from its image's declared
// size (the import counts again from the image itself).
void DeriveTileCount(Tileset& t);

bool EndsWith(const std::string& text, const char* suffix);

} // namespace tiled::detail

namespace tiled::detail {

struct Template {
    Object object;
    bool hasTileset = false;
    Tileset tileset;            // firstGid as the template file gives it
};

// Format readers: each throws ReadError on bad input.
void ReadTmx(std::string_view text, const std::filesystem::path& file, Context& context, Map& map);
void ReadTmj(std::string_view text, const std::filesystem::path& file, Context& context, Map& map);
Tileset ReadTsx(std::string_view text, const std::filesystem::path& file, Context& context);
Tileset ReadTsj(std::string_view text, const std::filesystem::path& file, Context& context);
Template ReadTx(std::string_view text, const std::filesystem::path& file, Context& context);
Template ReadTj(std::string_view text, const std::filesystem::path& file, Context& context);

// External files by extension (.tsx/.tx XML, .tsj/.tj/.json JSON), read once per load.
Tileset ExternalTileset(Context& context, const std::filesystem::path& from, const std::string& source,
                        std::uint32_t firstGid);
const Template& ExternalTemplate(Context& context, const std::filesystem::path& from, const std::string& source);

// Applies a template's gid to an instance that did not set its own.
void ResolveTemplateGid(Map& map, Object& object, const Template& t, bool instanceHasGid);

} // namespace tiled::detail
