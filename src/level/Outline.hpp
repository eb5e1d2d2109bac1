#pragma once
// Outlines of the filled squares of a grid (pixels of an image, cells of a tile map): polygons
// along the squares' edges, with holes, one per island of squares that touch by a side.
#include <SFML/System/Vector2.hpp>
#include <cstdint>
#include <vector>

namespace rux {

// One island: its outer boundary and the boundaries of its holes. The outer boundary runs
// clockwise on screen (y down), holes the other way round.
struct Outline {
    std::vector<sf::Vector2f> outer;              // the island's boundary, clockwise on screen
    std::vector<std::vector<sf::Vector2f>> holes; // the boundaries of its holes, counter-clockwise
};

// The outlines of the squares of a `width` x `height` grid whose `filled` entry (row by row) is
// non-zero, in grid units, without points in the middle of straight runs. Squares touching
// only at a corner belong to different islands.
std::vector<Outline> TraceGrid(const std::vector<std::uint8_t>& filled, unsigned width, unsigned height);

// A staircase loop of TraceGrid as few points as stay within `tolerance` of the curve the steps
// stand for (Douglas-Peucker over the middles of the unit edges and the real corners); loops of
// 4 points or fewer, and any loop with a tolerance of 0, are kept as they are.
std::vector<sf::Vector2f> SimplifyLoop(const std::vector<sf::Vector2f>& loop, float tolerance);

// Moves every edge of the simplified island `o` by one distance, at most `limit`, so that its
// area (holes subtracted) comes to `area`, the area of the squares it was traced from: cutting
// corners of a curve would otherwise always lose area on the same side.
void KeepArea(Outline& o, double area, float limit);

// Area enclosed by a loop, positive for clockwise on screen.
double LoopArea(const std::vector<sf::Vector2f>& loop);

} // namespace rux
