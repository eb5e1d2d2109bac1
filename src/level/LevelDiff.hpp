#pragma once
// What changed between two versions of a level, in the terms its designers use: objects added,
// removed, renamed and changed field by field, tile map cells changed (as rectangles of equal
// change), custom properties and assets.
#include "level/ObjectFields.hpp"
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace rux {

// One changed field (or "property NAME"), with its value before and after ("" for none).
struct FieldChange {
    std::string field;  // the field's name
    std::string before; // value in the first level
    std::string after;  // value in the second level
};

// A rectangle of cells that all changed from one value to one other value.
struct CellRect {
    unsigned x = 0, y = 0;          // the top-left cell
    unsigned width = 0, height = 0; // in cells
    CellValue before = 0;           // every cell's value before (or ours, in a conflict)
    CellValue after = 0;            // every cell's value after (or theirs, in a conflict)
    // The number of cells it covers.
    std::uint64_t count() const { return std::uint64_t(width) * height; }
};

// One cell whose value differs, the input of CellRects.
struct CellEdit {
    unsigned x = 0, y = 0; // the cell
    CellValue before = 0;  // the first value
    CellValue after = 0;   // the second value
};

// Groups edits, given column by column (x, then y ascending), into rectangles of equal change.
std::vector<CellRect> CellRects(const std::vector<CellEdit>& edits);
// The cells that differ between two maps (cells outside one map count as c_noCell).
std::vector<CellEdit> CellEdits(const TileMap& a, const TileMap& b);

// How one object differs.
struct ObjectDiff {
    enum class Change { Added, Removed, Renamed, Changed };
    Change change = Change::Changed;
    std::string name;                // its name in the first level (the second's when added)
    std::string newName;             // for Renamed, its name in the second level
    std::string kind;                // its kind's name
    std::vector<FieldChange> fields; // for Changed, the fields and properties that differ
    std::vector<CellRect> cells;     // for Changed tile maps, the cells that differ
    std::uint64_t changedCells = 0;  // the cells the rectangles cover
};

// How one asset differs.
struct AssetDiff {
    enum class Change { Added, Removed, Changed };
    Change change = Change::Changed;
    std::string path;   // relative to the project folder
    std::string kind;   // "texture", "font", "fragment shader", "vertex shader"
    std::string before; // its settings before ("" when added)
    std::string after;  // its settings after ("" when removed)
};

struct LevelDiff {
    std::vector<AssetDiff> assets;   // by path
    std::vector<ObjectDiff> objects; // by name
    // Layers ("layer Z", by z order) and groups ("group N") whose name or settings differ.
    std::vector<FieldChange> layers;
    // Whether the levels are equal.
    bool empty() const { return assets.empty() && objects.empty() && layers.empty(); }
};

// The fields and properties in which two objects of one kind differ.
std::vector<FieldChange> DiffFields(const Level::Object& a, const Level::Object& b);
// Everything that differs from `a` to `b`. An object removed while one of the same content
// appears under another name is a rename.
LevelDiff DiffLevels(const Level& a, const Level& b);

// The report for people: one line per change, the fields indented below their object, at most
// `maxRects` cell rectangles per tile map (then a count of the rest).
std::string DiffText(const LevelDiff& diff, std::size_t maxRects = 100);
// The same as a JSON document, every rectangle included.
std::string DiffJson(const LevelDiff& diff);
// `text` as a JSON string literal.
std::string JsonQuote(std::string_view text);

} // namespace rux
