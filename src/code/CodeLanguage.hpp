#pragma once
#include <cstdint>
#include <filesystem>

namespace rux {

// Chooses the keyword lists of the code editor's colouring.
enum class CodeLanguage : std::uint8_t { None = 0, Lua = 1, GLSL = 2 };

// ".lua" is Lua, ".glsl" is GLSL, anything else is not coloured.
CodeLanguage LanguageOfPath(const std::filesystem::path& path);

} // namespace rux
