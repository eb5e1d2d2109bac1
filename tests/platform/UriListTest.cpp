/*
 * Runs ParseUriList over a table of text/uri-list inputs. Local file URIs, with or without
 * localhost and in the short form, become decoded absolute paths. Comments, blank lines, remote
 * hosts, other schemes, relative forms and broken or zero-byte escapes are dropped.
 */
#include "platform/UriList.hpp"

#include <gtest/gtest.h>

using rux::platform::ParseUriList;
using Paths = std::vector<std::string>;

TEST(UriList, LocalFilesAreTakenAndEverythingElseLeftOut) {
    struct Case {
        const char* what;
        std::string list;
        Paths paths;
    };
    const Case cases[] = {
        {"file manager style", "file:///home/u/a.png\r\nfile:///home/u/b%20c.png\r\n", {"/home/u/a.png", "/home/u/b c.png"}},
        {"no final line end, localhost", "file://localhost/tmp/x.lua", {"/tmp/x.lua"}},
        {"short form", "file:/tmp/y.glsl\n", {"/tmp/y.glsl"}},
        {"comments and blank lines", "# from the tests\n\nfile:///a\n  \n", {"/a"}},
        {"UTF-8 escapes", "file:///tmp/%C3%BCber.png\n", {"/tmp/\xC3\xBC" "ber.png"}},
        {"remote host", "file://server/share/a.png\n", {}},
        {"other schemes", "http://example.org/a.png\nsmb://x/y\n", {}},
        {"relative", "file:a.png\n", {}},
        {"bad escapes", "file:///a%2\nfile:///b%zz\nfile:///c%\n", {}},
        {"zero byte", "file:///a%00b\n", {}},
        {"empty", "", {}},
    };
    // Each case's name goes into the failure message, since the shared loop alone would not say
    // which input failed.
    for (const Case& c : cases) EXPECT_EQ(ParseUriList(c.list), c.paths) << c.what;
}
