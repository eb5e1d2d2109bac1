/*
 * Places Dear ImGui windows on a dock layout each frame and turns pointer gestures into layout
 * changes. BeginFrame stores the area, the callbacks and a minimum size, promotes last frame's
 * focus request, runs the splitters and then places the tree. Next positions each docked panel on
 * its leaf, or each floating one at its rect, and Decorate reads back floating sizes, starts a
 * press on a title bar or tab and draws the tab row. EndFrame turns a press into a drag past a
 * distance threshold, draws the drop targets and calls Drop on release, which docks the panel or
 * floats it. Forget re-places the tree, so later calls in the same frame see the change.
 */
#include "dock/DockSpace.hpp"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

namespace rux::dock {

namespace {

bool Inside(const Rect& r, const ImVec2& p) { return p.x >= r.x && p.x < r.x + r.w && p.y >= r.y && p.y < r.y + r.h; }

ImVec2 Min(const Rect& r) { return {r.x, r.y}; }
ImVec2 Max(const Rect& r) { return {r.x + r.w, r.y + r.h}; }

// The five targets over a leaf (or the four at the dock area's edges): a square per side.
Rect TargetSquare(const Rect& room, Side side, float size) {
    // The centre is floored to a whole pixel. The side squares sit 1.25 sizes away: at size 32 the
    // step is 40, which leaves an 8-pixel gap between squares.
    const float cx = std::floor(room.x + room.w / 2), cy = std::floor(room.y + room.h / 2);
    const float step = size * 1.25f;
    float x = cx - size / 2, y = cy - size / 2;
    switch (side) {
    case Side::Left: x -= step; break;
    case Side::Right: x += step; break;
    case Side::Top: y -= step; break;
    case Side::Bottom: y += step; break;
    case Side::Centre: break;
    }
    return {x, y, size, size};
}

// The area's edge targets sit at the middle of each edge.
Rect EdgeSquare(const Rect& area, Side side, float size) {
    // Each square is inset a quarter of its size from its edge; any side other than Left, Right or
    // Top lands on the bottom edge, and callers here pass only those four sides.
    const float cx = std::floor(area.x + area.w / 2 - size / 2), cy = std::floor(area.y + area.h / 2 - size / 2);
    const float m = std::floor(size / 4);
    switch (side) {
    case Side::Left: return {area.x + m, cy, size, size};
    case Side::Right: return {area.x + area.w - m - size, cy, size, size};
    case Side::Top: return {cx, area.y + m, size, size};
    default: return {cx, area.y + area.h - m - size, size, size};
    }
}

// A square target with the part of it that the panel would take filled.
void DrawTarget(ImDrawList& list, const Rect& square, Side side, bool hot) {
    const ImU32 frame = ImGui::GetColorU32(ImGuiCol_WindowBg, 0.9f);
    const ImU32 fill = ImGui::GetColorU32(hot ? ImGuiCol_ButtonActive : ImGuiCol_Button, hot ? 1.f : 0.8f);
    const ImU32 line = ImGui::GetColorU32(ImGuiCol_Text, 0.8f);
    list.AddRectFilled(Min(square), Max(square), frame, 3.f);
    // The inner outline is inset a sixth of the square. SidePart fills half of it for a side, or
    // all of it for Centre.
    const float pad = std::floor(square.w / 6);
    const Rect inner{square.x + pad, square.y + pad, square.w - 2 * pad, square.h - 2 * pad};
    list.AddRect(Min(inner), Max(inner), line);
    const Rect part = SidePart(inner, side, 0.5f);
    list.AddRectFilled(Min(part), Max(part), fill);
}

// Splitters compares the hovered window's name with this to tell its own window from a panel.
const char* c_splitterWindow = "##dock_splitter";

} // namespace

// The font size relative to 16 pixels, scaling the splitter reach and the target squares.
float DockSpace::Scale() const { return ImGui::GetFontSize() / 16.f; }

int DockSpace::ChosenTab(int leaf) const {
    const Node& node = layout.tree.nodes[static_cast<std::size_t>(leaf)];
    const int n = static_cast<int>(node.tabs.size());
    // The chosen tab, or the first open one when it is closed.
    if (node.active >= 0 && node.active < n && shown(node.tabs[static_cast<std::size_t>(node.active)]))
        return node.active;
    for (int i = 0; i < n; ++i)
        if (shown(node.tabs[static_cast<std::size_t>(i)]))
            return i;
    // No open tab: Next gives the leaf no window.
    return -1;
}

Floating* DockSpace::FloatingOf(const std::string& panel) {
    for (Floating& f : layout.floating)
        if (f.id == panel)
            return &f;
    // The pointer is into layout.floating, so a push_back or erase on that vector invalidates it.
    return nullptr;
}

void DockSpace::BeginFrame(const Rect& dockArea, ShownFn isShown, LabelFn labelOf, CloseFn closeIt) {
    area = dockArea;
    shown = std::move(isShown);
    label = std::move(labelOf);
    close = std::move(closeIt);
    const ImVec2 min = ImGui::GetStyle().WindowMinSize;
    // Rounded up so the geometry's minimums are whole pixels, like the rest of its rounding.
    minimum = {std::ceil(min.x), std::ceil(min.y)};
    // A panel asked for last frame takes the focus this frame, through Next and TakesFocus.
    focusNow = std::move(focusNext);
    focusNext.clear();
    Splitters();
    // Placed again because Splitters may have changed layout.tree; the panels use this placement.
    placement = Place(layout.tree, area, minimum, shown);
}

void DockSpace::Splitters() {
    const ImGuiIO& io = ImGui::GetIO();
    placement = Place(layout.tree, area, minimum, shown);
    // A release ends a splitter hold.
    if (splitter.node >= 0 && !io.MouseDown[0])
        splitter = {};
    const bool popup = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
    // Only over docked panels: a floating panel or a dialog over a border keeps its pointer.
    const ImGuiWindow* hoveredWindow = ImGui::GetCurrentContext()->HoveredWindow;
    // Docked panels carry NoBringToFrontOnFocus from Next, so a hovered root window without it is
    // a floating panel or another window; the splitter's own window does not count.
    const bool overOther = hoveredWindow && !(hoveredWindow->RootWindow->Flags & ImGuiWindowFlags_NoBringToFrontOnFocus) &&
                           std::string(hoveredWindow->RootWindow->Name) != c_splitterWindow;
    // At least 3 pixels on each side of the line; at Scale 1.5 the reach is round(4.5) = 5, a
    // 10-pixel band.
    const float reach = std::max(3.f, std::round(3.f * Scale()));
    for (const Splitter& s : placement.splitters) {
        const bool held = splitter.node == s.node;
        const Rect hit = s.axis == Axis::X ? Rect{s.line.x - reach, s.line.y, 2 * reach, s.line.h}
                                           : Rect{s.line.x, s.line.y - reach, s.line.w, 2 * reach};
        // The splitter's window exists only while the pointer is on it (or it is held): it lies
        // over the panels' borders and must not take anything else from them.
        const bool otherPress = io.MouseDown[0] && !ImGui::IsMouseClicked(0);
        // A held splitter is always served; any other only when nothing else is busy and the
        // pointer is in its band.
        if (!held && (splitter.node >= 0 || drag || popup || overOther || ImGui::IsAnyItemActive() || otherPress ||
                      !Inside(hit, io.MousePos)))
            continue;
        ImGui::SetNextWindowPos(Min(hit));
        ImGui::SetNextWindowSize({hit.w, hit.h});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, {1, 1});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, {0, 0});
        ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.f);
        const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                                       ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing |
                                       ImGuiWindowFlags_NoNav;
        ImGui::Begin(c_splitterWindow, nullptr, flags);
        ImGui::PopStyleVar(3);
        // Brought to the front so it lies over the panels it borders.
        ImGui::BringWindowToDisplayFront(ImGui::GetCurrentWindow());
        ImGui::InvisibleButton("##split", {hit.w, hit.h});
        const bool hovered = ImGui::IsItemHovered();
        if (ImGui::IsItemActivated())
            splitter = {s.node, io.MousePos, layout.tree};
        if (hovered && ImGui::IsMouseDoubleClicked(0)) {
            ResetSplitter(layout.tree, s.node, area, minimum, shown);
            splitter = {};
        } else if (splitter.node == s.node && ImGui::IsItemActive()) {
            const float delta = s.axis == Axis::X ? io.MousePos.x - splitter.at.x : io.MousePos.y - splitter.at.y;
            // Each frame starts from the tree at the press and moves by the total delta, so
            // rounding and clamping do not pile up. Example: pressed at x 300, pointer at 340
            // gives 40.
            layout.tree = splitter.before;
            MoveSplitter(layout.tree, s.node, delta, area, minimum, shown);
        }
        if (hovered || held)
            ImGui::SetMouseCursor(s.axis == Axis::X ? ImGuiMouseCursor_ResizeEW : ImGuiMouseCursor_ResizeNS);
        const ImU32 colour = ImGui::GetColorU32(held ? ImGuiCol_SeparatorActive : ImGuiCol_SeparatorHovered);
        ImDrawList* list = ImGui::GetWindowDrawList();
        if (s.axis == Axis::X)
            list->AddRectFilled({s.line.x - 1, s.line.y}, {s.line.x + 1, s.line.y + s.line.h}, colour);
        else
            list->AddRectFilled({s.line.x, s.line.y - 1}, {s.line.x + s.line.w, s.line.y + 1}, colour);
        ImGui::End();
        // At most one splitter window per frame.
        break;  // one splitter under the pointer at a time
    }
}

bool DockSpace::Next(const std::string& panel, ImGuiWindowFlags& flags) {
    flags |= ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove;
    if (panel == focusNow)
        ImGui::SetNextWindowFocus();
    if (Floating* f = FloatingOf(panel)) {
        // The title bar stays within reach.
        const float title = ImGui::GetFrameHeight();
        // At least four title heights of the window stay inside the area across. Example: title
        // 20, area x 0 and w 1000, window w 300 keeps x within [-220, 920].
        f->rect.x = std::max(area.x - f->rect.w + 4 * title, std::min(f->rect.x, area.x + area.w - 4 * title));
        // The title bar stays between the area's top and bottom; the max covers an area shorter
        // than a title.
        f->rect.y = std::clamp(f->rect.y, area.y, std::max(area.y, area.y + area.h - title));
        ImGui::SetNextWindowPos(Min(f->rect));
        // The size is set only once; after that the user resizes it and Decorate reads it back.
        if (floatingNew == panel) {
            ImGui::SetNextWindowSize({f->rect.w, f->rect.h});
            floatingNew.clear();
        }
        return true;
    }
    const int leaf = FindLeaf(layout.tree, panel);
    if (leaf < 0 || static_cast<std::size_t>(leaf) >= placement.rects.size())
        return true;  // not docked yet: ImGui places it
    const Node& node = layout.tree.nodes[static_cast<std::size_t>(leaf)];
    const int chosen = ChosenTab(leaf);
    // Only the chosen open tab of a leaf gets a window; the others return false.
    if (chosen < 0 || node.tabs[static_cast<std::size_t>(chosen)] != panel)
        return false;
    const Rect& r = placement.rects[static_cast<std::size_t>(leaf)];
    ImGui::SetNextWindowPos(Min(r));
    ImGui::SetNextWindowSize({r.w, r.h});
    // Docked panels never come in front of floating ones.
    flags |= ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoBringToFrontOnFocus;
    return true;
}

void DockSpace::Decorate(const std::string& panel) {
    const ImGuiIO& io = ImGui::GetIO();
    if (Floating* f = FloatingOf(panel)) {
        // A user's resize of a floating panel goes into its rect each frame.
        const ImVec2 size = ImGui::GetWindowSize();
        f->rect.w = size.x;
        f->rect.h = size.y;
    }
    // A press on the title bar, away from the close button, may become a drag.
    const ImVec2 pos = ImGui::GetWindowPos();
    const float title = ImGui::GetFrameHeight();
    // The bar leaves out one title height at the right, where the close button sits.
    const Rect bar{pos.x, pos.y, ImGui::GetWindowWidth() - title, title};
    // A press starts only when no drag or splitter hold is under way; EndFrame decides whether it
    // becomes a drag.
    if (!drag && splitter.node < 0 && ImGui::IsMouseClicked(0) && ImGui::IsWindowHovered() && Inside(bar, io.MousePos))
        drag = Press{panel, io.MousePos, {}, false};
    const int leaf = FindLeaf(layout.tree, panel);
    if (leaf >= 0)
        Tabs(panel, leaf);
}

void DockSpace::Tabs(const std::string& panel, int leaf) {
    std::vector<std::string> open;
    for (const std::string& id : layout.tree.nodes[static_cast<std::size_t>(leaf)].tabs)
        if (shown(id))
            open.push_back(id);
    // With fewer than two open panels there is no tab row.
    if (open.size() < 2 || !ImGui::BeginTabBar("##dock_tabs", ImGuiTabBarFlags_FittingPolicyScroll))
        return;
    std::string chosen, closing;
    for (const std::string& id : open) {
        // The part after ### gives the tab an ID that depends on the panel alone, so a change of
        // label keeps it.
        const std::string text = label(id) + "###dock_tab" + id;
        if (id == panel) {
            // The window's own tab is the chosen one; the others are buttons that choose theirs.
            bool keep = true;
            if (ImGui::BeginTabItem(text.c_str(), &keep, ImGuiTabItemFlags_SetSelected))
                ImGui::EndTabItem();
            if (!keep)
                closing = id;
        } else if (ImGui::TabItemButton(text.c_str())) {
            chosen = id;
        }
        // Any tab's press begins a press for that tab's panel, which may not be this window's
        // panel.
        if (ImGui::IsItemActivated() && !drag && splitter.node < 0)
            drag = Press{id, ImGui::GetIO().MousePos, {}, false};
    }
    ImGui::EndTabBar();
    if (!chosen.empty()) {
        // The chosen tab's window appears from the next frame and takes the focus then.
        Activate(layout.tree, chosen);
        focusNext = chosen;
    }
    if (!closing.empty() && close)
        close(closing);
}

std::optional<DockSpace::Target> DockSpace::DropTarget(const ImVec2& mouse) {
    const float size = std::round(32.f * Scale());
    // Edge targets are checked first, so they win over a leaf's targets beneath them; an edge
    // preview is a quarter of the area.
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom})
        if (Inside(EdgeSquare(area, side, size), mouse))
            return Target{-1, side, SidePart(area, side, 0.25f), false};
    const int leaf = LeafAt(layout.tree, placement, mouse.x, mouse.y);
    if (leaf < 0)
        return std::nullopt;
    const Node& node = layout.tree.nodes[static_cast<std::size_t>(leaf)];
    // The dragged panel is the only open one in this leaf: docking beside itself would change
    // nothing, so there is no preview and no squares. Only EndFrame calls this, with a drag under
    // way.
    const bool self = std::count_if(node.tabs.begin(), node.tabs.end(), [&](const std::string& id) { return shown(id); }) == 1 &&
                      FindLeaf(layout.tree, drag->panel) == leaf;
    if (self)
        return Target{leaf, Side::Centre, {}, false};  // beside itself is where it is
    const Rect& room = placement.rects[static_cast<std::size_t>(leaf)];
    for (const Side side : {Side::Centre, Side::Left, Side::Right, Side::Top, Side::Bottom})
        if (Inside(TargetSquare(room, side, size), mouse))
            return Target{leaf, side, SidePart(room, side, 0.5f), true};
    // No preview, so letting go here floats the panel, or leaves it in place over its own leaf.
    return Target{leaf, Side::Centre, {}, true};  // over a panel, on none of its targets
}

void DockSpace::EndFrame() {
    if (!drag)
        return;
    const ImGuiIO& io = ImGui::GetIO();
    const ImVec2 mouse = io.MousePos;
    if (!drag->started) {
        const float dx = mouse.x - drag->at.x, dy = mouse.y - drag->at.y;
        // A release before the threshold drops the press: a plain click.
        if (!io.MouseDown[0]) {
            drag.reset();
            return;
        }
        // At least 6 pixels: a MouseDragThreshold of 6 gives 9.
        const float threshold = std::max(6.f, io.MouseDragThreshold * 1.5f);
        if (dx * dx + dy * dy < threshold * threshold)
            return;
        drag->started = true;
        if (const Floating* f = FloatingOf(drag->panel))
            drag->floatingStart = f->rect;
    }
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape))) {
        if (Floating* f = FloatingOf(drag->panel))
            f->rect = drag->floatingStart;
        drag.reset();
        return;
    }
    if (Floating* f = FloatingOf(drag->panel)) {
        // A floating panel follows the pointer by the distance from the press.
        f->rect.x = drag->floatingStart.x + mouse.x - drag->at.x;
        f->rect.y = drag->floatingStart.y + mouse.y - drag->at.y;
    }
    const std::optional<Target> target = DropTarget(mouse);
    ImDrawList& list = *ImGui::GetForegroundDrawList();
    const float size = std::round(32.f * Scale());
    if (target && target->squares)
        for (const Side side : {Side::Centre, Side::Left, Side::Right, Side::Top, Side::Bottom})
            DrawTarget(list, TargetSquare(placement.rects[static_cast<std::size_t>(target->leaf)], side, size), side,
                       target->preview.w > 0 && target->side == side);
    for (const Side side : {Side::Left, Side::Right, Side::Top, Side::Bottom})
        DrawTarget(list, EdgeSquare(area, side, size), side, target && target->leaf < 0 && target->side == side);
    if (target && target->preview.w > 0) {
        list.AddRectFilled(Min(target->preview), Max(target->preview), ImGui::GetColorU32(ImGuiCol_ButtonActive, 0.35f));
        list.AddRect(Min(target->preview), Max(target->preview), ImGui::GetColorU32(ImGuiCol_ButtonActive), 0, 0, 2.f);
    }
    // The dragged panel's name follows the pointer.
    const std::string name = label ? label(drag->panel) : drag->panel;
    const ImVec2 text = ImGui::CalcTextSize(name.c_str());
    const ImVec2 at{mouse.x + 14, mouse.y + 6};
    const ImVec2 pad = ImGui::GetStyle().FramePadding;
    list.AddRectFilled({at.x - pad.x, at.y - pad.y}, {at.x + text.x + pad.x, at.y + text.y + pad.y},
                       ImGui::GetColorU32(ImGuiCol_TitleBgActive), 3.f);
    list.AddText(at, ImGui::GetColorU32(ImGuiCol_Text), name.c_str());
    ImGui::SetMouseCursor(ImGuiMouseCursor_ResizeAll);
    if (!io.MouseDown[0]) {
        Drop(target, mouse);
        drag.reset();
    }
}

void DockSpace::Drop(const std::optional<Target>& target, const ImVec2& mouse) {
    const std::string panel = drag->panel;
    Floating* floating = FloatingOf(panel);
    if (target && target->preview.w > 0) {
        // The target leaf is found again by a panel in it: taking the dragged one out renumbers.
        std::string near;
        if (target->leaf >= 0)
            for (const std::string& id : layout.tree.nodes[static_cast<std::size_t>(target->leaf)].tabs)
                if (id != panel) {
                    near = id;
                    break;
                }
        Forget(panel);
        const int leaf = near.empty() ? layout.tree.root : FindLeaf(layout.tree, near);
        // Edge drops take a quarter of the room, leaf drops half.
        Insert(layout.tree, panel, leaf, target->side, target->leaf < 0 ? 0.25f : 0.5f);
        focusNext = panel;
        return;
    }
    // A floating panel let go over no target stays where it was dragged.
    if (floating)
        return;  // moved where it was let go
    const int leaf = FindLeaf(layout.tree, panel);
    if (leaf >= 0 && target && target->leaf == leaf)
        return;  // let go over its own leaf: a panel is not torn out by a twitch
    const Rect from = leaf >= 0 ? placement.rects[static_cast<std::size_t>(leaf)] : Rect{};
    // Example: a leaf of 800x600 in an area of 1600x900 floats at min(800, 640) by min(600, 540),
    // 40 pixels left of the pointer with the title bar centred on it; a panel that was not docked
    // gets the minimum size.
    Rect rect{mouse.x - 40, mouse.y - ImGui::GetFrameHeight() / 2, std::min(from.w, std::round(area.w * 0.4f)),
              std::min(from.h, std::round(area.h * 0.6f))};
    rect.w = std::max(rect.w, minimum.w);
    rect.h = std::max(rect.h, minimum.h);
    Forget(panel);
    layout.floating.push_back({panel, rect});
    // Next sets this size once, on the next frame.
    floatingNew = panel;
    focusNext = panel;
}

void DockSpace::Adopt(const std::string& panel, const std::string& near, Side side, float share) {
    if (FindLeaf(layout.tree, panel) >= 0 || FloatingOf(panel))
        return;
    const int leaf = near.empty() ? -1 : FindLeaf(layout.tree, near);
    if (leaf >= 0)
        Insert(layout.tree, panel, leaf, side, share);
    else
        Insert(layout.tree, panel, layout.tree.root, side == Side::Centre ? Side::Right : side, share);
}

void DockSpace::Forget(const std::string& panel) {
    Remove(layout.tree, panel);
    layout.floating.erase(std::remove_if(layout.floating.begin(), layout.floating.end(),
                                         [&](const Floating& f) { return f.id == panel; }),
                          layout.floating.end());
    // Placed again so that Next and PlaceOf later in this frame see the new tree.
    placement = Place(layout.tree, area, minimum, shown);
}

std::optional<Rect> DockSpace::PlaceOf(const std::string& panel) const {
    // A floating place comes first; a docked panel counts only when its leaf is shown in this
    // frame's placement.
    for (const Floating& f : layout.floating)
        if (f.id == panel)
            return f.rect;
    const int leaf = FindLeaf(layout.tree, panel);
    if (leaf < 0 || static_cast<std::size_t>(leaf) >= placement.rects.size() || !placement.shown[static_cast<std::size_t>(leaf)])
        return std::nullopt;
    return placement.rects[static_cast<std::size_t>(leaf)];
}

} // namespace rux::dock
