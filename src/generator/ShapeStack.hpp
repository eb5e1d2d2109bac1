#pragma once

#include <SFML/Graphics/Color.hpp>
#include <SFML/System/Vector2.hpp>

#include <cstdint>
#include <optional>
#include <vector>

namespace rux::tessly {

// The placed shapes of a job whose shape texture is one opaque colour, as the pixels each
// one still shows. A shape's colour is chosen for all the pixels it covers when it is
// placed; later shapes hide part of it, and what still shows is then best served by the
// mean of the target there. The stack keeps, per pixel, which shape is on top, and
// recolours the shapes whose visible part changed, so the picture only gets closer to the
// target. A placed shape can also be lifted out and scored at other places among the others,
// cheaply, from running sums along the rows around it, and moved where it does best. Pixel
// coverage follows the row-scoring rule: a pixel belongs to a square when its centre lies
// inside.
class ShapeStack {
public:
    struct Recolour {
        int index;        // the shape, in placing order
        sf::Color colour; // its new colour
    };

    // Starts an empty stack over an all-black image of width x height pixels, at most 5000
    // pixels wide (as for scoring by rows), so running sums along a row fit 32 bits.
    // `target` is the target's RGBA pixels (kept by the caller); `weight` the shape texel's
    // red, green and blue (0..1): painting colour c shows weight * c.
    void reset(const std::uint8_t* target, unsigned width, unsigned height, const float weight[3]);

    // Puts a square on top: its centre and half-edge vectors in image pixels, and its colour.
    void add(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, sf::Color colour);

    // Copies `count` full image rows (RGBA) from `first` on, as painted elsewhere.
    void setRows(unsigned first, unsigned count, const std::uint8_t* rgba);

    // Gives every shape whose visible pixels changed since the last call the colour that fits
    // them best and repaints them. Widens [top, bottom) to the rows it repainted.
    std::vector<Recolour> refit(int& top, int& bottom);

    // Image row y, RGBA, as the stack paints it.
    const std::uint8_t* row(unsigned y) const { return &m_image[std::size_t(y) * m_width * 4]; }

    int size() const { return int(m_shapes.size()); }

    // Prepares to score other places for shape `index` within the image area [left, right) x
    // [top, bottom), which is widened to the shape: what shows where it is taken away and
    // which pixels later shapes hide.
    void lift(int index, int left, int top, int right, int bottom);
    // The fall of the squared error, in (0..255)^2 units, that the lifted shape brings at
    // this place with its best colour; none when part of it lies outside the lifted area.
    std::optional<std::int64_t> gainAt(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB) const;
    // Puts the lifted shape at this place and repaints what changes; refit recolours it and
    // the shapes it uncovers or hides. Widens [top, bottom) to the rows it repainted.
    void move(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int& top, int& bottom);

    // Where a new square does best: the place in the drawing order, at or above `lowest`,
    // and the fall of the squared error it brings there with its best colour, the shapes it
    // hides in part taking the colour that fits what still shows of them (as refit gives
    // them). Beneath a shape it shows only around it, so it can mend what that shape leaves
    // wrong without undoing it. Among places that show the same pixels, the highest.
    struct Depth {
        int index = 0; // the shapes from this one on stay above it
        std::int64_t gain = 0;
    };
    Depth bestDepth(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int lowest);
    // Puts a new square at `index` in the drawing order, in the colour that fits what shows of
    // it, and repaints that; refit recolours the shapes it hides. Later shapes move up by one.
    // Widens [top, bottom) to the rows it repainted. Returns its colour.
    sf::Color insert(int index, sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int& top, int& bottom);

private:
    struct Shape {
        sf::Vector2f centre, edgeA, edgeB;
        int firstRow = 0, endRow = 0;
        int firstColumn = 0, endColumn = 0; // a bound on the pixels of every row
        sf::Color colour;
        std::uint64_t sum[3] = {0, 0, 0}; // target bytes over the visible pixels
        std::uint32_t visible = 0;
        bool changed = false;
    };

    // The pixels [x0, x1) of row y whose centres lie inside the shape.
    void span(const Shape& shape, int y, int& x0, int& x1) const;
    Shape placed(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, sf::Color colour) const;
    void hide(int index, std::size_t pixel);
    void show(int index, std::size_t pixel);
    sf::Color painted(sf::Color colour) const;
    // The colour that fits target sums `sum` over `count` pixels best.
    sf::Color fitted(const std::uint64_t sum[3], std::uint64_t count, sf::Color otherwise) const;
    // The fall of the squared error when pixels with these sums (count, target red, green,
    // blue, squared target, squared error now) take their best colour.
    std::int64_t fall(const std::int64_t total[6]) const;

    unsigned m_width = 0;
    unsigned m_height = 0;
    const std::uint8_t* m_target = nullptr;
    float m_weight[3] = {1, 1, 1};
    std::vector<std::int32_t> m_owner; // the topmost shape per pixel, -1 for the background
    std::vector<std::uint8_t> m_image;
    std::vector<Shape> m_shapes;
    std::vector<int> m_changed;

    // The lifted shape: per pixel of the lifted area, what shows without it (the shape beneath,
    // -1 for the background, c_hidden where a later shape is on top), and running sums per
    // row over the pixels not hidden: count, target red, green, blue, sum of squared target
    // channels, squared error of what shows without it.
    static constexpr int c_hidden = -2;
    static constexpr int c_sums = 6;
    int m_lifted = -1;
    int m_liftLeft = 0;
    int m_liftTop = 0;
    int m_liftRight = 0;
    int m_liftBottom = 0;
    std::vector<std::int32_t> m_beneath;
    std::vector<std::int32_t> m_liftSums; // whole within rows of up to 5000 pixels

    // bestDepth's sums per shape beneath a square.
    struct Beneath {
        int owner;
        std::int64_t sums[c_sums];
    };
    std::vector<Beneath> m_beneathSums;
    // The fall of the squared error when the shape whose pixels `hidden` sums loses them and
    // takes the colour that fits what still shows of it.
    std::int64_t refitGain(const Beneath& hidden) const;

    // Per image row, for bestDepth: the runs of pixels with one owner (first pixel, owner) and
    // running sums along the row of the terms it adds up per pixel (target red, green, blue,
    // squared target, squared error), so a square is summed by runs rather than pixels. A row
    // is rebuilt when bestDepth first needs it after its owners or pixels changed.
    struct Run {
        int start;
        int owner;
    };
    static constexpr int c_rowTerms = 5;
    void touch(int first, int end);
    void rebuildRow(unsigned y);
    std::vector<std::vector<Run>> m_runs;
    std::vector<std::int32_t> m_rowTerms; // whole within rows of up to 5000 pixels
    std::vector<std::uint8_t> m_rowStale;
};

} // namespace rux::tessly
