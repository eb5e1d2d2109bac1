// Tile painting in edit mode: stamps, the eraser, rectangles, terrain and stamp picking,
// each stroke one undo step.
#include "editor/Scene.hpp"
#include "editor/TileEdit.hpp"
#include "platform/InputEvent.hpp"
#include "env/Shortcuts.hpp"

#include <SFML/Graphics/RectangleShape.hpp>
#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <cmath>

namespace rux {

void Scene::BrushKeys(const InputEvent& input) {
    const FrameKeys keys{Shortcuts::get(), input};
    if (keys[ActionShortcut::FlipBrushHorizontally]) state.tileBrush.flipHorizontally();
    if (keys[ActionShortcut::FlipBrushVertically]) state.tileBrush.flipVertically();
    if (keys[ActionShortcut::TurnBrushClockwise]) state.tileBrush.turnClockwise();
    if (keys[ActionShortcut::TurnBrushCounterClockwise]) state.tileBrush.turnCounterClockwise();
}

void Scene::PaintTiles(const SceneInput& input) {
    const bool held = input.events->mouseHeld[sf::Mouse::Left];
    Object* o = EditedObject();
    TileMap* map = o ? o->tileMap.get() : nullptr;
    // A new tile picked in the panel becomes a one-cell stamp.
    if (state.paintTileId != brushTileId) {
        brushTileId = state.paintTileId;
        state.tileBrush.setSingle(static_cast<std::uint16_t>(state.paintTileId));
    }
    if (!map || !state.editModeFlag) {
        tileHover.reset();
        tileDragStart.reset();
        tilePicking = false;
        // A stroke cut short by leaving edit mode is still recorded.
        if (!held && tilesChanged && map) RecordTileStroke();
        if (!held) tilesChanged = false;
        return;
    }
    BrushKeys(*input.events);
    // Made when a cell is painted: a map without an entry is compared whole.
    const auto noted = [this] { return &state.tileChanges[EditedName()]; };
    // Edit mode draws the map in its own space, so the mouse is in map coordinates.
    const auto cell = TileCellAt(*map, input.mouse);
    const bool over = input.viewFocused && input.viewHovered;
    tileHover = input.viewHovered ? cell : std::nullopt;
    if (held && over && cell && !tileDragStart) {
        // Ctrl + drag picks a stamp from the map; the rectangle tool fills what it spans.
        tilePicking = input.events->ctrl();
        if (tilePicking || state.tileBrush.tool == TileBrush::Tool::Rectangle) tileDragStart = *cell;
    }
    if (held && over && cell && !tileDragStart) {
        switch (state.tileBrush.tool) {
        case TileBrush::Tool::Terrain:
            if (const TerrainSet* set = state.terrainSets.find(state.tileBrush.terrain))
                PaintTerrain(*map, *set, *cell, !input.events->shift(), noted());
            break;
        default: state.tileBrush.paint(*map, *cell, noted()); break;
        }
        tilesChanged = true; // a click on a cell that holds the stamp still counts as a stroke
    }
    if (!held && tileDragStart) {
        const sf::Vector2u end = cell ? *cell : *tileDragStart;
        if (tilePicking) {
            state.tileBrush.pick(*map, *tileDragStart, end);
            if (state.tileBrush.tool != TileBrush::Tool::Rectangle) state.tileBrush.tool = TileBrush::Tool::Stamp;
        } else {
            state.tileBrush.fill(*map, *tileDragStart, end, noted());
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

void Scene::DrawBrushPreview(const TileMap& map, sf::RenderTarget& target, sf::RenderStates states) const {
    if (!tileHover && !tileDragStart) return;
    // The cells a release would change: the dragged rectangle, or the stamp at the mouse.
    const sf::Vector2u a = tileDragStart ? *tileDragStart : *tileHover;
    const sf::Vector2u b = tileHover ? *tileHover : a;
    sf::Vector2u lo(std::min(a.x, b.x), std::min(a.y, b.y)), hi(std::max(a.x, b.x), std::max(a.y, b.y));
    const bool stamp = !tileDragStart && state.tileBrush.tool == TileBrush::Tool::Stamp;
    if (stamp) hi = {lo.x + std::max(state.tileBrush.size.x, 1u) - 1, lo.y + std::max(state.tileBrush.size.y, 1u) - 1};
    hi = {std::min(hi.x, map.count.x - 1), std::min(hi.y, map.count.y - 1)};
    if (lo.x > hi.x || lo.y > hi.y) return;
    const sf::Vector2f cell(static_cast<float>(map.tileSize.x), static_cast<float>(map.tileSize.y));
    const sf::Vector2f corner(lo.x * cell.x, lo.y * cell.y);
    if (stamp && map.texture) {
        TileMap preview(*map.texture);
        preview.count = {hi.x - lo.x + 1, hi.y - lo.y + 1};
        preview.tileSize = map.tileSize;
        preview.textureTileSize = map.textureTileSize;
        preview.gap = map.gap;
        preview.color = sf::Color(255, 255, 255, 170);
        preview.ResizeBuffer();
        for (unsigned x = 0; x < preview.count.x; ++x)
            for (unsigned y = 0; y < preview.count.y; ++y) preview.setTile(x, y, state.tileBrush.idAt(x, y), state.tileBrush.flagsAt(x, y));
        preview.setPosition(corner);
        target.draw(preview, states);
    }
    sf::RectangleShape box({(hi.x - lo.x + 1) * cell.x, (hi.y - lo.y + 1) * cell.y});
    box.setPosition(corner);
    const bool erase = state.tileBrush.tool == TileBrush::Tool::Erase && !tilePicking;
    box.setFillColor(erase ? sf::Color(255, 60, 60, 70) : sf::Color::Transparent);
    box.setOutlineColor(tilePicking ? sf::Color(90, 200, 255) : sf::Color(255, 255, 255, 200));
    // One screen pixel whatever the zoom and the map's scale.
    const sf::View& view = target.getView();
    const float worldPixel = view.getSize().x / static_cast<float>(std::max(1, target.getViewport(view).width));
    const sf::Transform toLocal = states.transform.getInverse();
    const sf::Vector2f d = toLocal.transformPoint(worldPixel, 0) - toLocal.transformPoint(0, 0);
    box.setOutlineThickness(std::hypot(d.x, d.y));
    target.draw(box, states);
}

} // namespace rux
