#pragma once
// One plain HTTP GET with an overall deadline and a cap on the body: name resolution,
// connecting, sending and receiving all end by the deadline, so a silent or slow server can
// never hold the caller for longer than it allows.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rux {

// A server setting "host" or "host:port" split in two; port 80 when none is given. False for
// an empty host or a port that is not a number in 1..65535.
struct HostPort {
    std::string host;
    std::uint16_t port = 80;
};
bool SplitHostPort(std::string_view text, HostPort& out);

struct HttpReply {
    // The server's status code, or 0 when no complete reply arrived (see `error`).
    int status = 0;
    std::string body;
    std::string error;
};

// Reads a whole response as received up to the closing of the connection: the status line,
// the header fields and a body sent plainly, with Content-Length or chunked. A malformed
// response, or a body longer than maxBody, gives status 0 and the reason.
HttpReply ParseHttpResponse(std::string_view raw, std::size_t maxBody);

// True once `raw` holds a complete response whose length is known from its header fields
// (Content-Length, or a chunked body's last chunk), so reading may stop before the close.
bool HttpResponseComplete(std::string_view raw);

// GET `path` from host:port with "Connection: close". Everything ends by `deadline`; a body
// longer than maxBody is refused. Names under ".invalid" fail without any lookup.
HttpReply HttpGet(const HostPort& server, const std::string& path, std::chrono::steady_clock::time_point deadline,
                  std::size_t maxBody);

} // namespace rux
