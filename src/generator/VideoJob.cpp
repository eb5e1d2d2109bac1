/*
 * Approximates a video frame by frame with one generator job that is reused throughout. Start
 * stores the settings and opens the reader. Each Step reads one frame and compares it with the
 * previous input. If nothing changed, it keeps the previous result. Otherwise it runs a full
 * search, seeded from the settings' seed and the frame index, and starts from the previous frame's
 * shapes when carrying is on. After a search, Step keeps the picture, the input, the placed shapes
 * and the body, for the next Step and for callers.
 */
#include "generator/VideoJob.hpp"

#include "Tessly.hpp"
#include "generator/ChangeMap.hpp"
#include "generator/VideoSave.hpp"

#include <algorithm>

namespace rux::tessly {

bool VideoJob::Start(const std::string& input, const VideoJobSettings& settings, const sf::Image& shape,
                     std::string& why) {
    m_settings = settings;
    m_shape = shape;
    m_frames = 0;
    m_carried.clear();
    m_job.reset();
    // Frame files cap the maximum size. The minimum is then clamped below the maximum: a minimum
    // of 600 with a maximum of 512 becomes 512.
    if (settings.frameFile)
        m_settings.maxSize = std::min(m_settings.maxSize, Tessly::c_maxFullRecordSize);
    m_settings.minSize = std::min(m_settings.minSize, m_settings.maxSize);
    return m_reader.open(input, why);
}

bool VideoJob::Step(std::string& why) {
    sf::Image input;
    if (!m_reader.next(input, why))
        return false;
    const VideoJobSettings& s = m_settings;
    m_inputUnchanged = false;
    ChangeMap changes;
    // Frames are compared only from the second frame on and only when carrying is on; otherwise
    // every frame is searched.
    if (m_frames > 0 && s.carry) {
        changes.create(m_input, input, s.changeThreshold);
        m_inputUnchanged = changes.changed() == 0;
    }
    if (m_inputUnchanged) {
        // The same picture again: the same shapes, without a search that could only stir them.
        m_outputChanged = 0;
        ++m_frames;
        return true;
    }
    const bool constantRotation = s.rotationRange.x == s.rotationRange.y;
    const bool constantSize = s.minSize == s.maxSize;
    // The seed is settings seed + frame index × a fixed factor, wrapping modulo 2^32. The same
    // settings therefore give the same seed for each frame on every run.
    const std::uint32_t seed = s.seed + std::uint32_t(m_frames) * 2654435761u;
    // One job serves every frame: building its context and shader programs again for each
    // frame would cost more than many a frame's search.
    if (!m_job)
        m_job = std::make_unique<Tesslify::RUXtyu>(false, false, s.evolutionCount, s.generationCount, s.rotationRange,
                                                   constantRotation, constantSize, seed);
    Tesslify::RUXtyu& job = *m_job;
    job.Reseed(seed);
    if (!job.Start(input, "", m_shape, s.shapeCount, s.minSize, s.maxSize, 0))
        return why = "frame " + std::to_string(m_frames + 1) + " cannot be approximated", false;
    if (m_frames > 0 && s.carry)
        job.Carry(m_carried, changes);
    // Update(false) is repeated until the job reports that it has ended.
    while (!job.Update(false)) {
    }
    sf::Image picture;
    job.currentImage().copyToImage(picture);
    // The flip makes the picture start with its top row, as picture() promises.
    picture.flipVertically();
    // The first frame reports zero changed pixels because there is nothing to compare it with.
    m_outputChanged = m_frames > 0 ? DifferentPixels(m_picture, picture) : 0;
    m_picture = picture;
    m_input = input;
    m_carried = job.placedShapes();
    m_body = ToFrameBody(job.results(), job.imageSize(), 0);
    ++m_frames;
    return true;
}

} // namespace rux::tessly
