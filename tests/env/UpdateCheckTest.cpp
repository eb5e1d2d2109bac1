/*
 * Tests the update check layer by layer: the scrambled-text decoder, parsing of the server's
 * numbered reply lines, the host setting and raw HTTP responses, whole checks against a loopback
 * LocalServer that answers in chosen ways, and the background UpdateCheck with its shared record.
 * LocalServer accepts connections on its own thread, keeps the first bytes of each request in
 * lastRequest and passes the socket to a test-supplied answer, so tests can see which path was
 * requested. Replies that are not reached carry this build's version, 1.7.2 in these expectations.
 */
#include "env/HttpGet.hpp"
#include "env/UpdateAvailable.hpp"
#include "env/UpdateCheck.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <thread>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

// A one-connection-at-a-time server on 127.0.0.1 at a free port. `answer` gets each accepted
// socket and decides what (if anything) to send; the server closes it afterwards.
class LocalServer {
public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back into port.
    explicit LocalServer(std::function<void(int)> answer) : answer(std::move(answer)) {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        EXPECT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
        EXPECT_EQ(::listen(listener, 4), 0);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
        // The destructor sets stopping before shutting the listener down, so once accept returns
        // the loop leaves instead of serving.
        thread = std::thread([this] {
            while (true) {
                const int client = ::accept(listener, nullptr, nullptr);
                if (client < 0 || stopping)
                    break;
                char request[2048];
                // A single recv of at most 2048 bytes fills lastRequest before answer runs, so
                // even servers that never reply have recorded the request line.
                const ssize_t n = ::recv(client, request, sizeof request, 0);
                if (n > 0)
                    lastRequest.assign(request, static_cast<std::size_t>(n));
                this->answer(client);
                ::close(client);
            }
        });
    }
    ~LocalServer() {
        stopping = true;
        ::shutdown(listener, SHUT_RDWR);
        ::close(listener);
        // join waits for a running answer, so an answer that is still sleeping delays destruction.
        thread.join();
    }
    std::string host() const { return "127.0.0.1:" + std::to_string(port); }

    std::uint16_t port = 0;
    std::string lastRequest;

private:
    std::function<void(int)> answer;
    int listener = -1;
    std::atomic<bool> stopping{false};
    std::thread thread;
};

// MSG_NOSIGNAL makes sending to a peer that has hung up return an error instead of raising
// SIGPIPE, which would end the test process.
void Send(int socket, const std::string& bytes) { ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

std::string Ok(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

} // namespace

TEST(UpdateCheck, DecodeUndoesTheScrambling) {
    EXPECT_EQ(UpdateAvailable::Decode(UpdateAvailable::c_updatePath).size(), 19u);
    EXPECT_EQ(UpdateAvailable::Decode(UpdateAvailable::Scramble("host:8080")), "host:8080");
    // Position 0 shifts by -4, 1 by -3, 2 by -2, then again.
    EXPECT_EQ(UpdateAvailable::Decode(std::string("eeee")), "abca");
    // The counter is a signed byte: past 127 it goes negative and the shifts change.
    const std::string longText(130, 'x');
    // The remainder keeps the dividend's sign in C++, so -128 % 3 is -2 and position 128 shifts by
    // -2 - 4 = -6.
    EXPECT_EQ(UpdateAvailable::Decode(longText)[128], static_cast<char>('x' + (-128 % 3) - 4));
}

TEST(UpdateCheck, ReplyParsing) {
    // Lines one to three are major, minor and patch, line four is free text, lines five to seven
    // are numbers, and the whole lines after them are notes.
    struct Case {
        const char* body;
        bool reached, newer;
        int major, minor, patch;
        const char* notes;
    } cases[] = {
        {"1\n7\n3\nx\n0\n0\n0\nfixes\n", true, true, 1, 7, 3, "fixes\n"},
        {"1\n7\n2\n", true, false, 1, 7, 2, ""},
        {"2\n0\n0\n", true, true, 2, 0, 0, ""},
        {"1\n6\n9\n", true, false, 1, 6, 9, ""},
        {"1\n8\n0\n", true, true, 1, 8, 0, ""},
        {"1\r\n7\r\n3\r\nx\r\n0\r\n0\r\n0\r\nnote\r\n", true, true, 1, 7, 3, "note\r\n"},
        {"  +1 trailing\n7\n3\n", true, true, 1, 7, 3, ""},
        {"1\n7\n3\nx\n0\n0\n0\na\nb", true, true, 1, 7, 3, "a\n"},  // the unended last line is dropped
        // Not the server's reply: "not reached" with this build's version.
        {"1\n7\n3", false, false, 1, 7, 2, ""},                  // the third line is not ended
        {"", false, false, 1, 7, 2, ""},
        {"1\n7\n", false, false, 1, 7, 2, ""},                  // short
        {"one\n7\n3\n", false, false, 1, 7, 2, ""},             // not a number
        {"1\n7\n-\n", false, false, 1, 7, 2, ""},
        {"99999999999\n0\n0\n", false, false, 1, 7, 2, ""},     // beyond 32 bits
        {"2147483648\n0\n0\n", false, false, 1, 7, 2, ""},
        {"-2147483648\n0\n0\n", true, false, -2147483647 - 1, 0, 0, ""},
        {"1\n7\n3\nx\n0\nzero\n0\n", false, false, 1, 7, 2, ""},  // lines 5 to 7 are numbers too
        {"<!DOCTYPE html>\n<html><body>Log in to the network</body></html>\n", false, false, 1, 7, 2, ""},
    };
    // -2147483647 - 1 is written so because 2147483648 alone is not an int; the smallest int is
    // reached but, being below 1.7.2, not newer, while 2147483648 is refused.
    for (const Case& c : cases) {
        const UpdateAvailable::Reply r = UpdateAvailable::ParseReply(c.body);
        SCOPED_TRACE(c.body);
        EXPECT_EQ(r.reached, c.reached);
        // Newer runs only on reached replies; against 1.7.2, the versions 1.7.3, 1.8.0 and 2.0.0
        // are newer, while 1.7.2 and 1.6.9 are not.
        EXPECT_EQ(r.reached && UpdateAvailable::Newer(r), c.newer);
        EXPECT_EQ(r.major, c.major);
        EXPECT_EQ(r.minor, c.minor);
        EXPECT_EQ(r.patch, c.patch);
        EXPECT_EQ(r.notes, c.notes);
    }
}

TEST(UpdateCheck, ServerSettingAndResponseParsing) {
    struct HostCase {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } hosts[] = {
        {"example.org", true, "example.org", 80},   {"example.org:8080", true, "example.org", 8080},
        {"http://127.0.0.1:9/", true, "127.0.0.1", 9}, {" host ", true, "host", 80},
        {"", false, "", 0},                         {"host:", false, "", 0},
        {"host:0", false, "", 0},                   {"host:65536", false, "", 0},
        {"host:http", false, "", 0},                {"a b", false, "", 0},
        {"host/path", false, "", 0},
    };
    for (const HostCase& c : hosts) {
        rux::HostPort hp;
        EXPECT_EQ(rux::SplitHostPort(c.text, hp), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(hp.host, c.host);
            EXPECT_EQ(hp.port, c.port);
        }
    }

    // With the 64 KiB cap used below, status 0 and a set error mark refusals. In the chunked row,
    // chunk 3 carries "1\n7", chunk 2 with its ;x extension carries "\n3", and the zero chunk ends
    // the body "1\n7\n3".
    struct ReplyCase {
        std::string raw;
        int status;
        std::string body;
    } replies[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\n1\n2\nextra", 200, "1\n2\n"},
        {"HTTP/1.0 200 OK\r\n\r\nuntil close", 200, "until close"},
        {"HTTP/1.1 200 OK\r\ntransfer-encoding: chunked\r\n\r\n3\r\n1\n7\r\n2;x\r\n\n3\r\n0\r\n\r\n", 200, "1\n7\n3"},
        {"HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", 404, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort", 0, ""},        // cut short
        {"HTTP/1.1 200 OK\r\nContent-Length: 70000\r\n\r\n", 0, ""},          // over the cap
        {"HTTP/1.1 200 OK\r\n\r\n" + std::string(70000, 'x'), 0, ""},
        {"HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFF\r\n", 0, ""},
        {"HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip\r\n\r\nab", 0, ""},
        {"SSH-2.0-OpenSSH\r\n", 0, ""},
        {"HTTP/1.1 2000 OK\r\n\r\n", 0, ""},
        {"HTTP/1.1 200 OK\r\nno colon\r\n\r\n", 0, ""},
        {"HTTP/1.1 200 OK\r\n", 0, ""},
    };
    for (const ReplyCase& c : replies) {
        const rux::HttpReply r = rux::ParseHttpResponse(c.raw, 64 * 1024);
        EXPECT_EQ(r.status, c.status) << c.raw.substr(0, 80);
        if (c.status) {
            EXPECT_EQ(r.body, c.body);
        } else {
            EXPECT_FALSE(r.error.empty());
        }
    }
    EXPECT_TRUE(rux::HttpResponseComplete("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nab"));
    EXPECT_FALSE(rux::HttpResponseComplete("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\na"));
    // Without a length only the connection's close ends the body, so such a reply is not yet
    // complete.
    EXPECT_FALSE(rux::HttpResponseComplete("HTTP/1.1 200 OK\r\n\r\nuntil close"));
}

// Against a real socket: each kind of server ends within its bound.
TEST(UpdateCheck, LocalServers) {
    // A 1.8.0 reply: reached cases expect minor 8 and its notes, the rest the build's minor 7.
    const std::string newer = "1\n8\n0\nx\n0\n0\n0\nnew things\n";
    struct Case {
        const char* what;
        std::function<void(int)> answer;
        bool reached;
        int minor;
    } cases[] = {
        {"correct", [&](int s) { Send(s, Ok(newer)); }, true, 8},
        {"chunked, slowly", [&](int s) {
             // The parts come 100 ms apart and the connection then stays open for 300 ms, so the
             // reply must end at the zero chunk; the chunks hold 4 and 0x15 = 21 bytes.
             Send(s, "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n");
             std::this_thread::sleep_for(100ms);
             Send(s, "4\r\n1\n8\n\r\n");
             std::this_thread::sleep_for(100ms);
             Send(s, "15\r\n0\nx\n0\n0\n0\nnew things\n\r\n0\r\n\r\n");
             std::this_thread::sleep_for(300ms);  // keeps the connection: the last chunk ends the reply
         }, true, 8},
        {"never answers", [](int) { std::this_thread::sleep_for(900ms); }, false, 7},
        {"trickles for ever", [](int s) {
             // Without a length, a byte every 100 ms for 900 ms keeps each read succeeding, so
             // only a limit on the whole check can end it within 1500 ms.
             Send(s, "HTTP/1.1 200 OK\r\n\r\n1\n");
             for (int i = 0; i < 9; ++i) {
                 std::this_thread::sleep_for(100ms);
                 Send(s, "x");
             }
         }, false, 7},
        {"garbage", [](int s) { Send(s, std::string("\x00\xff\x13garbage\n\n", 12)); }, false, 7},
        {"captive portal", [](int s) { Send(s, Ok("<html>\n<body>sign in</body>\n</html>\n")); }, false, 7},
        {"not found", [](int s) { Send(s, "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno"); }, false, 7},
        {"huge body", [](int s) { Send(s, Ok(std::string(200 * 1024, '1'))); }, false, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LocalServer server(c.answer);
        const auto start = Clock::now();
        const UpdateAvailable::Reply r = UpdateAvailable::Check(server.host(), 600ms);
        // With a 600 ms limit, even the 900 ms silent server must be left well before 1500 ms.
        EXPECT_LT(Clock::now() - start, 1500ms);
        EXPECT_EQ(r.reached, c.reached);
        EXPECT_EQ(r.minor, c.minor);
        if (c.reached) {
            EXPECT_EQ(r.notes, "new things\n");
        }
        // Every case, including servers that never reply, must have received a GET for the decoded
        // update path.
        EXPECT_NE(server.lastRequest.find("GET " + UpdateAvailable::Decode(UpdateAvailable::c_updatePath) + " HTTP/1.1\r\n"),
                  std::string::npos);
    }
    // Nobody listens: refused at once. A name under ".invalid" is never looked up.
    int freePort = 0;
    { LocalServer gone([](int) {}); freePort = gone.port; }
    // The scoped server has closed its listener, leaving its port with nothing listening, so the
    // connection is refused.
    EXPECT_FALSE(UpdateAvailable::Check("127.0.0.1:" + std::to_string(freePort), 600ms).reached);
    const auto start = Clock::now();
    // No timeout is passed, so the default applies; ending under 100 ms shows the failure comes
    // without a network wait.
    EXPECT_FALSE(UpdateAvailable::Check(UpdateAvailable::Decode(UpdateAvailable::c_serverHost)).reached);
    EXPECT_LT(Clock::now() - start, 100ms);
}

TEST(UpdateCheck, RunsOnItsOwnThreadAndFillsTheRecord) {
    // Answering only after 200 ms keeps the check running while Start returns and running is
    // tested.
    LocalServer server([](int s) {
        std::this_thread::sleep_for(200ms);
        Send(s, Ok("1\n7\n9\nx\n0\n0\n0\nnotes\n"));
    });
    rux::UpdateCheck check;
    const auto start = Clock::now();
    // A studio's own server answers under a path of its choosing.
    ASSERT_TRUE(check.Start(server.host(), 2000ms, "/studio/rux.txt"));
    EXPECT_LT(Clock::now() - start, 50ms);  // the caller does not wait for the server
    EXPECT_TRUE(check.running());
    // A second Start is refused while a check runs.
    EXPECT_FALSE(check.Start(server.host()));
    std::optional<UpdateAvailable::Reply> reply;
    // Take yields nothing until the check has finished; it is polled every 5 ms for at most 3 s.
    while (!(reply = check.Take()) && Clock::now() - start < 3s)
        std::this_thread::sleep_for(5ms);
    ASSERT_TRUE(reply);
    EXPECT_NE(server.lastRequest.find("GET /studio/rux.txt HTTP/1.1\r\n"), std::string::npos) << server.lastRequest;
    EXPECT_FALSE(check.running());
    // Apply copies a reached reply into the record behind getData and returns true; data is a
    // reference, so the next Apply shows through it.
    EXPECT_TRUE(UpdateAvailable::Apply(*reply));
    const UpdateAvailable::Data& data = UpdateAvailable::getData();
    EXPECT_TRUE(data.reached);
    EXPECT_EQ(data.patch, 9);
    EXPECT_EQ(data.notes, "notes\n");
    // A failed check resets the record to this build's version.
    EXPECT_FALSE(UpdateAvailable::Apply(UpdateAvailable::Reply{}));
    EXPECT_FALSE(data.reached);
    EXPECT_EQ(data.patch, 2);
    EXPECT_EQ(data.notes, "");
}
