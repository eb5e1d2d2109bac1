// Update server replies: whatever arrives on the socket, the HTTP reader and the version
// reader stay within the bytes, never report more body than the cap, and "reached" always
// comes with three numbers read from complete lines.
#include "env/HttpGet.hpp"
#include "env/UpdateAvailable.hpp"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view raw(reinterpret_cast<const char*>(data), size);
    constexpr std::size_t cap = 1024;
    const rux::HttpReply reply = rux::ParseHttpResponse(raw, cap);
    if (reply.body.size() > cap || (reply.status == 0 && (!reply.body.empty() || reply.error.empty())))
        std::abort();
    if (reply.status != 0 && rux::HttpResponseComplete(raw) && reply.status < 100)
        std::abort();

    const UpdateAvailable::Reply version = UpdateAvailable::ParseReply(raw);
    if (version.reached)
    {
        std::size_t lines = 0;
        for (char c : raw)
            lines += c == '\n';
        if (lines < 3 || version.notes.size() > raw.size())
            std::abort();
    }
    else if (version.major != 1 || version.minor != 7 || version.patch != 2 || !version.notes.empty())
        std::abort();

    rux::HostPort server;
    if (rux::SplitHostPort(raw, server) && (server.host.empty() || server.port == 0))
        std::abort();
    return 0;
}
