/*
 * Decodes and writes the cell data of tile layers. DecodeTileData parses CSV directly, or decodes
 * base64 and then, when asked, inflates zlib or gzip or decompresses zstd before reading every
 * four bytes as one little-endian id. Each path demands exactly `count` ids and sets `error` to a
 * message naming what did not match. The decompressors make room for one byte more than expected,
 * so data that holds too much fails instead of being cut short. EncodeBase64 and EncodeCsv produce
 * the text forms for writing.
 */
#include "TileData.hpp"
#include <zlib.h>
#include <zstd.h>
#include <array>
#include <charconv>
#include <memory>

namespace tiled {
namespace {

// Only these four ASCII characters count as space; they may stand around any id or comma, and
// between base64 digits.
bool IsSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// Reads comma-separated unsigned ids into `out`, failing on anything else, on too many ids or on
// too few. Example: " 1, 2,3," with count 3 gives {1, 2, 3}; "1,,2" fails at the second comma and
// "1 2" fails at the 2.
bool DecodeCsv(std::string_view text, std::size_t count, std::vector<std::uint32_t>& out, std::string& error) {
    out.clear();
    out.reserve(count);
    std::size_t i = 0;
    const std::size_t n = text.size();
    auto skip = [&] { while (i < n && IsSpace(text[i])) ++i; };
    skip();
    while (i < n) {
        std::uint32_t value = 0;
        // from_chars takes no sign for an unsigned type and fails on a value above 4294967295, so
        // "-1", "+1" and "4294967296" all end here as not being tile ids.
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + n, value);
        if (ec != std::errc() || end == text.data() + i) {
            error = "CSV tile data holds something other than tile ids";
            return false;
        }
        // Checked before pushing, so a text of far too many ids stops at the first extra one
        // instead of filling memory.
        if (out.size() == count) {
            error = "CSV tile data holds more than the " + std::to_string(count) + " ids the layer's size asks for";
            return false;
        }
        out.push_back(value);
        i = static_cast<std::size_t>(end - text.data());
        skip();
        if (i < n && text[i] == ',') {
            ++i;
            skip();
            // Only a comma at the very end may be followed by nothing; a comma followed by another
            // comma still fails on the next from_chars.
            if (i == n) break; // a trailing comma, as some tools write
        } else if (i < n) {
            error = "CSV tile data holds something other than tile ids";
            return false;
        }
    }
    // Covers both an empty text (zero ids) and a text cut short.
    if (out.size() != count) {
        error = "CSV tile data holds " + std::to_string(out.size()) + " ids where the layer's size asks for " +
                std::to_string(count);
        return false;
    }
    return true;
}

// Inflates zlib (windowBits 15) or gzip (31) data; exactly `expected` bytes must come out.
bool Inflate(const std::string& in, int windowBits, std::size_t expected, std::string& out) {
    // Returns false when the stream is damaged, ends early, or holds more than `expected` bytes;
    // `out` keeps whatever came out either way.
    z_stream z{};
    if (inflateInit2(&z, windowBits) != Z_OK) return false;
    // One byte of room past `expected`: if the data decompresses to more, that byte fills, the
    // loop stops with the stream unfinished, and the check at the end fails.
    out.resize(expected + 1);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    int status = Z_OK;
    while (status == Z_OK && z.avail_out > 0) status = inflate(&z, Z_NO_FLUSH);
    const std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    out.resize(produced);
    // Both must hold: a stream that finished, and exactly `expected` bytes. Example: 100 ids give
    // expected 400, so 401 bytes of room.
    return status == Z_STREAM_END && produced == expected;
}

bool Unzstd(const std::string& in, std::size_t expected, std::string& out) {
    // The decompression context is freed by the unique_ptr on every return.
    std::unique_ptr<ZSTD_DCtx, size_t (*)(ZSTD_DCtx*)> ctx(ZSTD_createDCtx(), ZSTD_freeDCtx);
    if (!ctx) return false;
    out.resize(expected + 1);
    ZSTD_inBuffer input{in.data(), in.size(), 0};
    ZSTD_outBuffer output{out.data(), out.size(), 0};
    std::size_t status = 1;
    // Stops when all input is consumed or the room of `expected` + 1 bytes is full;
    // decompressStream returns 0 once a frame is complete and flushed.
    while (input.pos < input.size && output.pos < output.size) {
        status = ZSTD_decompressStream(ctx.get(), &output, &input);
        if (ZSTD_isError(status)) return false;
        if (status == 0) break;
    }
    out.resize(output.pos);
    // Needs a frame that ended (status 0) and exactly `expected` bytes; input running out
    // mid-frame leaves status non-zero.
    return status == 0 && output.pos == expected;
}

} // namespace

std::string DecodeBase64(std::string_view text, bool& ok) {
    // Maps each byte to its 6-bit value, or -1 for any character that is not a base64 digit; built
    // once, on the first call.
    static const std::array<int, 256> table = [] {
        std::array<int, 256> t{};
        t.fill(-1);
        const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i) t[static_cast<unsigned char>(digits[i])] = i;
        return t;
    }();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t bits = 0;
    int held = 0, padding = 0;
    std::size_t digits = 0;
    ok = false;
    // '=' counts toward the length check but adds no bits; any digit after an '=' ends decoding
    // with ok false.
    for (char c : text) {
        if (IsSpace(c)) continue;
        if (c == '=') {
            ++padding;
            ++digits;
            continue;
        }
        const int v = table[static_cast<unsigned char>(c)];
        // Returns early with `ok` still false, as set above, and the bytes decoded so far.
        if (v < 0 || padding > 0) return out;
        bits = (bits << 6) | static_cast<std::uint32_t>(v);
        held += 6;
        ++digits;
        // Each digit adds 6 bits and a byte is taken once 8 are held, leaving fewer than 8. Old
        // bits may shift out of the 32, which is harmless since only the low `held` + 8 bits are
        // read.
        if (held >= 8) {
            held -= 8;
            out.push_back(static_cast<char>((bits >> held) & 0xff));
        }
    }
    // The digit count includes the '=' signs, so four symbols of which two are '=' pass and give
    // one byte, while the same two digits without the padding fail.
    ok = digits % 4 == 0 && padding <= 2;
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const std::uint32_t v = (std::uint32_t(std::uint8_t(bytes[i])) << 16) |
                                (std::uint32_t(std::uint8_t(bytes[i + 1])) << 8) | std::uint8_t(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out.push_back(digits[(v >> s) & 63]);
    }
    // The one or two bytes left after whole groups of three: two bytes give three digits and one
    // '=', one byte gives two digits and "==". Example: 4 bytes give 4 digits, then 2 digits and
    // "==", 8 characters in all.
    if (i < bytes.size()) {
        std::uint32_t v = std::uint32_t(std::uint8_t(bytes[i])) << 16;
        if (i + 1 < bytes.size()) v |= std::uint32_t(std::uint8_t(bytes[i + 1])) << 8;
        out.push_back(digits[(v >> 18) & 63]);
        out.push_back(digits[(v >> 12) & 63]);
        out.push_back(i + 1 < bytes.size() ? digits[(v >> 6) & 63] : '=');
        out.push_back('=');
    }
    return out;
}

bool DecodeTileData(std::string_view text, std::string_view encoding, std::string_view compression,
                    std::size_t count, std::vector<std::uint32_t>& out, std::string& error) {
    // CSV is never compressed, so any compression name with it is an error before parsing starts.
    if (encoding == "csv") {
        if (!compression.empty()) {
            error = "CSV tile data cannot be compressed (compression \"" + std::string(compression) + "\")";
            return false;
        }
        return DecodeCsv(text, count, out, error);
    }
    if (encoding != "base64") {
        error = encoding.empty() ? "tile data as XML <tile> elements is not supported; save the map with CSV or Base64"
                                 : "unknown tile data encoding \"" + std::string(encoding) + "\"";
        return false;
    }
    bool ok = false;
    std::string bytes = DecodeBase64(text, ok);
    if (!ok) {
        error = "tile data is not valid base64";
        return false;
    }
    // Every id is four bytes, so a 16 by 16 layer expects 1024 bytes after decoding and
    // decompressing.
    const std::size_t expected = count * 4;
    if (!compression.empty()) {
        std::string raw;
        bool done = false;
        if (compression == "zlib") done = Inflate(bytes, 15, expected, raw);
        else if (compression == "gzip") done = Inflate(bytes, 31, expected, raw);
        else if (compression == "zstd") done = Unzstd(bytes, expected, raw);
        else {
            error = "unknown tile data compression \"" + std::string(compression) + "\"";
            return false;
        }
        if (!done) {
            error = std::string(compression) + " tile data is damaged or does not hold the " + std::to_string(count) +
                    " ids the layer's size asks for";
            return false;
        }
        bytes = std::move(raw);
    }
    // Also the only length check for uncompressed data, which nothing above has compared yet.
    if (bytes.size() != expected) {
        error = "tile data holds " + std::to_string(bytes.size()) + " bytes where the layer's size asks for " +
                std::to_string(expected);
        return false;
    }
    out.resize(count);
    // Little-endian: the bytes 01 00 00 80 give 0x80000001.
    for (std::size_t i = 0; i < count; ++i) {
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + i * 4);
        out[i] = std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
    }
    return true;
}

// Starts with a line break and ends each row of `width` ids with one, the comma staying before the
// break: ids 1 to 6 at width 3 give "\n1,2,3,\n4,5,6\n". A width of 0 puts every id on one line.
std::string EncodeCsv(const std::vector<std::uint32_t>& gids, std::uint32_t width) {
    std::string out;
    out.reserve(gids.size() * 3 + 2);
    out += '\n';
    for (std::size_t i = 0; i < gids.size(); ++i) {
        out += std::to_string(gids[i]);
        if (i + 1 < gids.size()) out += ',';
        if (width && (i + 1) % width == 0) out += '\n';
    }
    return out;
}

} // namespace tiled
