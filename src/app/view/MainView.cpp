// The main view window: the level's image, its camera moved and zoomed by mouse, wheel,
// touchpad and keys, the grid, and the transform gizmo drawn over the scene.
#include "app/view/MainViewPanel.hpp"

#include "editor/UndoSystem.hpp"
#include "env/AppSettings.hpp"
#include "panels/Properties.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"
#include "env/LL.hpp"
#include "platform/Platform.hpp"

#include <imgui.h>

#include <SFML/Window/Mouse.hpp>

#include <algorithm>
#include <cmath>

namespace rux {

namespace {
// Name of the level object whose camera, when present, is the view's camera.
const char* const c_mainCamera = "[Main Camera]";

bool inside(const sf::FloatRect& r, sf::Vector2i p) {
    return r.contains(static_cast<float>(p.x), static_cast<float>(p.y));
}
} // namespace

MainViewPanel::MainViewPanel(sf::RenderWindow& window, const AppSettings& settings, Scene& scene, UndoSystem& undo,
                             Properties& properties, Hooks hooks)
    : window(window), settings(settings), scene(scene), undo(undo), properties(properties), hooks(std::move(hooks)) {}

// Must run before the scene's gizmo hooks are used. The hook captures `this`, so it must not be
// called after the panel is gone. Clearing the target also puts the gizmo back on the select tool.
void MainViewPanel::Start(const sf::Texture& handle) {
    Camera().setCenter(0, 0);
    grid.Start();
    gizmo.Start();
    scene.state.gizmo = &gizmo;
    scene.state.handleTexture = &handle;
    scene.state.hooks.gizmoTarget = [this](sf::Transformable* target) {
        gizmo.target = target;
        if (!target)
            gizmo.tool = ToolSelect;
    };
}

// The grid fade counts only when grid animation is on and the grid's shaders are available,
// matching the condition under which Grid updates it.
bool MainViewPanel::Animating() const {
    return state.zoomAnimation.isRunning() || (settings.animateGrid && grid.shadersAvailable() && grid.fade.moving());
}

sf::Vector2f MainViewPanel::WorldAt(sf::Vector2i point) {
    // A negative x marks "no pointer". That case, and a pointer off the image, both map to the
    // camera's center.
    const bool onView = point.x >= 0 && state.viewRect.contains(sf::Vector2f(point));
    return onView ? getSFMLViewMousePos(state.viewRect, Camera(), point) : Camera().getCenter();
}

// Looked up on every call, so adding or removing the main camera object switches cameras at once.
sf::View& MainViewPanel::Camera() {
    const auto it = scene.level.objects.find(c_mainCamera);
    if (it != scene.level.objects.end() && it->second.camera)
        return *it->second.camera;
    return fallbackCamera;
}

void MainViewPanel::MoveCamera(sf::Vector2f offset) {
    Camera().move(offset);
    // The zoom animation's endpoints move by the same offset, so a glide still running does not
    // pull the camera back.
    state.zoomAnimation.Shift(offset);
}

void MainViewPanel::Zoom(bool in, bool towardPointer) {
    MainViewState& st = state;
    sf::View& camera = Camera();
    const CameraState start = CameraState::Of(camera);
    // ZoomStep moves the camera to the target. It returns false when no step is taken, and then no
    // animation starts.
    if (!ZoomStep(in, st.zoom, camera, st.viewRect, st.pointer, towardPointer,
                  settings.overrideMaxZoom))
        return;
    st.zoomAnimation.Begin(start, CameraState::Of(camera));
    // The camera shows the start; the animation glides it to the target.
    if (settings.animateZoom)
        start.applyTo(camera);
}

// The press tests below use `viewRect` as the previous frame drew it, because the rectangle is
// only updated once the new image size is known.
void MainViewPanel::Draw(const InputEvent& in) {
    MainViewState& st = state;
    const sf::Vector2i pointer = in.mousePosition;
    st.pointer = pointer;
    st.leftReleaseTaken = false;
    const bool textInput = in.textInputActive;
    const bool hovered = ImGui::IsWindowHovered();
    st.hoveredNow = hovered;
    st.shownFrame = ImGui::GetFrameCount();

    // Right and middle presses; a right press that ends where it began is a click.
    if (!st.rightPress && in.mouseHeld[sf::Mouse::Right] && inside(st.viewRect, pointer)) {
        st.rightPress = true;
        st.pressPointer = pointer;
    }
    if (!st.middlePress && in.mouseHeld[sf::Mouse::Middle] && inside(st.viewRect, pointer))
        st.middlePress = true;
    if (!in.mouseHeld[sf::Mouse::Middle])
        st.middlePress = false;
    bool rightClick = false;
    if (st.rightPress && !in.mouseHeld[sf::Mouse::Right]) {
        // A release at a different pixel was a pan, not a click.
        rightClick = pointer == st.pressPointer && hovered;
        st.rightPress = false;
    } else if (!st.rightPress && in.mouseReleased[sf::Mouse::Right] && !in.mouseHeld[sf::Mouse::Right]) {
        // Pressed and released within one frame.
        rightClick = inside(st.viewRect, pointer) && hovered;
    }
    if (rightClick) {
        if (!ImGui::IsWindowFocused())
            ImGui::SetWindowFocus(); // a click too quick to be seen held still focuses the view
        st.createOnPos = getSFMLViewMousePos(st.viewRect, Camera(), pointer);
        // Decides whether the menu offers object commands or creation commands.
        st.pressHitSelected = SelectedObjectAt(st.createOnPos);
        ImGui::OpenPopup("RightClick");
    }
    RightClickMenu();
    Tools();

    // The image fills the free area; the camera keeps world units per pixel at zoom.
    const ImVec2 area = ImGui::GetContentRegionAvail();
    // At least 1×1, so a collapsed window never asks for an empty render texture.
    const sf::Vector2u image(static_cast<unsigned>(std::max(1.f, area.x)), static_cast<unsigned>(std::max(1.f, area.y)));
    // A new antialiasing level needs a new image as much as a new size does.
    if (image != st.imageSize || settings.antialiasing != st.imageAntialiasing) {
        st.imageSize = image;
        st.imageAntialiasing = settings.antialiasing;
        // World size is pixels times zoom. For example, an 800×600 image at zoom 0.5 shows 400×300
        // world units.
        Camera().setSize(static_cast<float>(image.x) * st.zoom, static_cast<float>(image.y) * st.zoom);
        viewImage.create(image.x, image.y, sf::ContextSettings(0, 0, settings.antialiasing));
        grid.rebuild = true;
    }
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    st.viewRect = {origin.x, origin.y, static_cast<float>(image.x), static_cast<float>(image.y)};

    // Wheel: zoom toward the pointer, or pan on a touchpad.
    if (hovered && !hooks.dialogOpen()) {
        // Without touchpad support the wheel zooms toward the pointer. With it, both wheel axes
        // pan instead.
        if (!settings.touchPadSupport) {
            // While tiles are edited the wheel scrolls the tile picker instead.
            const float wheel = scene.EditingTiles() ? 0.f : in.wheelVertical;
            if (wheel > 0)
                ZoomIn(true);
            else if (wheel < 0)
                ZoomOut(true);
        } else if (in.wheelHorizontal != 0 || in.wheelVertical != 0) {
            MoveCamera(TouchpadOffset(st.zoom, in.wheelHorizontal, in.wheelVertical));
        }
    }
    hooks.shortcuts(ShortcutStage::ViewZoom);
    st.zoomAnimation.Apply(settings.animateZoom, Camera());

    Pan(in, hovered);

    // A view in image pixels, so the gizmo's handles keep their screen size at any zoom.
    st.uiView.reset({0, 0, static_cast<float>(image.x), static_cast<float>(image.y)});
    st.viewHovered = hovered;
    st.viewFocused = ImGui::IsWindowFocused();
    // Holding the right button over an unfocused view focuses it, so its keys work during the pan.
    if (hovered && !st.viewFocused && in.mouseHeld[sf::Mouse::Right]) {
        ImGui::SetWindowFocus();
        st.viewFocused = true;
    }
    if (st.viewHovered && st.viewFocused && !textInput) {
        // Only presses without a modifier pan: Ctrl+S saves, it does not move the view.
        auto plain = [&in](sf::Keyboard::Key a, sf::Keyboard::Key b) { return in.pressedWith(a, 0) || in.pressedWith(b, 0); };
        PanKeys keys;
        keys.left = plain(sf::Keyboard::A, sf::Keyboard::Left);
        keys.right = plain(sf::Keyboard::D, sf::Keyboard::Right);
        keys.up = plain(sf::Keyboard::W, sf::Keyboard::Up);
        keys.down = plain(sf::Keyboard::S, sf::Keyboard::Down);
        const sf::Vector2f offset = KeyPanOffset(st.zoom, keys);
        if (offset != sf::Vector2f())
            MoveCamera(offset);
    }

    Grid(pointer);
    Keys(in);

    sf::Clock renderClock;
    Render();
    if (settings.showDebugRefresh)
        frameSeries[2].push_back(renderClock.getElapsedTime().asSeconds() * 1000.f);

    platform::Image(viewImage, {static_cast<float>(image.x), static_cast<float>(image.y)});
    if (inside(st.viewRect, pointer))
        Drop(in, pointer);
    FramePlots();
}

void MainViewPanel::Pan(const InputEvent& in, bool hovered) {
    MainViewState& st = state;
    // Only a press that began on the image pans.
    const bool buttonHeld = (in.mouseHeld[sf::Mouse::Right] && st.rightPress) ||
                            (in.mouseHeld[sf::Mouse::Middle] && st.middlePress);
    if (!buttonHeld) {
        st.panning = false;
        return;
    }
    const bool focused = ImGui::IsWindowFocused();
    sf::Vector2i pointer = st.pointer;
    // A pan that reaches an edge goes on from the opposite one.
    const sf::IntRect rect(static_cast<int>(st.viewRect.left), static_cast<int>(st.viewRect.top),
                           static_cast<int>(st.viewRect.width), static_cast<int>(st.viewRect.height));
    sf::Vector2i warped;
    // Only a pan already under way wraps. The camera moves by the stretch up to the edge, and
    // `lastPointer` becomes the warped point so the jump itself is not counted as motion.
    if (hovered && focused && st.panning && in.windowFocused && WrapPointer(rect, pointer, warped)) {
        MoveCamera(PanOffset(st.zoom, st.lastPointer, pointer));
        platform::WarpPointer(window, warped);
        st.lastPointer = st.pointer = pointer = warped;
    }
    if (!hovered || !focused)
        return;
    if (inside(st.viewRect, pointer)) {
        if (!st.panning) {
            st.panning = true;
            st.lastPointer = pointer;
        }
        const sf::Vector2i moved = pointer - st.lastPointer;
        // The move cursor is chosen only for motion along both axes.
        if (moved.x != 0 && moved.y != 0)
            st.cursor = sf::Cursor::SizeAll;
        MoveCamera(PanOffset(st.zoom, st.lastPointer, pointer));
        st.lastPointer = pointer;
    }
    if (st.panning && st.cursor == sf::Cursor::SizeAll)
        ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
}

void MainViewPanel::Grid(sf::Vector2i pointer) {
    MainViewState& st = state;
    const sf::View& camera = Camera();
    grid.zoom = st.zoom;
    grid.animate = settings.animateGrid;
    if (settings.animateGrid && grid.shadersAvailable()) {
        const GridFade::Step step = grid.fade.Update(st.zoom, TimeControl::get().deltaTime.asSeconds());
        // The pixel is the pointer relative to the image's top-left corner. A pointer at (300,
        // 200) over an image starting at (100, 50) gives (200, 150).
        if (step.crossedUp || step.changed) {
            const sf::Vector2f pixel(static_cast<float>(pointer.x) - st.viewRect.left,
                                     static_cast<float>(pointer.y) - st.viewRect.top);
            grid.SetFadeUniforms(pixel, st.viewRect.height, step.crossedUp);
        }
    }
    // Rebuilt only when the camera or zoom calls for it, or when a size or antialiasing change set
    // `rebuild`.
    if (grid.NeedsRebuild(camera, st.zoom))
        grid.Rebuild(camera, st.gridSize);
}

void MainViewPanel::Render() {
    MainViewState& st = state;
    viewImage.clear(settings.bgColor);
    viewImage.setView(Camera());
    // The grid is drawn either under or over the scene, depending on the setting.
    if (settings.drawGridFirst)
        viewImage.draw(grid);
    viewImage.draw(scene);
    if (!settings.drawGridFirst)
        viewImage.draw(grid);
    if (hooks.drawMarks)
        hooks.drawMarks(viewImage);
    if (scene.state.boxSelecting)
        viewImage.draw(scene.state.selectionBox);
    // Reassigned from the selection on every render, so a target set through the scene hook lasts
    // only until the next frame.
    gizmo.target = scene.SelectionTransformable();
    const bool showGizmo = gizmo.target != nullptr;
    if (showGizmo)
        viewImage.draw(gizmo);
    viewImage.setView(st.uiView);
    // The handles are drawn in image pixels after the world layer, and not at all in edit mode.
    if (showGizmo && !*scene.editMode())
        viewImage.draw(gizmo.gizmos);
    viewImage.display();
    // Shown at one texel per pixel: mipmaps would never be sampled, and building them costs
    // more than drawing the level.
    viewImage.setSmooth(true);
}

void MainViewPanel::FramePlots() {
    if (!settings.showDebugRefresh)
        return;
    // The "##" labels give the plots distinct IDs with no visible text; the overlays carry the
    // names.
    static const char* const labels[] = {"##Scene update", "##ImGui update", "##Scene render", "##ImGui render"};
    static const char* const overlays[] = {"Scene update", "ImGui update", "Scene render", "ImGui render"};
    const float s = settings.menuScale;
    const ImVec2 cursor = ImGui::GetCursorPos();
    for (int i = 0; i < 4; ++i) {
        const auto& series = frameSeries[static_cast<std::size_t>(i)];
        // A column 150 scaled pixels from the right edge, with plots 50 scaled pixels apart, each
        // scaled from 0 to 8 ms.
        ImGui::SetCursorPos({ImGui::GetWindowWidth() - 150.f * s, (30.f + 50.f * static_cast<float>(i)) * s});
        ImGui::PlotLines(labels[i], series.data(), static_cast<int>(series.size()), 0,
                         LL::get().lookup(overlays[i]).c_str(), 0.f, 8.f, {135.f * s, 40.f * s});
    }
    // Restoring the cursor keeps the plots from moving the window's layout.
    ImGui::SetCursorPos(cursor);
}

} // namespace rux
