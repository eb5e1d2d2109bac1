// The desktop drop's "text/uri-list" reader on any bytes another program may send.
#include "platform/UriList.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string list(reinterpret_cast<const char*>(data), size);
    for (const std::string& path : rux::platform::ParseUriList(list))
        if (path.empty() || path[0] != '/') __builtin_trap();  // only absolute local paths come out
    return 0;
}
