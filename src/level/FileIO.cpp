#include "level/FileIO.hpp"
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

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
    // Large blocks: read a character at a time, a 4096 x 4096 tile map's level took longer to
    // read than to parse.
    out.clear();
    if (const auto size = std::filesystem::file_size(path, ec); !ec)
        out.reserve(static_cast<std::size_t>(size));
    // The stream buffer throws on a failed read (a folder swapped in after the check, a bad
    // disk) whatever the stream's exception mask says.
    try {
        std::vector<char> block(1 << 16);
        do {
            in.read(block.data(), static_cast<std::streamsize>(block.size()));
            out.append(block.data(), static_cast<std::size_t>(in.gcount()));
        } while (in);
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
