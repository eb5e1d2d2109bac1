// Level drawing with culling and sprite runs: the same pixels as drawing every object on its
// own, in fewer draw calls.
#include "Helpers.hpp"
#include "support/DrawCalls.hpp"

#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

using namespace rux;

namespace {

// 8 x 8 textures whose every texel differs, so a texture coordinate off by one shows.
const std::array<sf::Texture, 3>& Textures() {
    // Red and green come from the texel's x and y and blue from the texture index. Only the third
    // texture has alpha rising with x, the second is smoothed and the third repeated, so sprites
    // on different textures also differ in filtering, wrapping and transparency.
    static const std::array<sf::Texture, 3> textures = [] {
        std::array<sf::Texture, 3> t;
        for (unsigned k = 0; k < t.size(); ++k) {
            sf::Image img;
            img.create(8, 8);
            for (unsigned x = 0; x < 8; ++x)
                for (unsigned y = 0; y < 8; ++y)
                    img.setPixel(x, y, sf::Color(sf::Uint8(x * 32), sf::Uint8(y * 32), sf::Uint8(80 * k),
                                                 sf::Uint8(k == 2 ? 96 + 16 * x : 255)));
            t[k].loadFromImage(img);
        }
        t[1].setSmooth(true);
        t[2].setRepeated(true);
        return t;
    }();
    return textures;
}

// A linear congruential generator with a fixed seed, so every run builds the same level. range
// maps the top 24 bits of the state into [low, high), and below takes the same bits modulo n.
struct Random {
    std::uint32_t state = 12345;
    std::uint32_t next() { return state = state * 1664525u + 1013904223u; }
    float range(float low, float high) { return low + (high - low) * float(next() >> 8) / float(1u << 24); }
    int below(int n) { return int((next() >> 8) % std::uint32_t(n)); }
};

// A sprite showing the whole texture at the origin, with the default colour, layer and blend mode.
Level::Object& AddSprite(Level& level, const std::string& name, const sf::Texture& texture) {
    Level::Object& o = level.objects[name];
    o.sprite = std::make_unique<sf::Sprite>(texture);
    o.transformable = o.sprite.get();
    o.type = ObjectType::Sprite;
    return o;
}

// Runs of sprites broken by texture, blend mode, layer, outline, hidden objects, a text, a
// vertex object, a camera and a shader; sprites rotated, scaled, mirrored, cut from
// sub-rectangles, inside, across the edge of and far outside the view.
void FillMixedLevel(testing_rux::MarkedLevel& level, const sf::Font& font) {
    // Sprite i uses texture (i / 7) % 3, so the texture changes every seven sprites. One sprite in
    // 11 is mirrored in x, one in 4 gets a sub-rectangle (one in 8 with a negative width), and
    // layers run -1, 0, 1 in blocks of 40. One in 5 gets a random blend mode instead of entry 2,
    // and one in 29 is hidden.
    Random r;
    for (int i = 0; i < 240; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "s%03d", i);
        Level::Object& o = AddSprite(level, name, Textures()[std::size_t((i / 7) % 3)]);
        sf::Sprite& s = *o.sprite;
        s.setPosition(r.range(-150.f, 350.f), r.range(-100.f, 200.f));
        if (i % 3 == 0) s.setRotation(r.range(0.f, 360.f));
        s.setScale(r.range(0.5f, 4.f) * (i % 11 == 0 ? -1.f : 1.f), r.range(0.5f, 4.f));
        if (i % 4 == 0) {
            const int x = r.below(6), y = r.below(6);
            s.setTextureRect({x, y, i % 8 == 0 ? -2 - x : 1 + r.below(8 - x), 1 + r.below(8 - y)});
        }
        s.setColor(sf::Color(sf::Uint8(r.below(256)), 255, sf::Uint8(r.below(256)), sf::Uint8(64 + r.below(192))));
        o.zOrder = static_cast<std::int8_t>((i / 40) % 3 - 1);
        o.blendMode = c_blendModes[i % 5 == 0 ? std::size_t(r.below(4)) : 2];
        if (i % 37 == 0) level.selected.insert(&o);
        if (i % 41 == 0) level.hovered.insert(&o);
        o.visible = i % 29 != 0;
    }
    // Names like "s100t" sort between "s100" and "s101", placing the text, the vertex object and
    // the camera in the middle of runs of sprites.
    Level::Object& text = level.objects["s100t"];
    text.text = std::make_unique<sf::Text>("Batch", font, 18);
    text.text->setPosition(40.f, 30.f);
    text.text->setStyle(sf::Text::Underlined);
    text.transformable = text.text.get();
    text.type = ObjectType::Text;

    Level::Object& v = level.objects["s150v"];
    v.vertexObject = std::make_unique<VertexObject>();
    for (sf::Vector2f p : {sf::Vector2f(0, 0), sf::Vector2f(60, 10), sf::Vector2f(10, 50)})
        v.vertexObject->vertices.append(sf::Vertex(p, sf::Color(0, 200, 255, 200)));
    v.vertexObject->Update();
    v.vertexObject->setPosition(90.f, 20.f);
    v.transformable = v.vertexObject.get();
    v.type = ObjectType::VertexObject;

    Level::Object& cam = level.objects["s160c"];
    cam.camera = std::make_unique<Camera>(sf::FloatRect(0, 0, 50, 50));
    cam.type = ObjectType::Camera;

    // Only where shaders exist: sprite s120 gets a fragment shader that swaps colour channels, and
    // the batched picture must still match the one drawn object by object.
    if (sf::Shader::isAvailable()) {
        Level::Object& shaded = level.objects.at("s120");
        shaded.shader = std::make_unique<sf::Shader>();
        ASSERT_TRUE(shaded.shader->loadFromMemory(
            "uniform sampler2D texture; void main() { gl_FragColor = texture2D(texture, gl_TexCoord[0].xy).bgra; }",
            sf::Shader::Fragment));
        shaded.shader->setUniform("texture", sf::Shader::CurrentTexture);
    }
}

// Every visible object on its own, z by z and by name inside a layer, with nothing culled.
class OneByOne : public sf::Drawable {
public:
    // Keeps a reference, so the level must outlive this drawable.
    explicit OneByOne(const testing_rux::MarkedLevel& level) : m_level(level) {}

protected:
    // The level's transform is applied once for all objects. All 256 z values are walked in
    // ascending order and names in map order within each, and cameras get no outline.
    void draw(sf::RenderTarget& target, sf::RenderStates states) const override {
        states.transform *= m_level.getTransform();
        for (int z = -128; z <= 127; ++z)
            for (const auto& [name, object] : m_level.objects)
                if (object.visible && object.zOrder == z) {
                    target.draw(object, states);
                    if (!object.camera) object.drawOutline(target, states, m_level.outline(object));
                }
    }

private:
    const testing_rux::MarkedLevel& m_level;
};

// A 200 x 100 target cleared to dark blue before the drawable is drawn with the given states.
sf::Image Render(const sf::Drawable& drawable, const sf::View& view, const sf::RenderStates& states) {
    sf::RenderTexture rt;
    EXPECT_TRUE(rt.create(200, 100));
    rt.setView(view);
    rt.clear(sf::Color(20, 40, 60));
    rt.draw(drawable, states);
    rt.display();
    return rt.getTexture().copyToImage();
}

// Rotation and viewport are applied to the view built from the area, so one area can be shown
// turned or on part of the target.
sf::View ViewWith(sf::FloatRect area, float rotation = 0.f, sf::FloatRect viewport = {0, 0, 1, 1}) {
    sf::View view(area);
    view.setRotation(rotation);
    view.setViewport(viewport);
    return view;
}

} // namespace

// The font comes from the build directory; if it is missing, the test fails instead of leaving out
// the text.
TEST(LevelBatch, SamePixelsAsDrawingEachObjectAlone) {
    sf::Font font;
    ASSERT_TRUE(font.loadFromFile(RUX_BUILD_DIR "/Res/Montserrat.ttf"));
    testing_rux::MarkedLevel level;
    FillMixedLevel(level, font);

    // moved adds a translation and a non-uniform scale. The last row joins it with a level that is
    // itself moved and rotated, so culling must account for every transform.
    sf::RenderStates moved;
    moved.transform.translate(-20.5f, 7.25f).scale(1.1f, 0.9f);
    const struct {
        const char* name;
        sf::View view;
        sf::Vector2f levelPosition;
        float levelRotation;
        sf::RenderStates states;
    } cases[] = {
        {"whole target", ViewWith({0, 0, 200, 100}), {}, 0.f, sf::RenderStates::Default},
        {"zoomed in, off centre", ViewWith({37.5f, 22.25f, 80, 40}), {}, 0.f, sf::RenderStates::Default},
        {"zoomed out", ViewWith({-200, -150, 800, 400}), {}, 0.f, sf::RenderStates::Default},
        {"rotated view", ViewWith({-20, -10, 240, 120}, 33.f), {}, 0.f, sf::RenderStates::Default},
        {"viewport", ViewWith({0, 0, 100, 100}, 0.f, {0.25f, 0.f, 0.5f, 1.f}), {}, 0.f, sf::RenderStates::Default},
        {"level and states moved", ViewWith({0, 0, 200, 100}), {13.5f, -7.25f}, 10.f, moved},
    };
    // The level's position and rotation are set before both renders, so the batched and one-by-one
    // pictures use the same transform.
    for (const auto& c : cases) {
        level.setPosition(c.levelPosition);
        level.setRotation(c.levelRotation);
        const sf::Image batched = Render(level, c.view, c.states);
        const sf::Image alone = Render(OneByOne(level), c.view, c.states);
        const sf::Uint8* a = batched.getPixelsPtr();
        const sf::Uint8* b = alone.getPixelsPtr();
        std::size_t differing = 0, first = 0;
        for (std::size_t i = 0; i < 200 * 100; ++i)
            if (std::memcmp(a + 4 * i, b + 4 * i, 4) != 0 && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << c.name << ": first at (" << first % 200 << ", " << first / 200 << ")";
    }
}

TEST(LevelBatch, RunsOfPlainSpritesShareADrawCallAndHiddenOnesCostNone) {
    // As the benchmark level: 1,000 sprites in 16 layers, all sprites of a layer on one texture.
    testing_rux::MarkedLevel level;
    // The texture index i % 16 % 3 depends only on the layer, so all sprites of a layer share one
    // texture and the 16 layers give 16 runs. Positions are spread over the 200 x 100 view.
    for (int i = 0; i < 1000; ++i) {
        Level::Object& o = AddSprite(level, "sprite-" + std::to_string(i), Textures()[std::size_t(i % 16 % 3)]);
        o.sprite->setPosition(float(i * 37 % 200), float(i * 53 % 100));
        o.zOrder = static_cast<std::int8_t>(i % 16 - 8);
    }
    sf::RenderTexture rt;
    ASSERT_TRUE(rt.create(200, 100));
    // Counts the draw calls one level draw adds to the support counter rux_support::g_drawCalls.
    const auto callsFor = [&](const sf::View& view) {
        rt.setView(view);
        const std::uint64_t before = rux_support::g_drawCalls;
        rt.draw(level);
        return rux_support::g_drawCalls - before;
    };
    const sf::View whole({0, 0, 200, 100});
    EXPECT_EQ(callsFor(whole), 16u) << "one run per layer";

    // A selected sprite inside a run draws alone with its three outline strips and splits it.
    level.selected.insert(&level.objects.at("sprite-500"));
    // Selecting sprite-500 splits its layer's run in two and adds its own draw plus three outline
    // strips: 16 + 1 + 1 + 3.
    EXPECT_EQ(callsFor(whole), 16u + 1u + 1u + 3u);
    level.selected.clear();
    // Another blend mode splits a run too.
    level.objects.at("sprite-500").blendMode = c_blendModes[1];
    // Another blend mode on one sprite cuts its run into three parts, which adds two calls.
    EXPECT_EQ(callsFor(whole), 16u + 2u);

    // A view far from every sprite culls all 1000 of them.
    EXPECT_EQ(callsFor(sf::View({5000, 5000, 200, 100})), 0u) << "everything outside the view";
    // A view that shows a sprite's corner alone submits that sprite alone.
    level.objects.at("sprite-500").sprite->setPosition(5100, 5050);
    // The 101 x 51 view ends at 5101 and 5051, one unit into the sprite placed at (5100, 5050), so
    // only that sprite is submitted.
    EXPECT_EQ(callsFor(sf::View({5000, 5000, 101, 51})), 1u);
}
