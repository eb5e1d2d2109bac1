#pragma once
// Changes that come from another version of the level, made to the scene as undo steps: an
// object made like another level's object, and their side of a merge conflict taken. The
// caller groups the steps (UndoSystem::groupSince) so that one undo takes the whole back.
#include "level/LevelMerge.hpp"

#include <string>

namespace rux {

class Scene;

// Makes the scene's object `name` hold exactly what `target` holds (null: removes it, never the
// main camera), recorded as undo steps. The assets `target` names are found or added in the
// scene by path.
void ApplyObject(Scene& scene, const std::string& name, const Level::Object* target);

// Takes their side of `conflict` into the scene, recorded as undo steps; `theirs` is their
// version of the level.
void ResolveInScene(Scene& scene, const Level& theirs, const MergeConflict& conflict);

// Records whatever object `name` differs from its twin in, and brings the twin up to date: the
// properties undo knows one by one, and the whole object where one is left over.
void RecordObjectChanges(Scene& scene, const std::string& name);

} // namespace rux
