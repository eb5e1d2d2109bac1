/*
 * Builds the grid's line vertices for a camera view and draws them. BuildGridLines turns each view
 * axis into an integer span, refuses views that are not finite, too far out or too dense, and
 * emits vertical then horizontal lines split into minor and major sets. TileMapLines::Rebuild
 * records the view it built for and uploads both sets to GPU buffers when they are available, so
 * NeedsRebuild only asks again for a changed view or an explicit request. GridFade runs a timer as
 * the zoom crosses c_gridFineZoom. SetFadeUniforms passes its radius and alpha to a shader that
 * cuts the fine lines away in a growing circle around the pointer.
 */
#include "app/view/TileMapLines.hpp"

#include <SFML/Graphics/RenderTarget.hpp>

#include <algorithm>
#include <cmath>
#include <utility>

namespace rux {

namespace {
// Views that reach past ±1e12 on an axis get no grid, which bounds the coordinates converted to
// int64 below.
constexpr double c_gridMaxCoordinate = 1e12;

// Floor division: the grid starts on the multiple of the cell at or left of the edge.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so when there is a remainder and the signs differ, one
    // less gives the floor. For example, floorDiv(-7, 10) starts at q = 0 and becomes -1, so the
    // first line lands at -10.
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

struct Span {
    std::int64_t low, high;
};

// Turns a view axis into the integer range floor(center − size/2) to ceil(center + size/2),
// computed in double. min/max keep it ordered even for a negative size. For example, center 5 and
// size 10 give {0, 10}.
bool visibleSpan(float center, float size, Span& span) {
    const double a = static_cast<double>(center) - static_cast<double>(size) / 2.0;
    const double b = static_cast<double>(center) + static_cast<double>(size) / 2.0;
    if (!std::isfinite(a) || !std::isfinite(b))
        return false;
    const double low = std::min(a, b), high = std::max(a, b);
    if (low < -c_gridMaxCoordinate || high > c_gridMaxCoordinate)
        return false;
    span = {static_cast<std::int64_t>(std::floor(low)), static_cast<std::int64_t>(std::ceil(high))};
    return true;
}

// Calls line(position, colour, major) for every grid line across `span`.
template <class F> void forEachLine(const Span& span, std::int64_t cell, const sf::Color& axis, F line) {
    // Every cell-th line is major: with cell 10, the majors fall on multiples of 100.
    const std::int64_t majorEvery = cell * cell;
    // end is one cell past the last multiple at or below span.high. For span {-7, 25} and cell 10,
    // lines are drawn at -10, 0, 10 and 20, and the loop stops at 30.
    const std::int64_t end = cell * (floorDiv(span.high, cell) + 1);
    for (std::int64_t v = floorDiv(span.low, cell) * cell; v < end; v += cell) {
        // The axis at 0 takes the axis colour ahead of the major colour and goes into the major
        // set, so it stays visible when the fine lines are hidden.
        if (v == 0)
            line(v, axis, true);
        else if (v % majorEvery == 0)
            line(v, c_gridMajorColor, true);
        else
            line(v, c_gridMinorColor, false);
    }
}

// Gives the same count forEachLine draws. For span {-7, 25} and cell 10: (2 + 1) − (−1) = 4.
std::int64_t lineCount(const Span& span, std::int64_t cell) {
    return (floorDiv(span.high, cell) + 1) - floorDiv(span.low, cell);
}

// Fragment shader for the fine lines. Fragments closer than `time` pixels to `center` are
// discarded. Those with squared distance below 2·time² ramp their opacity up from 0, and alpha is
// capped at 1 − globalAlpha. center.y is flipped with sizeY because gl_FragCoord counts from the
// bottom.
const char* const c_fadeShader =
    "#version 110\nuniform float time;uniform vec2 center;uniform float sizeY;uniform float globalAlpha;void "
    "main(){vec2 dist = gl_FragCoord.xy - vec2(center.x, sizeY - center.y);if (dist.x * dist.x + dist.y * dist.y "
    "< time * time)discard;float opacity = 1.0;if (dist.x * dist.x + dist.y * dist.y - time * time < time * "
    "time)opacity = ((dist.x * dist.x + dist.y * dist.y) - time * time) / (time * time);gl_FragColor = "
    "vec4(gl_Color.rgb, min(opacity, 1.0 - globalAlpha));}";
} // namespace

bool BuildGridLines(const sf::View& view, sf::Vector2i cell, GridLines& out) {
    out.minor.clear();
    out.major.clear();
    // Cell components below 1 are raised to 1, so floorDiv and the line stepping never use a zero
    // or negative cell.
    const std::int64_t gx = std::max(1, cell.x), gy = std::max(1, cell.y);
    Span xs{}, ys{};
    if (!visibleSpan(view.getCenter().x, view.getSize().x, xs) ||
        !visibleSpan(view.getCenter().y, view.getSize().y, ys))
        return false;
    if (lineCount(xs, gx) > c_gridMaxLines || lineCount(ys, gy) > c_gridMaxLines)
        return false;

    // Each line runs across the whole integer-rounded visible range of the other axis.
    const float top = static_cast<float>(ys.low), bottom = static_cast<float>(ys.high);
    const float left = static_cast<float>(xs.low), right = static_cast<float>(xs.high);
    forEachLine(xs, gx, c_gridAxisXColor, [&](std::int64_t x, const sf::Color& colour, bool major) {
        sf::VertexArray& set = major ? out.major : out.minor;
        const float fx = static_cast<float>(x);
        set.append({{fx, top}, colour});
        set.append({{fx, bottom}, colour});
    });
    forEachLine(ys, gy, c_gridAxisYColor, [&](std::int64_t y, const sf::Color& colour, bool major) {
        sf::VertexArray& set = major ? out.major : out.minor;
        const float fy = static_cast<float>(y);
        set.append({{left, fy}, colour});
        set.append({{right, fy}, colour});
    });
    return true;
}

// time moves toward c_duration while the zoom is at or above the threshold, and back toward 0
// below it, clamped at both ends. For example, at zoom 2 with time 0.45 and dt 0.1, time becomes
// 0.5 and changed is true; the next frame leaves it at 0.5 and changed is false.
GridFade::Step GridFade::Update(float zoom, float dt) {
    Step step;
    step.crossedUp = previousZoom < c_gridFineZoom && zoom >= c_gridFineZoom;
    const float before = time;
    if (zoom >= c_gridFineZoom && time < c_duration)
        time = std::min(time + dt, c_duration);
    else if (zoom < c_gridFineZoom && time > 0.f)
        time = std::max(time - dt, 0.f);
    step.changed = time != before;
    previousZoom = zoom;
    return step;
}

void TileMapLines::Start() {
    // Without shader support shaderReady stays false: the fine lines are then drawn unshaded and
    // SetFadeUniforms does nothing.
    shaderReady = sf::Shader::isAvailable() && shader.loadFromMemory(c_fadeShader, sf::Shader::Fragment);
}

bool TileMapLines::NeedsRebuild(const sf::View& view, float currentZoom) const {
    // Written as a negation so that a NaN zoom also skips the rebuild, just as draw skips the grid
    // at these zooms.
    if (!(currentZoom <= c_gridMaxZoom))
        return false;
    return rebuild || !built || view.getCenter() != builtCenter || view.getSize() != builtSize;
}

void TileMapLines::Rebuild(const sf::View& view, sf::Vector2i cell) {
    // The result is ignored: a refused view leaves both sets empty, which drawSet skips. The view
    // is still recorded below, so the build is not retried until the view changes.
    BuildGridLines(view, cell, lines);
    // Two vertices per line.
    builtLines = static_cast<std::int64_t>(lines.minor.getVertexCount() + lines.major.getVertexCount()) / 2;
    if (sf::VertexBuffer::isAvailable()) {
        // An empty set clears its buffer rather than uploading, since taking &(*set)[0] needs at
        // least one vertex.
        for (auto [set, buffer] : {std::pair{&lines.minor, &minorBuffer}, std::pair{&lines.major, &majorBuffer}}) {
            if (set->getVertexCount() == 0)
                buffer->clear();
            else
                buffer->upload(&(*set)[0], set->getVertexCount());
        }
    }
    builtCenter = view.getCenter();
    builtSize = view.getSize();
    built = true;
    rebuild = false;
}

void TileMapLines::SetFadeUniforms(sf::Vector2f pointerPixels, float imageHeight, bool setCenter) {
    if (!shaderReady)
        return;
    // Without setCenter, the shader keeps the centre it was last given.
    if (setCenter)
        shader.setUniform("center", pointerPixels);
    shader.setUniform("sizeY", imageHeight);
    shader.setUniform("time", fade.radius());
    shader.setUniform("globalAlpha", fade.alpha());
}

void TileMapLines::drawSet(sf::RenderTarget& target, const sf::VertexArray& set, const GpuBuffer& buffer,
                           const sf::RenderStates& states) const {
    if (set.getVertexCount() == 0)
        return;
    // Falls back to drawing the vertex array when the GPU buffer reports it did not draw.
    if (!buffer.draw(target, set.getVertexCount(), states))
        target.draw(set, states);
}

void TileMapLines::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    // Written as a negation so that a NaN zoom also hides the grid.
    if (!visible || !(zoom < c_gridMaxZoom))
        return;
    const bool fading = animate && shaderReady;
    // Below the threshold the fine lines are always drawn. At or above it, they are drawn only
    // while the shaded fade still runs, which cuts them away.
    if (zoom < c_gridFineZoom || (fading && fade.running())) {
        sf::RenderStates fine = states;
        if (fading)
            fine.shader = &shader;
        drawSet(target, lines.minor, minorBuffer, fine);
    }
    drawSet(target, lines.major, majorBuffer, states);
}

} // namespace rux
