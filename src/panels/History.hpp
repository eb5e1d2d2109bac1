#pragma once
// The History window: the undo steps in order, the redo steps greyed below them.
#include "editor/UndoSystem.hpp"

#include <cstdint>

namespace rux {

// The window's contents; call between the window's Begin and End. Returns how many redo steps
// the user clicked to redo (the caller redoes groups until that many are gone), 0 for none.
std::int32_t DrawHistory(const UndoSystem& undo);

} // namespace rux
