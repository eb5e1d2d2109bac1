#pragma once
// The edits the properties panel makes, without the panel: each changes the scene object,
// records one undo step (or one group) with the old value and brings the object's twin in
// the reference level up to date, so that undo gives back exactly what was there.
//
// Plain values are edited on the object by the caller (many frames of a drag) and recorded
// once when the edit is finished with CommitEdit, which finds the old value in the twin.
#include "editor/Scene.hpp"

#include <SFML/Graphics/Vertex.hpp>

#include <cstdint>
#include <string>

namespace rux::PropertyEdit {

// Records object `name`'s property `action` when it differs from the twin's. Works for every
// property ReadProperty knows, diffed or not. True when a step was recorded.
bool CommitEdit(Scene& scene, const std::string& name, UndoAction action);

// Asset references (null: the placeholder texture or font).
bool ChangeTexture(Scene& scene, const std::string& name, const Level::AssetObject* asset);
bool ChangeFont(Scene& scene, const std::string& name, const Level::AssetObject* asset);
// Texture asset switches (asset steps).
bool SetTextureSmooth(Scene& scene, const std::filesystem::path& path, bool on);
bool SetTextureRepeated(Scene& scene, const std::filesystem::path& path, bool on);

// Vertex objects. Indices out of range are refused with a line on sf::err().
bool AppendVertex(Scene& scene, const std::string& name, const sf::Vertex& vertex);
bool RemoveVertex(Scene& scene, const std::string& name, int index);
// The vertex at `index` was edited on the object.
bool CommitVertex(Scene& scene, const std::string& name, int index);

// Hitboxes.
bool AddHitbox(Scene& scene, const std::string& name);
bool DeleteHitbox(Scene& scene, const std::string& name);
bool AddHitLine(Scene& scene, const std::string& name, sf::Vector2f start, sf::Vector2f end);
bool RemoveHitLine(Scene& scene, const std::string& name, int index);
// Line `index` was edited on the object: its start (or end) is recorded.
bool CommitHitLine(Scene& scene, const std::string& name, int index, bool end);

// Tile maps: new map size (ids kept where they fit), whole-map fill and shifts, each one
// undo step.
bool ResizeTiles(Scene& scene, const std::string& name, sf::Vector2u count);
bool FillTiles(Scene& scene, const std::string& name, std::uint16_t id);
// direction 1 left, 2 right, 3 up, 4 down; the cells left behind become 0.
bool ShiftTiles(Scene& scene, const std::string& name, int direction);
// The tiles of object `name` were changed on the object: records the twin's tiles as the old
// value and brings the twin up to date. False when either is not a tile map.
bool RecordTiles(Scene& scene, const std::string& name);
// The same for edits that noted every cell they changed in scene.tileChanges (strokes,
// scripts): only those cells are compared, or the whole map when nothing was noted.
bool RecordNotedTiles(Scene& scene, const std::string& name);
// Makes `twin` hold the tiles of `now` and records the step that takes them back: only the
// changed cells when the count is the same, the whole map otherwise, nothing when no cell
// changed. With `only`, just the cells it notes are looked at. True when a step was recorded.
bool RecordTileChanges(UndoSystem& undo, const std::string& name, const TileMap& now, TileMap& twin,
                       const TileChanges* only = nullptr);

// Clamps applied where values are typed.
int ClampZ(int z);
sf::Vector2u ClampTileSize(sf::Vector2u size);   // each side at least 1
sf::Vector2u ClampTileCount(sf::Vector2u count); // 1 … c_maxTileCount per side
float ClampSpawnDelay(float seconds);           // above zero
std::int32_t ClampMaxParticles(std::int32_t n); // 1 … c_maxParticles
std::int32_t ClampSpawnCount(std::int32_t n);   // 1 … c_maxParticles
// Light resolution typed as the exponent n of 2^n; gives the stored power of two.
std::uint16_t LightResolutionFromExponent(int n);
int LightResolutionExponent(std::uint16_t resolution);
inline constexpr int c_maxCharacterSize = 1000;
unsigned ClampCharacterSize(int size);          // 1 … c_maxCharacterSize

} // namespace rux::PropertyEdit
