/*
 * Asks an update server for the newest released version over HTTP, parses the body into a Reply
 * and compares it with this build's version. Check fixes one deadline, splits the host, sends the
 * GET and passes a status-200 body to ParseReply. Any failure yields the default Reply, marked not
 * reached and holding this build's version. Apply copies a reply into the process-wide Data, so
 * Check can run off the main thread while Apply stays on it.
 */
#include "env/UpdateAvailable.hpp"

#include "env/HttpGet.hpp"

#include <cstdint>
#include <limits>
#include <optional>

namespace UpdateAvailable {

namespace {

// strtol in base 10 without its silent clamping: nothing when there are no digits or the
// value leaves the 32-bit range.
std::optional<int> ReadNumber(std::string_view line) {
    // Skips what isspace accepts in the C locale: space, and tab through carriage return.
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < line.size() && (line[i] == '+' || line[i] == '-'))
        negative = line[i++] == '-';
    const std::size_t first = i;
    std::int64_t value = 0;
    for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
        value = value * 10 + (line[i] - '0');
        // One past INT_MAX is allowed so that -2147483648 still fits; stopping here also keeps the
        // 64-bit value from overflowing on long digit runs.
        if (value > std::int64_t(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    // No digits at all, as in "abc" or a lone "-".
    if (i == first)
        return std::nullopt;
    value = negative ? -value : value;
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        return std::nullopt;
    return static_cast<int>(value);
}

Reply NotReached() { return Reply{}; }

} // namespace

Data& getData() {
    static Data data;
    return data;
}

std::string Decode(const std::string& text) {
    std::string out(text.size(), '\0');
    std::int8_t position = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++position)
        out[i] = static_cast<char>(static_cast<unsigned char>(text[i]) + position % 3 - 4);
    return out;
}

Reply ParseReply(std::string_view body) {
    Reply reply;
    reply.reached = true;
    int* const numbers[] = {&reply.major, &reply.minor, &reply.patch};
    int lineNumber = 1;
    std::size_t start = 0;
    // lineNumber ends one past the count of complete lines, so it is 4 after three of them.
    for (std::size_t end; (end = body.find('\n', start)) != std::string_view::npos; start = end + 1, ++lineNumber) {
        // The slice keeps its line feed: ReadNumber stops at it, and the notes keep it.
        const std::string_view line = body.substr(start, end + 1 - start);
        if (lineNumber <= 3 || (lineNumber >= 5 && lineNumber <= 7)) {
            const std::optional<int> n = ReadNumber(line);
            if (!n)
                return NotReached();
            if (lineNumber <= 3)
                *numbers[lineNumber - 1] = *n;
        } else if (lineNumber >= 8) {
            reply.notes.append(line);
        }
    }
    // Bytes after the last line feed are not a line.
    if (lineNumber <= 3)
        return NotReached();
    return reply;
}

bool Newer(const Reply& r) {
    // Major, then minor, then patch decide: 1.8.0 beats 1.7.2 at the minor part, and 1.7.2 itself
    // is not newer.
    if (r.major != c_major)
        return r.major > c_major;
    if (r.minor != c_minor)
        return r.minor > c_minor;
    return r.patch > c_patch;
}

Reply Check(const std::string& host, std::chrono::milliseconds timeout, std::size_t maxBody) {
    return Check(host, Decode(c_updatePath), timeout, maxBody);
}

Reply Check(const std::string& host, const std::string& path, std::chrono::milliseconds timeout,
            std::size_t maxBody) {
    // The deadline is fixed at the call's start and handed to HttpGet as an absolute time.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    rux::HostPort server;
    if (!rux::SplitHostPort(host, server))
        return NotReached();
    const rux::HttpReply reply = rux::HttpGet(server, path, deadline, maxBody);
    if (reply.status != 200)
        return NotReached();
    return ParseReply(reply.body);
}

bool Apply(const Reply& reply) {
    Data& data = getData();
    // Copied even when not reached, so a failed check resets the stored version to this build's.
    data.reached = reply.reached;
    data.major = reply.major;
    data.minor = reply.minor;
    data.patch = reply.patch;
    data.notes = reply.notes;
    return reply.reached && Newer(reply);
}

bool CheckForUpdates(const std::string& host) { return Apply(Check(host)); }

} // namespace UpdateAvailable
