#include "generator/FFmpegError.hpp"

extern "C" {
#include <libavutil/error.h>
#include <libavutil/log.h>
}

namespace rux::tessly {

void QuietFFmpeg() {
    // Our own messages name the file and the reason; FFmpeg's would repeat them in its words.
    static const bool once = [] {
        av_log_set_level(AV_LOG_FATAL);
        return true;
    }();
    (void)once;
}

std::string FFmpegError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

} // namespace rux::tessly
