#include "level/Outline.hpp"
#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rux {

namespace {

// Directions: 0 right, 1 down, 2 left, 3 up (screen axes).
constexpr int c_dx[4] = {1, 0, -1, 0};
constexpr int c_dy[4] = {0, 1, 0, -1};

// Boundary edges start at grid corners; each corner has at most one edge leaving in each
// direction. Edges run with the filled square on their right (clockwise outer loops).
struct Edges {
    unsigned w, h;
    std::vector<std::uint8_t> out; // per corner: bit d set when an unused edge leaves in direction d

    std::size_t at(unsigned x, unsigned y) const { return std::size_t(y) * (w + 1) + x; }
};

bool Filled(const std::vector<std::uint8_t>& f, unsigned w, unsigned h, long x, long y) {
    return x >= 0 && y >= 0 && x < long(w) && y < long(h) && f[std::size_t(y) * w + std::size_t(x)] != 0;
}

bool PointInLoop(sf::Vector2f p, const std::vector<sf::Vector2f>& loop) {
    bool inside = false;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++) {
        const sf::Vector2f a = loop[i], b = loop[j];
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) inside = !inside;
    }
    return inside;
}

double DistanceToSegment(sf::Vector2f p, sf::Vector2f a, sf::Vector2f b) {
    const double dx = b.x - a.x, dy = b.y - a.y;
    const double len = dx * dx + dy * dy;
    double t = len > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return std::sqrt(ex * ex + ey * ey);
}

void Simplify(const std::vector<sf::Vector2f>& pts, std::size_t first, std::size_t last, float tolerance,
              std::vector<bool>& keep) {
    // An explicit stack: a staircase loop of a large cell may be thousands of points deep.
    std::vector<std::pair<std::size_t, std::size_t>> todo{{first, last}};
    while (!todo.empty()) {
        const auto [a, b] = todo.back();
        todo.pop_back();
        double worst = -1;
        std::size_t at = a;
        for (std::size_t i = a + 1; i < b; ++i) {
            const double d = DistanceToSegment(pts[i], pts[a], pts[b % pts.size()]);
            if (d > worst) worst = d, at = i;
        }
        if (at == a || worst <= tolerance) continue;
        keep[at] = true;
        todo.push_back({a, at});
        todo.push_back({at, b});
    }
}

// The edge leaving a corner after arriving in direction `dir`: at a corner shared by two
// diagonal squares, turning right keeps each square with its own island.
int Turn(std::uint8_t bits, int dir) {
    for (int turn : {1, 0, 3}) {
        const int d = (dir + turn) % 4;
        if (bits & (1 << d)) return d;
    }
    return -1;
}

} // namespace

double LoopArea(const std::vector<sf::Vector2f>& loop) {
    double twice = 0;
    for (std::size_t i = 0, j = loop.size() - 1; i < loop.size(); j = i++)
        twice += double(loop[j].x) * loop[i].y - double(loop[i].x) * loop[j].y;
    return twice / 2;
}

std::vector<Outline> TraceGrid(const std::vector<std::uint8_t>& filled, unsigned w, unsigned h) {
    Edges e{w, h, std::vector<std::uint8_t>(std::size_t(w + 1) * (h + 1), 0)};
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x) {
            if (!Filled(filled, w, h, x, y)) continue;
            if (!Filled(filled, w, h, x, long(y) - 1)) e.out[e.at(x, y)] |= 1;          // top, rightwards
            if (!Filled(filled, w, h, long(x) + 1, y)) e.out[e.at(x + 1, y)] |= 2;      // right, downwards
            if (!Filled(filled, w, h, x, long(y) + 1)) e.out[e.at(x + 1, y + 1)] |= 4;  // bottom, leftwards
            if (!Filled(filled, w, h, long(x) - 1, y)) e.out[e.at(x, y + 1)] |= 8;      // left, upwards
        }
    std::vector<std::vector<sf::Vector2f>> outers, holes;
    for (unsigned sy = 0; sy <= h; ++sy)
        for (unsigned sx = 0; sx <= w; ++sx) {
            while (e.out[e.at(sx, sy)]) {
                std::vector<sf::Vector2f> loop;
                unsigned x = sx, y = sy;
                int startDir = -1;
                for (int d = 0; d < 4 && startDir < 0; ++d)
                    if (e.out[e.at(x, y)] & (1 << d)) startDir = d;
                int dir = -1;
                while (true) {
                    std::uint8_t& bits = e.out[e.at(x, y)];
                    const bool atStart = dir >= 0 && x == sx && y == sy;
                    const int next = dir < 0 ? startDir : Turn(atStart ? bits | (1 << startDir) : bits, dir);
                    if (next < 0 || (atStart && next == startDir)) break;
                    if (next != dir) loop.push_back({float(x), float(y)});
                    bits &= std::uint8_t(~(1 << next));
                    x = unsigned(long(x) + c_dx[next]);
                    y = unsigned(long(y) + c_dy[next]);
                    dir = next;
                }
                // The start corner is a point only when the loop turns there.
                if (loop.size() > 1 && loop.front() == sf::Vector2f(float(sx), float(sy))) {
                    const sf::Vector2f a = loop.back(), b = loop[1];
                    if ((a.x == loop.front().x && b.x == loop.front().x) || (a.y == loop.front().y && b.y == loop.front().y))
                        loop.erase(loop.begin());
                }
                if (loop.size() < 3) continue;
                (LoopArea(loop) > 0 ? outers : holes).push_back(std::move(loop));
            }
        }
    std::vector<Outline> result(outers.size());
    for (std::size_t i = 0; i < outers.size(); ++i) result[i].outer = std::move(outers[i]);
    for (auto& hole : holes) {
        const sf::Vector2f a = hole[0], b = hole[1];
        // The filled square on the right of a hole's first edge lies in the island that holds
        // the hole; of the islands around it, the smallest.
        const float dx = b.x - a.x, dy = b.y - a.y;
        const float len = std::max(std::abs(dx), std::abs(dy));
        const sf::Vector2f mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        const sf::Vector2f inside(mid.x - dy / len * 0.5f, mid.y + dx / len * 0.5f);
        std::size_t best = result.size();
        double bestArea = 0;
        for (std::size_t i = 0; i < result.size(); ++i) {
            if (!PointInLoop(inside, result[i].outer)) continue;
            const double area = LoopArea(result[i].outer);
            if (best == result.size() || area < bestArea) best = i, bestArea = area;
        }
        if (best < result.size()) result[best].holes.push_back(std::move(hole));
    }
    return result;
}

void KeepArea(Outline& o, double area, float limit) {
    double now = LoopArea(o.outer), perimeter = 0;
    for (const auto& hole : o.holes) now += LoopArea(hole);
    auto walk = [&](const std::vector<sf::Vector2f>& loop) {
        for (std::size_t i = 0; i < loop.size(); ++i) {
            const sf::Vector2f d = loop[(i + 1) % loop.size()] - loop[i];
            perimeter += std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
        }
    };
    walk(o.outer);
    for (const auto& hole : o.holes) walk(hole);
    if (perimeter <= 0) return;
    const double by = std::clamp((area - now) / perimeter, -double(limit), double(limit));
    // Every edge moves `by` away from the filled side (its left: loops keep the fill on their right).
    auto move = [by](std::vector<sf::Vector2f>& loop) {
        const std::size_t n = loop.size();
        std::vector<sf::Vector2f> moved(n);
        auto normal = [&](std::size_t i) {
            const sf::Vector2f d = loop[(i + 1) % n] - loop[i];
            const double len = std::sqrt(double(d.x) * d.x + double(d.y) * d.y);
            return len > 0 ? sf::Vector2f(float(d.y / len), float(-d.x / len)) : sf::Vector2f();
        };
        for (std::size_t i = 0; i < n; ++i) {
            const sf::Vector2f a = normal((i + n - 1) % n), b = normal(i);
            const double join = 1 + double(a.x) * b.x + double(a.y) * b.y;
            // A sharp point would be pushed far out along its bisector; there the edge's own normal does.
            const sf::Vector2f step = join > 0.25 ? (a + b) / float(join) : b;
            moved[i] = loop[i] + step * float(by);
        }
        loop = std::move(moved);
    };
    move(o.outer);
    for (auto& hole : o.holes) move(hole);
}

std::vector<sf::Vector2f> SimplifyLoop(const std::vector<sf::Vector2f>& corners, float tolerance) {
    if (corners.size() <= 4 || !(tolerance > 0)) return corners;
    // A staircase stands for the curve through the middles of its steps: the points to keep are
    // chosen from the middle of every unit of edge, and from the corners where two runs of at
    // least two units meet (the corners the shape really has). Corners alone would bias the
    // area towards whichever corners the simplification happens to keep.
    const std::size_t n = corners.size();
    auto length = [&](std::size_t i) {
        const sf::Vector2f d = corners[(i + 1) % n] - corners[i];
        return std::abs(d.x) + std::abs(d.y);
    };
    std::vector<sf::Vector2f> loop;
    for (std::size_t i = 0; i < n; ++i) {
        const float len = length(i);
        if (len >= 2 && length((i + n - 1) % n) >= 2) loop.push_back(corners[i]);
        const sf::Vector2f a = corners[i], b = corners[(i + 1) % n];
        const auto units = static_cast<std::size_t>(std::lround(len));
        for (std::size_t k = 0; k < units; ++k) {
            const float t = (float(k) + 0.5f) / float(units);
            loop.push_back({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t});
        }
    }
    const std::size_t m = loop.size();
    // Anchor at the point farthest from the first so that the split does not depend on where the loop starts.
    std::size_t far = 0;
    double farD = -1;
    for (std::size_t i = 1; i < m; ++i) {
        const double dx = loop[i].x - loop[0].x, dy = loop[i].y - loop[0].y;
        if (dx * dx + dy * dy > farD) farD = dx * dx + dy * dy, far = i;
    }
    std::vector<bool> keep(m, false);
    keep[0] = keep[far] = true;
    Simplify(loop, 0, far, tolerance, keep);
    Simplify(loop, far, m, tolerance, keep);
    std::vector<sf::Vector2f> out;
    for (std::size_t i = 0; i < m; ++i)
        if (keep[i]) out.push_back(loop[i]);
    return out.size() >= 3 ? out : corners;
}

} // namespace rux
