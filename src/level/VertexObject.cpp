/*
 * Wraps a vertex array as a drawable with its own transform and texture. It keeps an optional GPU
 * copy that Update refreshes and draw prefers, falling back to the array.
 */
#include "level/VertexObject.hpp"
#include "level/Graphics.hpp"
#include <SFML/Graphics/RenderTarget.hpp>

namespace rux {

VertexObject::VertexObject()
    : buffer(sf::Points, sf::VertexBuffer::Dynamic), useGpuBuffer(Graphics::vertexBuffersAvailable()) {}

sf::PrimitiveType VertexObject::PrimitiveFor(std::int32_t code) {
    switch (code) {
    case 0: return sf::Points;
    case 1: return sf::Lines;
    case 2: return sf::LineStrip;
    case 3: return sf::Triangles;
    case 4: return sf::TriangleStrip;
    case 5: return sf::TriangleFan;
    default: return sf::Triangles;
    }
}

void VertexObject::setPrimitiveCode(std::int32_t code) {
    m_primitiveCode = code;
    vertices.setPrimitiveType(PrimitiveFor(code));
    buffer.setPrimitiveType(PrimitiveFor(code));
}

std::int32_t VertexObject::getPrimitiveCode() const {
    const sf::PrimitiveType current = vertices.getPrimitiveType();
    // If `vertices` was given another primitive directly, that primitive's own number is returned.
    // A stored code of 7 stays 7 while the array still draws triangles.
    return PrimitiveFor(m_primitiveCode) == current ? m_primitiveCode : static_cast<std::int32_t>(current);
}

void VertexObject::Update() {
    if (vertices.getVertexCount() == 0) return;
    // Takes the array's primitive, since it may have been set on `vertices` directly.
    buffer.setPrimitiveType(vertices.getPrimitiveType());
    buffer.upload(&vertices[0], vertices.getVertexCount());
}

void VertexObject::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    states.transform *= getTransform();
    states.texture = texture;
    const std::size_t n = vertices.getVertexCount();
    if (n == 0) return;
    // When the buffer cannot draw, the same vertices are drawn from the array.
    if (useGpuBuffer && buffer.draw(target, n, states)) return;
    target.draw(vertices, states);
}

} // namespace rux
