/*
 * Renders frame bodies to pictures and feeds them to video writers. VideoOutputs opens one writer
 * for each chosen format beside a single output path, gives each writer every picture, and then
 * finishes them all. RenderBody draws the first part of a body's shapes, scaled from the body's
 * picture size to the video size. ExportBuildUp shows one frame growing shape by shape and then
 * holding still. ExportFrames gives each stored body one video frame. ExportFile parses an input
 * file and hands it to one of these two.
 */
#include "generator/VideoExport.hpp"

#include "generator/FrameVertices.hpp"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/MemoryInputStream.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

namespace rux {

namespace tessly {
// Writers from an earlier open are dropped. The fps comes from the options when positive, or else
// the default. The size comes from the options when both sides are positive, or else the picture's
// size. When no format is chosen, open returns true with no writers, and write and finish then do
// nothing.
bool VideoOutputs::open(const std::string& output, const VideoOptions& options, sf::Vector2u pictureSize,
                        int defaultFps, std::string& why) {
    m_writers.clear();
    m_paths.clear();
    m_fps = options.framesPerSecond > 0 ? options.framesPerSecond : defaultFps;
    m_size = options.size.x > 0 && options.size.y > 0 ? options.size : pictureSize;
    const std::pair<bool, VideoFormat> wanted[] = {
        {options.webm, VideoFormat::WebM}, {options.mp4, VideoFormat::Mp4}, {options.gif, VideoFormat::Gif}};
    for (const auto& [on, format] : wanted) {
        if (!on)
            continue;
        auto writer = std::make_unique<VideoWriter>();
        const std::string path = output + VideoExtension(format);
        // The first writer that fails to open ends the call with its reason; writers opened before
        // it stay in m_writers.
        if (!writer->open(path, format, m_size, m_fps, why))
            return false;
        m_writers.push_back(std::move(writer));
        m_paths.push_back(path);
    }
    return true;
}

bool VideoOutputs::write(const sf::Image& picture, std::string& why) {
    // This stops at the first writer fault, so later writers do not get this picture.
    for (auto& writer : m_writers)
        if (!writer->write(picture, why))
            return false;
    return true;
}

bool VideoOutputs::finish(std::string& why) {
    bool ok = true;
    // Every writer is finished even after one fails, so each one gets closed; why keeps the last
    // failure.
    for (auto& writer : m_writers) {
        std::string failure;
        if (!writer->finish(failure))
            ok = false, why = failure;
    }
    return ok;
}

std::string VideoOutputs::describe() const {
    std::string text;
    for (std::size_t i = 0; i < m_writers.size(); ++i)
        text += (i ? ", " : "") + m_paths[i] + " (" + m_writers[i]->encoderName() + ")";
    return text;
}

sf::Image RenderBody(const FrameBody& body, sf::Vector2u frameSize, sf::Vector2u outSize, const sf::Texture* texture,
                     std::size_t count) {
    sf::VertexArray vertices(sf::Triangles);
    FrameBody head;
    head.flags = body.flags;
    head.rotation = body.rotation;
    head.size = body.size;
    // Only the first count shapes are copied, capped at the body's size, so the vertices cover
    // just that part.
    head.shapes.assign(body.shapes.begin(), body.shapes.begin() + std::min(count, body.shapes.size()));
    AppendBodyVertices(vertices, head);
    if (texture)
        SetTextureCoords(vertices, texture->getSize());

    sf::RenderTexture target;
    sf::Image picture;
    // If the render texture cannot be created, a black picture is returned so the video keeps its
    // frame count.
    if (!target.create(outSize.x, outSize.y)) {
        picture.create(outSize.x, outSize.y, sf::Color::Black);
        return picture;
    }
    target.clear(sf::Color::Black);
    sf::RenderStates states(sf::BlendAlpha);
    states.texture = texture;
    // For example, a 320×240 body drawn at 640×480 is scaled by 2. max(1u, …) avoids dividing by
    // zero on a zero size.
    states.transform.scale(float(outSize.x) / float(std::max(1u, frameSize.x)),
                           float(outSize.y) / float(std::max(1u, frameSize.y)));
    if (vertices.getVertexCount() > 0)
        target.draw(vertices, states);
    target.display();
    return target.getTexture().copyToImage();
}

bool ExportBuildUp(const FrameData& frame, const sf::Texture* texture, const std::string& output,
                   const VideoOptions& options, std::string& why, const VideoProgress& progress) {
    VideoOutputs outputs;
    if (!outputs.open(output, options, {frame.width, frame.height}, 25, why))
        return false;
    const int fps = outputs.framesPerSecond();
    const std::size_t shapes = frame.body.shapes.size();
    // At 25 fps this gives 100 building frames plus 25 holding frames, 125 in all.
    const int building = std::max(1, int(std::lround(c_buildUpSeconds * fps)));
    const int holding = std::max(1, int(std::lround(c_holdSeconds * fps)));
    const int total = building + holding;
    for (int i = 0; i < total; ++i) {
        // Frame i shows shapes × (i+1) / building shapes. With 200 shapes and 100 building frames,
        // frame 0 shows 2 and frame 99 shows all 200.
        const std::size_t count = i >= building ? shapes : shapes * std::size_t(i + 1) / std::size_t(building);
        if (!outputs.write(RenderBody(frame.body, {frame.width, frame.height}, outputs.size(), texture, count), why))
            return false;
        if (progress)
            progress(i + 1, total);
    }
    return outputs.finish(why);
}

bool ExportFrames(const VideoData& video, const sf::Texture* texture, const std::string& output,
                  const VideoOptions& options, std::string& why, const VideoProgress& progress) {
    if (video.frames.empty())
        return why = output + ": the video holds no frame to export", false;
    VideoOutputs outputs;
    // A video file with no rate in the options plays at 10 frames a second.
    if (!outputs.open(output, options, {video.width, video.height}, 10, why))
        return false;
    const int total = int(video.frames.size());
    for (int i = 0; i < total; ++i) {
        const FrameBody& body = video.frames[std::size_t(i)];
        if (!outputs.write(RenderBody(body, {video.width, video.height}, outputs.size(), texture, body.shapes.size()),
                           why))
            return false;
        if (progress)
            progress(i + 1, total);
    }
    return outputs.finish(why);
}
} // namespace tessly

namespace tessly {
bool ExportFile(const std::string& input, const sf::Texture* texture, const std::string& output,
                const VideoOptions& options, std::string& why, const VideoProgress& progress) {
    std::ifstream file(input, std::ios::binary);
    if (!file)
        return why = input + ": cannot be opened", false;
    // The whole file is read into memory so the same bytes can be parsed twice.
    const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    sf::MemoryInputStream stream;
    stream.open(bytes.data(), bytes.size());
    FrameData frame;
    // A frame is accepted only if it reads completely and has a non-zero size.
    if (ReadFrame(stream, frame) == ReadResult::Complete && frame.width && frame.height)
        return ExportBuildUp(frame, texture, output, options, why, progress);
    VideoData video;
    // The stream is rewound first; seek returns the new position. Any video result except a wrong
    // magic is exported, so a partly read video still gives the frames that were read.
    if (stream.seek(0) == 0 && ReadVideo(stream, video) != ReadResult::WrongMagic && video.width && video.height)
        return ExportFrames(video, texture, output, options, why, progress);
    why = input + ": not a whole .tyu frame or .tyv video with a picture size";
    return false;
}
} // namespace tessly

} // namespace rux
