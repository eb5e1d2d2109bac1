/*
 * Loads one shape frame through the codec, turns it into triangle vertices and mirrors them into a
 * static vertex buffer. Drawing uses the buffer when its vertex count matches the array's and the
 * array otherwise. A truncated file still keeps the shapes read before the end but reports
 * failure.
 */
#include "Tessly.hpp"

#include "generator/FrameVertices.hpp"

#include <SFML/System/FileInputStream.hpp>

#include <algorithm>

namespace tyu {
Frame::Frame() : m_vertices(sf::Triangles), m_buffer(sf::Triangles, sf::VertexBuffer::Static) {}

bool Frame::loadFromStream(sf::InputStream& stream) {
    rux::tessly::FrameData data;
    const rux::tessly::ReadResult result = rux::tessly::ReadFrame(stream, data);
    if (result == rux::tessly::ReadResult::WrongMagic)
        return false;
    m_width = data.width;
    m_height = data.height;
    m_vertices.clear();
    rux::tessly::AppendBodyVertices(m_vertices, data.body);
    if (m_texture)
        rux::tessly::SetTextureCoords(m_vertices, m_texture->getSize());
    rux::tessly::FillBuffer(m_buffer, m_vertices);
    return result == rux::tessly::ReadResult::Complete;
}

bool Frame::loadFromFile(const std::string& path) {
    sf::FileInputStream stream;
    return stream.open(path) && loadFromStream(stream);
}

void Frame::setTexture(const sf::Texture* texture) {
    if (texture && texture != m_texture) {
        rux::tessly::SetTextureCoords(m_vertices, texture->getSize());
        // The buffer is what gets drawn, so it must carry the new coordinates too.
        rux::tessly::FillBuffer(m_buffer, m_vertices);
    }
    m_texture = texture;
}

void Frame::drawShapes(sf::RenderTarget& target, sf::RenderStates states, std::size_t count) const {
    // Each shape is six vertices, so drawing 10 shapes takes the first 60, and count is capped at
    // the frame's shape count.
    const std::size_t vertices = std::min(count, getShapeCount()) * 6;
    if (vertices == 0)
        return;
    if (m_texture)
        states.texture = m_texture;
    // The counts differ when FillBuffer did not run or failed, which makes the vertex array the
    // fallback.
    if (m_buffer.getVertexCount() == m_vertices.getVertexCount())
        target.draw(m_buffer, 0, vertices, states);
    else
        target.draw(&m_vertices[0], vertices, sf::Triangles, states);
}

void Frame::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    drawShapes(target, states, getShapeCount());
}
} // namespace tyu
