#pragma once
#include <filesystem>
#include <string>

// The editor's built-in resource files, by number, read from the resource folder that
// start-up chose (Res/ beside a portable executable, the installed data folder otherwise).
namespace InternalResource {

// The file's name as it stands in a portable folder ("Res/..."), or nullptr for an unknown id.
const char* getPath(int id);

// Where the file is read from in this run; empty for an unknown id.
std::filesystem::path getFile(int id);

// The whole file; empty when the id is unknown or the file cannot be read. `type` is
// kept for callers written against the resource-table interface and is not used.
std::string getResource(int id, const char* type = "BINARY");

} // namespace InternalResource
