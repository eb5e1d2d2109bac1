/*
 * Saves and loads the editor's window layouts and turns them into dock layouts. LoadLayout reads a
 * layout file into Dear ImGui's settings and into dock.layout through ReadDock. ReadDock tries the
 * file's own dock section first, then a tree built from old window places by TreeFromWindows, then
 * DefaultDock's built-in resource. SaveLayout goes the other way: it moves each panel's window
 * entry to its dock place, drops the code place's entry, and appends the dock layout without this
 * run's code editors. BeginDock adopts open panels and code editors, forgets other unknown ids,
 * then starts the dock's frame with its area and callbacks.
 */
#include "app/shell/Layout.hpp"
#include "dock/DockFile.hpp"

#include "editor/InternalResource.hpp"
#include "env/LL.hpp"
#include "env/UserDirs.hpp"
#include "level/FileIO.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <optional>
#include <set>
#include <sstream>

namespace rux {

// The "###" ids stay fixed while PanelTitle puts the translated name before them, so a window
// keeps one ImGui identity in every language; PanelIndex relies on this order as the index into
// windowFlags.
const std::array<const char*, App::c_panelCount> App::c_panelIds{"###Main", "###Scene", "###Files", "###Properties",
                                                                 "###History", "###Layers"};

// A translated visible name followed by the fixed id, such as "Scene###Scene".
std::string App::PanelTitle(int index) {
    return LL::get().ind("windowNames[]", index) + c_panelIds[static_cast<std::size_t>(index)];
}

// The file is named after the layout's English name, so changing the interface language still
// finds the same file in the config folder.
std::string App::LayoutFile(int layout) {
    return (ActiveUserDirs().config / (LL::get().english(LL::arrayKey("WindowLayout[]", layout)) + ".ini")).string();
}

// Keeps the text from "###" on, so "Scene###Scene" and a translated name ending in "###Scene" give
// the same key; a name without "###" is its own identity.
std::string WindowIdentity(const std::string& name) {
    const auto pos = name.find("###");
    return pos == std::string::npos ? name : name.substr(pos);
}

// Only lines inside a [Window][...] section are read; any other header ends it, and a repeated Pos
// or Size line overwrites the earlier value.
std::map<std::string, PanelRect> ParseLayout(const std::string& ini) {
    std::map<std::string, PanelRect> rects;
    std::istringstream in(ini);
    std::string line;
    std::string current;
    bool inWindow = false;
    while (std::getline(in, line)) {
        // Drops a trailing carriage return, so files with CRLF line ends still pass the exact
        // checks on the line's last character.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // "[Window][" is 9 characters, size > 10 demands a non-empty name, and substr(9, size -
        // 10) takes what lies between: "[Window][Files###Files]" gives "Files###Files".
        if (line.rfind("[Window][", 0) == 0 && line.size() > 10 && line.back() == ']') {
            current = WindowIdentity(line.substr(9, line.size() - 10));
            inWindow = true;
            // A window with neither Pos nor Size still gets an entry, with a default rect.
            rects.try_emplace(current);
            continue;
        }
        // Any other section, such as the dock's own, stops its lines from being read as a
        // window's.
        if (!line.empty() && line[0] == '[') {
            inWindow = false;
            continue;
        }
        if (!inWindow)
            continue;
        float x = 0, y = 0;
        // sscanf returns how many numbers it read, so a line like "Pos=12" with one number is
        // skipped.
        if (std::sscanf(line.c_str(), "Pos=%f,%f", &x, &y) == 2)
            rects[current].position = {x, y};
        else if (std::sscanf(line.c_str(), "Size=%f,%f", &x, &y) == 2)
            rects[current].size = {x, y};
    }
    return rects;
}

// One eighteenth of the display height, rounded: a 900-high display gives a 50-high bar.
float MenuBarHeight(float displayHeight) { return std::round(displayHeight / 18.f); }

namespace {

// The frame ScalePanels maps onto the area: the bounding box of the rects that are there.
struct LayoutFrame {
    // Edges in the layout's own coordinates; `any` stays false until a rect with positive width
    // and height has been seen.
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    explicit LayoutFrame(const PanelRects& rects) {
        for (const PanelRect& r : rects) {
            // Empty rects do not widen the frame.
            if (r.size.x <= 0 || r.size.y <= 0)
                continue;
            // The first rect sets every edge; later ones can only widen them.
            left = any ? std::min(left, r.position.x) : r.position.x;
            top = any ? std::min(top, r.position.y) : r.position.y;
            right = any ? std::max(right, r.position.x + r.size.x) : r.position.x + r.size.x;
            bottom = any ? std::max(bottom, r.position.y + r.size.y) : r.position.y + r.size.y;
            any = true;
        }
    }
    // Edges, not sizes, are scaled and rounded: two rects that share an edge keep sharing it.
    PanelRect Scale(const PanelRect& r, const sf::FloatRect& area) const {
        // An empty rect stays empty, and with no frame there is nothing to map against.
        if (!any || r.size.x <= 0 || r.size.y <= 0)
            return {};
        // Maps linearly from the frame onto the area: with a frame from 0 to 200 and an area 100
        // wide at left 50, x = 100 goes to 50 + round(100 * 100 / 200) = 100.
        const auto x = [&](float v) { return area.left + std::round((v - left) * area.width / (right - left)); };
        const auto y = [&](float v) { return area.top + std::round((v - top) * area.height / (bottom - top)); };
        const sf::Vector2f from(x(r.position.x), y(r.position.y));
        // The size is the difference of two rounded edges, so neighbours that meet still meet,
        // with no gap left by rounding.
        return {from, sf::Vector2f(x(r.position.x + r.size.x), y(r.position.y + r.size.y)) - from};
    }
};

} // namespace

// Uses the frame of the whole set, so the result lines up with ScalePanels' output for the same
// rects.
PanelRect ScaleWithPanels(const PanelRects& rects, const PanelRect& rect, const sf::FloatRect& area) {
    return LayoutFrame(rects).Scale(rect, area);
}

PanelRects ScalePanels(const PanelRects& rects, const sf::FloatRect& area) {
    const LayoutFrame frame(rects);
    PanelRects out{};
    for (std::size_t i = 0; i < rects.size(); ++i)
        out[i] = frame.Scale(rects[i], area);
    return out;
}

// Gives each closed panel's rect to an open neighbour that meets it along a whole side, growing
// that neighbour to their union; the grown rect may now reach another closed one, so passes repeat
// until one changes nothing.
PanelRects GiveClosedPlaces(PanelRects rects, const std::array<bool, 5>& open) {
    const auto empty = [](const PanelRect& r) { return r.size.x <= 0 || r.size.y <= 0; };
    // Whether b lies against a along a whole side of b: above, below, left or right of it.
    const auto whole = [](const PanelRect& a, const PanelRect& b) {
        const float aRight = a.position.x + a.size.x, aBottom = a.position.y + a.size.y;
        const float bRight = b.position.x + b.size.x, bBottom = b.position.y + b.size.y;
        // Equal left and right edges mean the two are stacked in one column; equal top and bottom
        // mean side by side in one row. The comparison is exact, so the rects must come from the
        // same rounding.
        const bool column = a.position.x == b.position.x && aRight == bRight;
        const bool row = a.position.y == b.position.y && aBottom == bBottom;
        // They must also touch: one's bottom on the other's top, or one's right on the other's
        // left.
        return (column && (aBottom == b.position.y || bBottom == a.position.y)) ||
               (row && (aRight == b.position.x || bRight == a.position.x));
    };
    std::array<bool, 5> placed{};
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t c = 0; c < rects.size(); ++c) {
            // Open, already given away, or empty panels have no place to give.
            if (open[c] || placed[c] || empty(rects[c]))
                continue;
            for (std::size_t p = 0; p < rects.size(); ++p) {
                // Only an open, non-empty panel sharing a whole side with the closed one may take
                // its place.
                if (!open[p] || empty(rects[p]) || !whole(rects[p], rects[c]))
                    continue;
                const sf::Vector2f from(std::min(rects[p].position.x, rects[c].position.x),
                                        std::min(rects[p].position.y, rects[c].position.y));
                const sf::Vector2f to(std::max(rects[p].position.x + rects[p].size.x, rects[c].position.x + rects[c].size.x),
                                      std::max(rects[p].position.y + rects[p].size.y, rects[c].position.y + rects[c].size.y));
                // The union of two rects sharing a whole side covers exactly both: a column from 0
                // to 100 and one from 100 to 300 below it become 0 to 300.
                rects[p] = {from, to - from};
                // Each closed place goes to one panel only; `changed` asks for another pass, since
                // p now reaches further.
                placed[c] = changed = true;
                break;
            }
        }
    }
    return rects;
}

namespace {

// The panels' places in a layout file from before docking, as a tree; nothing when they do not
// tile (a file whose panels were moved over each other).
std::optional<dock::Tree> TreeFromWindows(const std::string& ini) {
    // Only the editor's panels and the code place are taken; other windows in the file are
    // ignored.
    const auto rects = ParseLayout(ini);
    std::vector<std::pair<std::string, dock::Rect>> places;
    std::vector<std::string> ids(App::c_panelIds.begin(), App::c_panelIds.end());
    ids.push_back(c_codePlaceId);
    for (const std::string& id : ids)
        if (const auto it = rects.find(id); it != rects.end())
            places.push_back({id, {it->second.position.x, it->second.position.y, it->second.size.x, it->second.size.y}});
    return dock::TreeFromRects(places);
}

// The index of one of the editor's own panels, or nothing for a code editor or another id.
std::optional<std::size_t> PanelIndex(const std::string& id) {
    // The position in c_panelIds is the panel's index into windowFlags and into its title.
    const auto it = std::find(App::c_panelIds.begin(), App::c_panelIds.end(), id);
    if (it == App::c_panelIds.end()) return std::nullopt;
    return static_cast<std::size_t>(it - App::c_panelIds.begin());
}

// Fixed ids are the ones kept across runs: the editor's panels and the code place. Every other id
// is treated as a code editor's title.
bool IsFixedPanel(const std::string& id) { return id == c_codePlaceId || PanelIndex(id); }

} // namespace

// The built-in resource is read like a user's file: its own dock section first, else a tree from
// its window places.
dock::Layout App::DefaultDock(int layout) {
    // The Code layout comes with a place for code beside the main view.
    const std::string ini = InternalResource::getResource(layout == 1 ? 112 : 108);
    if (std::optional<dock::Layout> own = dock::ReadSection(ini))
        return *own;
    if (std::optional<dock::Tree> tree = TreeFromWindows(ini))
        return {*tree, {}};
    return {};  // without its resource every panel is docked as it opens
}

// A file with a dock section is used as saved.
dock::Layout App::ReadDock(const std::string& ini, int layout) {
    if (std::optional<dock::Layout> own = dock::ReadSection(ini))
        return *own;
    // A file from before docking: its panels' places, where they tile.
    if (std::optional<dock::Tree> tree = TreeFromWindows(ini))
        return {*tree, {}};
    // With neither a section nor tiling places, the layout's built-in default is used.
    return DefaultDock(layout);
}

// Only the dock tree is replaced; ImGui's window settings are left as they are.
void App::ResetLayout() { dock.layout = DefaultDock(layoutInUse); }

// Panels and editors are adopted before unknown ids are forgotten, so BeginFrame only meets ids
// that something can draw.
void App::BeginDock() {
    auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    for (int i = 0; i < c_panelCount; ++i)
        if (open[static_cast<std::size_t>(i)])
            dock.Adopt(c_panelIds[static_cast<std::size_t>(i)], "", dock::Side::Right, 0.25f);
    // Code editors open as tabs at the layout's place for code, else beside the main view.
    const std::string home = dock::FindLeaf(dock.layout.tree, c_codePlaceId) >= 0 ? c_codePlaceId : "###Main";
    // This run's editor titles, used below to tell a live editor's id from one left in a saved
    // tree.
    std::set<std::string> editors;
    for (const auto& editor : code.list()) {
        editors.insert(editor->title());
        dock.Adopt(editor->title(), home, dock::Side::Centre, 0.5f);
    }
    // Ids are collected first and forgotten after both loops, so the tree and floating list are
    // not changed while being walked.
    std::vector<std::string> gone;
    for (const std::string& id : dock::Panels(dock.layout.tree))
        if (!IsFixedPanel(id) && !editors.count(id))
            gone.push_back(id);
    for (const dock::Floating& f : dock.layout.floating)
        if (!IsFixedPanel(f.id) && !editors.count(f.id))
            gone.push_back(f.id);
    for (const std::string& id : gone)
        dock.Forget(id);

    // A panel is shown by its flag in the current layout, a code editor only while it is open; any
    // other id is hidden.
    const auto shown = [this](const std::string& id) {
        const auto& flags = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
        if (const auto i = PanelIndex(id)) return static_cast<bool>(flags[*i]);
        for (const auto& editor : code.list())
            if (editor->open && editor->title() == id)
                return true;
        return false;
    };
    // Tab text: a panel's translated name, or an editor's tab label with " *" for unsaved changes;
    // an unknown id shows as itself.
    const auto label = [this](const std::string& id) {
        if (const auto i = PanelIndex(id)) return LL::ind("windowNames[]", static_cast<int>(*i));
        for (const auto& editor : code.list())
            if (editor->title() == id)
                return editor->tabLabel() + (editor->hasUnsavedChanges() ? " *" : "");
        return id;
    };
    // Closing clears a panel's flag or calls Close on the editor with that title; AnswerRequests
    // then runs in either case.
    const auto close = [this](const std::string& id) {
        if (const auto i = PanelIndex(id)) settings.windowFlags[static_cast<std::size_t>(layoutInUse)][*i] = false;
        for (const auto& editor : code.list())
            if (editor->title() == id)
                editor->Close();
        code.AnswerRequests();
    };
    const sf::FloatRect area = DockArea();
    dock.BeginFrame({area.left, area.top, area.width, area.height}, shown, label, close);
}

// The display minus the menu bar: a 1080-high display has a bar of round(1080 / 18) = 60, so the
// area starts at 60 and is 1020 high.
sf::FloatRect App::DockArea() const {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top = MenuBarHeight(display.y);
    return {0.f, top, std::round(display.x), std::round(display.y) - top};
}

void App::RescaleWindow(sf::Vector2u newSize) {
    // The dock keeps its ratios: the panels follow the window by themselves.
    settings.resX = newSize.x;
    settings.resY = newSize.y;
}

// Without an ImGui context there are no window settings to save, so nothing is written.
void App::SaveLayout(int layout) {
    if (!ImGui::GetCurrentContext())
        return;
    // Every panel's window entry tells where it is, also a tab not chosen (drawn last elsewhere).
    for (int i = 0; i < c_panelCount; ++i)
        if (const std::optional<dock::Rect> r = dock.PlaceOf(c_panelIds[static_cast<std::size_t>(i)])) {
            // Moving each panel's window entry to its dock place lets a file later read without
            // its dock section rebuild the tree through TreeFromWindows.
            const std::string title = PanelTitle(i);
            ImGui::SetWindowPos(title.c_str(), {r->x, r->y});
            ImGui::SetWindowSize(title.c_str(), {r->w, r->h});
        }
    size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    // Code editors belong to one run; their place is the tree's place for code.
    dock::Layout kept = dock.layout;
    for (const std::string& id : dock::Panels(kept.tree))
        if (!IsFixedPanel(id))
            dock::Remove(kept.tree, id);
    kept.floating.erase(std::remove_if(kept.floating.begin(), kept.floating.end(),
                                       [](const dock::Floating& f) { return !IsFixedPanel(f.id); }),
                        kept.floating.end());
    // ImGui's text goes through WithoutSection, then WithCodePlace with an empty place, which
    // drops the code place's window entry; the window entries come first, the dock section last.
    const std::string windows = WithCodePlace(dock::WithoutSection(std::string(ini, size)), {});
    WriteFileAtomically(LayoutFile(layout), windows + dock::WriteSection(kept));
}

// Copies every line except those of the code place's window section, then appends a new section
// for a non-empty place.
std::string WithCodePlace(const std::string& ini, const sf::FloatRect& place) {
    std::string out;
    std::istringstream in(ini);
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        // Each header decides whether the lines up to the next header are skipped; only the code
        // place's window section is.
        if (!line.empty() && line[0] == '[')
            skipping = line.rfind("[Window][", 0) == 0 && WindowIdentity(line.substr(9, line.size() - 10)) == c_codePlaceId;
        if (!skipping)
            out += line + "\n";
    }
    // A zero or negative width or height adds no section, which is how SaveLayout drops it.
    if (place.width > 0 && place.height > 0) {
        char section[160];
        // Coordinates are cut to int; the visible name before the id does not matter, since
        // WindowIdentity keeps only the id.
        std::snprintf(section, sizeof section, "[Window][Code editors%s]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n",
                      c_codePlaceId, static_cast<int>(place.left), static_cast<int>(place.top),
                      static_cast<int>(place.width), static_cast<int>(place.height));
        out += section;
    }
    return out;
}

void App::LoadLayout(int layout) {
    std::string ini;
    // A missing or unreadable file gives empty text: ImGui loads nothing and ReadDock falls back
    // to DefaultDock.
    if (!ReadWholeFile(LayoutFile(layout), ini))
        ini.clear(); // no file of its own yet
    ImGui::LoadIniSettingsFromMemory(ini.data(), ini.size());
    dock.layout = ReadDock(ini, layout);
}

// The switch is asked for through settings.layout. The old layout is saved before the new one is
// loaded, because LoadLayout overwrites dock.layout.
void App::SwitchLayoutIfAsked() {
    if (settings.layout == layoutInUse)
        return;
    SaveLayout(layoutInUse);
    layoutInUse = settings.layout;
    LoadLayout(layoutInUse);
}

} // namespace rux
