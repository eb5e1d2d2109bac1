// Tile painting in edit mode: stamps, the eraser, rectangles, terrain and stamp picking,
// each stroke one undo step.
#include "editor/Scene.hpp"
#include "editor/TileEdit.hpp"
#include "env/InputEvent.hpp"
#include "env/Shortcuts.hpp"

#include <SFML/Window/Mouse.hpp>

namespace rux {

void Scene::BrushKeys() {
    const Shortcuts& keys = Shortcuts::get();
    if (keys[ActionShortcut::FlipBrushHorizontally]) tileBrush.flipHorizontally();
    if (keys[ActionShortcut::FlipBrushVertically]) tileBrush.flipVertically();
    if (keys[ActionShortcut::TurnBrushClockwise]) tileBrush.turnClockwise();
    if (keys[ActionShortcut::TurnBrushCounterClockwise]) tileBrush.turnCounterClockwise();
}

void Scene::PaintTiles(const SceneInput& input) {
    const bool held = input.events->mouseHeld[sf::Mouse::Left];
    Object* o = EditedObject();
    TileMap* map = o ? o->tileMap.get() : nullptr;
    // A new tile picked in the panel becomes a one-cell stamp.
    if (paintTileId != brushTileId) {
        brushTileId = paintTileId;
        tileBrush.setSingle(static_cast<std::uint16_t>(paintTileId));
    }
    if (!map || !editModeFlag) {
        tileDragStart.reset();
        tilePicking = false;
        // A stroke cut short by leaving edit mode is still recorded.
        if (!held && tilesChanged && map) RecordTileStroke();
        if (!held) tilesChanged = false;
        return;
    }
    BrushKeys();
    // Made when a cell is painted: a map without an entry is compared whole.
    const auto noted = [this] { return &tileChanges[EditedName()]; };
    // Edit mode draws the map in its own space, so the mouse is in map coordinates.
    const auto cell = TileCellAt(*map, input.mouse);
    const bool over = input.viewFocused && input.viewHovered;
    if (held && over && cell && !tileDragStart) {
        // Ctrl + drag picks a stamp from the map; the rectangle tool fills what it spans.
        tilePicking = input.events->ctrl();
        if (tilePicking || tileBrush.tool == TileBrush::Tool::Rectangle) tileDragStart = *cell;
    }
    if (held && over && cell && !tileDragStart) {
        switch (tileBrush.tool) {
        case TileBrush::Tool::Terrain:
            if (const TerrainSet* set = terrainSets.find(tileBrush.terrain))
                PaintTerrain(*map, *set, *cell, !input.events->shift(), noted());
            break;
        default: tileBrush.paint(*map, *cell, noted()); break;
        }
        tilesChanged = true; // a click on a cell that holds the stamp still counts as a stroke
    }
    if (!held && tileDragStart) {
        const sf::Vector2u end = cell ? *cell : *tileDragStart;
        if (tilePicking) {
            tileBrush.pick(*map, *tileDragStart, end);
            if (tileBrush.tool != TileBrush::Tool::Rectangle) tileBrush.tool = TileBrush::Tool::Stamp;
        } else {
            tileBrush.fill(*map, *tileDragStart, end, noted());
            tilesChanged = true;
        }
        tileDragStart.reset();
        tilePicking = false;
    }
    // The stroke ends with the button, wherever the mouse is then.
    if (!held && tilesChanged) {
        tilesChanged = false;
        RecordTileStroke();
    }
}

} // namespace rux
