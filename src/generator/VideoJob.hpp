#pragma once

#include "generator/FrameCodec.hpp"
#include "generator/RUXtyu.hpp"
#include "generator/VideoReader.hpp"

#include <SFML/Graphics/Image.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rux::tessly {

struct VideoJobSettings {
    int evolutionCount = 500;
    int generationCount = 3;
    sf::Vector2i rotationRange{0, 360};
    int shapeCount = 200; // per frame
    int minSize = 3;
    int maxSize = 512;
    bool frameFile = false; // shapes must fit frame records
    std::uint32_t seed = 0;
    // Each frame starts from the previous frame's shapes; off, every frame starts afresh.
    bool carry = true;
    // Channel steps an input pixel may move by and still count as unchanged.
    int changeThreshold = 24;
};

// Approximates every frame of a video with the same settings. Each frame starts from the
// shapes of the frame before, so still parts stay still and moving parts move their shapes.
// The seed and the frame's number seed each frame, so a run repeats exactly.
class VideoJob {
public:
    // False with a reason when the input cannot be read as a video.
    bool Start(const std::string& input, const VideoJobSettings& settings, const sf::Image& shape, std::string& why);

    // Reads and approximates the next frame. False at the end (why empty) or on a fault.
    bool Step(std::string& why);

    // The latest frame's picture, top row first, and its shapes.
    const sf::Image& picture() const { return m_picture; }
    const FrameBody& body() const { return m_body; }
    sf::Vector2u size() const { return m_picture.getSize(); }
    int framesDone() const { return m_frames; }
    double framesPerSecond() const { return m_reader.framesPerSecond(); }
    long long announcedFrames() const { return m_reader.announcedFrames(); }

    // Whether the latest input frame had no changed pixel against the one before, and how
    // many of the output's pixels changed with it.
    bool inputUnchanged() const { return m_inputUnchanged; }
    std::uint64_t outputChangedPixels() const { return m_outputChanged; }

private:
    VideoReader m_reader;
    VideoJobSettings m_settings;
    sf::Image m_shape;
    sf::Image m_input;
    sf::Image m_picture;
    FrameBody m_body;
    std::vector<Tesslify::RUXtyu::Candidate> m_carried;
    std::unique_ptr<Tesslify::RUXtyu> m_job;
    int m_frames = 0;
    bool m_inputUnchanged = false;
    std::uint64_t m_outputChanged = 0;
};

} // namespace rux::tessly
