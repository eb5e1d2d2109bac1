#pragma once
// The levels of one project laid out side by side: each has a name, a file and a rectangle in
// world pixels, and every level uses the project's one asset folder.
#include <SFML/Graphics/Rect.hpp>
#include <SFML/System/Vector2.hpp>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rux {

class Level;

// Where a neighbour lies seen from a level; Overlap when their rectangles share area.
enum class WorldSide { Left, Right, Top, Bottom, Overlap };

// "left", "right", "top", "bottom" or "overlap".
const char* WorldSideName(WorldSide side);

// A level whose rectangle touches or overlaps another's, and on which side of it.
struct WorldNeighbour {
    std::string name; // the neighbouring level
    WorldSide side;   // where it lies
};

// One level of a world.
struct WorldLevel {
    std::string name;              // unique in the world: the file's name without extension
    std::filesystem::path file;    // the level file, relative to the world's folder
    sf::Vector2i position{0, 0};   // its point (0, 0) in world pixels
    sf::Vector2i size{0, 0};       // its width and height in world pixels
    bool sizeSet = false;          // the size was chosen; otherwise it follows the content

    // The rectangle it covers in world pixels.
    sf::IntRect bounds() const { return {position, size}; }
};

// The levels of a project in list order (the order they draw in), with the folders their
// files are relative to.
class World {
public:
    std::filesystem::path folder;  // the folder that level files are relative to (L for L/N)
    std::filesystem::path project; // the asset folder every level loads from (L/N)
    std::vector<WorldLevel> levels; // in drawing order
    // What reading refused, one line each naming the file and the entry; a world with problems
    // is not written back, since that would drop the refused entries.
    std::vector<std::string> problems;

    // The level called `name`, or null.
    const WorldLevel* find(const std::string& name) const;
    // The same, for changes.
    WorldLevel* find(const std::string& name);
    // The levels whose rectangles touch a side of `name`'s or overlap it, in list order; a
    // level of no area or one that only meets a corner is no neighbour.
    std::vector<WorldNeighbour> neighbours(const std::string& name) const;
    // The rectangle holding every level (empty for a world without levels).
    sf::IntRect bounds() const;
    // Moves a level to `position`; false when there is no such level.
    bool move(const std::string& name, sf::Vector2i position);
    // The level file of `name` as a path usable from the working folder (empty when unknown).
    std::filesystem::path levelPath(const std::string& name) const;
    // Loads level `name` with its assets from the project folder; false with a line naming the
    // file in `error` when it is unknown or cannot be read.
    bool loadLevel(const std::string& name, Level& level, std::string& error) const;
    // Renames a level and its files' stem; false with the reason when the new name is taken,
    // not a valid name, or the level is the project's own (L/N.rux, named after the project).
    // The files themselves are the caller's to move.
    bool rename(const std::string& from, const std::string& to, std::string& error);
};

// Whether `name` can name a level: not empty, no "/" or "\", no control character, not "." or "..".
bool ValidLevelName(const std::string& name);

// The width and height a level's content takes from its point (0, 0), on the grid of its first
// tile map (32 pixels without one), as a map exported from it would have; at least one cell.
sf::Vector2i LevelContentSize(const Level& level);

// Sets the level's size to its content's unless it was chosen; true when it changed.
bool FitLevelSize(WorldLevel& entry, const Level& level);

// An object reference as a property stores it: "Object" in the same level, or "Level/Object"
// in another. Split into level and object names: the level is `current` when the text names an
// object there or names no level of `world` before its first "/".
std::pair<std::string, std::string> ResolveReference(const World& world, const std::string& current,
                                                   const std::string& text, const Level* currentLevel = nullptr);

// Follows a level's rename in the object references that `level` holds to it ("from/Object"
// becomes "to/Object"); returns how many changed.
std::size_t RenameLevelInReferences(Level& level, const std::string& from, const std::string& to);

// Follows the rename of object `from` of level `target` to `to` in the references `level`
// holds: "target/from" anywhere, and "from" itself when `level` is the target (`isTarget`);
// returns how many changed.
std::size_t RenameObjectInReferences(Level& level, bool isTarget, const std::string& target,
                                     const std::string& from, const std::string& to);

} // namespace rux
