#pragma once
// The "text/uri-list" format file managers hand dropped files over in.
#include <string>
#include <vector>

namespace rux::platform {

// The local paths of a "text/uri-list": one URI a line, "#" lines are comments, "file:" URIs
// only (with an empty host or "localhost"), percent escapes decoded. A path holding a zero
// byte or an escape that is not two hex digits is left out.
std::vector<std::string> ParseUriList(const std::string& list);

}  // namespace rux::platform
