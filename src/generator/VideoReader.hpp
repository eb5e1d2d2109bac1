#pragma once

#include <SFML/Graphics/Image.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace rux::tessly {

// Largest frame side a video input may have; a larger one is refused before decoding.
inline constexpr unsigned c_maxVideoSide = 8191;

// True when a generator input is a video rather than one picture: a folder (a numbered PNG
// sequence), an FFmpeg numbered pattern ("%04d"), or a file whose extension no picture
// reader claims.
bool IsVideoInput(const std::string& path);

// The PNG files of a folder in the order of the number in their names (the last run of
// digits; names without one come last, by name).
std::vector<std::string> NumberedPictures(const std::string& folder);
// The same order for a list of file names.
void SortNumbered(std::vector<std::string>& names);

// Reads the frames of a video one at a time as RGBA pictures: any file or pattern FFmpeg's
// libraries read, or a folder of numbered PNG files.
class VideoReader {
public:
    VideoReader();
    ~VideoReader();
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;

    // False with a reason naming the path when it cannot be read as a video.
    bool open(const std::string& path, std::string& why);
    // Reads a video held in memory, which must outlive the reader.
    bool openMemory(const void* data, std::size_t size, std::string& why);

    // The next frame. False at the end (why empty) or on a fault (why says what).
    bool next(sf::Image& frame, std::string& why);

    // The stream's frame rate (25 when it does not say).
    double framesPerSecond() const;
    // Frames the container announces; 0 when unknown.
    long long announcedFrames() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace rux::tessly
