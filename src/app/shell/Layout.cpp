#include "app/shell/Layout.hpp"

#include "editor/InternalResource.hpp"
#include "env/LL.hpp"
#include "env/UserDirs.hpp"
#include "level/FileIO.hpp"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <sstream>

namespace rux {

const std::array<const char*, App::c_panelCount> App::c_panelIds{"###Main", "###Scene", "###Files", "###Properties",
                                                                 "###History"};

std::string App::PanelTitle(int index) {
    return LL::get().ind("windowNames[]", index) + c_panelIds[static_cast<std::size_t>(index)];
}

std::string App::LayoutFile(int layout) {
    return (ActiveUserDirs().config / (LL::get().english(LL::arrayKey("WindowLayout[]", layout)) + ".ini")).string();
}

std::string WindowIdentity(const std::string& name) {
    const auto pos = name.find("###");
    return pos == std::string::npos ? name : name.substr(pos);
}

std::map<std::string, PanelRect> ParseLayout(const std::string& ini) {
    std::map<std::string, PanelRect> rects;
    std::istringstream in(ini);
    std::string line;
    std::string current;
    bool inWindow = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("[Window][", 0) == 0 && line.size() > 10 && line.back() == ']') {
            current = WindowIdentity(line.substr(9, line.size() - 10));
            inWindow = true;
            rects.try_emplace(current);
            continue;
        }
        if (!line.empty() && line[0] == '[') {
            inWindow = false;
            continue;
        }
        if (!inWindow)
            continue;
        float x = 0, y = 0;
        if (std::sscanf(line.c_str(), "Pos=%f,%f", &x, &y) == 2)
            rects[current].position = {x, y};
        else if (std::sscanf(line.c_str(), "Size=%f,%f", &x, &y) == 2)
            rects[current].size = {x, y};
    }
    return rects;
}

float MenuBarHeight(float displayHeight) { return std::round(displayHeight / 18.f); }

namespace {

// The frame ScalePanels maps onto the area: the bounding box of the rects that are there.
struct LayoutFrame {
    float left = 0, top = 0, right = 0, bottom = 0;
    bool any = false;
    explicit LayoutFrame(const PanelRects& rects) {
        for (const PanelRect& r : rects) {
            if (r.size.x <= 0 || r.size.y <= 0)
                continue;
            left = any ? std::min(left, r.position.x) : r.position.x;
            top = any ? std::min(top, r.position.y) : r.position.y;
            right = any ? std::max(right, r.position.x + r.size.x) : r.position.x + r.size.x;
            bottom = any ? std::max(bottom, r.position.y + r.size.y) : r.position.y + r.size.y;
            any = true;
        }
    }
    // Edges, not sizes, are scaled and rounded: two rects that share an edge keep sharing it.
    PanelRect Scale(const PanelRect& r, const sf::FloatRect& area) const {
        if (!any || r.size.x <= 0 || r.size.y <= 0)
            return {};
        const auto x = [&](float v) { return area.left + std::round((v - left) * area.width / (right - left)); };
        const auto y = [&](float v) { return area.top + std::round((v - top) * area.height / (bottom - top)); };
        const sf::Vector2f from(x(r.position.x), y(r.position.y));
        return {from, sf::Vector2f(x(r.position.x + r.size.x), y(r.position.y + r.size.y)) - from};
    }
};

} // namespace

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

PanelRects GiveClosedPlaces(PanelRects rects, const std::array<bool, 5>& open) {
    const auto empty = [](const PanelRect& r) { return r.size.x <= 0 || r.size.y <= 0; };
    // Whether b lies against a along a whole side of b: above, below, left or right of it.
    const auto whole = [](const PanelRect& a, const PanelRect& b) {
        const float aRight = a.position.x + a.size.x, aBottom = a.position.y + a.size.y;
        const float bRight = b.position.x + b.size.x, bBottom = b.position.y + b.size.y;
        const bool column = a.position.x == b.position.x && aRight == bRight;
        const bool row = a.position.y == b.position.y && aBottom == bBottom;
        return (column && (aBottom == b.position.y || bBottom == a.position.y)) ||
               (row && (aRight == b.position.x || bRight == a.position.x));
    };
    std::array<bool, 5> placed{};
    bool changed = true;
    while (changed) {
        changed = false;
        for (std::size_t c = 0; c < rects.size(); ++c) {
            if (open[c] || placed[c] || empty(rects[c]))
                continue;
            for (std::size_t p = 0; p < rects.size(); ++p) {
                if (!open[p] || empty(rects[p]) || !whole(rects[p], rects[c]))
                    continue;
                const sf::Vector2f from(std::min(rects[p].position.x, rects[c].position.x),
                                        std::min(rects[p].position.y, rects[c].position.y));
                const sf::Vector2f to(std::max(rects[p].position.x + rects[p].size.x, rects[c].position.x + rects[c].size.x),
                                      std::max(rects[p].position.y + rects[p].size.y, rects[c].position.y + rects[c].size.y));
                rects[p] = {from, to - from};
                placed[c] = changed = true;
                break;
            }
        }
    }
    return rects;
}

void App::PlacePanel(int index, const PanelRect& rect) {
    const std::string title = PanelTitle(index);
    ImGui::SetWindowPos(title.c_str(), {rect.position.x, rect.position.y});
    if (rect.size.x > 0 && rect.size.y > 0)  // a layout line without Size= keeps the size
        ImGui::SetWindowSize(title.c_str(), {rect.size.x, rect.size.y});
}

void App::TilePanels() {
    const auto& open = settings.windowFlags[static_cast<std::size_t>(layoutInUse)];
    std::array<bool, c_panelCount> now{};
    for (std::size_t i = 0; i < now.size(); ++i)
        now[i] = open[i];
    if (now != tiledOpen) {
        tiledOpen = now;
        tileFrames = 2;
    }
    if (tileFrames <= 0)
        return;
    --tileFrames;
    const PanelRects placed = GiveClosedPlaces(ScalePanels(layoutRects, DockArea()), tiledOpen);
    for (int i = 0; i < c_panelCount; ++i)
        if (placed[static_cast<std::size_t>(i)].size.x > 0)
            PlacePanel(i, placed[static_cast<std::size_t>(i)]);
}

sf::FloatRect App::DockArea() const {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top = MenuBarHeight(display.y);
    return {0.f, top, std::round(display.x), std::round(display.y) - top};
}

void App::RescaleWindow(sf::Vector2u newSize) {
    settings.resX = newSize.x;
    settings.resY = newSize.y;
    tileFrames = 2;
}

void App::SaveLayout(int layout) {
    if (!ImGui::GetCurrentContext())
        return;
    // A panel that only grew over a closed one's place is saved at its own place, so that the
    // closed one finds room when it opens again; a panel the user moved is saved where it is.
    const PanelRects scaled = ScalePanels(layoutRects, DockArea());
    const PanelRects merged = GiveClosedPlaces(scaled, tiledOpen);
    const auto same = [](const PanelRect& a, const PanelRect& b) { return a.position == b.position && a.size == b.size; };
    for (std::size_t i = 0; i < scaled.size(); ++i)
        if (scaled[i].size.x > 0 && (!tiledOpen[i] || same(panelRects[i], merged[i])))
            PlacePanel(static_cast<int>(i), scaled[i]);
    size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    // The code editors' place: where the user put one, else where the layout puts them.
    sf::FloatRect place = codeLayoutRect.size.x > 0 ? code.placeSent() : sf::FloatRect();
    if (const sf::FloatRect moved = code.MovedPlace(); moved.width > 0)
        place = moved;
    WriteFileAtomically(LayoutFile(layout), WithCodePlace(std::string(ini, size), place));
}

std::string WithCodePlace(const std::string& ini, const sf::FloatRect& place) {
    std::string out;
    std::istringstream in(ini);
    std::string line;
    bool skipping = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] == '[')
            skipping = line.rfind("[Window][", 0) == 0 && WindowIdentity(line.substr(9, line.size() - 10)) == c_codePlaceId;
        if (!skipping)
            out += line + "\n";
    }
    if (place.width > 0 && place.height > 0) {
        char section[160];
        std::snprintf(section, sizeof section, "[Window][Code editors%s]\nPos=%d,%d\nSize=%d,%d\nCollapsed=0\n\n",
                      c_codePlaceId, static_cast<int>(place.left), static_cast<int>(place.top),
                      static_cast<int>(place.width), static_cast<int>(place.height));
        out += section;
    }
    return out;
}

void App::LoadLayout(int layout) {
    std::string ini;
    if (!ReadWholeFile(LayoutFile(layout), ini))
        ini.clear(); // no file of its own yet
    ImGui::LoadIniSettingsFromMemory(ini.data(), ini.size());
    // A layout without a file of its own (or without panels in it) starts from the default one.
    auto rects = ParseLayout(ini);
    if (std::none_of(c_panelIds.begin(), c_panelIds.end(), [&](const char* id) { return rects.count(id); }))
        rects = ParseLayout(InternalResource::getResource(108));
    codeLayoutRect = {};
    if (const auto code = rects.find(c_codePlaceId); code != rects.end())
        codeLayoutRect = code->second;
    layoutRects = {};
    for (int i = 0; i < c_panelCount; ++i) {
        const auto it = rects.find(c_panelIds[static_cast<std::size_t>(i)]);
        if (it != rects.end())
            layoutRects[static_cast<std::size_t>(i)] = it->second;
    }
    // Settings loaded from memory only reach windows created later; the panels that exist
    // already (a layout switch) are placed by TilePanels.
    tileFrames = 2;
}

void App::SwitchLayoutIfAsked() {
    if (settings.layout == layoutInUse)
        return;
    SaveLayout(layoutInUse);
    layoutInUse = settings.layout;
    LoadLayout(layoutInUse);
}

} // namespace rux
