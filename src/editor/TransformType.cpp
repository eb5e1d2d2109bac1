/*
 * Runs the transform gizmo each frame. Update first finds a fresh left press, lets buttons or
 * Q/E/R/T choose the tool, and turns the mouse delta of a held handle into a DragRequest. It then
 * releases the handle when the button is up, moves and hit-tests the handles, and applies the
 * request into result, snapped to the grid when only Shift is held. activeHandle is ≥ 0 while a
 * handle is dragged, -1 after a release and -2 otherwise. Start must run first, to load textures
 * and shape the handles.
 */
#include "editor/TransformType.hpp"

#include "editor/InternalResource.hpp"
#include "platform/InputEvent.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Window/Keyboard.hpp>
#include <SFML/Window/Mouse.hpp>

#include <cmath>

namespace rux {

namespace {
const sf::Color c_handleIdle{224, 224, 224, 255};
const sf::Color c_boxHit{255, 255, 0, 128};
const sf::Color c_boxIdle{224, 224, 0, 128};
const sf::Color c_buttonHover{215, 215, 215, 255};
const sf::Color c_buttonIdle{175, 175, 175, 255};

bool loadTexture(sf::Texture& texture, int resource) {
    const std::string bytes = InternalResource::getResource(resource);
    // Returns false for an empty resource or a failed load; only the button texture's smoothing
    // depends on the result.
    return !bytes.empty() && texture.loadFromMemory(bytes.data(), bytes.size());
}

// Global bounds with left/top inclusive and right/bottom exclusive.
bool inside(const sf::FloatRect& r, sf::Vector2f p) {
    return p.x >= r.left && p.x < r.left + r.width && p.y >= r.top && p.y < r.top + r.height;
}
} // namespace

void Gizmos::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    for (const auto& button : buttons)
        target.draw(button, states);
}

void TransformType::Start() {
    loadTexture(textures["arrow"], 101);
    loadTexture(textures["rotate"], 106);
    if (loadTexture(gizmos.texture, 110))
        gizmos.texture.setSmooth(true);

    rotateRing.setTexture(&textures["rotate"]);
    rotateRing.setSize({40, 40});
    rotateRing.setOrigin(20, 20);

    verticalArrow.setTexture(&textures["arrow"]);
    verticalArrow.setTextureRect({0, 0, 10, 20});
    verticalArrow.setSize({10, 20});
    // The origin at the bottom middle makes the arrow grow out of the target's position; the
    // rotation of 180 turns it to point down, and 90 turns it to point right.
    verticalArrow.setOrigin(5, 20);
    verticalArrow.setRotation(180);

    horizontalArrow.setTexture(&textures["arrow"]);
    horizontalArrow.setTextureRect({10, 0, 10, 20});
    horizontalArrow.setSize({10, 20});
    horizontalArrow.setOrigin(5, 20);
    horizontalArrow.setRotation(90);

    centerBox.setSize({13, 13});
    // A negative origin puts the box 2 units right of and below the target position, scaled with
    // the handles, in the corner between the two arrows.
    centerBox.setOrigin(-2, -2);
    centerBox.setFillColor(c_boxIdle);

    for (int i = 0; i < 4; ++i) {
        sf::RectangleShape& button = gizmos.buttons[static_cast<std::size_t>(i)];
        button.setTexture(&gizmos.texture);
        // Button i shows the i-th 64 × 32 row of the button texture.
        button.setTextureRect({0, 32 * i, 64, 32});
        button.setSize({64, 32});
        button.setPosition(10, 10.f + 40.f * i);
        button.setFillColor({128, 128, 128, 255});
    }
}

void TransformType::UpdateButtons(InputEvent& in, bool focused, sf::Vector2f uiMouse, float menuScale, bool& overButton) {
    for (int i = 0; i < 4; ++i) {
        sf::RectangleShape& button = gizmos.buttons[static_cast<std::size_t>(i)];
        // Layout follows menuScale even when unfocused. At a scale of 1.5, the buttons sit at y
        // 10, 70, 130 and 190.
        button.setPosition(10.f, 10.f + 40.f * static_cast<float>(i) * menuScale);
        button.setScale(menuScale, menuScale);
        if (!focused)
            continue;
        if (inside(button.getGlobalBounds(), uiMouse)) {
            overButton = true;
            button.setFillColor(c_buttonHover);
            if (in.mouseHeld[sf::Mouse::Left])
                button.setFillColor(sf::Color::White);
            if (in.mouseReleased[sf::Mouse::Left]) {
                // Clearing the release consumes it, so later handlers in the frame do not act on
                // the click that chose the tool.
                in.mouseReleased[sf::Mouse::Left] = false;
                tool = i;
                button.setFillColor(sf::Color::White);
            }
        } else {
            button.setFillColor(c_buttonIdle);
        }
    }
    if (focused && !in.textInputActive && in.noModifier()) {
        static constexpr sf::Keyboard::Key keys[] = {sf::Keyboard::Q, sf::Keyboard::E, sf::Keyboard::R,
                                                     sf::Keyboard::T};
        for (int i = 0; i < 4; ++i)
            if (in.keyReleased[keys[i]]) {
                in.keyReleased[keys[i]] = false;
                tool = i;
            }
    }
    // The chosen tool's button is painted white last, over the hover and idle colours set above.
    if (tool >= 0 && tool < 4)
        gizmos.buttons[static_cast<std::size_t>(tool)].setFillColor(sf::Color::White);
}

void TransformType::Grab(std::int8_t handle, sf::Vector2f mouse) {
    activeHandle = handle;
    // Movement made before the grab belongs to no drag.
    lastMouse = mouse;
}

void TransformType::UpdateHandles(bool focused, float zoom, sf::Vector2f mouse, bool grab) {
    if (!target)
        return;
    // All four shapes share one scale; at zoom 2, the 40-unit ring spans 240 units.
    const float scale = 3.f * zoom;
    for (sf::RectangleShape* shape : {&verticalArrow, &horizontalArrow, &centerBox, &rotateRing}) {
        shape->setPosition(target->getPosition());
        shape->setScale(scale, scale);
    }
    // A grab needs a fresh press in this frame and no handle already held.
    const bool canGrab = focused && grab && activeHandle < 0;
    if (tool == ToolRotate) {
        const sf::Vector2f d = mouse - rotateRing.getPosition();
        // The ring is hit by distance from its centre, not by its square bounds: at zoom 1, the
        // radius is 60, so points within 61 units hit.
        const bool hit = std::hypot(d.x, d.y) <= rotateRing.getSize().x / 2.f * scale + 1.f;
        rotateRing.setFillColor(hit ? sf::Color::White : c_handleIdle);
        if (hit && canGrab)
            Grab(HandleVertical, mouse);
    } else if (tool == ToolMove || tool == ToolScale) {
        bool grabbed = false;
        const std::int8_t order[] = {HandleVertical, HandleHorizontal, HandleCenter};
        sf::RectangleShape* shapes[] = {&verticalArrow, &horizontalArrow, &centerBox};
        for (int i = 0; i < 3; ++i) {
            const bool hit = shapes[i]->getGlobalBounds().contains(mouse);
            if (i == HandleCenter)
                shapes[i]->setFillColor(hit ? c_boxHit : c_boxIdle);
            else
                shapes[i]->setFillColor(hit ? sf::Color::White : c_handleIdle);
            // Every handle under the mouse is highlighted, but only the first in vertical,
            // horizontal, centre order is grabbed.
            if (hit && canGrab && !grabbed) {
                Grab(order[i], mouse);
                grabbed = true;
            }
        }
    }
}

void TransformType::Update(InputEvent& in, bool focused, float zoom, sf::Vector2f mouse, sf::Vector2f uiMouse,
                           float menuScale, sf::Vector2i grid) {
    const bool held = in.mouseHeld[sf::Mouse::Left];
    // Handles are grabbed by a press on them, not by a drag that starts elsewhere and passes over.
    const bool pressed = held && !wasHeld;
    // Tracked even when unfocused, so a press begun then is not taken as fresh later.
    wasHeld = held;

    bool overButton = false;
    UpdateButtons(in, focused, uiMouse, menuScale, overButton);

    const bool scaleArrows = tool == ToolScale;
    verticalArrow.setTextureRect({scaleArrows ? 20 : 0, 0, 10, 20});
    horizontalArrow.setTextureRect({scaleArrows ? 30 : 10, 0, 10, 20});

    DragRequest request;
    // Computed before UpdateHandles, so the frame that grabs yields no request; Grab's lastMouse
    // makes the next delta start at the press point.
    if (held && activeHandle >= 0)
        request = DragFromMouse(tool, activeHandle, mouse - lastMouse);
    if (!held)
        activeHandle = activeHandle >= 0 ? -1 : -2;

    // A press over a tool button never grabs a handle under it.
    UpdateHandles(focused, zoom, mouse, pressed && !overButton);

    const float turnBefore = result.ringTurn;
    const bool snapped = in.onlyShift();
    if (snapped)
        ApplySnapped(request, grid, result, lastMouse, mouse);
    else
        ApplyFree(request, result, lastMouse, mouse);
    // The ring turns by this frame's change in ringTurn, so it follows the accumulated rotation.
    if (tool == ToolRotate)
        rotateRing.rotate(result.ringTurn - turnBefore);
}

void TransformType::draw(sf::RenderTarget& renderTarget, sf::RenderStates) const {
    if (!target)
        return;
    // The passed states are ignored. The box is drawn before the arrows, so the arrows lie over
    // it.
    if (tool == ToolRotate) {
        renderTarget.draw(rotateRing);
    } else if (tool == ToolMove || tool == ToolScale) {
        renderTarget.draw(centerBox);
        renderTarget.draw(horizontalArrow);
        renderTarget.draw(verticalArrow);
    }
}

} // namespace rux
