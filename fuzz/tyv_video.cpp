// Video files (".tyv"): frame bodies one after another under a 16-bit count that may lie.
#include "FuzzStreams.hpp"
#include "generator/FrameCodec.hpp"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    sf::MemoryInputStream stream;
    stream.open(data, size);
    rux::tessly::VideoData video;
    const rux::tessly::ReadResult result = rux::tessly::ReadVideo(stream, video);
    // A lying count must not fill the video: the frames kept stay within the declared count and
    // within one per 8 input bytes.
    if (video.frames.size() > video.declaredFrames || video.frames.size() > size / 8)
        std::abort();
    std::size_t shapes = 0;
    for (const rux::tessly::FrameBody& body : video.frames)
        shapes += body.shapes.size();
    // Shapes across all frames stay within one per 3 input bytes.
    if (shapes > size / 3)
        std::abort();

    SizelessStream sizeless(data, size);
    rux::tessly::VideoData again;
    // The same bytes read through SizelessStream must give the same result and the same number of
    // frames.
    if (rux::tessly::ReadVideo(sizeless, again) != result || again.frames.size() != video.frames.size())
        std::abort();
    return 0;
}
