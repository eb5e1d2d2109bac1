#pragma once
// An object seen as named fields: what level diffs compare and merges take from one side or
// the other. Every value a level file stores for an object belongs to exactly one field, or to
// a tile map's cells, or to a custom property, so that copying every field copies the object.
#include "level/Level.hpp"
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rux {

// One stored value of an object, shown as text that is equal exactly when the values are.
struct ObjectField {
    std::string name;                                     // how diffs and conflicts name it
    std::function<bool(const Level::Object&)> applies;    // whether the object's kind has it
    std::function<std::string(const Level::Object&)> show; // its value as text
    // Takes the value from `from` into `to`; assets are found or added in `toLevel` by path.
    std::function<void(Level::Object& to, Level& toLevel, const Level::Object& from)> copy;
};

// Every field, the common ones first; "kind" first of all.
const std::vector<ObjectField>& ObjectFields();

// The kind's name as diffs print it ("sprite", "tile map", ...); "none" for an empty object.
const char* ObjectKindName(const Level::Object& object);
// The kind the object's drawable says.
ObjectType ObjectKindOf(const Level::Object& object);

// Makes `object` an empty object of `kind`, replacing what it was.
void MakeObjectKind(Level::Object& object, ObjectType kind);
// Makes `to` a copy of `from` (another level's object): every field, cell and property.
void CopyObject(Level::Object& to, Level& toLevel, const Level::Object& from);

// One tile map cell as one number: the id in the low 16 bits, the CellFlag bits above.
using CellValue = std::uint32_t;
// A cell outside the map.
inline constexpr CellValue c_noCell = 0xFFFFFFFFu;
// The cell at (x, y), or c_noCell outside the map.
CellValue CellAt(const TileMap& map, unsigned x, unsigned y);
// Sets the cell at (x, y) inside the map.
void SetCell(TileMap& map, unsigned x, unsigned y, CellValue value);
// "12", "12 flipped h v d", "empty" or "outside".
std::string ShowCell(CellValue value);

// Exactly the same stored values, cells and properties (the name aside).
bool SameContent(const Level::Object& a, const Level::Object& b);
// A property's type and value as text ("integer 3"); "" for none.
std::string ShowProperty(const CustomProperty* property);
// The path of an asset as fields show it; "missing" for the stand-ins, "" for none.
std::string ShowAsset(const Level::AssetObject* asset);
// The texture flags as text ("smooth, repeated"), for asset diffs.
std::string ShowAssetFlags(const Level::AssetObject& asset);
// The asset `from` names, found or added in `level` by path (null for none; the stand-ins stay).
const Level::AssetObject* AdoptAsset(Level& level, const Level::AssetObject* from);

} // namespace rux
