#pragma once
// Reading and writing one editable property of an object as the bytes an undo step keeps
// (layouts in UndoAction.hpp). Writing what was read gives back the same object, which is
// what makes undo exact.
#include "editor/TileChanges.hpp"
#include "editor/UndoAction.hpp"
#include "level/Level.hpp"

#include <cstdint>
#include <vector>

namespace rux {

using PropertyBytes = std::vector<std::uint8_t>;

// The properties findFromDiff compares.
bool IsDiffedAction(UndoAction action);
const std::vector<UndoAction>& DiffedActions();

// False when the object has no such property (wrong kind) or the step keeps no value of it
// (an added vertex, say, keeps only that one was added).
bool ReadProperty(const Level::Object& object, UndoAction action, PropertyBytes& out);
// Applies a step's bytes to the object: a plain value is written back, a structural step
// (vertices, hit lines, hitboxes, tiles) is reversed. False, changing nothing, when the object
// has no such property or the bytes do not fit.
bool WriteProperty(Level::Object& object, UndoAction action, const PropertyBytes& value);

// The object's colour pushed into its drawable (sprite, text, tile map and light colours).
void ApplyObjectColor(Level::Object& object);

// Points the object and its drawable at another texture or font asset (null: none). The
// drawable never keeps a pointer to the resource of the asset it leaves.
void SetObjectTexture(Level::Object& object, const Level::AssetObject* asset);
void SetObjectFont(Level::Object& object, const Level::AssetObject* asset);

// Tile ids and cell flags of a tile map in the layout of UndoAction::Tiles.
PropertyBytes TileBytes(const TileMap& map);
// The cells where `now` and `before` (of the same count) differ, with the values `before`
// holds, in the layout of UndoAction::TileCells; false when no cell differs. With `only`,
// just the cells it notes are compared.
bool TileCellBytes(const TileMap& now, const TileMap& before, PropertyBytes& out,
                   const TileChanges* only = nullptr);
// The whole vertex array in the layout of UndoAction::VertexArray.
PropertyBytes VertexArrayBytes(const VertexObject& vo);
// The values of the vertex steps (Vertex, VertexRemoved), of HitLineRemoved and HitboxDeleted.
PropertyBytes VertexBytes(std::int32_t index, const sf::Vertex& vertex);
PropertyBytes HitLineBytes(std::int32_t index, const Hitbox::HitLine& line);
PropertyBytes HitboxBytes(const Hitbox& box);

// The step that brings the object back to the state it has now once `action` with `value` has
// been applied to it: what redo keeps when a step is undone, and undo when it is redone.
// False when the step does not fit the object.
bool InverseStep(const Level::Object& object, UndoAction action, const PropertyBytes& value, UndoAction& inverse,
                 PropertyBytes& inverseValue);

} // namespace rux
