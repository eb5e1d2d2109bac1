#pragma once

#include <SFML/Graphics/Image.hpp>

#include <memory>
#include <string>

namespace rux::tessly {

enum class VideoFormat { WebM, Mp4, Gif };

// ".webm", ".mp4" or ".gif".
const char* VideoExtension(VideoFormat format);

// Encodes pictures into a WebM (VP9, else VP8), MP4 (H.264, else MPEG-4 part 2) or animated
// GIF file through FFmpeg's libraries. Every picture is scaled to the video's size.
class VideoWriter {
public:
    VideoWriter();
    ~VideoWriter();
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;

    // Creates the file. WebM and MP4 sizes are rounded up to even numbers, as their
    // colour subsampling needs. False with a reason when the file or encoder cannot open.
    bool open(const std::string& path, VideoFormat format, sf::Vector2u size, int framesPerSecond, std::string& why);
    // Adds one picture as the next frame.
    bool write(const sf::Image& picture, std::string& why);
    // Flushes the encoder and completes the file; a writer not finished leaves it incomplete.
    bool finish(std::string& why);

    // The encoder in use, e.g. "libvpx-vp9".
    const std::string& encoderName() const;
    int framesWritten() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace rux::tessly
