#pragma once

#include "generator/FrameCodec.hpp"
#include "generator/VideoWriter.hpp"

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/Texture.hpp>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rux::tessly {

// Which video files to write beside one output path, and how.
struct VideoOptions {
    bool webm = false;
    bool mp4 = false;
    bool gif = false;
    int framesPerSecond = 0; // 0: the source's own rate, or 25
    sf::Vector2u size;       // zero: the picture's own size

    bool any() const { return webm || mp4 || gif; }
};

// Seconds a frame file's build-up takes in a video, and the still end after it.
inline constexpr float c_buildUpSeconds = 4.f;
inline constexpr float c_holdSeconds = 1.f;

// Writes the same frames into every video the options ask for (output + ".webm" ...).
class VideoOutputs {
public:
    // pictureSize is the size used when the options give none.
    bool open(const std::string& output, const VideoOptions& options, sf::Vector2u pictureSize, int defaultFps,
              std::string& why);
    bool write(const sf::Image& picture, std::string& why);
    bool finish(std::string& why);
    int framesPerSecond() const { return m_fps; }
    sf::Vector2u size() const { return m_size; }
    // "out.webm (libvpx-vp9), out.mp4 (libx264)"
    std::string describe() const;

private:
    std::vector<std::unique_ptr<VideoWriter>> m_writers;
    std::vector<std::string> m_paths;
    int m_fps = 25;
    sf::Vector2u m_size;
};

// Draws the first `count` shapes of a frame body over black into a picture of outSize; the
// body's coordinates are those of a picture of frameSize.
sf::Image RenderBody(const FrameBody& body, sf::Vector2u frameSize, sf::Vector2u outSize, const sf::Texture* texture,
                     std::size_t count);

// Called with (frames done, frames in all) as a video is written.
using VideoProgress = std::function<void(int, int)>;

// A frame file as a video: the shapes appear in order over c_buildUpSeconds, then the
// finished picture stays for c_holdSeconds.
bool ExportBuildUp(const FrameData& frame, const sf::Texture* texture, const std::string& output,
                   const VideoOptions& options, std::string& why, const VideoProgress& progress = {});
// A video file's frames, one video frame each (10 a second unless the options say).
bool ExportFrames(const VideoData& video, const sf::Texture* texture, const std::string& output,
                  const VideoOptions& options, std::string& why, const VideoProgress& progress = {});
// A .tyu file by ExportBuildUp or a .tyv file by ExportFrames, whichever the file is.
// False with a reason naming the file that failed.
bool ExportFile(const std::string& input, const sf::Texture* texture, const std::string& output,
                const VideoOptions& options, std::string& why, const VideoProgress& progress = {});

} // namespace rux::tessly
