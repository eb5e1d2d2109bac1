#pragma once
// The update check: asks the update server for the newest released version and its notes,
// and tells whether that version is newer than this build.
#include <array>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace UpdateAvailable {

// The result of the last check, read by the update dialogs; one per process, main thread only.
struct Data {
    int major = 0;
    int minor = 0;
    int patch = 0;
    std::string notes;
    bool reached = false;  // the server answered with status 200 and a reply in the expected form
};

Data& getData();

// Built-in texts are stored scrambled: character i is shifted by (i mod 3) - 4 on decoding.
std::string Decode(const std::string& text);

template <std::size_t N> constexpr std::array<char, N - 1> Scramble(const char (&plain)[N]) {
    static_assert(N - 1 < 128, "the position counter is a signed byte");
    std::array<char, N - 1> out{};
    for (std::size_t i = 0; i + 1 < N; ++i)
        out[i] = static_cast<char>(static_cast<unsigned char>(plain[i]) - static_cast<unsigned char>(i % 3) + 4);
    return out;
}

template <std::size_t N> std::string Decode(const std::array<char, N>& stored) {
    return Decode(std::string(stored.data(), N));
}

// The default update server ("host" or "host:port") and the request path, both scrambled.
// The host lies under ".invalid" until the project runs a public server: such a name never
// resolves and is refused without a network lookup.
inline constexpr auto c_serverHost = Scramble("update.rux.invalid");
inline constexpr auto c_updatePath = Scramble("/rux/latest-version");

// This build's version.
inline constexpr int c_major = 1, c_minor = 7, c_patch = 2;

// The outcome of one check, handed from the checking thread to the main thread.
struct Reply {
    bool reached = false;
    int major = c_major, minor = c_minor, patch = c_patch;
    std::string notes;
};

// Reads a status-200 body: lines 1-3 are the version, line 4 is ignored, lines 5-7 are
// numbers as well (unused) and lines 8 on are the notes, line feeds kept. A number line
// reads like strtol in base 10 (leading blanks, a sign, digits; anything after is ignored).
// A body whose number lines are missing, hold no number or leave the 32-bit range is not
// the server's reply: the result is "not reached" with this build's version.
Reply ParseReply(std::string_view body);

// True when the reply's version is newer than this build's.
bool Newer(const Reply& reply);

// One check asking `host` ("host" or "host:port") for `path` that ends within `timeout` in
// all, the body capped at `maxBody` bytes. Touches no shared state: call it from any thread.
Reply Check(const std::string& host, const std::string& path,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(2000), std::size_t maxBody = 64 * 1024);
// The same with the built-in path.
Reply Check(const std::string& host, std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
            std::size_t maxBody = 64 * 1024);

// Stores a reply in getData() and returns Newer(reply). Main thread.
bool Apply(const Reply& reply);

// Apply(Check(host)): runs one check on the calling thread.
bool CheckForUpdates(const std::string& host);

} // namespace UpdateAvailable
