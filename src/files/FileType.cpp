/*
 * Maps a folder entry's name to its FileType and icon cell through the extension table's kind
 * code, and locates an icon cell on the sheet.
 */
#include "files/FileType.hpp"

#include "editor/Constants.hpp"

#include <cctype>
#include <string>

namespace rux {

namespace {
// Kind codes of the extension table (text 2 to Lua script 11) to entry kinds.
constexpr FileType c_typeOfKind[] = {FileType::Text,           FileType::Text,     FileType::Text,
                                     FileType::Image,          FileType::Shader,   FileType::ParticleSystem,
                                     FileType::TileMap,        FileType::Font,     FileType::Package,
                                     FileType::GeneratorFrame, FileType::GeneratorVideo, FileType::LuaScript};
constexpr int c_plainFileIcon = 1;
} // namespace

EntryKind EntryKindOf(std::string_view fileName, bool folder) {
    if (folder)
        return {FileType::Folder, 0};
    const std::size_t dot = fileName.rfind('.');
    std::string extension;
    // The extension keeps its dot and is lowercased; a name starting with its only dot, such as
    // ".hidden", has no extension.
    if (dot != std::string_view::npos && dot > 0)
        for (const char c : fileName.substr(dot))
            extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const int kind = FileKindOf(extension);
    // Codes below 2 or past the table fall back to the plain icon, so slots 0 and 1 are never
    // read.
    if (kind < 2 || kind >= static_cast<int>(std::size(c_typeOfKind)))
        return {FileType::Text, c_plainFileIcon};
    return {c_typeOfKind[kind], kind};
}

sf::IntRect IconRect(int cell) {
    // Cell 5 lies in column 1, row 1: the rect starts at (100, 100).
    return {c_iconCellSize * (cell % 4), c_iconCellSize * (cell / 4), c_iconCellSize, c_iconCellSize};
}

} // namespace rux
