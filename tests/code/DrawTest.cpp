// Drawing: only visible lines are built, the number column moves with the digit count, and
// the caret, current-line frame and separator land where they should.
#include "CodeTest.hpp"

#include <SFML/Graphics/RenderTexture.hpp>

#include <cmath>

using codetest::Buffer;

namespace {
std::u32string ManyLines(int count) {
    std::u32string text;
    for (int i = 0; i < count; ++i)
        text += U"float x = 1.0; // line\n";
    text.pop_back();
    return text;
}

// Whether any pixel of the rectangle has the colour.
bool Finds(const sf::Image& image, sf::IntRect area, sf::Color colour) {
    for (int y = std::max(0, area.top); y < std::min<int>(image.getSize().y, area.top + area.height); ++y)
        for (int x = std::max(0, area.left); x < std::min<int>(image.getSize().x, area.left + area.width); ++x)
            if (image.getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y)) == colour)
                return true;
    return false;
}

sf::Image Render(const rux::SourceCode& code, sf::RenderTexture& target, float top = 0) {
    const sf::Vector2f size(target.getSize());
    target.setView(sf::View(sf::FloatRect(static_cast<float>(code.getLineCounterOffset()), top, size.x, size.y)));
    target.clear(sf::Color::Black);
    target.draw(code);
    target.display();
    return target.getTexture().copyToImage();
}
} // namespace

TEST(CodeView, OnlyVisibleLinesAreBuiltAndTheNumberColumnGrows) {
    const auto code = Buffer(ManyLines(999));
    code->setCodeLanguage(rux::CodeLanguage::GLSL);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(300, 200));
    code->resetGeneratedLines();
    Render(*code, target, 500.f * static_cast<float>(code->getLineSize()));
    const int rows = 200 / code->getLineSize() + 2;
    EXPECT_GT(code->generatedLines(), 0);
    EXPECT_LE(code->generatedLines(), rows);
    // Drawn again unchanged: nothing is rebuilt.
    code->resetGeneratedLines();
    Render(*code, target, 500.f * static_cast<float>(code->getLineSize()));
    EXPECT_EQ(code->generatedLines(), 0);

    // Line 1000 brings a fourth digit: the text starts further right.
    const int offset999 = code->getLineCounterOffset();
    code->setCursorOffset(code->length());
    code->InsertNewline();
    EXPECT_LT(code->getLineCounterOffset(), offset999);
    EXPECT_NEAR(offset999 - code->getLineCounterOffset(), code->getCharSizeX(U'0'), 1.0);
}

TEST(CodeView, CaretFrameAndSeparator) {
    const auto code = Buffer(U"ab\n\t\t", 0);
    // A line of tabs is four spaces wide per tab and draws nothing.
    EXPECT_FLOAT_EQ(code->getLineWidth(1), 8 * code->getCharSizeX(U' '));
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(200, 100));
    const int offset = -code->getLineCounterOffset();  // pixel column of x = 0
    const int row = code->getLineSize();
    const sf::Color caret(192, 192, 192), frame(64, 64, 64), separator(224, 224, 224);

    // Without focus no caret; the current-line frame is there.
    sf::Image image = Render(*code, target);
    EXPECT_FALSE(Finds(image, {offset - 1, 2, 3, row - 4}, caret));
    EXPECT_TRUE(Finds(image, {offset + 30, row - 1, 20, 3}, frame));
    EXPECT_TRUE(Finds(image, {offset - 9, 0, 3, row}, separator));

    // Focused and just moved: the caret shows at once.
    code->setFocus(true);
    code->setCursorOffset(1);
    const int caretColumn = offset + static_cast<int>(std::round(code->getLineX()));
    image = Render(*code, target);
    EXPECT_TRUE(Finds(image, {caretColumn - 1, 2, 3, row - 4}, caret));

    // A selection hides the current-line frame.
    code->Select(0, 2);
    image = Render(*code, target);
    EXPECT_FALSE(Finds(image, {offset + 30, row - 1, 20, 3}, frame));
}
