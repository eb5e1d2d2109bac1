#pragma once
// Packages (".rpk") carry a project in one file: the files of the project folder L/N (its
// further levels under levels/ among them) and the level, side and world files L/N.rux, L/N.led
// and L/N.world beside it.
//
// Layout, all integers 32-bit little-endian, no alignment:
//   0   6  magic "RPK001"
//   6   4  record count (signed)
//   10  .. records: name length n, n bytes of name, data size s, s bytes of data
// A name is a path inside the project folder with "/" between components, or ".rux", ".led" or
// ".world" for the files beside it. An empty name (with no data) stands for the package itself
// when it was among the packed files; readers skip it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rux {

inline constexpr std::string_view c_RPK_VERSION = "RPK001";
inline constexpr std::uint64_t c_packageHeaderSize = 10;
// Files of this size or more do not fit a record's 32-bit size field.
inline constexpr std::uint64_t c_packageMaxFileSize = std::uint64_t(1) << 32;
// Longer names cannot be paths on any file system we write to.
inline constexpr std::uint32_t c_packageMaxNameLength = 4096;

// Whether a record name stands for a file beside the project folder: ".rux", ".led" or ".world".
bool IsBesideName(std::string_view name);

// "L/N/" and "L/N" alike as L/N, so that L/N + ".rux" names the level file beside the folder.
std::filesystem::path NormalProjectFolder(const std::filesystem::path& folder);

// The record name of `file` in the package of project folder `projectFolder` (L/N): its path
// below L/N with "/" separators, or ".rux" / ".led" / ".world" for the files beside L/N.
// Nothing for a file elsewhere, and for files that would read back as something else (L/N/.rux).
std::optional<std::string> PackageName(const std::filesystem::path& projectFolder, const std::filesystem::path& file);

// Where a record named `name` is written in project folder L/N: the beside names next to the
// folder, every other accepted name inside it. Accepted names are relative, made of non-empty
// components other than "." and "..", without backslashes or NUL bytes. Nothing, with the
// reason in `why`, for any other name.
std::optional<std::filesystem::path> PackageTarget(const std::filesystem::path& projectFolder, std::string_view name,
                                                   std::string* why = nullptr);

// Little-endian 32-bit field helpers shared by the reader and the writer.
inline void PutU32(char* out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
inline std::uint32_t GetU32(const char* in) {
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
    return value;
}

} // namespace rux
