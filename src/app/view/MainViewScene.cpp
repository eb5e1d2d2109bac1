// What the main view hands the scene's per-frame update.
#include "app/view/MainViewPanel.hpp"

#include "env/AppSettings.hpp"

#include "env/Global.hpp"
#include "platform/InputEvent.hpp"

#include <imgui.h>

namespace rux {

// Builds the scene's input from what the last drawn frame left in `state`. When the view window
// was not shown in the current ImGui frame, hover, focus and the menu's taken release are cleared,
// and the pointer falls back to the raw mouse position.
SceneInput MainViewPanel::SceneInputOfFrame(const InputEvent& events) {
    MainViewState& st = state;
    if (st.shownFrame != ImGui::GetFrameCount()) {
        st.viewHovered = st.viewFocused = false; // closed or hidden this frame
        st.leftReleaseTaken = false;
        st.pointer = events.mousePosition;
    }
    SceneInput input;
    input.events = &events;
    input.leftReleaseTaken = st.leftReleaseTaken;
    input.viewFocused = st.viewFocused;
    input.viewHovered = st.viewHovered;
    input.viewRect = st.viewRect;
    // The same pointer is mapped twice: into world coordinates through the level camera, and into
    // image pixels through uiView for the screen-space gizmo buttons.
    input.mouse = getSFMLViewMousePos(st.viewRect, Camera(), st.pointer);
    input.uiMouse = getSFMLViewMousePos(st.viewRect, st.uiView, st.pointer);
    input.mousePixel = st.pointer;
    input.zoom = st.zoom;
    input.menuScale = settings.menuScale;
    input.grid = st.gridSize;
    input.background = settings.bgColor;
    input.frameTime = TimeControl::get().frameTime;
    return input;
}

} // namespace rux
