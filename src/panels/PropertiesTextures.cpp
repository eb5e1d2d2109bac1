// The textures tab (objects and texture or font assets) and the tiles tab of tile maps.
#include "panels/Properties.hpp"

#include "env/LL.hpp"
#include "env/Shortcuts.hpp"
#include "platform/Platform.hpp"

#include <SFML/System/Err.hpp>

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>

namespace rux {

using A = UndoAction;

namespace {
// Returns the first set with this name, or null when none has it, for example after the edited set
// was deleted.
TerrainSet* EditedTerrain(TerrainSets& sets, const std::string& name) {
    for (TerrainSet& s : sets.sets)
        if (s.name == name) return &s;
    return nullptr;
}

// The texture shown for an object, null for the placeholder.
const Level::AssetObject* RealAsset(const Level::AssetObject* a) {
    // The missing-texture and missing-font placeholders count as no asset, so the combo shows None
    // and no Remove button appears.
    return a && a != Level::getMissingTexture() && a != Level::getMissingFont() ? a : nullptr;
}

// Scales the image to fit a 250 by 50 box without enlarging it. For example, 1000x100 gives
// min(0.25, 0.5) = 0.25, so 250x25; 32x32 gives a scale above 1, so it stays 32x32. An empty
// texture draws nothing.
void Preview(const sf::Texture& texture) {
    const sf::Vector2u size = texture.getSize();
    if (size.x == 0 || size.y == 0) return;
    const float scale = std::min(250.f / static_cast<float>(size.x), 50.f / static_cast<float>(size.y));
    platform::Image(texture, {size.x * std::min(scale, 1.f), size.y * std::min(scale, 1.f)});
}

// A combo over "None" and the assets of `kind`; returns true with `chosen` set on a choice.
bool AssetCombo(const std::string& label, Scene& scene, ObjectType kind, const Level::AssetObject* current,
                const Level::AssetObject*& chosen) {
    bool picked = false;
    const std::string shown = current ? current->path.string() : LL::get().lookup("None");
    if (ImGui::BeginCombo(label.c_str(), shown.c_str())) {
        // The None row is marked selected when nothing is attached.
        if (ImGui::Selectable((LL::get().lookup("None") + "###none").c_str(), current == nullptr)) {
            chosen = nullptr;
            picked = true;
        }
        for (const auto& [path, a] : scene.level.assets) {
            if (a.type != kind) continue;
            // Rows are marked by identity against current, not by path.
            if (ImGui::Selectable(path.string().c_str(), &a == current)) {
                chosen = &a;
                picked = true;
            }
        }
        ImGui::EndCombo();
    }
    // Picking the entry that is already attached returns false, so no change is made.
    return picked && chosen != current;
}
} // namespace

void Properties::TexturesTab() {
    // Text objects get only a font picker; every other type gets the texture controls below.
    if (object->type == ObjectType::Text) {
        const Level::AssetObject* font = RealAsset(object->font);
        const Level::AssetObject* chosen = nullptr;
        if (AssetCombo(Label("Fonts", "fonts"), scene, ObjectType::Font, font, chosen))
            PropertyEdit::ChangeFont(scene, name, chosen);
        // The family is read from object->font itself, so the placeholder font's family is shown
        // too.
        if (object->font && object->font->font)
            ImGui::Text("%s: %s", LL::get().lookup("Family").c_str(), object->font->font->getInfo().family.c_str());
        ImGui::Separator();
        return;
    }
    const Level::AssetObject* texture = RealAsset(object->texture);
    // The preview uses the raw texture pointer, so the placeholder texture is previewed as well.
    if (object->texture && object->texture->texture) {
        Preview(*object->texture->texture);
        const sf::Vector2u size = object->texture->texture->getSize();
        ImGui::Text("%s: %u x %u", LL::get().lookup("Texture size").c_str(), size.x, size.y);
    }
    const Level::AssetObject* chosen = nullptr;
    if (AssetCombo(Label("Texture", "texture"), scene, ObjectType::Texture, texture, chosen))
        PropertyEdit::ChangeTexture(scene, name, chosen);
    // The drop target belongs to the texture combo just drawn; an "addtexture" payload carries an
    // asset path.
    if (ImGui::BeginDragDropTarget()) {
        if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload("addtexture")) {
            const std::string path(static_cast<const char*>(payload->Data), static_cast<std::size_t>(payload->DataSize));
            // Rebuilding the key through c_str() cuts it at the first NUL, so a payload that
            // includes its terminator still matches the asset key.
            const auto it = scene.level.assets.find(std::string(path.c_str()));
            // Only texture assets are accepted from a drop.
            if (it != scene.level.assets.end() && it->second.type == ObjectType::Texture)
                PropertyEdit::ChangeTexture(scene, name, &it->second);
        }
        ImGui::EndDragDropTarget();
    }
    if (texture && ImGui::Button(Label("Remove texture", "removetexture").c_str()))
        PropertyEdit::ChangeTexture(scene, name, nullptr);
    if (object->sprite) {
        sf::IntRect r = object->sprite->getTextureRect();
        int xy[2] = {r.left, r.top};
        // Negative rect sizes are shown as 0 in the width and height drag.
        int wh[2] = {std::max(r.width, 0), std::max(r.height, 0)};
        const bool a = ImGui::DragInt2(Label("RectXY", "rectxy").c_str(), xy, 1.f, 0, 0, "%d");
        const bool b = ImGui::DragInt2(Label("RectWH", "rectwh").c_str(), wh, 1.f, 0, 1 << 16, "%u",
                                       ImGuiSliderFlags_AlwaysClamp);
        if (a || b) {
            object->sprite->setTextureRect({xy[0], xy[1], wh[0], wh[1]});
            Edited(A::TextureRect);
        }
    }
    if (object->tileMap) {
        TileMap& map = *object->tileMap;
        int size[2] = {static_cast<int>(map.textureTileSize.x), static_cast<int>(map.textureTileSize.y)};
        if (ImGui::DragInt2(Label("Tile textureWH", "tiletexturewh").c_str(), size, 1.f, 1, 1 << 16, "%u",
                            ImGuiSliderFlags_AlwaysClamp)) {
            map.textureTileSize = PropertyEdit::ClampTileSize({static_cast<unsigned>(size[0]), static_cast<unsigned>(size[1])});
            // Each atlas geometry change here sets map.flags to TileMap::All before recording the
            // edit.
            map.flags = TileMap::All;
            Edited(A::TileTextureSize);
        }
        int gap[2] = {static_cast<int>(map.gap.x), static_cast<int>(map.gap.y)};
        if (ImGui::DragInt2(Label("Texture gap", "texturegap").c_str(), gap, 1.f, 0, 1 << 16, "%u",
                            ImGuiSliderFlags_AlwaysClamp)) {
            map.gap = {static_cast<unsigned>(gap[0]), static_cast<unsigned>(gap[1])};
            map.flags = TileMap::All;
            Edited(A::TileTextureGap);
        }
    }
    ImGui::Separator();
}

void Properties::TextureAssetTab() {
    // A font shows only its family; a texture shows a preview and its sampling switches.
    if (asset->font) {
        ImGui::Text("%s: %s", LL::get().lookup("Family").c_str(), asset->font->getInfo().family.c_str());
    } else if (asset->texture) {
        sf::Texture& t = *asset->texture;
        Preview(t);
        ImGui::Text("%s: %u x %u", LL::get().lookup("Local bounds").c_str(), t.getSize().x, t.getSize().y);
        bool smooth = t.isSmooth(), repeated = t.isRepeated();
        // The switches go through PropertyEdit by asset path instead of setting the texture
        // directly.
        if (ImGui::Checkbox(Label("Smooth texture", "smooth").c_str(), &smooth))
            PropertyEdit::SetTextureSmooth(scene, asset->path, smooth);
        if (ImGui::Checkbox(Label("Repeat texture", "repeat").c_str(), &repeated))
            PropertyEdit::SetTextureRepeated(scene, asset->path, repeated);
    }
    ImGui::TextUnformatted(LL::get().lookup("Used by").c_str());
    // Lists every object whose texture or font pointer is this asset.
    for (const auto& [n, o] : scene.level.objects)
        if (o.texture == asset || o.font == asset) ImGui::BulletText("%s", n.c_str());
    ImGui::Separator();
}

void Properties::TilesTab() {
    // A tab shown for a non-tilemap object logs an error and draws nothing.
    if (!object->tileMap) {
        sf::err() << "Object not a tilemap!" << std::endl;
        return;
    }
    TileMap& map = *object->tileMap;
    // The import and export popups open only when a queuePopUp callback is set.
    if (ImGui::Button(Label("Export tilemap", "exporttilemap").c_str()) && queuePopUp) queuePopUp(ExportAsset);
    ImGui::SameLine();
    if (ImGui::Button(Label("Import tilemap", "importtilemap").c_str()) && queuePopUp) queuePopUp(ImportTileMapStart);
    int count[2] = {static_cast<int>(map.count.x), static_cast<int>(map.count.y)};
    // Applied on Enter only. Values below 1 are raised to 1, so a typed 0 x 5 queues a resize to 1
    // x 5 after drawing.
    if (ImGui::InputInt2(Label("Map size", "mapsize").c_str(), count, ImGuiInputTextFlags_EnterReturnsTrue)) {
        const sf::Vector2u wanted{static_cast<unsigned>(std::max(count[0], 1)), static_cast<unsigned>(std::max(count[1], 1))};
        afterDraw.push_back([this, wanted] { PropertyEdit::ResizeTiles(scene, name, wanted); });
    }
    int cell[2] = {static_cast<int>(map.tileSize.x), static_cast<int>(map.tileSize.y)};
    if (ImGui::DragInt2(Label("Tile size", "tilesize").c_str(), cell, 1.f, 1, 1 << 16, "%u", ImGuiSliderFlags_AlwaysClamp)) {
        // Both sides are kept at least 1 before ClampTileSize.
        map.tileSize = PropertyEdit::ClampTileSize({static_cast<unsigned>(std::max(cell[0], 1)),
                                                    static_cast<unsigned>(std::max(cell[1], 1))});
        map.flags = TileMap::All;
        Edited(A::TileSize);
    }
    bool edit = scene.state.editModeFlag;
    if (ImGui::Checkbox(Label("Edit mode", "editmode").c_str(), &edit)) {
        // Same toggle as in the vertex tab: the old flag goes to undo first.
        scene.undo.addMOP(A::EditMode, name, static_cast<std::uint8_t>(scene.state.editModeFlag));
        scene.state.editModeFlag = edit;
    }
    ImGui::Checkbox(Label("Scroll tiles", "scrolltiles").c_str(), &scrollTiles);
    // The icon size and icons per row shape only the picker; the atlas layout comes from the map.
    ImGui::DragInt(Label("Icons size", "iconsize").c_str(), &iconSize, 0.5f, 8, 256, "%d", ImGuiSliderFlags_AlwaysClamp);
    ImGui::DragInt(Label("Icons per row", "iconsperrow").c_str(), &iconsPerRow, 0.1f, 1, 64, "%d",
                   ImGuiSliderFlags_AlwaysClamp);
    ImGui::Checkbox(Label("Hide objects when editing", "hideobjects").c_str(), &hideObjectsWhenEditing);

    // The tile picker: one button per atlas cell.
    if (map.texture && map.texture->getSize().x > 0) {
        // The cells as the map numbers and draws them, so that the cell picked is the cell painted
        // (an atlas whose last cell has no gap after it shows one cell fewer per row).
        const unsigned stepX = map.textureTileSize.x + map.gap.x, stepY = map.textureTileSize.y + map.gap.y;
        // perRow is the atlas layout and perLine the picker layout; cells are numbered by the
        // atlas and placed by the picker.
        const unsigned perRow = map.tilesPerRow();
        const unsigned total = map.atlasCellCount();
        // The child is tall enough for every row at iconSize + 8, capped at 300. For example, 100
        // cells, 8 per row and 32-pixel icons need 13 rows, 520 pixels, so 300.
        ImGui::BeginChild("tilepicker", ImVec2(0, std::min(300.f, (iconSize + 8.f) * ((total + iconsPerRow - 1) / iconsPerRow))),
                          true, scrollTiles ? 0 : ImGuiWindowFlags_NoScrollWithMouse);
        // Only the rows in sight are built: an atlas may hold thousands of cells.
        const unsigned perLine = static_cast<unsigned>(iconsPerRow);
        ImGuiListClipper clipper;
        // The clipper row count is the number of picker rows, rounded up, with each row one icon
        // plus item spacing tall.
        clipper.Begin(static_cast<int>((total + perLine - 1) / perLine), iconSize + ImGui::GetStyle().ItemSpacing.y);
        while (clipper.Step())
            for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row)
                for (unsigned id = static_cast<unsigned>(row) * perLine; id < std::min(total, (row + 1u) * perLine); ++id) {
                    // Every id except the first of a row continues the current line.
                    if (id % perLine != 0) ImGui::SameLine();
                    ImGui::PushID(static_cast<int>(id));
                    // For example, perRow 10 and a step of 18 place id 23 in column 3, row 2, at
                    // (54,36) in the atlas.
                    const sf::FloatRect cellRect(static_cast<float>((id % perRow) * stepX),
                                                 static_cast<float>((id / perRow) * stepY),
                                                 static_cast<float>(map.textureTileSize.x),
                                                 static_cast<float>(map.textureTileSize.y));
                    const ImVec2 at = ImGui::GetCursorScreenPos();
                    const sf::Vector2f icon(static_cast<float>(iconSize), static_cast<float>(iconSize));
                    platform::Image(*map.texture, icon, cellRect, sf::Color::White,
                                    id == paintTileId ? sf::Color::Yellow : sf::Color::Transparent);
                    // The cursor goes back to the image's corner so the invisible button lies
                    // exactly over it and takes the clicks.
                    ImGui::SetCursorScreenPos(at);
                    if (ImGui::InvisibleButton(("TileID##" + std::to_string(id)).c_str(), ImVec2(icon.x, icon.y))) {
                        // While replacing, the second tile chosen replaces the first.
                        if (replaceState == 1) replaceState = 2;
                        // A click sets both the panel's tile and a one-cell brush, and switches to
                        // Stamp unless Rectangle is in use.
                        paintTileId = static_cast<std::uint16_t>(id);
                        scene.state.tileBrush.setSingle(static_cast<std::uint16_t>(id));
                        if (scene.state.tileBrush.tool != TileBrush::Tool::Rectangle) scene.state.tileBrush.tool = TileBrush::Tool::Stamp;
                        // The terrain editor waits for the cell of its chosen pattern.
                        if (TerrainSet* set = EditedTerrain(scene.state.terrainSets, terrainEdited);
                            set && terrainSlot >= 0 && static_cast<std::size_t>(terrainSlot) < set->cells.size()) {
                            // The pattern slot waiting in the terrain editor takes this cell. The
                            // sets are saved at once, and the slot is cleared so the next click
                            // does not overwrite it.
                            set->cells[static_cast<std::size_t>(terrainSlot)] = static_cast<std::uint16_t>(id);
                            scene.state.terrainSets.save(scene.state.projectFolder);
                            terrainSlot = -1;
                        }
                    }
                    // A drag from one cell to another picks the cells between as a stamp.
                    if (ImGui::IsItemActivated()) atlasPickStart = atlasPickHover = static_cast<int>(id);
                    // AllowWhenBlockedByActiveItem is needed because the cell where the drag began
                    // stays the active item and would otherwise block hover on the others.
                    if (atlasPickStart >= 0 && ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
                        atlasPickHover = static_cast<int>(id);
                    ImGui::PopID();
                }
        ImGui::EndChild();
        // Releasing the mouse ends a drag started in the picker.
        if (atlasPickStart >= 0 && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
            // A drag that ends on its start cell picks nothing, and the click above stands.
            // Otherwise the corners go as column and row: perRow 10, start 12 and end 35 give
            // (2,1) and (5,3). perRow is capped to fit 16 bits.
            if (atlasPickHover != atlasPickStart && atlasPickHover >= 0) {
                const auto a = static_cast<unsigned>(atlasPickStart), b = static_cast<unsigned>(atlasPickHover);
                scene.state.tileBrush.pickAtlas(static_cast<std::uint16_t>(std::min(perRow, 65535u)), {a % perRow, a / perRow},
                                          {b % perRow, b / perRow});
                if (scene.state.tileBrush.tool != TileBrush::Tool::Rectangle) scene.state.tileBrush.tool = TileBrush::Tool::Stamp;
            }
            // Both markers are reset on every release, whether or not a stamp was picked.
            atlasPickStart = atlasPickHover = -1;
        }
    }
    BrushSection(map);
    ImGui::Text("%s: %u", LL::get().lookup("Selected tile").c_str(), static_cast<unsigned>(paintTileId));
    // The button's own click is ignored; only a double click while it is hovered queues the fill
    // with the selected tile.
    ImGui::Button(Label("Clear [Double click]", "cleartiles").c_str());
    if (ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) {
        const std::uint16_t id = paintTileId;
        afterDraw.push_back([this, id] { PropertyEdit::FillTiles(scene, name, id); });
    }
    // replaceState is 0 when idle, 1 while waiting for the second tile, and 2 once the picker has
    // taken it; "Second tile" cancels back to 0.
    if (replaceState == 1) {
        if (ImGui::Button(Label("Second tile", "secondtile").c_str())) replaceState = 0;
    } else if (ImGui::Button(Label("Replace selected", "replacetile").c_str())) {
        replaceState = 1;
        // The tile selected now is kept as the one to be replaced.
        replaceTileId = paintTileId;
    }
    ImGui::TextUnformatted(LL::get().lookup("Move all").c_str());
    static const char* const directions[] = {"Left", "Right", "Up", "Down"};
    for (int d = 0; d < 4; ++d) {
        ImGui::SameLine();
        if (ImGui::Button(Label(directions[d], (std::string("shift") + directions[d]).c_str()).c_str()))
            afterDraw.push_back([this, d] { PropertyEdit::ShiftTiles(scene, name, d + 1); });
    }
    ImGui::Separator();
}

void Properties::BrushSection(const TileMap& map) {
    TileBrush& brush = scene.state.tileBrush;
    static const char* const tools[] = {"Stamp", "Erase", "Rectangle", "Terrain"};
    for (int t = 0; t < 4; ++t) {
        if (t != 0) ImGui::SameLine();
        if (ImGui::RadioButton(Label(tools[t], (std::string("tool") + tools[t]).c_str()).c_str(),
                               static_cast<int>(brush.tool) == t))
            brush.tool = static_cast<TileBrush::Tool>(t);
    }
    // What the brush lays down: its size and, for one cell, its id and turns.
    std::string flips;
    // The summary describes the brush's top-left cell.
    const std::uint8_t f = brush.flagsAt(0, 0);
    if (f & TileMap::FlipHorizontal) flips += " X";
    if (f & TileMap::FlipVertical) flips += " Y";
    if (f & TileMap::FlipDiagonal) flips += " D";
    // The comma appears only when flips exist, giving for example "2 x 1, first tile 7, X D".
    ImGui::Text("%s: %u x %u, %s %u%s%s", LL::get().lookup("Brush").c_str(), brush.size.x, brush.size.y,
                LL::get().lookup("first tile").c_str(), static_cast<unsigned>(brush.idAt(0, 0)),
                flips.empty() ? "" : ", ", flips.c_str());
    const Shortcuts& keys = Shortcuts::get();
    if (ImGui::Button(Label("Flip X", "brushflipx").c_str())) brush.flipHorizontally();
    // Each brush button's tooltip names its keyboard shortcut.
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", keys.getName(ActionShortcut::FlipBrushHorizontally).c_str());
    ImGui::SameLine();
    if (ImGui::Button(Label("Flip Y", "brushflipy").c_str())) brush.flipVertically();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", keys.getName(ActionShortcut::FlipBrushVertically).c_str());
    ImGui::SameLine();
    if (ImGui::Button(Label("Turn right", "brushcw").c_str())) brush.turnClockwise();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", keys.getName(ActionShortcut::TurnBrushClockwise).c_str());
    ImGui::SameLine();
    if (ImGui::Button(Label("Turn left", "brushccw").c_str())) brush.turnCounterClockwise();
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", keys.getName(ActionShortcut::TurnBrushCounterClockwise).c_str());
    ImGui::TextDisabled("%s", LL::get().lookup("Ctrl + drag on the map picks a stamp; Shift erases terrain").c_str());

    const std::string shown = brush.terrain.empty() ? std::string("-") : brush.terrain;
    if (ImGui::BeginCombo(Label("Terrain", "terrain").c_str(), shown.c_str())) {
        // The two built-in layouts come first, then the project's sets; choosing any entry also
        // switches to the Terrain tool.
        std::vector<std::string> names{"corner16", "blob47"};
        for (const TerrainSet& set : scene.state.terrainSets.sets) names.push_back(set.name);
        for (const std::string& n : names)
            if (ImGui::Selectable(n.c_str(), n == brush.terrain)) {
                brush.terrain = n;
                brush.tool = TileBrush::Tool::Terrain;
            }
        ImGui::EndCombo();
    }
    if (ImGui::CollapsingHeader(Label("Terrain sets", "terrainsets").c_str())) TerrainEditor(map);
}

void Properties::TerrainEditor(const TileMap& map) {
    // Sets are keyed to the object's texture path, or to an empty string without a texture.
    const std::string atlas = object && object->texture ? object->texture->path.string() : std::string();
    ImGui::InputText(Label("Name", "terrainname").c_str(), &newTerrainName);
    ImGui::Combo(Label("Layout", "terrainlayout").c_str(), &newTerrainLayout, "corner16\0blob47\0");
    // A new set needs a non-empty name that is neither a built-in layout name nor an existing
    // set's name.
    if (ImGui::Button(Label("New terrain set", "terrainnew").c_str()) && !newTerrainName.empty() &&
        newTerrainName != "corner16" && newTerrainName != "blob47" && !EditedTerrain(scene.state.terrainSets, newTerrainName)) {
        // Laid out from the selected tile, ready to be corrected cell by cell.
        TerrainSet set = TerrainSet::Preset(newTerrainLayout == 0 ? TerrainSet::Layout::Corner16 : TerrainSet::Layout::Blob47,
                                            paintTileId);
        set.name = newTerrainName;
        set.atlas = atlas;
        scene.state.terrainSets.sets.push_back(std::move(set));
        scene.state.terrainSets.save(scene.state.projectFolder);
        // The new set becomes the one edited, and the name field is cleared for the next set.
        terrainEdited = newTerrainName;
        newTerrainName.clear();
    }
    for (const TerrainSet& set : scene.state.terrainSets.sets) {
        if (set.atlas != atlas) continue; // shared by the maps on the same atlas only
        if (ImGui::Selectable((set.name + "##terrainset").c_str(), set.name == terrainEdited)) {
            terrainEdited = set.name;
            // Switching sets drops any pattern slot that was waiting for a cell.
            terrainSlot = -1;
        }
    }
    TerrainSet* set = EditedTerrain(scene.state.terrainSets, terrainEdited);
    // The pattern grid needs an edited set and a texture to draw cells from.
    if (!set || !map.texture) return;
    ImGui::TextWrapped("%s", LL::get().lookup("Click a pattern, then the atlas cell it shows").c_str());
    const unsigned perRow = map.tilesPerRow();
    const sf::Vector2f icon(24.f, 24.f);
    // Patterns are drawn 8 per row, each showing its stored cell with the same column and row
    // arithmetic as the picker.
    for (std::size_t i = 0; i < set->cells.size(); ++i) {
        if (i % 8 != 0) ImGui::SameLine();
        ImGui::PushID(static_cast<int>(i));
        const std::uint16_t id = set->cells[i];
        const sf::FloatRect cellRect(static_cast<float>((id % perRow) * (map.textureTileSize.x + map.gap.x)),
                                     static_cast<float>((id / perRow) * (map.textureTileSize.y + map.gap.y)),
                                     static_cast<float>(map.textureTileSize.x), static_cast<float>(map.textureTileSize.y));
        const ImVec2 at = ImGui::GetCursorScreenPos();
        platform::Image(*map.texture, icon, cellRect, sf::Color::White,
                        static_cast<int>(i) == terrainSlot ? sf::Color::Yellow : sf::Color::Transparent);
        ImGui::SetCursorScreenPos(at);
        // Clicking a pattern marks its slot; the next cell clicked in the tile picker fills it.
        if (ImGui::InvisibleButton("pattern", ImVec2(icon.x, icon.y))) terrainSlot = static_cast<int>(i);
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%zu: %u", i, static_cast<unsigned>(id));
        ImGui::PopID();
    }
    if (ImGui::Button(Label("Delete terrain set", "terraindelete").c_str())) {
        // Every set with the edited name is removed and the rest are saved; the editor then has no
        // set or slot selected.
        std::erase_if(scene.state.terrainSets.sets, [&](const TerrainSet& s) { return s.name == terrainEdited; });
        scene.state.terrainSets.save(scene.state.projectFolder);
        terrainEdited.clear();
        terrainSlot = -1;
    }
}

} // namespace rux
