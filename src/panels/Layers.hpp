#pragma once
// The Layers window: the level's layers top-most first, each with its eye, lock and solo
// switches, its name (double-click to rename) and its opacity. Rows are dragged onto each other
// to reorder the layers; a row's menu selects its objects, moves the selection onto it or
// deletes it. Every change goes through the scene as one undo step.
#include "editor/Scene.hpp"

#include <array>
#include <cstdint>
#include <optional>

namespace rux {

class LayersPanel {
public:
    // The contents; call between the window's Begin and End.
    void Draw(Scene& scene);
    // The layer the user last clicked, where "Move selection to layer" puts the selection.
    std::optional<std::int8_t> current;

private:
    void Row(Scene& scene, std::int8_t z, std::size_t objects);
    void RowMenu(Scene& scene, std::int8_t z);
    void DeletePopup(Scene& scene);
    // A new layer above the top-most one (at 0 in an empty level), named "Layer Z".
    static void AddLayer(Scene& scene);

    std::optional<std::int8_t> renaming;
    std::array<char, LayerTable::c_maxName + 1> name{};
    bool focusName = false;
    std::optional<std::int8_t> deleting;   // the layer the delete dialog asks about
    std::int8_t deleteInto = 0;            // where that dialog moves its objects
    bool openDelete = false;
    bool opacityActive = false;            // the opacity slider is being dragged
};

} // namespace rux
