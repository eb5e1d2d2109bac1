// Tiled TMX maps with their TSX tilesets and TX templates, from memory.
#include "tiled_reader.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    return FuzzTiledMap(data, size, false);
}
