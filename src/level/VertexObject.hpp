#pragma once
// Object kind 9: a user-editable vertex array, optionally drawn from a GPU buffer.
#include "level/GpuBuffer.hpp"
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/Graphics/Transformable.hpp>
#include <SFML/Graphics/VertexArray.hpp>
#include <cstdint>

namespace sf { class Texture; }

namespace rux {

// The vertices are drawn with the object's transform and texture; edit `vertices`, then call
// Update so that the GPU copy follows.
class VertexObject : public sf::Transformable, public sf::Drawable {
public:
    // No vertices, point primitive; the GPU buffer is used where the driver offers one.
    VertexObject();
    ~VertexObject() override = default;

    // Primitive for a stored code: 0..5 as the graphics library numbers them; any other code
    // draws as triangles.
    static sf::PrimitiveType PrimitiveFor(std::int32_t code);
    // Sets the primitive of the array and the buffer and remembers the code for saving.
    void setPrimitiveCode(std::int32_t code);
    // The code to store: the remembered one while it still matches the array's primitive.
    std::int32_t getPrimitiveCode() const;

    // Uploads `vertices` to the GPU buffer; call after changing them.
    void Update();

    sf::VertexArray vertices;             // the shape, in the object's space
    GpuBuffer buffer;                     // the GPU copy of `vertices`
    bool useGpuBuffer = false;            // draw from `buffer` while it is up to date
    const sf::Texture* texture = nullptr; // applied to the vertices' texture coordinates, not owned

protected:
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;

private:
    std::int32_t m_primitiveCode = 0;
};

} // namespace rux
