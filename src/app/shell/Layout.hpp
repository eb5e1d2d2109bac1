#pragma once
// Window layouts: each layout file keeps the windows' places in Dear ImGui's .ini format and
// the dock tree in a section of its own (dock/DockFile.hpp). Files from before docking have
// only the window places, read here.
#include "app/shell/App.hpp"
#include "level/AtomicFile.hpp"

#include <map>
#include <string>

namespace rux {

// The "[Window][NAME]" sections' Pos= and Size= lines, keyed by the window's identity:
// the text from "###" on when the name has one, else the whole name.
std::map<std::string, PanelRect> ParseLayout(const std::string& ini);

// The identity ImGui hashes for a window name ("Scene###Scene" -> "###Scene").
std::string WindowIdentity(const std::string& name);

// The layout section that keeps where code editors go (no window of that name exists).
inline constexpr const char* c_codePlaceId = "###CodeEditors";
// `ini` with its code editors' section replaced by `place` (none when `place` is empty).
std::string WithCodePlace(const std::string& ini, const sf::FloatRect& place);

} // namespace rux
