#pragma once
// The first start of an installed editor: a new user has no projects yet, so the built-in
// example is unpacked into their projects folder and opened, and the first screen is a level.
#include <filesystem>
#include <string>

namespace rux {

// Unpacks `package` into projects/Example when `projects` is missing or empty. True when the
// example was unpacked; false when projects already exist, or with `error` set when the
// package could not be unpacked (nothing is left behind then).
bool UnpackExampleOnFirstStart(const std::filesystem::path& projects, const std::filesystem::path& package,
                               std::string& error);

inline constexpr const char* c_firstStartProject = "Example";

} // namespace rux
