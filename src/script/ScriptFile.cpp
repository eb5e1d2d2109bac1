/*
 * Reads a script file after checking its size, then drops a leading UTF-8 byte order mark.
 */
#include "script/ScriptFile.hpp"

#include "level/FileIO.hpp"

namespace rux {

bool ReadScriptFile(const std::filesystem::path& path, std::string& text, std::string* error) {
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    // If the size cannot be queried the file is not refused here; ReadWholeFile decides.
    if (!ec && size > c_maxScriptFileSize) {
        // The shift turns the byte limit into MiB.
        if (error) *error = "larger than " + std::to_string(c_maxScriptFileSize >> 20) + " MiB";
        return false;
    }
    if (!ReadWholeFile(path, text, error)) return false;
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) text.erase(0, 3);
    return true;
}

} // namespace rux
