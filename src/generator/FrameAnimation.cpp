/*
 * Loads a video of shape frames, keeping a vertex array and a static vertex buffer for each frame,
 * and draws one frame by index. Texture coordinates are redone only when a different non-null
 * texture is set. Drawing uses a frame's buffer only when its vertex count matches the array's.
 */
#include "Tessly.hpp"

#include "generator/FrameVertices.hpp"

#include <SFML/System/FileInputStream.hpp>

namespace tyu {
bool FrameAnimation::loadFromStream(sf::InputStream& stream) {
    rux::tessly::VideoData data;
    const rux::tessly::ReadResult result = rux::tessly::ReadVideo(stream, data);
    if (result == rux::tessly::ReadResult::WrongMagic)
        return false;
    m_width = data.width;
    m_height = data.height;
    // declaredFrames is 16 bits and bounds the frame list, so its size fits the Uint16 counter.
    m_frameCount = static_cast<sf::Uint16>(data.frames.size());
    m_frames.assign(data.frames.size(), sf::VertexArray(sf::Triangles));
    m_buffers.assign(data.frames.size(), sf::VertexBuffer(sf::Triangles, sf::VertexBuffer::Static));
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        rux::tessly::AppendBodyVertices(m_frames[i], data.frames[i]);
        if (m_texture)
            rux::tessly::SetTextureCoords(m_frames[i], m_texture->getSize());
        rux::tessly::FillBuffer(m_buffers[i], m_frames[i]);
    }
    return result == rux::tessly::ReadResult::Complete;
}

bool FrameAnimation::loadFromFile(const std::string& path) {
    sf::FileInputStream stream;
    return stream.open(path) && loadFromStream(stream);
}

void FrameAnimation::setTexture(const sf::Texture* texture) {
    if (texture && texture != m_texture)
        for (std::size_t i = 0; i < m_frames.size(); ++i) {
            rux::tessly::SetTextureCoords(m_frames[i], texture->getSize());
            rux::tessly::FillBuffer(m_buffers[i], m_frames[i]);
        }
    m_texture = texture;
}

void FrameAnimation::drawFrame(sf::RenderTarget& target, const sf::RenderStates& states, std::size_t index) const {
    // An index past the end draws nothing, and an empty frame is skipped before any render state
    // is copied.
    if (index >= m_frames.size() || m_frames[index].getVertexCount() == 0)
        return;
    sf::RenderStates s = states;
    if (m_texture)
        s.texture = m_texture;
    if (m_buffers[index].getVertexCount() == m_frames[index].getVertexCount())
        target.draw(m_buffers[index], s);
    else
        target.draw(m_frames[index], s);
}
} // namespace tyu
