#pragma once
// What the main view keeps between frames and publishes to the scene update, the gizmo and the
// menu bar's status line.
#include "files/DropPayload.hpp"
#include "app/view/ViewControl.hpp"

#include <SFML/Graphics/Rect.hpp>
#include <SFML/Graphics/View.hpp>
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/Cursor.hpp>

#include <cstdint>
#include <string>

namespace rux {

struct MainViewState {
    // World units per screen pixel; the main camera's size is always the image size × zoom.
    float zoom = 1.f;
    // The image's place in window pixels, recomputed every frame.
    sf::FloatRect viewRect;
    // The window's hovered and focused state at the end of the last frame.
    bool viewHovered = false;
    bool viewFocused = false;
    int shownFrame = -1; // the ImGui frame in which the window was last shown
    // The pointer in window pixels as the view last saw it (after a pan wrapped it round).
    sf::Vector2i pointer;
    // The window is hovered in the frame being drawn (viewHovered keeps the last frame's until
    // the view has panned).
    bool hoveredNow = false;
    // Pixel view of the image, for the screen-space gizmo buttons.
    sf::View uiView;
    sf::Vector2u imageSize;
    unsigned imageAntialiasing = 0; // the level the image was made with


    ZoomAnimation zoomAnimation;

    bool panning = false;
    sf::Vector2i lastPointer;
    sf::Cursor::Type cursor = sf::Cursor::Arrow;

    bool rightPress = false;
    bool middlePress = false;
    sf::Vector2i pressPointer;
    bool pressHitSelected = false;
    // World position of the right click; objects added from its menu appear there.
    sf::Vector2f createOnPos;
    // The right-click menu was open in the last frame drawn: what it offered (a bit per
    // ActionShortcut), and a shortcut that answered it asks it to close.
    std::uint32_t menuOffers = 0;
    bool closeMenu = false;
    // The menu took this frame's left release (an item chosen over the level): no pick below it.
    bool leftReleaseTaken = false;

    // Grid cell in world units, each at least 1; also the scene's snapping grid.
    sf::Vector2i gridSize{10, 10};
};

} // namespace rux
