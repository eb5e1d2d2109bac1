#include "level/FileIO.hpp"
#include <cerrno>
#include <cstring>
#include <fstream>

namespace rux {
namespace {
void SetError(std::string* error, const std::string& what) {
    if (error) *error = what;
}
} // namespace

bool ReadWholeFile(const std::filesystem::path& path, std::string& out, std::string* error) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        SetError(error, "is a folder");
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        SetError(error, std::string("cannot open: ") + std::strerror(errno));
        return false;
    }
    // The stream buffer throws on a failed read (a folder swapped in after the check, a bad
    // disk) whatever the stream's exception mask says.
    try {
        out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        in.setstate(std::ios::badbit);
    }
    if (in.bad()) {
        SetError(error, "read error");
        return false;
    }
    return true;
}

} // namespace rux
