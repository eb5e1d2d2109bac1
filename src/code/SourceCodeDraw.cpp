// Geometry of the lines and drawing of the visible part: highlights, text, current-line frame,
// caret, current match and number column.
#include "code/SourceCode.hpp"

#include "level/Graphics.hpp"

#include <SFML/Graphics/RenderTarget.hpp>
#include <SFML/Graphics/View.hpp>

#include <algorithm>
#include <cmath>

namespace rux {

namespace {
constexpr float c_baseline = 0.8f;  // of a row, from its top
const sf::Color c_lineFrameColour(64, 64, 64, 255);
// The line a script run failed on: red under the text, every theme's text stays readable.
const sf::Color c_errorLineColour(200, 40, 40, 110);
const sf::Color c_caretColour(192, 192, 192, 255);
const sf::Color c_separatorColour(224, 224, 224, 255);

// Appends one rectangle as two triangles (six vertices), since every quad list here is drawn as
// sf::Triangles. Untextured fills keep the default empty rectangle, so all six corners share one
// texture coordinate.
void AddQuad(std::vector<sf::Vertex>& v, float left, float top, float right, float bottom, sf::Color colour,
             sf::FloatRect tex = {}) {
    const float tl = tex.left, tt = tex.top, tr = tex.left + tex.width, tb = tex.top + tex.height;
    v.emplace_back(sf::Vector2f(left, top), colour, sf::Vector2f(tl, tt));
    v.emplace_back(sf::Vector2f(right, top), colour, sf::Vector2f(tr, tt));
    v.emplace_back(sf::Vector2f(left, bottom), colour, sf::Vector2f(tl, tb));
    v.emplace_back(sf::Vector2f(left, bottom), colour, sf::Vector2f(tl, tb));
    v.emplace_back(sf::Vector2f(right, top), colour, sf::Vector2f(tr, tt));
    v.emplace_back(sf::Vector2f(right, bottom), colour, sf::Vector2f(tr, tb));
}

// Draws a few vertices straight from the list, with no vector. Used for the separator, the
// current-line frame, the caret and the match brackets.
void DrawLines(sf::RenderTarget& target, std::initializer_list<sf::Vertex> points, sf::PrimitiveType type,
               const sf::RenderStates& states = sf::RenderStates::Default) {
    target.draw(points.begin(), points.size(), type, states);
}
} // namespace

// Builds one line's glyph quads in line-local coordinates: x from 0 at the text's left edge, y
// relative to the baseline. ColourLine fills colourScratch with one colour per character, indexed
// like `chars`, from the line's starting comment state. Characters whose glyph rect is empty only
// advance the pen. Example with every advance 8: in "a\tb", 'a' sits at 0, the tab moves the pen
// from 8 to 40, and 'b' sits at 40.
void SourceCode::GenerateLine(int index) const {
    const Line& line = lines[static_cast<std::size_t>(index)];
    const auto start = static_cast<std::size_t>(lineStart(index));
    const std::u32string_view chars(text.data() + start, static_cast<std::size_t>(lineEnd(index)) - start);
    ColourLine(language, chars, line.startsInComment, palette, colourScratch);
    line.vertices.clear();
    float pen = 0;
    for (std::size_t k = 0; k < chars.size(); ++k) {
        const char32_t c = chars[k];
        // A tab has no glyph of its own; it is four space advances and draws nothing.
        const GlyphInfo& g = glyph(c == U'\t' ? U' ' : c);
        if (c == U'\t') {
            pen += 4 * g.advance;
            continue;
        }
        if (g.rect.width > 0 && g.rect.height > 0) {
            const sf::FloatRect tex(sf::Vector2f(g.rect.left, g.rect.top), sf::Vector2f(g.rect.width, g.rect.height));
            AddQuad(line.vertices, pen + g.bounds.left, g.bounds.top, pen + g.bounds.left + g.bounds.width,
                    g.bounds.top + g.bounds.height, colourScratch[k], tex);
        }
        pen += g.advance;
    }
    // The GPU copy is made only when buffers exist. draw skips lines with no vertices, so an empty
    // line never reads its buffer.
    if (Graphics::vertexBuffersAvailable() && !line.vertices.empty())
        line.buffer.upload(line.vertices.data(), line.vertices.size());
    line.dirty = false;
    ++generatedCount;
}

// Only dirty lines are rebuilt; clean ones keep their vertices and buffer.
void SourceCode::Generate() {
    for (int i = 0; i < getLineCount(); ++i)
        if (lines[static_cast<std::size_t>(i)].dirty)
            GenerateLine(i);
}

void SourceCode::DrawQuads(sf::RenderTarget& target, const std::vector<sf::Vertex>& quads,
                           sf::RenderStates states) const {
    if (!quads.empty())
        target.draw(quads.data(), quads.size(), sf::Triangles, states);
}

void SourceCode::AddHighlight(std::vector<sf::Vertex>& quads, int from, int to, int firstLine, int lastLine,
                              float right, sf::Color colour) const {
    // The ends may come in either order, as a selection dragged backwards gives them.
    if (from > to)
        std::swap(from, to);
    const float rowHeight = static_cast<float>(lineSize);
    for (int l = std::max(firstLine, getCharacterLineIndex(from)), end = std::min(lastLine, getCharacterLineIndex(to));
         l <= end; ++l) {
        const int a = std::max(from, lineStart(l));
        const int b = std::min(to, lineEnd(l));
        const float xa = XOf(a);
        float xb = xa;
        for (int i = a; i < b; ++i)
            xb += getCharSizeX(text[static_cast<std::size_t>(i)]);
        // A line feed inside the range reaches to the edge of the view.
        if (l + 1 < getLineCount() && to > lineEnd(l))
            xb = std::max(xb, right);
        if (xb > xa)
            AddQuad(quads, xa, rowHeight * static_cast<float>(l), xb, rowHeight * static_cast<float>(l + 1), colour);
    }
}

// Swaps in a view of the same size and vertical centre whose left edge sits at
// getLineCounterOffset(). The column therefore stays put however far the text scrolls sideways;
// the caller's view is restored at the end.
void SourceCode::DrawNumberColumn(sf::RenderTarget& target, int firstLine, int lastLine) const {
    const sf::View previous = target.getView();
    const sf::Vector2f size = previous.getSize();
    sf::View column(sf::Vector2f(size.x / 2 + static_cast<float>(getLineCounterOffset()), previous.getCenter().y), size);
    target.setView(column);
    const float top = previous.getCenter().y - size.y / 2;
    // The column's background stops 5 below the last line, so a short text doesn't get a column
    // down the whole view.
    const float bottom = std::min(top + size.y, getBottomY() + 5);
    std::vector<sf::Vertex> quads;
    // Black background from the column's left edge to the separator at x −7.5.
    AddQuad(quads, static_cast<float>(getLineCounterOffset()) - 1, top, -7.5f, bottom, sf::Color::Black);
    target.draw(quads.data(), quads.size(), sf::Triangles);
    DrawLines(target, {sf::Vertex({-7.5f, top}, c_separatorColour), sf::Vertex({-7.5f, bottom}, c_separatorColour)},
              sf::Lines);
    quads.clear();
    const float row = static_cast<float>(lineSize);
    // Numbers are right-aligned to x −15 and shown from 1. Line index 11 prints "12": '2' is
    // placed at −15, then the pen moves left by its advance and '1' goes before it.
    for (int l = firstLine; l <= lastLine; ++l) {
        float pen = -15;
        const float baseline = (static_cast<float>(l) + c_baseline) * row;
        for (int n = l + 1; n > 0; n /= 10) {
            const GlyphInfo& g = glyph(static_cast<char32_t>(U'0' + n % 10));
            const sf::FloatRect tex(sf::Vector2f(g.rect.left, g.rect.top), sf::Vector2f(g.rect.width, g.rect.height));
            AddQuad(quads, pen + g.bounds.left, baseline + g.bounds.top, pen + g.bounds.left + g.bounds.width,
                    baseline + g.bounds.top + g.bounds.height, sf::Color::White, tex);
            pen -= g.advance;
        }
    }
    sf::RenderStates digits;
    digits.texture = &font.getTexture(static_cast<unsigned>(charSize));
    DrawQuads(target, quads, digits);
    target.setView(previous);
}

void SourceCode::draw(sf::RenderTarget& target, sf::RenderStates states) const {
    const sf::View& view = target.getView();
    const float top = view.getCenter().y - view.getSize().y / 2;
    const float left = view.getCenter().x - view.getSize().x / 2;
    const float right = left + view.getSize().x;
    const float row = static_cast<float>(lineSize);
    const int lastIndex = getLineCount() - 1;
    const int firstLine = std::clamp(static_cast<int>(std::floor(top / row)), 0, lastIndex);
    const int lastLine = std::clamp(static_cast<int>(std::floor((top + view.getSize().y) / row)), 0, lastIndex);

    // Geometry first: building it may add glyphs to the font's texture.
    for (int l = firstLine; l <= lastLine; ++l)
        if (lines[static_cast<std::size_t>(l)].dirty)
            GenerateLine(l);

    std::vector<sf::Vertex> quads;
    // The band starts at the separator's x and reaches the view's right edge. It is drawn before
    // the selection and matches, so they stay on top.
    if (errorLine >= firstLine && errorLine <= lastLine)
        AddQuad(quads, -7.5f, row * static_cast<float>(errorLine), right, row * static_cast<float>(errorLine + 1),
                c_errorLineColour);
    if (selectionActive && selectionStart != selectionEnd)
        AddHighlight(quads, selectionStart, selectionEnd, firstLine, lastLine, right, palette.selection);
    // A match starting up to length − 1 characters before the first visible line can still reach
    // into it, so the search starts there. Example: length 4, first visible line at 100: the
    // search starts at 97, and a match at 97 (covering 97..100) is drawn. Matches are sorted, so
    // the loop stops at the first one starting beyond the end of the last visible line.
    if (findActive && !occurrences.empty() && !findText.empty()) {
        const int length = static_cast<int>(findText.size());
        const int visibleEnd = lineStarts[static_cast<std::size_t>(lastLine) + 1];
        for (auto it = std::lower_bound(occurrences.begin(), occurrences.end(), lineStart(firstLine) - length + 1);
             it != occurrences.end() && *it <= visibleEnd; ++it)
            AddHighlight(quads, *it, *it + length, firstLine, lastLine, right, palette.findMatch);
    }
    DrawQuads(target, quads, states);

    // The text uses the font's texture page for charSize. Each line's local geometry is moved down
    // to its own baseline.
    sf::RenderStates textStates = states;
    textStates.texture = &font.getTexture(static_cast<unsigned>(charSize));
    const bool buffers = Graphics::vertexBuffersAvailable();
    for (int l = firstLine; l <= lastLine; ++l) {
        const Line& line = lines[static_cast<std::size_t>(l)];
        if (line.vertices.empty())
            continue;
        sf::RenderStates s = textStates;
        s.transform.translate(0, (static_cast<float>(l) + c_baseline) * row);
        // When buffers are missing, or the buffer fails to draw, the vertex array is drawn
        // instead.
        if (!buffers || !line.buffer.draw(target, line.vertices.size(), s))
            target.draw(line.vertices.data(), line.vertices.size(), sf::Triangles, s);
    }

    const float cursorTop = row * static_cast<float>(cursorLine);
    const float cursorBottom = cursorTop + row;
    // The frame spans the full row width, and only when no selection is active, even an empty one.
    if (!selectionActive) {
        DrawLines(target,
                  {sf::Vertex({-7.5f, cursorTop}, c_lineFrameColour), sf::Vertex({right, cursorTop}, c_lineFrameColour),
                   sf::Vertex({-7.5f, cursorBottom}, c_lineFrameColour),
                   sf::Vertex({right, cursorBottom}, c_lineFrameColour)},
                  sf::Lines, states);
    }
    // The caret is a full-row vertical line at cursorX, so it needs no glyph metrics.
    if (caretVisible())
        DrawLines(target, {sf::Vertex({cursorX, cursorTop}, c_caretColour), sf::Vertex({cursorX, cursorBottom}, c_caretColour)},
                  sf::Lines, states);

    // The current match gets an opening bracket at its start and a closing one at its end, each
    // with 3-pixel arms. The end is clamped to the text's length. Each bracket takes its own row,
    // because a match holding a line feed ends on a later line.
    if (findActive && currentOccurrence >= 0 && currentOccurrence < static_cast<int>(occurrences.size())) {
        const int a = occurrences[static_cast<std::size_t>(currentOccurrence)];
        const int b = std::min(length(), a + static_cast<int>(findText.size()));
        const float ya = row * static_cast<float>(getCharacterLineIndex(a));
        const float yb = row * static_cast<float>(getCharacterLineIndex(b));
        const float xa = XOf(a), xb = XOf(b);
        const sf::Color c = palette.findCurrent;
        DrawLines(target,
                  {sf::Vertex({xa + 3, ya}, c), sf::Vertex({xa, ya}, c), sf::Vertex({xa, ya + row}, c),
                   sf::Vertex({xa + 3, ya + row}, c)},
                  sf::LineStrip, states);
        DrawLines(target,
                  {sf::Vertex({xb - 3, yb}, c), sf::Vertex({xb, yb}, c), sf::Vertex({xb, yb + row}, c),
                   sf::Vertex({xb - 3, yb + row}, c)},
                  sf::LineStrip, states);
    }

    DrawNumberColumn(target, firstLine, lastLine);
}

} // namespace rux
