#pragma once
// Docking on Dear ImGui's public windows: every frame each docked panel's window is placed on its
// leaf of the dock tree; splitters between leaves resize them; a panel dragged by its title bar
// or its tab shows drop targets over the panel below the pointer and docks where it is let go,
// or floats when let go over no target.
//
// Per frame: BeginFrame, then for each panel Next before its ImGui::Begin and Decorate inside its
// window, then EndFrame after every panel.
#include "dock/DockGeometry.hpp"

#include <imgui.h>

#include <functional>
#include <optional>
#include <string>

namespace rux::dock {

class DockSpace {
public:
    // The docked and floating panels; the owner loads it from and saves it to the layout file.
    Layout layout;

    // A panel's name on its tab.
    using LabelFn = std::function<std::string(const std::string& panel)>;
    // Closes a panel (its tab's close button).
    using CloseFn = std::function<void(const std::string& panel)>;

    // Lays the tree over `area` for this frame and runs the splitters. `shown` tells which panels
    // are open; a leaf whose panels are all closed gives its room to its sibling.
    void BeginFrame(const Rect& area, ShownFn shown, LabelFn label, CloseFn close);
    // Before ImGui::Begin of `panel`: places its window and adds the dock's window flags to
    // `flags`. False when the panel has no window this frame: a tab that is not chosen.
    bool Next(const std::string& panel, ImGuiWindowFlags& flags);
    // Inside the panel's window, where a row of tabs may go: draws the row when its leaf holds
    // several open panels, and starts a drag by the title bar or a tab.
    void Decorate(const std::string& panel);
    // After every panel: the drop targets and the preview while a panel is dragged, and the
    // docking when the button is let go.
    void EndFrame();

    // Docks `panel`, when it is neither docked nor floating, on `side` of the leaf holding `near`
    // (into it as a tab for Centre), or on the right of everything when `near` is nowhere.
    void Adopt(const std::string& panel, const std::string& near, Side side, float share);
    // Takes `panel` out of the tree and the floating panels.
    void Forget(const std::string& panel);
    // Where `panel` is this frame: its leaf or its floating place; nothing when it is neither.
    std::optional<Rect> PlaceOf(const std::string& panel) const;
    // The panel chosen from a tab or docked by a drop in the last frame: it takes the focus now.
    bool TakesFocus(const std::string& panel) const { return panel == focusNow; }
    // A splitter or a panel is being dragged.
    bool Dragging() const { return splitter.node >= 0 || drag.has_value(); }

private:
    // A press on a panel's title bar or tab that becomes a drag once the pointer moves far enough.
    struct Press {
        std::string panel;
        ImVec2 at;            // where the button went down
        Rect floatingStart;   // the floating place when the drag began
        bool started = false; // moved far enough: a drag
    };
    // A splitter held down: the tree as it was then, so that the splitter follows the pointer.
    struct SplitterDrag {
        int node = -1;
        ImVec2 at;
        Tree before;
    };
    // Where a dragged panel would go.
    struct Target {
        int leaf = -1;        // -1: beside everything (the dock area's edge)
        Side side = Side::Centre;
        Rect preview;
        bool squares = true;  // the leaf's targets are drawn
    };

    int ChosenTab(int leaf) const;
    Floating* FloatingOf(const std::string& panel);
    void Splitters();
    void Tabs(const std::string& panel, int leaf);
    std::optional<Target> DropTarget(const ImVec2& mouse);
    void Drop(const std::optional<Target>& target, const ImVec2& mouse);
    float Scale() const;

    Rect area;
    ShownFn shown;
    LabelFn label;
    CloseFn close;
    Size minimum;
    Placement placement;
    std::optional<Press> drag;
    SplitterDrag splitter;
    std::string focusNext;  // taken into focusNow by the next BeginFrame
    std::string focusNow;
    std::string floatingNew;  // a panel that floats from this frame on: its size is set once
};

} // namespace rux::dock
