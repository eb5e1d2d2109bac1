/*
 * Reads and writes the conflicts side file. Its content is a JSON object with a `conflicts` array
 * and a `theirs` string, which holds the other level's bytes as text of 64 symbols plus '='
 * padding. ParseConflictFile checks that shape, decodes `theirs` and turns each usable entry into
 * a MergeConflict. ConflictFileText builds the JSON by joining strings, and WriteConflictFile
 * hands it to the atomic writer.
 */
#include "app/compare/ConflictFile.hpp"

#include "level/AtomicFile.hpp"
#include "level/FileIO.hpp"

#include <nlohmann/json.hpp>

#include <cstdint>

namespace rux {
namespace {

const char c_digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each symbol adds 6 bits, and a byte is written once 8 have gathered: four symbols give 24 bits,
// or 3 bytes; two symbols and "==" give 12 bits, or one byte, with 4 bits left unused. `value`
// keeps shifting left, but only its low bits are read.
bool FromBase64(const std::string& text, std::string& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    unsigned value = 0;
    int bits = 0;
    std::size_t end = text.size();
    while (end > 0 && text[end - 1] == '=') --end;
    // The text length must be a multiple of four, with at most two padding characters.
    if (text.size() % 4 != 0 || text.size() - end > 2) return false;
    for (std::size_t i = 0; i < end; ++i) {
        // Searching only the first 64 characters leaves out the terminating null, so any other
        // character, '=' in the middle included, fails.
        const char* at = std::char_traits<char>::find(c_digits, 64, text[i]);
        if (!at) return false;
        value = (value << 6) | static_cast<unsigned>(at - c_digits);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += static_cast<char>((value >> bits) & 0xFF);
        }
    }
    return true;
}

// Every 3 bytes become 4 symbols. A leftover of 2 or 4 bits is shifted up to fill a last symbol,
// and '=' pads to a multiple of four: one byte gives two symbols and "==".
std::string ToBase64(const std::string& bytes) {
    std::string out;
    unsigned value = 0;
    int bits = 0;
    for (const char c : bytes) {
        // The cast keeps a negative char from spreading sign bits into `value`.
        value = (value << 8) | static_cast<std::uint8_t>(c);
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += c_digits[(value >> bits) & 63];
        }
    }
    if (bits > 0) out += c_digits[(value << (6 - bits)) & 63];
    while (out.size() % 4 != 0) out += '=';
    return out;
}

} // namespace

// The suffix goes after the whole name, extension included: level.rux gives level.rux.conflicts.
std::filesystem::path ConflictFilePath(const std::filesystem::path& levelFile) {
    return std::filesystem::path(levelFile.string() + ".conflicts");
}

bool ReadConflictFile(const std::filesystem::path& file, ConflictFile& out, std::string& error) {
    std::string bytes;
    return ReadWholeFile(file, bytes, &error) && ParseConflictFile(bytes, out, error);
}

bool ParseConflictFile(const std::string& bytes, ConflictFile& out, std::string& error) {
    // With exceptions off, malformed JSON gives a discarded value instead of throwing.
    const nlohmann::json doc = nlohmann::json::parse(bytes, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("conflicts") || !doc["conflicts"].is_array() ||
        !doc.contains("theirs") || !doc["theirs"].is_string()) {
        error = "not a conflicts file of rux-level merge";
        return false;
    }
    if (!FromBase64(doc["theirs"].get<std::string>(), out.theirs)) {
        error = "their version of the level is damaged";
        return false;
    }
    // The list is cleared only once the header and their level have been read.
    out.conflicts.clear();
    const auto text = [](const nlohmann::json& o, const char* key) {
        // A missing or wrongly typed key reads as an empty string, and in `number` below as 0; a
        // negative number also reads as 0.
        return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
    };
    const auto number = [](const nlohmann::json& o, const char* key) -> std::uint32_t {
        return o.contains(key) && o[key].is_number_unsigned() ? o[key].get<std::uint32_t>() : 0u;
    };
    for (const nlohmann::json& c : doc["conflicts"]) {
        if (!c.is_object()) continue;
        MergeConflict m;
        m.object = text(c, "object");
        m.theirsName = text(c, "theirs_name");
        m.field = text(c, "field");
        m.ours = text(c, "ours");
        m.theirs = text(c, "theirs");
        if (m.field == "cells") {
            m.cells = CellRect{number(c, "x"), number(c, "y"), number(c, "width"), number(c, "height"),
                               number(c, "ours_cell"), number(c, "theirs_cell")};
            // A rectangle past any map a level may hold is damage, not a conflict to resolve.
            if (m.cells.width > 65536 || m.cells.height > 65536) continue;
        }
        // An entry without a field names nothing to resolve, so it is dropped.
        if (!m.field.empty()) out.conflicts.push_back(std::move(m));
    }
    return true;
}

std::string ConflictFileText(const std::string& level, const ConflictFile& content) {
    // The encoded level uses only the 64 symbols and '=', so it needs no quoting, while the level
    // name goes through JsonQuote.
    return "{\"level\":" + JsonQuote(level) + ",\"conflicts\":" + ConflictJson(content.conflicts) + ",\"theirs\":\"" +
           ToBase64(content.theirs) + "\"}\n";
}

bool WriteConflictFile(const std::filesystem::path& file, const std::filesystem::path& levelFile,
                       const ConflictFile& content, std::string& error) {
    // Only the level's file name is stored, not its folder.
    return WriteFileAtomically(file, ConflictFileText(levelFile.filename().string(), content), &error);
}

} // namespace rux
