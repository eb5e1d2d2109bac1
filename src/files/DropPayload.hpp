#pragma once
// The "createobj" drag payload that the files panel sends and the main view accepts: the
// file's kind (32-bit, little-endian) followed by its path relative to the project folder as
// UTF-8 bytes, without a terminating zero.
#include "files/ChosenFile.hpp"
#include "files/FileType.hpp"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace rux {

inline constexpr const char* c_createObjPayload = "createobj";

struct CreateObjDrop {
    FileType type = FileType::Folder;
    std::string path;
};

std::string EncodeCreateObj(const CreateObjDrop& drop);
// Nothing for a payload too short to hold the kind, or a kind outside 0..10.
std::optional<CreateObjDrop> DecodeCreateObj(const void* data, std::size_t size);

// A "createobj" drop carries a path relative to the project folder.
ChosenFile ChosenFileFromDrop(const std::filesystem::path& projectFolder, const CreateObjDrop& drop);

} // namespace rux
