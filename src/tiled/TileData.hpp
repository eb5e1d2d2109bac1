#pragma once
// The cell data of Tiled tile layers and chunks: CSV text, or base64 of little-endian 32-bit
// global ids, raw or compressed with zlib, gzip or zstd.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tiled {

// Decodes `count` global ids. `encoding` is "csv" or "base64"; `compression` "", "zlib",
// "gzip" or "zstd" (base64 only). False with `error` set when the text is not exactly `count`
// ids in that form.
bool DecodeTileData(std::string_view text, std::string_view encoding, std::string_view compression,
                    std::size_t count, std::vector<std::uint32_t>& out, std::string& error);

// Standard base64 without line breaks; `ok` false on any other character or a bad length.
std::string DecodeBase64(std::string_view text, bool& ok);
std::string EncodeBase64(std::string_view bytes);

// Rows of `width` ids separated by commas, one row per line, as Tiled writes them.
std::string EncodeCsv(const std::vector<std::uint32_t>& gids, std::uint32_t width);

} // namespace tiled
