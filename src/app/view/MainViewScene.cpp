// What the main view hands the scene's per-frame update.
#include "app/view/MainViewPanel.hpp"

#include "env/AppSettings.hpp"

#include "env/Global.hpp"
#include "env/InputEvent.hpp"

#include <imgui.h>

namespace rux {

SceneInput MainViewPanel::SceneInputOfFrame() {
    MainViewState& st = state;
    if (st.shownFrame != ImGui::GetFrameCount())
        st.viewHovered = st.viewFocused = false; // closed or hidden this frame
    SceneInput input;
    input.events = &InputEvent::Get();
    input.viewFocused = st.viewFocused;
    input.viewHovered = st.viewHovered;
    input.viewRect = st.viewRect;
    input.mouse = getSFMLViewMousePos(st.viewRect, Camera());
    input.uiMouse = getSFMLViewMousePos(st.viewRect, st.uiView);
    input.mousePixel = InputEvent::Get().mousePosition;
    input.zoom = st.zoom;
    input.menuScale = settings.menuScale;
    input.grid = st.gridSize;
    input.background = settings.bgColor;
    input.frameTime = TimeControl::get().frameTime;
    return input;
}

} // namespace rux
