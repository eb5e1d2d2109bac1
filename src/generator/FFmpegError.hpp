#pragma once

#include <string>

namespace rux::tessly {

// FFmpeg's text for one of its error codes.
std::string FFmpegError(int code);
// Keeps FFmpeg's own log to fatal errors; called before any FFmpeg work.
void QuietFFmpeg();

} // namespace rux::tessly
