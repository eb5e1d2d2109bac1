#pragma once
// Reading a Lua script from a file for a run.
#include <cstdint>
#include <filesystem>
#include <string>

namespace rux {

// Larger files are refused: a script is text someone wrote, not data.
inline constexpr std::uintmax_t c_maxScriptFileSize = 16u << 20;

// The file's text without a UTF-8 byte order mark. False, with the reason, when it cannot be
// read or is larger than c_maxScriptFileSize.
bool ReadScriptFile(const std::filesystem::path& path, std::string& text, std::string* error = nullptr);

} // namespace rux
