// The layers of the edited level: the table's changes as undo steps, moving objects between
// layers, reordering and deleting layers.
#include "editor/Scene.hpp"

#include "level/Binary.hpp"

#include <SFML/System/Err.hpp>

#include <algorithm>
#include <array>
#include <iterator>

namespace rux {

namespace {
using A = UndoAction;

// Serializes the table with PutLayerTable into the byte form stored in layer undo steps.
std::vector<std::uint8_t> TableBytes(const LayerTable& table) {
    std::string out;
    PutLayerTable(out, table);
    return {out.begin(), out.end()};
}
} // namespace

// Marks every z that has a layer entry or a non-camera object (index z + 128 maps -128..127 to
// 0..255), then lists them from highest to lowest: an entry at 3 and an object at -1 give {3, -1}.
std::vector<std::int8_t> Scene::LayerOrder() const {
    std::array<bool, 256> used{};
    for (const auto& [z, settings] : level.layers.byZ) used[static_cast<std::size_t>(z + 128)] = true;
    for (const auto& [name, o] : level.objects)
        if (!o.camera) used[static_cast<std::size_t>(o.zOrder + 128)] = true;
    std::vector<std::int8_t> order;
    for (int i = 255; i >= 0; --i)
        if (used[static_cast<std::size_t>(i)]) order.push_back(static_cast<std::int8_t>(i - 128));
    return order;
}

bool Scene::CommitLayerChanges() {
    // A layer set back to no name and the defaults is no entry: a level whose layers are all
    // back to the defaults saves as one that never had any.
    for (auto it = level.layers.byZ.begin(); it != level.layers.byZ.end();)
        it = it->second.name.empty() && it->second.isDefault() ? level.layers.byZ.erase(it) : std::next(it);
    // Returns false when nothing differs from the reference; otherwise the reference's old table
    // is stored as the undo step and the reference is brought up to date.
    if (level.layers == referenceLevel.layers) return false;
    auto step = std::make_shared<UndoSystem::UndoStep>();
    step->data = TableBytes(referenceLevel.layers);
    undo.addUndoStep(UndoStepType::Layers, std::move(step));
    referenceLevel.layers = level.layers;
    return true;
}

// Applies a stored table to both level and reference and returns the current table as the inverse
// step; an unreadable step changes nothing and yields no entries.
std::vector<UndoSystem::Entry> Scene::ProcessLayerStep(const UndoSystem::UndoStep& step) {
    LayerTable table;
    const std::string_view bytes(reinterpret_cast<const char*>(step.data.data()), step.data.size());
    ByteReader in(bytes);
    if (!ReadLayerTable(in, table) || !in.ok()) {
        sf::err() << "Layer step not readable: " << in.error() << std::endl;
        return {};
    }
    auto back = std::make_shared<UndoSystem::UndoStep>();
    back->data = TableBytes(level.layers);
    level.layers = table;
    referenceLevel.layers = std::move(table);
    return {{UndoStepType::Layers, std::move(back)}};
}

// Cameras and objects already on z are skipped; the count includes only objects for which
// findFromDiff returned true, and all steps since start become one group.
int Scene::MoveObjectsToLayer(const std::vector<std::string>& names, std::int8_t z) {
    const std::int32_t start = undo.getUndoStepCount();
    int moved = 0;
    for (const std::string& name : names) {
        const auto it = level.objects.find(name);
        if (it == level.objects.end() || it->second.camera || it->second.zOrder == z) continue;
        it->second.zOrder = z;
        moved += undo.findFromDiff(A::ZOrder, name) ? 1 : 0;
    }
    undo.groupSince(start);
    return moved;
}

int Scene::MoveSelectionToLayer(std::int8_t z) {
    std::vector<std::string> names;
    for (const auto& [name, kind] : state.selection)
        if (!IsAssetKind(static_cast<int>(kind))) names.push_back(name);
    return MoveObjectsToLayer(names, z);
}

// The layers keep their places in the drawing order; what moves is their content: the layer at
// `from` takes the place of the one at `to`, and those between move one place towards `from`.
bool Scene::ReorderLayer(std::int8_t from, std::int8_t to) {
    if (from == to) return false;
    const std::vector<std::int8_t> order = LayerOrder();
    const auto a = std::find(order.begin(), order.end(), from);
    const auto b = std::find(order.begin(), order.end(), to);
    if (a == order.end() || b == order.end()) return false;
    // The z values from `from` to `to` inclusive, in drawing order.
    std::vector<std::int8_t> places(std::min(a, b), std::max(a, b) + 1);
    std::vector<std::int8_t> contents = places;
    // With order {5, 2, 0, -3}, from 5 and to 0: places {5, 2, 0}, contents rotated to {2, 0, 5},
    // so 5 goes to 0, 2 to 5 and 0 to 2.
    if (a < b) std::rotate(contents.begin(), contents.begin() + 1, contents.end());
    else std::rotate(contents.rbegin(), contents.rbegin() + 1, contents.rend());
    // contents[i] is the layer that ends at places[i].
    std::array<std::int8_t, 256> target{};
    // Starts as the identity so layers outside the moved range keep their z.
    for (int z = -128; z < 128; ++z) target[static_cast<std::size_t>(z + 128)] = static_cast<std::int8_t>(z);
    for (std::size_t i = 0; i < places.size(); ++i) target[static_cast<std::size_t>(contents[i] + 128)] = places[i];

    const std::int32_t start = undo.getUndoStepCount();
    LayerTable table = level.layers;
    table.byZ.clear();
    for (const auto& [z, settings] : level.layers.byZ) table.byZ[target[static_cast<std::size_t>(z + 128)]] = settings;
    level.layers = std::move(table);
    // The layer table is committed before the objects move, inside the same undo group.
    CommitLayerChanges();
    for (auto& [name, o] : level.objects) {
        const std::int8_t z = target[static_cast<std::size_t>(o.zOrder + 128)];
        if (o.camera || z == o.zOrder) continue;
        o.zOrder = z;
        undo.findFromDiff(A::ZOrder, name);
    }
    undo.groupSince(start);
    return true;
}

bool Scene::DeleteLayer(std::int8_t z, std::optional<std::int8_t> moveTo) {
    std::vector<std::string> names;
    for (const auto& [name, o] : level.objects)
        if (!o.camera && o.zOrder == z) names.push_back(name);
    // Returns false when z has neither an entry nor objects, or when moveTo is z itself.
    if (!level.layers.byZ.count(z) && names.empty()) return false;
    if (moveTo && *moveTo == z) return false;
    const std::int32_t start = undo.getUndoStepCount();
    // With moveTo the objects are moved; otherwise they are deselected and deleted, all in one
    // undo group with the table change.
    if (moveTo) MoveObjectsToLayer(names, *moveTo);
    else if (!names.empty()) {
        DeselectAll();
        DeleteObjects(names);
    }
    level.layers.byZ.erase(z);
    CommitLayerChanges();
    undo.groupSince(start);
    return true;
}

void Scene::SelectLayer(std::int8_t z) {
    std::vector<std::string> names;
    for (const auto& [name, o] : level.objects)
        if (!o.camera && o.zOrder == z) names.push_back(name);
    // The selection is replaced; an empty layer leaves nothing selected.
    DeselectAll();
    if (!names.empty()) SelectObjectAuto(names);
}

} // namespace rux
