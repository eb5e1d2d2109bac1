#include "platform/UriList.hpp"

#include <cctype>

namespace rux::platform {
namespace {

// The value of one hex digit in either case, or -1 for any other character.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The path of one "file:" URI; false for other schemes, remote hosts and bad escapes.
bool FilePath(const std::string& uri, std::string& path) {
    if (uri.size() < 5 || uri.compare(0, 5, "file:") != 0) return false;
    std::string rest = uri.substr(5);
    if (rest.compare(0, 2, "//") == 0) {
        const std::size_t slash = rest.find('/', 2);
        if (slash == std::string::npos) return false;
        const std::string host = rest.substr(2, slash - 2);
        if (!host.empty() && host != "localhost") return false;
        rest = rest.substr(slash);
    }
    // Also accepts the short form "file:/tmp/x", but rejects a relative form such as "file:tmp".
    if (rest.empty() || rest[0] != '/') return false;
    path.clear();
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // A '%' needs two more characters: "%4" at the end of the line fails the whole URI.
        if (i + 2 >= rest.size()) return false;
        const int high = Hex(rest[i + 1]), low = Hex(rest[i + 2]);
        if (high < 0 || low < 0) return false;
        path += static_cast<char>(high * 16 + low);
        i += 2;
    }
    // A decoded "%00" would cut the path short for C APIs, so such a path is dropped.
    return path.find('\0') == std::string::npos;
}

} // namespace

std::vector<std::string> ParseUriList(const std::string& list) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start < list.size()) {
        std::size_t end = list.find('\n', start);
        if (end == std::string::npos) end = list.size();
        std::string line = list.substr(start, end - start);
        start = end + 1;
        // Only the end is trimmed, so a CR from CRLF line endings goes, but leading blanks stay
        // and make the line fail as a URI.
        while (!line.empty() && (line.back() == '\r' || std::isspace(static_cast<unsigned char>(line.back()))))
            line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        std::string path;
        if (FilePath(line, path)) paths.push_back(path);
    }
    return paths;
}

}  // namespace rux::platform
