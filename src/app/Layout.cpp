/*
 * Keeps ImGui window layouts, each layout index tied to an ini file named from LL's English text,
 * saved from ImGui's settings and loaded back into them. Panel titles join a localized name to a
 * fixed "###" id, so ImGui keys each window by the id and a change of language keeps its place.
 * Loaded settings do not move windows that already exist, so ParseLayout reads the Pos and Size
 * lines itself and PlacePanel applies them. RescaleWindow uses the same PlacePanel to stretch the
 * recorded panels when the window size changes.
 */
#include "app/Layout.hpp"

#include "editor/InternalResource.hpp"
#include "env/LL.hpp"

#include <imgui.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace rux {

// The position of each id is the panel index that PanelTitle, PlacePanel and panelRects use.
const std::array<const char*, App::c_panelCount> App::c_panelIds{"###Main", "###Scene", "###Files", "###Properties",
                                                                 "###History"};

// index must lie in 0..c_panelCount-1; neither the cast nor the array indexing checks it.
std::string App::PanelTitle(int index) {
    return LL::get().ind("windowNames[]", index) + c_panelIds[static_cast<std::size_t>(index)];
}

std::string App::LayoutFile(int layout) {
    // The English text, not the shown language, names the file, so each layout keeps one file
    // whatever language is chosen.
    return LL::get().english(LL::arrayKey("WindowLayout[]", layout)) + ".ini";
}

// For example "Files###Files" gives "###Files"; a name without "###" is returned whole.
std::string WindowIdentity(const std::string& name) {
    const auto pos = name.find("###");
    return pos == std::string::npos ? name : name.substr(pos);
}

// Only [Window][...] sections are read, and any other section header ends one, so its lines are
// skipped. An entry without Pos= or Size= keeps the value try_emplace gave it. Trailing '\r' is
// dropped so CRLF files parse too.
std::map<std::string, PanelRect> ParseLayout(const std::string& ini) {
    std::map<std::string, PanelRect> rects;
    std::istringstream in(ini);
    std::string line;
    std::string current;
    bool inWindow = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // size() > 10 requires at least one character between the 9-character "[Window][" and the
        // closing ']'. substr(9, size() - 10) drops both.
        if (line.rfind("[Window][", 0) == 0 && line.size() > 10 && line.back() == ']') {
            current = WindowIdentity(line.substr(9, line.size() - 10));
            inWindow = true;
            // try_emplace leaves an existing entry alone, so a repeated section updates the rect
            // already there.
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

PanelRect RescalePanel(const PanelRect& panel, sf::Vector2u oldSize, sf::Vector2u newSize, float menuScale) {
    // The first h0 pixels from the top keep their height and only the rest scales. For example, at
    // menuScale 1 going from 600 to 1200 high: h0 is 24, fy is 1176 / 576 ≈ 2.04, and a panel at y
    // 312 moves to 288 × 2.04 + 24 ≈ 612.
    const float h0 = static_cast<float>(static_cast<int>(24.f * menuScale));
    const float oldH = static_cast<float>(oldSize.y) - h0;
    // A zero old extent gives factor 1 instead of a division by zero.
    const float fy = oldH != 0.f ? (static_cast<float>(newSize.y) - h0) / oldH : 1.f;
    const float fx = oldSize.x ? static_cast<float>(newSize.x) / static_cast<float>(oldSize.x) : 1.f;
    PanelRect out;
    out.position = {fx * panel.position.x, (panel.position.y - h0) * fy + h0};
    out.size = {fx * panel.size.x, (panel.size.y - h0) * fy + h0};
    return out;
}

void App::PlacePanel(int index, const PanelRect& rect) {
    const std::string title = PanelTitle(index);
    ImGui::SetWindowPos(title.c_str(), {rect.position.x, rect.position.y});
    if (rect.size.x > 0 && rect.size.y > 0)  // a layout line without Size= keeps the size
        ImGui::SetWindowSize(title.c_str(), {rect.size.x, rect.size.y});
}

void App::RescaleWindow(sf::Vector2u newSize) {
    const sf::Vector2u oldSize(settings.resX, settings.resY);
    settings.resX = newSize.x;
    settings.resY = newSize.y;
    // The new resolution is stored even when it is unchanged; only then are the panels left where
    // they are.
    if (oldSize == newSize)
        return;
    for (int i = 0; i < c_panelCount; ++i) {
        PlacePanel(i, RescalePanel(panelRects[static_cast<std::size_t>(i)], oldSize, newSize, settings.menuScale));
    }
}

void App::SaveLayout(int layout) {
    // SaveIniSettingsToMemory needs a live ImGui context, so without one nothing is written.
    if (!ImGui::GetCurrentContext())
        return;
    size_t size = 0;
    const char* ini = ImGui::SaveIniSettingsToMemory(&size);
    WriteFileAtomically(LayoutFile(layout), std::string_view(ini, size));
}

void App::LoadLayout(int layout) {
    std::ifstream in(LayoutFile(layout), std::ios::binary);
    if (!in)
        return;  // no file: ImGui's default placement
    const std::string ini((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ImGui::LoadIniSettingsFromMemory(ini.data(), ini.size());
    // Settings loaded from memory only reach windows created later; move the panels that
    // already exist (a layout switch) by hand.
    const auto rects = ParseLayout(ini);
    for (int i = 0; i < c_panelCount; ++i) {
        const auto it = rects.find(c_panelIds[static_cast<std::size_t>(i)]);
        if (it == rects.end())
            continue;
        PlacePanel(i, it->second);
    }
}

void App::SwitchLayoutIfAsked() {
    if (settings.layout == layoutInUse)
        return;
    // The save comes before layoutInUse changes, so the current windows go to the old layout's
    // file.
    SaveLayout(layoutInUse);
    layoutInUse = settings.layout;
    LoadLayout(layoutInUse);
}

} // namespace rux
