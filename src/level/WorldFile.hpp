#pragma once
// A project's world on disk. Project N in folder L keeps its levels' list in L/N.world, a Tiled
// world file (JSON: "maps" with "fileName", "x", "y", "width", "height", file names relative to
// L). A project without that file is a world of one level, L/N.rux, named N. Levels added
// later live under L/N/levels/ (NAME.rux with its side file NAME.led); every level takes its
// assets from the project folder L/N.
#include "level/World.hpp"
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace rux {

// The world file of project folder L/N: L/N.world.
std::filesystem::path WorldFilePath(const std::filesystem::path& project);

// The level file a new level `name` of project L/N gets, relative to L: N/levels/NAME.rux.
std::filesystem::path NewLevelFile(const std::filesystem::path& project, const std::string& name);

// Reads the entries of world text (`file` names it in messages) into `world.levels`, checking
// each against the project folder: a missing level file, a file outside the project, a name
// used twice, or a world that comes back to itself through the worlds it lists is refused with
// one line in `world.problems` naming the file and the entry; the other entries stay. A world
// file listed as a map brings its own levels in, moved by its position. `world.folder` and
// `world.project` must be set. False when the text is not a world at all.
bool ParseWorld(std::string_view text, const std::filesystem::path& file, World& world);

// Opens project L/N as a world: from L/N.world when there is one, otherwise as the one level
// L/N.rux named N at (0, 0). Sizes not stored are 0 until FitLevelSize gives them. False (with
// the reason in `world.problems`) when the world file is there but cannot be read as a world.
bool OpenWorld(const std::filesystem::path& project, World& world);

// World text of project X made to list the same files of project `name`: "X.rux" becomes
// "NAME.rux" and "X/..." "NAME/...", every other byte kept; unchanged unless every fileName
// belongs to one project X. For a package unpacked into a project of another name.
std::string MoveWorldToProject(std::string_view text, const std::string& name);

// The world as a Tiled world file writes it; a chosen size is marked "fixedSize".
std::string WorldText(const World& world);

// Writes L/N.world, replaced in one step, when the world has more than one level or the file
// exists already (a project of one level stays as it was). Refused, with the reason in `error`,
// while the world has problems: writing it would drop the entries that were refused.
bool SaveWorld(const World& world, std::string& error);

} // namespace rux
