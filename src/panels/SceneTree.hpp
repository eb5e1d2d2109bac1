#pragma once
// The Scene window: every object and asset of the level in twelve sections by kind. A click
// on a row selects through the scene; the row under the mouse is outlined in the view.
#include "editor/Scene.hpp"

#include <SFML/Graphics/Rect.hpp>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace rux {

class SceneTree {
public:
    explicit SceneTree(Scene& scene);

    // The whole window for one frame, when `open` points at true; `title` "" is "Scene".
    // `flags` (ImGuiWindowFlags) are added to the window's own, and `top` draws what goes above
    // the tree inside the window.
    void DrawWindow(bool* open, const std::string& title, int flags = 0, const std::function<void()>& top = {});
    // The contents only; call between the window's Begin and End.
    void Draw();

    // Sections open after the last Draw.
    std::uint32_t openSectionCount = 0;
    // The window's place and size, in window pixels, as last drawn.
    sf::FloatRect windowRect;

private:
    bool ObjectSection(const char* label, ObjectType kind);
    bool AssetSection(const char* label, ObjectType kind);
    // Names of the rows by kind, rebuilt when the level changed, so that each frame draws only
    // the visible rows of a large level.
    void RefreshRows();

    Scene& scene;
    std::array<std::vector<std::string>, 13> treeRows;
    std::size_t treeRowsSize = static_cast<std::size_t>(-1);
    int treeRowsAge = 0;
};

} // namespace rux
