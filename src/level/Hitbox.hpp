#pragma once
// Line segments attached to an object, in the object's local coordinates.
#include <SFML/Graphics/Drawable.hpp>
#include <SFML/System/Vector2.hpp>
#include <vector>

namespace rux {

// Games test them against other hitboxes or points (Collision.hpp); the editor draws them.
class Hitbox : public sf::Drawable {
public:
    // One segment.
    struct HitLine {
        sf::Vector2f start; // first end point
        sf::Vector2f end;   // second end point
    };
    ~Hitbox() override = default;

    std::vector<HitLine> lines; // the segments, in the owning object's space

protected:
    // Cyan lines; the caller puts the owning object's transform into `states`.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override;
};

} // namespace rux
