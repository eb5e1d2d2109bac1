#pragma once
// Hands a folder, file or web address to the desktop ("xdg-open") without a shell, so no
// character of the path is ever interpreted.
#include <string>

namespace rux::platform {

// Starts `program target` (searched on PATH) and returns at once. False, with the reason in
// `error` when given, if the program could not be started.
bool SpawnDetached(const std::string& program, const std::string& target, std::string* error = nullptr);

// SpawnDetached("xdg-open", target).
bool OpenExternal(const std::string& target, std::string* error = nullptr);

} // namespace rux::platform
