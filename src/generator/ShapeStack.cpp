/*
 * Models the picture built from a stack of shapes: per pixel, the index of the topmost covering
 * shape (-1 for none) and the colour shown, and per shape the sum and count of the target pixels
 * it shows. add and insert place shapes, refit recolours shapes whose shown pixels changed, and
 * bestDepth picks the stack index where a new shape gains most. lift, then gainAt and move, score
 * and apply moving one shape. Row runs and prefix terms are rebuilt lazily for rows that touch
 * marks stale.
 */
#include "generator/ShapeStack.hpp"
#include "generator/RowSpan.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace rux::tessly {

void ShapeStack::reset(const std::uint8_t* target, unsigned width, unsigned height, const float weight[3]) {
    m_target = target;
    m_width = width;
    m_height = height;
    std::copy(weight, weight + 3, m_weight);
    m_owner.assign(std::size_t(width) * height, -1);
    m_image.assign(std::size_t(width) * height * 4, 0);
    for (std::size_t i = 3; i < m_image.size(); i += 4)
        m_image[i] = 255;
    m_shapes.clear();
    m_changed.clear();
    m_lifted = -1;
    m_runs.assign(height, {});
    m_rowTerms.assign(std::size_t(width + 1) * height * c_rowTerms, 0);
    m_rowStale.assign(height, 1);
}

// Marks rows [first, end) stale after any change to their owners or shown pixels; clamping lets
// callers pass shape bounds that reach past the image.
void ShapeStack::touch(int first, int end) {
    first = std::clamp(first, 0, int(m_height));
    end = std::clamp(end, first, int(m_height));
    std::fill(m_rowStale.begin() + first, m_rowStale.begin() + end, 1);
}

// Splits row y into runs of one owner and fills its prefix terms over pixels left of x: target per
// channel, summed T_k^2 and summed |T - shown|^2, the order c_sums keeps after its count.
void ShapeStack::rebuildRow(unsigned y) {
    std::vector<Run>& runs = m_runs[y];
    runs.clear();
    const std::size_t first = std::size_t(y) * m_width;
    std::int32_t* terms = &m_rowTerms[std::size_t(y) * (m_width + 1) * c_rowTerms];
    std::int32_t sums[c_rowTerms] = {0, 0, 0, 0, 0};
    std::copy(sums, sums + c_rowTerms, terms);
    for (unsigned x = 0; x < m_width; ++x) {
        const std::size_t p = first + x;
        // A run begins wherever the owner changes, so the first run starts at 0, which the run
        // search in bestDepth relies on.
        if (runs.empty() || runs.back().owner != m_owner[p])
            runs.push_back({int(x), m_owner[p]});
        const std::uint8_t* t = m_target + p * 4;
        const std::uint8_t* shown = &m_image[p * 4];
        for (int k = 0; k < 3; ++k) {
            const int d = int(t[k]) - int(shown[k]);
            sums[k] += t[k];
            sums[3] += int(t[k]) * int(t[k]);
            sums[4] += d * d;
        }
        std::copy(sums, sums + c_rowTerms, terms + std::size_t(x + 1) * c_rowTerms);
    }
    m_rowStale[y] = 0;
}

// Uses the band clip and pixel-centre rule of RowSums::sumSquare, so the pixels a shape owns here
// are those its row score counted; x1 is exclusive.
void ShapeStack::span(const Shape& shape, int y, int& x0, int& x1) const {
    const float dy = float(y) + 0.5f - shape.centre.y;
    float low = -1e9f, high = 1e9f;
    ClipRowToBand(shape.edgeA, dy, low, high);
    ClipRowToBand(shape.edgeB, dy, low, high);
    const float w = float(m_width);
    x0 = int(std::clamp(std::ceil(shape.centre.x + low - 0.5f), 0.f, w));
    x1 = int(std::clamp(std::ceil(shape.centre.x + high - 0.5f), 0.f, w));
}

sf::Color ShapeStack::painted(sf::Color colour) const {
    // Shows weight times the byte, rounded: weight 0.5 on byte 201 gives 100.5, shown as 101.
    auto show = [](float weight, sf::Uint8 c) { return sf::Uint8(std::lround(weight * float(c))); };
    return {show(m_weight[0], colour.r), show(m_weight[1], colour.g), show(m_weight[2], colour.b), 255};
}

ShapeStack::Shape ShapeStack::placed(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB,
                                     sf::Color colour) const {
    Shape shape;
    shape.centre = centre;
    shape.edgeA = edgeA;
    shape.edgeB = edgeB;
    shape.colour = colour;
    // Rows follow the same centre rule as span. The column range is a wider box, used by lift only
    // to skip shapes that cannot meet a span.
    const float reach = std::abs(edgeA.y) + std::abs(edgeB.y);
    const float h = float(m_height);
    shape.firstRow = int(std::clamp(std::ceil(centre.y - reach - 0.5f), 0.f, h));
    shape.endRow = int(std::clamp(std::ceil(centre.y + reach - 0.5f), float(shape.firstRow), h));
    const float across = std::abs(edgeA.x) + std::abs(edgeB.x);
    const float w = float(m_width);
    shape.firstColumn = int(std::clamp(std::floor(centre.x - across - 0.5f), 0.f, w));
    shape.endColumn = int(std::clamp(std::ceil(centre.x + across + 0.5f), float(shape.firstColumn), w));
    return shape;
}

// Drops one pixel from a shape's visible target sums and queues the shape once in m_changed for
// refit; show does the reverse.
void ShapeStack::hide(int index, std::size_t pixel) {
    Shape& shape = m_shapes[std::size_t(index)];
    for (int k = 0; k < 3; ++k)
        shape.sum[k] -= m_target[pixel * 4 + k];
    --shape.visible;
    if (!shape.changed)
        shape.changed = true, m_changed.push_back(index);
}

void ShapeStack::show(int index, std::size_t pixel) {
    Shape& shape = m_shapes[std::size_t(index)];
    for (int k = 0; k < 3; ++k)
        shape.sum[k] += m_target[pixel * 4 + k];
    ++shape.visible;
    if (!shape.changed)
        shape.changed = true, m_changed.push_back(index);
}

// Places a shape on top of all others. It takes every pixel of its span from the previous owner
// and keeps the colour given rather than fitting one.
void ShapeStack::add(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, sf::Color colour) {
    const int index = int(m_shapes.size());
    m_shapes.push_back(placed(centre, edgeA, edgeB, colour));
    const Shape& shape = m_shapes.back();
    for (int y = shape.firstRow; y < shape.endRow; ++y) {
        int x0 = 0, x1 = 0;
        span(shape, y, x0, x1);
        for (int x = x0; x < x1; ++x) {
            const std::size_t p = std::size_t(y) * m_width + x;
            if (m_owner[p] >= 0)
                hide(m_owner[p], p);
            m_owner[p] = index;
            show(index, p);
        }
    }
    // Its rows need their runs and terms rebuilt, and any earlier lift records old owners, so the
    // lift is dropped.
    touch(shape.firstRow, shape.endRow);
    m_lifted = -1;
}

void ShapeStack::setRows(unsigned first, unsigned count, const std::uint8_t* rgba) {
    // Rows past the last are cut: with height 100, first 90 and count 20, only rows 90..99 are
    // copied.
    count = std::min(count, m_height - std::min(first, m_height));
    std::memcpy(&m_image[std::size_t(first) * m_width * 4], rgba, std::size_t(count) * m_width * 4);
    touch(int(first), int(first + count));
}

std::vector<ShapeStack::Recolour> ShapeStack::refit(int& top, int& bottom) {
    std::vector<Recolour> recoloured;
    m_lifted = -1;
    // Sorted so shapes are refit in stack order and the returned list runs from bottom to top.
    std::sort(m_changed.begin(), m_changed.end());
    for (const int index : m_changed) {
        Shape& shape = m_shapes[std::size_t(index)];
        shape.changed = false;
        if (shape.visible == 0)
            continue;
        const sf::Color colour = fitted(shape.sum, shape.visible, shape.colour);
        if (colour == shape.colour)
            continue;
        shape.colour = colour;
        recoloured.push_back({index, colour});
        const sf::Color show = painted(colour);
        for (int y = shape.firstRow; y < shape.endRow; ++y) {
            int x0 = 0, x1 = 0;
            span(shape, y, x0, x1);
            for (int x = x0; x < x1; ++x) {
                const std::size_t p = std::size_t(y) * m_width + x;
                if (m_owner[p] != index)
                    continue;
                std::uint8_t* pixel = &m_image[p * 4];
                pixel[0] = show.r, pixel[1] = show.g, pixel[2] = show.b;
            }
        }
        touch(shape.firstRow, shape.endRow);
        // top and bottom grow to cover every row whose shown pixels changed, accumulating across
        // calls.
        top = std::min(top, shape.firstRow);
        bottom = std::max(bottom, shape.endRow);
    }
    m_changed.clear();
    return recoloured;
}

// Prepares to move shape index. Over its span's box joined with the caller's rectangle, it records
// per pixel what the shape would reveal and builds per-row prefix sums of the image without it.
// gainAt and move read these until add, insert, refit or move drops the lift.
void ShapeStack::lift(int index, int left, int top, int right, int bottom) {
    const Shape& shape = m_shapes[std::size_t(index)];
    m_lifted = index;
    int x0 = int(m_width), x1 = 0;
    for (int y = shape.firstRow; y < shape.endRow; ++y) {
        int a = 0, b = 0;
        span(shape, y, a, b);
        if (b > a)
            x0 = std::min(x0, a), x1 = std::max(x1, b);
    }
    // The rectangle covers both the shape's own columns and rows and the caller's, clamped to the
    // image.
    m_liftLeft = std::clamp(std::min(left, x0), 0, int(m_width));
    m_liftRight = std::clamp(std::max(right, x1), m_liftLeft, int(m_width));
    m_liftTop = std::clamp(std::min(top, shape.firstRow), 0, int(m_height));
    m_liftBottom = std::clamp(std::max(bottom, shape.endRow), m_liftTop, int(m_height));
    const int rows = m_liftBottom - m_liftTop, columns = m_liftRight - m_liftLeft;
    constexpr int c_pending = -3;
    m_beneath.resize(std::size_t(rows) * columns);
    int pending = 0;
    for (int y = m_liftTop; y < m_liftBottom; ++y)
        for (int x = m_liftLeft; x < m_liftRight; ++x) {
            const int owner = m_owner[std::size_t(y) * m_width + x];
            int& beneath = m_beneath[std::size_t(y - m_liftTop) * columns + (x - m_liftLeft)];
            // Pixels of later shapes stay hidden from any new place, and pixels of earlier shapes
            // or of none show their owner. The shape's own pixels wait for the search below.
            beneath = owner > index ? c_hidden : owner < index ? owner : c_pending;
            pending += owner == index;
        }
    // What the shape covers, from the top of the shapes beneath it down.
    for (int j = index - 1; j >= 0 && pending > 0; --j) {
        const Shape& below = m_shapes[std::size_t(j)];
        // A shape whose column box misses the lifted span holds no pending pixel. Walking down
        // from index - 1, the first shape met covering a pixel is the topmost beneath it.
        if (below.endColumn <= x0 || below.firstColumn >= x1)
            continue;
        for (int y = std::max(below.firstRow, shape.firstRow); y < std::min(below.endRow, shape.endRow); ++y) {
            int a = 0, b = 0;
            span(below, y, a, b);
            int* beneath = &m_beneath[std::size_t(y - m_liftTop) * columns];
            for (int x = std::max(a, x0); x < std::min(b, x1); ++x)
                if (beneath[x - m_liftLeft] == c_pending)
                    beneath[x - m_liftLeft] = j, --pending;
        }
    }
    m_liftSums.resize(std::size_t(rows) * (columns + 1) * c_sums);
    for (int y = m_liftTop; y < m_liftBottom; ++y) {
        std::int32_t sums[c_sums] = {0, 0, 0, 0, 0, 0};
        std::int32_t* entry = &m_liftSums[std::size_t(y - m_liftTop) * (columns + 1) * c_sums];
        int* beneath = &m_beneath[std::size_t(y - m_liftTop) * columns];
        for (int i = 0;; ++i) {
            std::copy(sums, sums + c_sums, entry + std::size_t(i) * c_sums);
            if (i == columns)
                break;
            // A pixel that no shape beneath covers reveals nothing; it is marked -1 and shown as
            // black.
            if (beneath[i] == c_pending)
                beneath[i] = -1;
            // Hidden pixels add nothing, so a span over them scores as if the shape never took
            // them, matching move, which leaves them alone.
            if (beneath[i] == c_hidden)
                continue;
            const std::size_t p = std::size_t(y) * m_width + std::size_t(m_liftLeft + i);
            const std::uint8_t* t = m_target + p * 4;
            // Where the lifted shape shows, what it hides is the shape beneath's colour.
            sf::Color shown(m_image[p * 4], m_image[p * 4 + 1], m_image[p * 4 + 2]);
            if (m_owner[p] == index)
                shown = beneath[i] >= 0 ? painted(m_shapes[std::size_t(beneath[i])].colour) : sf::Color::Black;
            const std::int32_t d[3] = {t[0] - shown.r, t[1] - shown.g, t[2] - shown.b};
            // The sums follow c_sums: pixel count, target per channel, summed T_k^2, then the
            // current error |T - shown|^2.
            sums[0] += 1;
            for (int k = 0; k < 3; ++k)
                sums[1 + k] += t[k];
            sums[4] += t[0] * t[0] + t[1] * t[1] + t[2] * t[2];
            sums[5] += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    }
}

// Scores the lifted shape at a new place as its fall in squared error with its best colour.
// Returns nullopt when no shape is lifted or a covered row leaves the lifted rectangle.
std::optional<std::int64_t> ShapeStack::gainAt(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB) const {
    const Shape shape = placed(centre, edgeA, edgeB, sf::Color::Black);
    if (m_lifted < 0 || shape.firstRow < m_liftTop || shape.endRow > m_liftBottom)
        return std::nullopt;
    std::int64_t total[c_sums] = {0, 0, 0, 0, 0, 0};
    const int columns = m_liftRight - m_liftLeft;
    for (int y = shape.firstRow; y < shape.endRow; ++y) {
        int x0 = 0, x1 = 0;
        span(shape, y, x0, x1);
        if (x1 <= x0)
            continue;
        if (x0 < m_liftLeft || x1 > m_liftRight)
            return std::nullopt;
        const std::int32_t* row = &m_liftSums[std::size_t(y - m_liftTop) * (columns + 1) * c_sums];
        for (int k = 0; k < c_sums; ++k)
            total[k] += row[std::size_t(x1 - m_liftLeft) * c_sums + k] - row[std::size_t(x0 - m_liftLeft) * c_sums + k];
    }
    return fall(total);
}

sf::Color ShapeStack::fitted(const std::uint64_t sum[3], std::uint64_t count, sf::Color otherwise) const {
    sf::Uint8 best[3];
    for (int k = 0; k < 3; ++k) {
        const double mean = double(sum[k]) / double(count);
        best[k] =
            m_weight[k] > 0.f ? sf::Uint8(std::clamp(std::lround(mean / m_weight[k]), 0L, 255L)) : (&otherwise.r)[k];
    }
    return {best[0], best[1], best[2], 255};
}

std::int64_t ShapeStack::fall(const std::int64_t total[c_sums]) const {
    if (total[0] == 0)
        return 0;
    // With painted colour p the covered pixels' error is sum T^2 - 2 p . sum T + n |p|^2.
    std::int64_t error = total[4];
    for (int k = 0; k < 3; ++k) {
        const double mean = double(total[1 + k]) / double(total[0]);
        const long colour = m_weight[k] > 0.f ? std::clamp(std::lround(mean / m_weight[k]), 0L, 255L) : 0L;
        const std::int64_t shown = std::lround(m_weight[k] * float(colour));
        // For one channel with weight 1 and targets 100 and 110, the mean is 105. The error is
        // 10000 + 12100 - 2 * 105 * 210 + 2 * 105^2 = 50, the two squared misses of 5.
        error += -2 * shown * total[1 + k] + total[0] * shown * shown;
    }
    return total[5] - error;
}

std::int64_t ShapeStack::refitGain(const Beneath& hidden) const {
    // Pixels that show no shape have no colour to refit.
    if (hidden.owner < 0)
        return 0;
    const Shape& shape = m_shapes[std::size_t(hidden.owner)];
    // rest counts the owner's pixels still showing once the new shape covers hidden.sums[0] of
    // them; a fully covered owner gains nothing.
    const std::int64_t rest = std::int64_t(shape.visible) - hidden.sums[0];
    if (rest <= 0)
        return 0;
    // What still shows of it takes its best colour: its error falls by the distance from the
    // colour it shows now to the one it will show, against the mean of those pixels.
    const sf::Color now = painted(shape.colour);
    const sf::Uint8 shownNow[3] = {now.r, now.g, now.b};
    double gain = 0;
    for (int k = 0; k < 3; ++k) {
        const double mean = (double(shape.sum[k]) - double(hidden.sums[1 + k])) / double(rest);
        const long colour = m_weight[k] > 0.f ? std::clamp(std::lround(mean / m_weight[k]), 0L, 255L) : 0L;
        const double then = double(std::lround(m_weight[k] * float(colour)));
        gain += (double(shownNow[k]) - mean) * (double(shownNow[k]) - mean) - (then - mean) * (then - mean);
    }
    // The gap is per pixel about the mean, so scaling by rest gives the total. With rest = 4 and
    // the shown value moving from 3 to 1 off the mean, this adds 4 * (9 - 1) = 32.
    return std::llround(gain * double(rest));
}

// Finds the stack index, no lower than lowest, where inserting a shape here gains most. The gain
// is its own fall in error plus the refit gain of each shape it partly covers, with covered pixels
// grouped by current owner using each row's runs and prefix terms.
ShapeStack::Depth ShapeStack::bestDepth(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int lowest) {
    const Shape shape = placed(centre, edgeA, edgeB, sf::Color::Black);
    m_beneathSums.clear();
    std::size_t group = 0;
    for (int y = shape.firstRow; y < shape.endRow; ++y) {
        int x0 = 0, x1 = 0;
        span(shape, y, x0, x1);
        if (x1 <= x0)
            continue;
        if (m_rowStale[std::size_t(y)])
            rebuildRow(unsigned(y));
        const std::vector<Run>& runs = m_runs[std::size_t(y)];
        const std::int32_t* terms = &m_rowTerms[std::size_t(y) * (m_width + 1) * c_rowTerms];
        // The last run starting at or before x0 holds x0; the first run starts at 0, so the step
        // back stays in range.
        auto run = std::upper_bound(runs.begin(), runs.end(), x0, [](int x, const Run& r) { return x < r.start; }) - 1;
        for (; run != runs.end() && run->start < x1; ++run) {
            const int a = std::max(x0, run->start);
            const int b = std::min(x1, run + 1 != runs.end() ? (run + 1)->start : int(m_width));
            if (m_beneathSums.empty() || m_beneathSums[group].owner != run->owner) {
                group = 0;
                while (group < m_beneathSums.size() && m_beneathSums[group].owner != run->owner)
                    ++group;
                if (group == m_beneathSums.size())
                    m_beneathSums.push_back({run->owner, {0, 0, 0, 0, 0, 0}});
            }
            std::int64_t* sums = m_beneathSums[group].sums;
            sums[0] += b - a;
            for (int k = 0; k < c_rowTerms; ++k)
                sums[1 + k] += terms[std::size_t(b) * c_rowTerms + k] - terms[std::size_t(a) * c_rowTerms + k];
        }
    }
    // Ordered by owner, -1 first, so the loop below reaches shapes from bottom to top.
    std::sort(m_beneathSums.begin(), m_beneathSums.end(),
              [](const Beneath& a, const Beneath& b) { return a.owner < b.owner; });
    // Beneath the shape that owns a pixel it shows none of that shape's pixels nor those of
    // the shapes above it.
    Depth best{size(), 0};
    bool found = false;
    std::int64_t total[c_sums] = {0, 0, 0, 0, 0, 0};
    std::int64_t refits = 0;
    for (std::size_t i = 0; i < m_beneathSums.size(); ++i) {
        for (int k = 0; k < c_sums; ++k)
            total[k] += m_beneathSums[i].sums[k];
        refits += refitGain(m_beneathSums[i]);
        // Inserting at index puts the shape just beneath the next group's owner, so it shows over
        // groups 0..i only. After the last group it goes on top; ties keep the higher index.
        const int index = i + 1 < m_beneathSums.size() ? m_beneathSums[i + 1].owner : size();
        if (index < lowest)
            continue;
        const std::int64_t gain = fall(total) + refits;
        if (!found || gain >= best.gain)
            best = {index, gain}, found = true;
    }
    return best;
}

// Inserts a shape at index, clamped to 0..size(), and renumbers every stored owner at or above it.
// It takes the pixels no later shape hides, fits its colour to them, paints them and returns that
// colour.
sf::Color ShapeStack::insert(int index, sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int& top,
                             int& bottom) {
    index = std::clamp(index, 0, size());
    // Shapes at index and above move up one, freeing index for the new shape.
    for (std::int32_t& owner : m_owner)
        if (owner >= index)
            ++owner;
    // The rows it does not cover keep their runs, renumbered alike.
    for (std::vector<Run>& runs : m_runs)
        for (Run& run : runs)
            if (run.owner >= index)
                ++run.owner;
    for (int& changed : m_changed)
        if (changed >= index)
            ++changed;
    m_shapes.insert(m_shapes.begin() + index, placed(centre, edgeA, edgeB, sf::Color::Black));
    m_lifted = -1;
    const Shape& shape = m_shapes[std::size_t(index)];
    // Pass 0 takes pixels, then the colour is fitted. Pass 1 paints owned pixels with the fitted
    // colour, which own picks up at the start of that pass.
    for (int pass = 0; pass < 2; ++pass) {
        const sf::Color own = painted(shape.colour);
        for (int y = shape.firstRow; y < shape.endRow; ++y) {
            int x0 = 0, x1 = 0;
            span(shape, y, x0, x1);
            for (int x = x0; x < x1; ++x) {
                const std::size_t p = std::size_t(y) * m_width + x;
                if (pass == 1) {
                    if (m_owner[p] == index)
                        m_image[p * 4] = own.r, m_image[p * 4 + 1] = own.g, m_image[p * 4 + 2] = own.b;
                    continue;
                }
                // After renumbering, an owner above index is a later shape that hides this pixel.
                if (m_owner[p] > index)
                    continue;
                if (m_owner[p] >= 0)
                    hide(m_owner[p], p);
                m_owner[p] = index;
                show(index, p);
            }
        }
        // The pixels it took decide its colour before they are painted.
        if (pass == 0 && shape.visible > 0)
            m_shapes[std::size_t(index)].colour = fitted(shape.sum, shape.visible, shape.colour);
    }
    touch(shape.firstRow, shape.endRow);
    top = std::min(top, shape.firstRow);
    bottom = std::max(bottom, shape.endRow);
    return shape.colour;
}

// Moves the lifted shape using the lift's record of what each pixel reveals. m_beneath is indexed
// by the lifted rectangle, so the new place must lie inside it, as gainAt checks. Shapes that gain
// or lose pixels are only queued; refit recolours them.
void ShapeStack::move(sf::Vector2f centre, sf::Vector2f edgeA, sf::Vector2f edgeB, int& top, int& bottom) {
    const int index = m_lifted;
    Shape& shape = m_shapes[std::size_t(index)];
    const Shape moved = placed(centre, edgeA, edgeB, shape.colour);
    const int columns = m_liftRight - m_liftLeft;
    const sf::Color own = painted(shape.colour);
    auto paint = [this](std::size_t p, sf::Color c) {
        m_image[p * 4] = c.r, m_image[p * 4 + 1] = c.g, m_image[p * 4 + 2] = c.b;
    };
    // Take the pixels of the new place that no later shape hides.
    for (int y = moved.firstRow; y < moved.endRow; ++y) {
        int x0 = 0, x1 = 0;
        span(moved, y, x0, x1);
        const int* beneath = &m_beneath[std::size_t(y - m_liftTop) * columns];
        for (int x = x0; x < x1; ++x) {
            const std::size_t p = std::size_t(y) * m_width + x;
            if (beneath[x - m_liftLeft] == c_hidden || m_owner[p] == index)
                continue;
            if (m_owner[p] >= 0)
                hide(m_owner[p], p);
            m_owner[p] = index;
            show(index, p);
            paint(p, own);
        }
    }
    // Give back those of the old place it no longer covers.
    for (int y = shape.firstRow; y < shape.endRow; ++y) {
        int x0 = 0, x1 = 0, keep0 = 0, keep1 = 0;
        span(shape, y, x0, x1);
        // Rows the new place misses leave keep0 = keep1 = 0, so the whole old span there is given
        // back.
        if (y >= moved.firstRow && y < moved.endRow)
            span(moved, y, keep0, keep1);
        const int* beneath = &m_beneath[std::size_t(y - m_liftTop) * columns];
        for (int x = x0; x < x1; ++x) {
            const std::size_t p = std::size_t(y) * m_width + x;
            if (m_owner[p] != index || (x >= keep0 && x < keep1))
                continue;
            const int under = beneath[x - m_liftLeft];
            hide(index, p);
            // The pixel goes to the shape beneath that lift recorded, or to none and black.
            m_owner[p] = under;
            if (under >= 0) {
                show(under, p);
                paint(p, painted(m_shapes[std::size_t(under)].colour));
            } else
                paint(p, sf::Color::Black);
        }
    }
    touch(shape.firstRow, shape.endRow);
    touch(moved.firstRow, moved.endRow);
    top = std::min({top, shape.firstRow, moved.firstRow});
    bottom = std::max({bottom, shape.endRow, moved.endRow});
    shape.centre = moved.centre;
    shape.edgeA = moved.edgeA;
    shape.edgeB = moved.edgeB;
    shape.firstRow = moved.firstRow;
    shape.endRow = moved.endRow;
    shape.firstColumn = moved.firstColumn;
    shape.endColumn = moved.endColumn;
    m_lifted = -1;
}

} // namespace rux::tessly
