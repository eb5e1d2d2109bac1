/*
 * Performs one HTTP/1.1 GET over an SFML TCP socket and parses the reply by hand. HttpGet resolves
 * the host on a detached thread, connects, sends one request with Connection: close, then reads in
 * non-blocking mode through a selector, each wait bounded by the time left before the deadline.
 * After every read Parse runs over all bytes so far with the connection treated as open, so
 * reading can stop as soon as the length is known; the final ParseHttpResponse treats it as
 * closed. Parse answers Incomplete, Done or Bad and writes the reason for a failure into the
 * reply.
 */
#include "env/HttpGet.hpp"

#include <SFML/Network/IpAddress.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpSocket.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace rux {

namespace {

using Clock = std::chrono::steady_clock;

bool EqualNoCase(std::string_view a, std::string_view b) {
    // Bytes go through unsigned char because tolower requires a value that fits it; a plain char
    // above 127 would be negative.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Digits only, at most `limit`; false otherwise.
bool ParseDecimal(std::string_view s, std::uint64_t limit, std::uint64_t& out) {
    // Nineteen digits at most keep out*10 + digit within uint64 (at most 9999999999999999999), so
    // the final limit check is not defeated by wrap-around.
    if (s.empty() || s.size() > 19)
        return false;
    out = 0;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
        out = out * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return out <= limit;
}

// Incomplete means more bytes may still finish the reply; Bad means no further bytes can.
enum class Parsed { Incomplete, Done, Bad };

// The line ending at the next "\n" from `pos` (without "\r\n"), or false when there is none yet.
bool NextLine(std::string_view raw, std::size_t& pos, std::string_view& line) {
    const std::size_t end = raw.find('\n', pos);
    if (end == std::string_view::npos)
        return false;
    line = raw.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    pos = end + 1;
    return true;
}

Parsed DecodeChunked(std::string_view raw, std::size_t pos, std::size_t maxBody, HttpReply& reply) {
    // Rebuilt from scratch on each call, since the caller parses the whole buffer again after
    // every read.
    reply.body.clear();
    while (true) {
        std::string_view sizeLine;
        if (!NextLine(raw, pos, sizeLine))
            return Parsed::Incomplete;
        // Chunk extensions after ';' are dropped. Eight hex digits at most keep the size within 32
        // bits: "ffffffff" gives 4294967295.
        sizeLine = Trim(sizeLine.substr(0, sizeLine.find(';')));
        if (sizeLine.empty() || sizeLine.size() > 8)
            return reply.error = "bad chunk size", Parsed::Bad;
        std::size_t size = 0;
        for (char c : sizeLine) {
            const int d = std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                          : (c >= 'a' && c <= 'f')                    ? c - 'a' + 10
                          : (c >= 'A' && c <= 'F')                    ? c - 'A' + 10
                                                                      : -1;
            if (d < 0)
                return reply.error = "bad chunk size", Parsed::Bad;
            size = size * 16 + static_cast<std::size_t>(d);
        }
        // A zero-size chunk ends the body; the trailer and the final empty line are not awaited.
        if (size == 0)
            return Parsed::Done;  // trailer fields, if any, are not needed
        // Written as a subtraction from maxBody so that a huge chunk size cannot overflow the sum;
        // body.size() never exceeds maxBody here, because every append first passed this test.
        if (size > maxBody - reply.body.size())
            return reply.error = "reply body too large", Parsed::Bad;
        if (raw.size() - pos < size)
            return Parsed::Incomplete;
        reply.body.append(raw.substr(pos, size));
        pos += size;
        std::string_view rest;
        // The chunk data must be followed directly by a line ending; any other bytes there make
        // the reply Bad.
        if (!NextLine(raw, pos, rest))
            return Parsed::Incomplete;
        if (!rest.empty())
            return reply.error = "bad chunk end", Parsed::Bad;
    }
}

// `closed`: the connection has ended, so a body without a length runs to the end of `raw`.
Parsed Parse(std::string_view raw, std::size_t maxBody, bool closed, HttpReply& reply) {
    // The reply is reset so that nothing from a parse of an earlier, shorter buffer carries over.
    reply = {};
    std::size_t pos = 0;
    std::string_view statusLine;
    if (!NextLine(raw, pos, statusLine))
        return Parsed::Incomplete;
    // "HTTP/1.1 200 OK"
    if (statusLine.substr(0, 5) != "HTTP/")
        return reply.error = "not an HTTP reply", Parsed::Bad;
    // The three characters after the first space form the status, and a fourth, if present, must
    // be a space, so "HTTP/1.1 2000" fails; codes below 100 are refused.
    const std::size_t space = statusLine.find(' ');
    std::uint64_t status = 0;
    if (space == std::string_view::npos || !ParseDecimal(statusLine.substr(space + 1, 3), 999, status) ||
        status < 100 || (statusLine.size() > space + 4 && statusLine[space + 4] != ' '))
        return reply.error = "bad status line", Parsed::Bad;

    bool chunked = false;
    bool haveLength = false;
    std::uint64_t length = 0;
    while (true) {
        std::string_view field;
        if (!NextLine(raw, pos, field))
            return Parsed::Incomplete;
        if (field.empty())
            break;
        const std::size_t colon = field.find(':');
        if (colon == std::string_view::npos)
            return reply.error = "bad header field", Parsed::Bad;
        const std::string_view name = Trim(field.substr(0, colon));
        const std::string_view value = Trim(field.substr(colon + 1));
        // Field names match regardless of case; repeated Content-Length fields pass only when they
        // agree.
        if (EqualNoCase(name, "Content-Length")) {
            std::uint64_t n = 0;
            // Two differing lengths leave the body's end unknown.
            if (!ParseDecimal(value, UINT32_MAX, n) || (haveLength && n != length))
                return reply.error = "bad Content-Length", Parsed::Bad;
            length = n;
            haveLength = true;
        } else if (EqualNoCase(name, "Transfer-Encoding")) {
            // A later Transfer-Encoding field overrides an earlier one.
            chunked = EqualNoCase(value, "chunked");
            if (!chunked && !EqualNoCase(value, "identity"))
                return reply.error = "unsupported transfer encoding", Parsed::Bad;
        }
    }
    const std::string_view body = raw.substr(pos);
    Parsed result;
    // A chunked encoding takes precedence over Content-Length when both are present.
    if (chunked) {
        result = DecodeChunked(raw, pos, maxBody, reply);
        if (result == Parsed::Bad)
            return result;
    } else if (haveLength) {
        // The length is checked against maxBody before its bytes arrive, so an oversized reply
        // fails without being read.
        if (length > maxBody)
            return reply.error = "reply body too large", Parsed::Bad;
        if (body.size() < length)
            return Parsed::Incomplete;
        reply.body.assign(body.substr(0, static_cast<std::size_t>(length)));
        result = Parsed::Done;
    } else {
        if (body.size() > maxBody)
            return reply.error = "reply body too large", Parsed::Bad;
        // A body without a length ends only at the close, so HttpResponseComplete never reports
        // such a reply done and HttpGet reads until Disconnected.
        if (!closed)
            return Parsed::Incomplete;
        reply.body.assign(body);
        result = Parsed::Done;
    }
    // status is set only on Done, so Incomplete and Bad results leave it at 0.
    if (result == Parsed::Done)
        reply.status = static_cast<int>(status);
    return result;
}

// Name resolution cannot be interrupted, so it runs on a thread of its own that owns its
// result; the caller stops waiting at the deadline and the lookup finishes unobserved.
sf::IpAddress Resolve(const std::string& host, Clock::time_point deadline) {
    // A dotted IPv4 literal needs no lookup and is converted directly.
    in_addr numeric{};
    if (inet_pton(AF_INET, host.c_str(), &numeric) == 1)
        return sf::IpAddress(host);
    struct Lookup {
        std::mutex mutex;
        std::condition_variable arrived;
        bool done = false;
        sf::IpAddress address = sf::IpAddress::None;
    };
    // Shared ownership lets the thread store its result even after this function has given up at
    // the deadline and returned.
    auto lookup = std::make_shared<Lookup>();
    // host is captured by value because the caller's string may be gone by the time the lookup
    // ends.
    std::thread([lookup, host] {
        const sf::IpAddress address(host);
        std::lock_guard lock(lookup->mutex);
        lookup->address = address;
        lookup->done = true;
        lookup->arrived.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    // The predicate covers spurious wakeups as well as a notify that came before the wait began.
    lookup->arrived.wait_until(lock, deadline, [&] { return lookup->done; });
    return lookup->done ? lookup->address : sf::IpAddress::None;
}

// The time left before `deadline` for SFML, which reads zero as "wait for ever".
sf::Time Remaining(Clock::time_point deadline) {
    // A deadline 1.5 s away gives 1500000 µs; a deadline already passed gives Zero.
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now()).count();
    return left > 0 ? sf::microseconds(left) : sf::Time::Zero;
}

HttpReply Failure(std::string reason) {
    HttpReply reply;
    reply.error = std::move(reason);
    return reply;
}

} // namespace

bool SplitHostPort(std::string_view text, HostPort& out) {
    text = Trim(text);
    if (text.substr(0, 7) == "http://")
        text.remove_prefix(7);
    while (!text.empty() && text.back() == '/')
        text.remove_suffix(1);
    // out is reset first, so the port stays 80 when the text has no colon.
    out = {};
    const std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        std::uint64_t port = 0;
        if (!ParseDecimal(text.substr(colon + 1), 65535, port) || port == 0)
            return false;
        out.port = static_cast<std::uint16_t>(port);
        text = text.substr(0, colon);
    }
    // A host still holding a space, slash, colon or tab is refused, so "a:b:80" fails.
    if (text.empty() || text.find_first_of(" /:\t") != std::string_view::npos)
        return false;
    out.host = std::string(text);
    return true;
}

HttpReply ParseHttpResponse(std::string_view raw, std::size_t maxBody) {
    HttpReply reply;
    // The whole response is at hand, so closed is true and any Incomplete result means the bytes
    // ended too early.
    const Parsed parsed = Parse(raw, maxBody, true, reply);
    if (parsed == Parsed::Incomplete)
        return Failure("reply cut short");
    // On Bad the error text is kept, but a partly decoded body is discarded.
    if (parsed == Parsed::Bad) {
        reply.status = 0;
        reply.body.clear();
    }
    return reply;
}

bool HttpResponseComplete(std::string_view raw) {
    HttpReply reply;
    // SIZE_MAX turns off the body cap here; HttpGet enforces its own limit on the raw size.
    return Parse(raw, SIZE_MAX, false, reply) == Parsed::Done;
}

HttpReply HttpGet(const HostPort& server, const std::string& path, Clock::time_point deadline, std::size_t maxBody) {
    const std::string_view host = server.host;
    if (host.empty())
        return Failure("no server");
    // Reserved for names that never resolve: answered here, without asking the network.
    if (EqualNoCase(host, "invalid") ||
        (host.size() > 8 && EqualNoCase(host.substr(host.size() - 8), ".invalid")))
        return Failure("no such host " + server.host);
    // The lookup shares the overall deadline, so a slow resolution leaves less time for connecting
    // and reading.
    const sf::IpAddress address = Resolve(server.host, deadline);
    if (address == sf::IpAddress::None)
        return Failure("cannot resolve " + server.host);

    sf::TcpSocket socket;
    // A deadline already passed fails here instead of reaching connect.
    sf::Time left = Remaining(deadline);
    if (left == sf::Time::Zero || socket.connect(address, server.port, left) != sf::Socket::Done)
        return Failure("cannot connect to " + server.host);
    std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + server.host;
    // The Host field names the port only when it is not the default 80.
    if (server.port != 80)
        request += ":" + std::to_string(server.port);
    request += "\r\nUser-Agent: RUX\r\nAccept: */*\r\nConnection: close\r\n\r\n";
    // A request this small fits the socket's send buffer, so the send never waits.
    if (socket.send(request.data(), request.size()) != sf::Socket::Done)
        return Failure("cannot send the request");

    // Non-blocking from here on, so receive returns what the selector reported without waiting
    // again.
    socket.setBlocking(false);
    sf::SocketSelector selector;
    selector.add(socket);
    // Header fields beyond this are not an update server's reply.
    const std::size_t rawLimit = maxBody + 16 * 1024;
    std::string raw;
    char buffer[4096];
    while (true) {
        left = Remaining(deadline);
        // wait returning false means the time ran out with nothing to read.
        if (left == sf::Time::Zero || !selector.wait(left))
            return Failure("no reply in time");
        std::size_t received = 0;
        const sf::Socket::Status status = socket.receive(buffer, sizeof buffer, received);
        // The server closed: the bytes gathered so far are parsed as a complete response.
        if (status == sf::Socket::Disconnected)
            break;
        if (status == sf::Socket::Error)
            return Failure("connection failed");
        raw.append(buffer, received);
        if (raw.size() > rawLimit)
            return Failure("reply too large");
        // The buffer is reparsed from the start after every read; stopping at a complete reply
        // spares waiting for the server to close.
        if (HttpResponseComplete(raw))
            break;
    }
    return ParseHttpResponse(raw, maxBody);
}

} // namespace rux
