// Drawing a level: layer and name order, blend modes, hidden objects and cameras, outlines.
#include "Helpers.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

using namespace rux;

namespace {

// A 100 x 50 white texture, so each sprite shows exactly the colour it is given.
const sf::Texture& White() { return testing_rux::WhiteTexture<100, 50>(); }

Level::Object& AddSprite(Level& level, const std::string& name, sf::Vector2f pos, sf::Color color, std::int8_t z = 0) {
    Level::Object& o = level.objects[name];
    o.sprite = std::make_unique<sf::Sprite>(White());
    o.sprite->setPosition(pos);
    o.sprite->setColor(color);
    o.transformable = o.sprite.get();
    o.type = ObjectType::Sprite;
    o.zOrder = z;
    return o;
}

// Draws onto a target of the given size. A target 500 pixels wide gets a 1000 x 1000 view, so one
// pixel covers two units for the outline test.
sf::Image Render(const Level& level, sf::RenderStates states = sf::RenderStates::Default,
                 sf::Vector2u size = {200, 100}, sf::Color background = sf::Color::Black) {
    sf::RenderTexture rt;
    EXPECT_TRUE(rt.create(size.x, size.y));
    if (size.x == 500) rt.setView(sf::View(sf::FloatRect(0, 0, 1000, 1000)));
    rt.clear(background);
    rt.draw(level, states);
    rt.display();
    return rt.getTexture().copyToImage();
}

// The colours the outline tests read: yellow for selected objects, orange for hovered ones.
const sf::Color c_yellow(255, 255, 0), c_orange(255, 128, 0);

} // namespace

// Within one z order objects draw in the byte order of their names, so uppercase "B" comes before
// lowercase "a". A higher z is drawn later whatever the name.
TEST(LevelDraw, LayersThenByteWiseNameOrder) {
    Level level;
    AddSprite(level, "a", {0, 0}, sf::Color::Red);
    AddSprite(level, "B", {0, 0}, sf::Color::Green); // "B" < "a": drawn first, so below
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Red);

    level.objects.at("B").zOrder = 127; // now above, though earlier by name
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Green);
    level.objects.at("a").zOrder = 127;
    level.objects.at("B").zOrder = -128;
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Red);

    // Renaming moves an object in name order; the next frame follows.
    auto node = level.objects.extract("B");
    node.key() = "z";
    node.mapped().zOrder = 127;
    level.objects.insert(std::move(node));
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Green);
    // So do objects added after a frame was drawn.
    AddSprite(level, "zz", {0, 0}, sf::Color::Blue, 127);
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Blue);
    level.objects.erase("zz");
    EXPECT_EQ(Render(level).getPixel(10, 10), sf::Color::Green);
}

// c_blendModes[0] must write the sprite's colour and alpha over the red background even though the
// caller passes BlendAdd. c_blendModes[2] blends instead, keeping red from the background and
// alpha at 255.
TEST(LevelDraw, BlendNoneOverwritesAlphaWhateverTheIncomingMode) {
    Level level;
    Level::Object& o = AddSprite(level, "S", {0, 0}, sf::Color(0, 0, 255, 128));
    o.blendMode = c_blendModes[0];
    sf::RenderStates add;
    add.blendMode = sf::BlendAdd;
    EXPECT_EQ(Render(level, add, {200, 100}, sf::Color::Red).getPixel(10, 10), sf::Color(0, 0, 255, 128));
    o.blendMode = c_blendModes[2];
    const sf::Color mixed = Render(level, add, {200, 100}, sf::Color::Red).getPixel(10, 10);
    EXPECT_GT(mixed.r, 100);
    EXPECT_EQ(mixed.a, 255);
}

// The 100 x 50 sprite at (201, 201) begins at pixel 100.5. Strips 0, 2 and 4 units outside its
// left edge fall on pixels 100, 99 and 98, pixel 97 stays clear, and pixel 125 lies inside the
// sprite.
TEST(LevelDraw, OutlinesThreePixelsWide) {
    testing_rux::MarkedLevel level;
    Level::Object& o = AddSprite(level, "S", {201, 201}, sf::Color::Blue);
    level.selected.insert(&o);
    // 1000 x 1000 units on 500 x 500 pixels: the strips lie 0, 2 and 4 units outside.
    sf::Image img = Render(level, sf::RenderStates::Default, {500, 500});
    for (unsigned x : {98u, 99u, 100u}) EXPECT_EQ(img.getPixel(x, 113), c_yellow) << x;
    EXPECT_NE(img.getPixel(97, 113), c_yellow);
    EXPECT_EQ(img.getPixel(125, 113), sf::Color::Blue);

    // outline() checks selected before hovered, so an object in both sets stays yellow; hovered
    // alone gives orange.
    level.hovered.insert(&o); // selected wins
    EXPECT_EQ(Render(level, sf::RenderStates::Default, {500, 500}).getPixel(99, 113), c_yellow);
    level.selected.erase(&o);
    EXPECT_EQ(Render(level, sf::RenderStates::Default, {500, 500}).getPixel(99, 113), c_orange);

    // editMode pointing at true turns every outline off, leaving the background at the strip's
    // pixel.
    bool editing = true;
    level.editMode = &editing;
    EXPECT_EQ(Render(level, sf::RenderStates::Default, {500, 500}).getPixel(99, 113), sf::Color::Black);
    level.editMode = nullptr;
}

// A hidden object gets no outline even when selected, and a selected camera draws neither itself
// nor an outline. Only every third pixel is sampled.
TEST(LevelDraw, HiddenObjectsAndCamerasDrawNothing) {
    testing_rux::MarkedLevel level;
    Level::Object& s = AddSprite(level, "S", {20, 20}, sf::Color::Red);
    s.visible = false;
    level.selected.insert(&s);
    Level::Object& cam = level.objects["Cam"];
    cam.camera = std::make_unique<Camera>(sf::FloatRect(0, 0, 50, 50));
    cam.type = ObjectType::Camera;
    level.selected.insert(&cam);
    const sf::Image img = Render(level);
    for (unsigned x = 0; x < 200; x += 3)
        for (unsigned y = 0; y < 100; y += 3) ASSERT_EQ(img.getPixel(x, y), sf::Color::Black) << x << "," << y;
}

// Code 42 is no known primitive, so the three vertices draw as a triangle that covers (5, 5).
TEST(LevelDraw, UnknownPrimitiveDrawsAsTriangles) {
    Level level;
    Level::Object& o = level.objects["V"];
    o.vertexObject = std::make_unique<VertexObject>();
    o.vertexObject->setPrimitiveCode(42);
    for (sf::Vector2f p : {sf::Vector2f(0, 0), sf::Vector2f(40, 0), sf::Vector2f(0, 40)})
        o.vertexObject->vertices.append(sf::Vertex(p, sf::Color::Green));
    o.vertexObject->Update();
    o.transformable = o.vertexObject.get();
    o.type = ObjectType::VertexObject;
    EXPECT_EQ(Render(level).getPixel(5, 5), sf::Color::Green);
}

// A shader that does not declare u_mvp is drawn without complaints; one that does gets it.
TEST(LevelDraw, UMvpOnlyForShadersThatDeclareIt) {
    ASSERT_TRUE(sf::Shader::isAvailable());
    // A fragment shader that paints red and declares no u_mvp.
    const std::string plain = "void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }";
    // A vertex shader that places vertices only through u_mvp, so sprite b shows at its position
    // only if the matrix is supplied.
    const std::string withMvp =
        "uniform mat4 u_mvp;\nvoid main() { gl_Position = u_mvp * gl_Vertex; gl_FrontColor = gl_Color; }";
    Level level;
    Level::Object& a = AddSprite(level, "a", {0, 0}, sf::Color::White);
    a.shader = std::make_unique<sf::Shader>();
    ASSERT_TRUE(a.shader->loadFromMemory(plain, sf::Shader::Fragment));
    Level::Object& b = AddSprite(level, "b", {100, 0}, sf::Color::White);
    b.shader = std::make_unique<sf::Shader>();
    ASSERT_TRUE(b.shader->loadFromMemory(withMvp, sf::Shader::Vertex));

    // Three frames are drawn with sf::err() captured; the log must stay empty, so nothing
    // complains about the shader without u_mvp.
    std::stringstream err;
    std::streambuf* old = sf::err().rdbuf(err.rdbuf());
    sf::Image image;
    for (int frame = 0; frame < 3; ++frame) image = Render(level);
    sf::err().rdbuf(old);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(image.getPixel(50, 25), sf::Color::Red);
    // u_mvp put the second sprite where the view says.
    EXPECT_EQ(image.getPixel(150, 25), sf::Color::White);
}
