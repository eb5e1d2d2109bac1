#pragma once
// What the files panel makes of a folder entry: its kind (FileType, which the drag payload
// carries to the main view) and its icon on the icon sheet "Res/FileIcons.png".
#include <SFML/Graphics/Rect.hpp>

#include <cstdint>
#include <string_view>

namespace rux {

// The files panel's entry kinds.
enum class FileType : std::int32_t {
    Folder = 0,
    Image = 1,
    Shader = 2,
    ParticleSystem = 3,
    TileMap = 4,
    Text = 5,
    Font = 6,
    Package = 7,
    GeneratorFrame = 8,
    GeneratorVideo = 9,
    LuaScript = 10,
};

struct EntryKind {
    FileType type = FileType::Folder;
    int icon = 0;  // cell of the icon sheet
};

// Folders use icon cell 0. A file takes the kind code k of its extension (any letter case)
// from the extension table: FileType from k, icon cell k. A file of an unknown extension shows
// the plain file icon (cell 1) and is handled like a text file: the editor does not open it.
EntryKind EntryKindOf(std::string_view fileName, bool folder);

// The icon sheet is a grid of 100 x 100 pixel cells, four to a row.
inline constexpr int c_iconCellSize = 100;
sf::IntRect IconRect(int cell);

} // namespace rux
