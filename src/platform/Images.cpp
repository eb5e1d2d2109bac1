/*
 * Draws sf::Texture and sf::RenderTexture contents as ImGui images and image buttons. SFML sizes
 * and colours are converted through the ToImVec helpers, and each draw picks its texture
 * coordinates: the whole texture, a pixel rectangle scaled into 0..1 by UvOf, or the whole texture
 * flipped vertically for render textures. The file also fills a rectangle around a hole and turns
 * an ImGui float colour back into sf::Color.
 */
#include "platform/Platform.hpp"

#include <algorithm>
#include <cmath>

namespace rux::platform {
namespace {

// UVs are relative to the GL texture, which equals getSize() on every GL 2+ driver (NPOT
// textures); SFML pads to a power of two only on drivers without them.
struct Uv {
    ImVec2 min, max;
};

// Example: rect (16, 8, 32, 16) on a 64x32 texture gives min (0.25, 0.25) and max (0.75, 0.75). An
// empty texture gets the whole range instead of a division by zero.
Uv UvOf(const sf::Texture& texture, const sf::FloatRect& rect) {
    const sf::Vector2u size = texture.getSize();
    if (size.x == 0 || size.y == 0) return {ImVec2(0, 0), ImVec2(1, 1)};
    const float w = float(size.x), h = float(size.y);
    return {ImVec2(rect.left / w, rect.top / h), ImVec2((rect.left + rect.width) / w, (rect.top + rect.height) / h)};
}

const Uv c_whole{ImVec2(0, 0), ImVec2(1, 1)};
// A render texture holds its rows bottom-up, as OpenGL stores them, so v runs from 1 to 0 to show
// it upright.
const Uv c_flipped{ImVec2(0, 1), ImVec2(1, 0)};

void DrawImage(const sf::Texture& texture, const sf::Vector2f& size, const Uv& uv, const sf::Color& tint,
               const sf::Color& border) {
    // A texture with no GL object draws nothing, but Dummy takes the same space so the layout does
    // not shift.
    if (texture.getNativeHandle() == 0) {
        ImGui::Dummy(ToImVec2(size));
        return;
    }
    ImGui::Image(TextureId(texture), ToImVec2(size), uv.min, uv.max, ToImVec4(tint), ToImVec4(border));
}

bool DrawImageButton(const sf::Texture& texture, const sf::Vector2f& size, const Uv& uv, int framePadding,
                     const sf::Color& bg, const sf::Color& tint) {
    return ImGui::ImageButton(TextureId(texture), ToImVec2(size), uv.min, uv.max, framePadding, ToImVec4(bg),
                              ToImVec4(tint));
}

}  // namespace

void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::Color& tint, const sf::Color& border) {
    DrawImage(texture, size, c_whole, tint, border);
}

void Image(const sf::Texture& texture, const sf::Vector2f& size, const sf::FloatRect& textureRect,
           const sf::Color& tint, const sf::Color& border) {
    DrawImage(texture, size, UvOf(texture, textureRect), tint, border);
}

void Image(const sf::RenderTexture& texture, const sf::Vector2f& size, const sf::Color& tint,
           const sf::Color& border) {
    DrawImage(texture.getTexture(), size, c_flipped, tint, border);
}

// Right and bottom are clamped to at least left and top, so a hole partly outside the rectangle
// never makes an inverted band.
void FillAround(ImDrawList& list, ImVec2 min, ImVec2 max, const sf::FloatRect& hole, ImU32 colour) {
    const float left = std::clamp(hole.left, min.x, max.x), right = std::clamp(hole.left + hole.width, left, max.x);
    const float top = std::clamp(hole.top, min.y, max.y), bottom = std::clamp(hole.top + hole.height, top, max.y);
    // An empty hole, or one wholly outside, leaves nothing cut out.
    if (hole.width <= 0 || hole.height <= 0 || left >= right || top >= bottom) {
        list.AddRectFilled(min, max, colour);
        return;
    }
    // The top and bottom bands span the full width and the side bands only the hole's height, so
    // no area is filled twice and translucent colours blend once. Example: rect (0,0)-(100,100)
    // with hole (20,30,50,40) gives bands at y 0..30 and 70..100, plus x 0..20 and 70..100 at y
    // 30..70.
    if (top > min.y)
        list.AddRectFilled(min, {max.x, top}, colour);
    if (bottom < max.y)
        list.AddRectFilled({min.x, bottom}, max, colour);
    if (left > min.x)
        list.AddRectFilled({min.x, top}, {left, bottom}, colour);
    if (right < max.x)
        list.AddRectFilled({right, top}, {max.x, bottom}, colour);
}

bool ImageButton(const sf::Texture& texture, const sf::Vector2f& size, int framePadding, const sf::Color& bg,
                 const sf::Color& tint) {
    return DrawImageButton(texture, size, c_whole, framePadding, bg, tint);
}

bool ImageButton(const sf::RenderTexture& texture, const sf::Vector2f& size, int framePadding,
                 const sf::Color& bg, const sf::Color& tint) {
    return DrawImageButton(texture.getTexture(), size, c_flipped, framePadding, bg, tint);
}

sf::Color ToColor(const ImVec4& c) {
    auto byte = [](float v) {
        // Values above 1 saturate to 255; 0.5 gives lround(127.5) = 128.
        if (!(v > 0.f)) return sf::Uint8(0);  // also NaN
        return sf::Uint8(std::lround(std::min(v, 1.f) * 255.f));
    };
    return sf::Color(byte(c.x), byte(c.y), byte(c.z), byte(c.w));
}

}  // namespace rux::platform
