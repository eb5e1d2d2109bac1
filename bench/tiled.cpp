// Import speed of a 1024 x 1024-tile Tiled map (one tile layer, 16 x 16 tiles): reading the
// TMX with CSV or zlib data, building the level and writing its level file image. Headless:
// the atlas is the only image and is read once per import.
#include "tiled/TileData.hpp"
#include "tiled/TiledImport.hpp"
#include "tiled/TiledReader.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;
// Tiles per side; 1024 x 1024 makes 1,048,576 cells.
constexpr unsigned c_side = 1024;

// Writes the atlas and the TMX into one shared temporary folder, replacing them on every call. The
// 128 x 128 atlas holds 8 x 8 = 64 tiles of 16 px, matching tilecount and columns.
fs::path MakeMap(const std::string& encoding) {
    const fs::path dir = fs::temp_directory_path() / "rux-bench-tiled";
    fs::create_directories(dir);
    sf::Image atlas;
    atlas.create(128, 128, sf::Color(90, 140, 200));
    atlas.saveToFile((dir / "atlas.png").string());
    std::vector<std::uint32_t> gids(std::size_t(c_side) * c_side);
    // Addition binds tighter than |, so the id is 1 + (i * 7 % 64), in 1..64. Bit 31 is set on
    // every fifth cell. For example, i = 5 gives 36 | 0x80000000.
    for (std::size_t i = 0; i < gids.size(); ++i) gids[i] = 1 + std::uint32_t(i * 7 % 64) | (i % 5 == 0 ? 0x80000000u : 0);
    std::string data;
    if (encoding == "csv") {
        data = tiled::EncodeCsv(gids, c_side);
    } else {
        // Four bytes per id in memory order, 4 MiB for the whole map.
        std::string raw(gids.size() * 4, '\0');
        std::memcpy(raw.data(), gids.data(), raw.size());
        // compressBound sizes the buffer for the worst case. compress stores the real length in
        // size, and the resize trims to it.
        std::string packed(compressBound(uLong(raw.size())), '\0');
        uLongf size = uLongf(packed.size());
        compress(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()));
        packed.resize(size);
        data = tiled::EncodeBase64(packed);
    }
    const fs::path file = dir / ("big-" + encoding + ".tmx");
    // The width, height, tile size and tileset attributes repeat c_side and the atlas layout
    // above.
    std::ofstream(file) << "<map orientation=\"orthogonal\" width=\"1024\" height=\"1024\" tilewidth=\"16\" tileheight=\"16\">"
                        << "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\" tilecount=\"64\" columns=\"8\">"
                        << "<image source=\"atlas.png\" width=\"128\" height=\"128\"/></tileset>"
                        << "<layer name=\"ground\" width=\"1024\" height=\"1024\"><data encoding=\""
                        << (encoding == "csv" ? "csv\">" : "base64\" compression=\"zlib\">") << data << "</data></layer></map>";
    return file;
}

// The map file is written once before timing. Each iteration then parses it, builds a level and
// saves that level to memory; DoNotOptimize keeps the save from being dropped.
void Import(benchmark::State& state, const std::string& encoding) {
    rux::Graphics::setHeadless(true);
    const fs::path file = MakeMap(encoding);
    for (auto _ : state) {
        tiled::Map map;
        std::string error;
        if (!tiled::LoadMap(file, map, error)) state.SkipWithError(error.c_str());
        rux::Level level;
        tiled::ImportFiles files;
        // The empty braces pass default import options.
        if (!tiled::ImportMap(map, {}, level, files, error)) state.SkipWithError(error.c_str());
        std::string bytes;
        level.saveToMemory(bytes);
        benchmark::DoNotOptimize(bytes.data());
    }
}

// Both benchmarks share Import and differ only in the data encoding.
void BM_ImportCsv1024(benchmark::State& state) { Import(state, "csv"); }
void BM_ImportZlib1024(benchmark::State& state) { Import(state, "zlib"); }
BENCHMARK(BM_ImportCsv1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportZlib1024)->Unit(benchmark::kMillisecond);

} // namespace
