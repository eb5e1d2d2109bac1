// Writes the example project that the editor offers as "Default example": the pictures (drawn
// here), a fragment shader with uniforms, and the level with one object of most kinds: a tile
// map, sprites (one shaded), two particle systems chained by a death event, a text, a point
// light and a vertex object. The result is committed under examples/project; the build packs
// it into Res/Ex_Def.rpk. Needs a display for the textures (use xvfb-run).
// Usage: make_example OUT_FOLDER  (writes OUT/Example, OUT/Example.rux, OUT/Example.led)
#include "editor/Scene.hpp"
#include "editor/SideFile.hpp"
#include "level/AtomicFile.hpp"
#include "level/UniformParser.hpp"

#include <SFML/Graphics/Image.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <iostream>

namespace fs = std::filesystem;
using rux::Level;
using rux::ObjectType;

namespace {

// Coverage of a disc of radius r around (cx, cy) at pixel (x, y), anti-aliased by one pixel.
float Disc(float x, float y, float cx, float cy, float r) {
    // Coverage comes from the distance d between the pixel's centre and (cx, cy): r - d + 0.5,
    // clamped to [0, 1]. A centre on the rim gets 0.5, one half a pixel inside gets 1, and one
    // half a pixel outside gets 0. With r = 7.5 and d = 7, coverage is 1.
    return std::clamp(r - std::hypot(x + 0.5f - cx, y + 0.5f - cy) + 0.5f, 0.f, 1.f);
}

sf::Color Over(sf::Color under, sf::Color over, float coverage) {
    // a is over's share of the result: coverage times over's alpha as a fraction. Coverage 0.5 of
    // an opaque colour gives 0.5.
    const float a = coverage * over.a / 255.f;
    // The Uint8 values are promoted to int, so o - u may be negative and the result still lands
    // between u and o. The cast truncates.
    auto mix = [&](sf::Uint8 u, sf::Uint8 o) { return static_cast<sf::Uint8>(u + (o - u) * a); };
    // Each colour channel moves a of the way toward over. Alpha adds a times whatever under lacks,
    // capped at 255.
    return {mix(under.r, over.r), mix(under.g, over.g), mix(under.b, over.b),
            static_cast<sf::Uint8>(std::min(255.f, under.a + a * (255 - under.a)))};
}

// A w x h picture whose pixel (x, y) is colour(x, y).
template <class Colour> sf::Image Paint(unsigned w, unsigned h, Colour colour) {
    sf::Image image;
    image.create(w, h, sf::Color::Transparent);
    // colour is called once per pixel, in row order, with the pixel's top-left corner as floats.
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            image.setPixel(x, y, colour(static_cast<float>(x), static_cast<float>(y)));
    return image;
}

// A round figure with eyes, 32 x 32.
sf::Image Hero() {
    return Paint(32, 32, [](float x, float y) {
        // Painted back to front: the body, a lighter patch up and left of its centre, then for
        // each eye a white disc and a dark pupil one pixel right and down.
        sf::Color c = Over(sf::Color::Transparent, {40, 90, 200}, Disc(x, y, 16, 17, 14));
        c = Over(c, {90, 150, 240}, Disc(x, y, 13, 13, 7));
        for (float eye : {11.f, 21.f}) {
            c = Over(c, sf::Color::White, Disc(x, y, eye, 14, 4));
            c = Over(c, {20, 20, 30}, Disc(x, y, eye + 1, 15, 2));
        }
        return c;
    });
}

// A gold coin, 16 x 16.
sf::Image Coin() {
    return Paint(16, 16, [](float x, float y) {
        // Rim, face and a small highlight above and left of the centre, each painted over the
        // last.
        sf::Color c = Over(sf::Color::Transparent, {200, 140, 20}, Disc(x, y, 8, 8, 7.5f));
        c = Over(c, {250, 210, 60}, Disc(x, y, 8, 8, 5.5f));
        return Over(c, {255, 245, 180}, Disc(x, y, 6, 6, 1.8f));
    });
}

// Four 16 x 16 tiles in a row: grass, earth, stone and an empty one.
sf::Image Tiles() {
    sf::Image image;
    image.create(64, 16, sf::Color::Transparent);
    // A fixed seed and a linear congruential step give the same picture on every run.
    unsigned seed = 7;
    auto noise = [&] {
        seed = seed * 1103515245u + 12345u;
        // The bits from 16 upward, taken mod 24, minus 12, give noise in [-12, 11].
        return static_cast<int>((seed >> 16) % 24) - 12;
    };
    // One noise value shifts all three channels alike, so it changes brightness, not hue. The
    // result is opaque.
    auto shade = [&](sf::Color c) {
        const int n = noise();
        auto ch = [&](int v) { return static_cast<sf::Uint8>(std::clamp(v + n, 0, 255)); };
        return sf::Color(ch(c.r), ch(c.g), ch(c.b));
    };
    // Columns 0-15 are grass over earth (the top five rows green), 16-31 earth and 32-47 stone,
    // while 48-63 stay transparent. Each pixel draws noise in this exact order, so reordering the
    // calls changes every tile drawn later.
    for (unsigned y = 0; y < 16; ++y)
        for (unsigned x = 0; x < 16; ++x) {
            image.setPixel(x, y, shade(y < 5 ? sf::Color(70, 160, 60) : sf::Color(130, 90, 55)));
            image.setPixel(16 + x, y, shade({130, 90, 55}));
            // Joints fall on rows 0 and 8, and on columns where x + 8 * (y / 8) is a multiple of
            // 16. That is x = 0 in the top half and x = 8 in the bottom half, so the bricks are
            // staggered. Joint pixels skip shade and so draw no noise.
            const bool joint = y % 8 == 0 || (x + (y / 8) * 8) % 16 == 0;
            image.setPixel(32 + x, y, joint ? sf::Color(70, 70, 80) : shade({140, 140, 150}));
        }
    return image;
}

// A soft white dot for particles, 8 x 8.
sf::Image Spark() {
    return Paint(8, 8, [](float x, float y) {
        // Alpha falls linearly from full at the centre to zero 4 pixels away.
        const float d = std::hypot(x + 0.5f - 4.f, y + 0.5f - 4.f) / 4.f;
        return sf::Color(255, 255, 255, static_cast<sf::Uint8>(255 * std::clamp(1.f - d, 0.f, 1.f)));
    });
}

// The shader declares the uniforms time and tint, and ParseUniforms reads them from this same text
// for the ghost below.
const char* const c_waveShader =
    "// Ripples the picture sideways over time and tints it.\n"
    "uniform sampler2D texture;\n"
    "uniform float time;\n"
    "uniform vec3 tint;\n"
    "\n"
    "void main()\n"
    "{\n"
    "    vec2 uv = gl_TexCoord[0].xy;\n"
    "    uv.x += sin(uv.y * 12.0 + time * 3.0) * 0.04;\n"
    "    vec4 c = texture2D(texture, uv) * gl_Color;\n"
    "    gl_FragColor = vec4(c.rgb * tint, c.a);\n"
    "}\n";

// Returns false so a caller can report and return in one statement.
bool Fail(const std::string& what) {
    std::cerr << "make_example: " << what << "\n";
    return false;
}

bool Build(const fs::path& out) {
    const fs::path folder = out / "Example";
    fs::create_directories(folder / "sprites");
    fs::create_directories(folder / "shaders");
    // Names are paths inside Example, and the same strings are the keys the level's assets are
    // later looked up by.
    const std::pair<const char*, sf::Image> pictures[] = {
        {"sprites/hero.png", Hero()}, {"sprites/coin.png", Coin()}, {"tiles.png", Tiles()}, {"spark.png", Spark()}};
    for (const auto& [name, image] : pictures)
        if (!image.saveToFile((folder / name).string()))
            return Fail(std::string("cannot write ") + name);
    if (!rux::WriteFileAtomically(folder / "shaders" / "wave.frag", c_waveShader))
        return Fail("cannot write the shader");

    Level level;
    using rux::Scene;
    // Each call runs only while every call before it succeeded, so the first failure leaves ok
    // false and skips the rest.
    bool ok = Scene::AddAssetAndObjectToLevel(level, "Ground", folder, "tiles.png", ObjectType::Texture,
                                              ObjectType::TileMap) &&
              Scene::AddAssetAndObjectToLevel(level, "Hero", folder, "sprites/hero.png", ObjectType::Texture,
                                              ObjectType::Sprite) &&
              Scene::AddAssetAndObjectToLevel(level, "Ghost", folder, "sprites/hero.png", ObjectType::Texture,
                                              ObjectType::Sprite) &&
              Scene::AddAssetToLevel(level, folder, "sprites/coin.png", ObjectType::Texture) &&
              Scene::AddAssetToLevel(level, folder, "spark.png", ObjectType::Texture) &&
              Scene::AddAssetToLevel(level, folder, "shaders/wave.frag", ObjectType::FragmentShader);
    for (const char* coin : {"Coin-1", "Coin-2", "Coin-3"})
        ok = ok && Scene::AddObjectToLevel(level, coin, level.assets.at("sprites/coin.png"), ObjectType::Sprite);
    for (const char* system : {"Rocket", "Burst"})
        ok = ok && Scene::AddObjectToLevel(level, system, level.assets.at("spark.png"), ObjectType::ParticleSystem);
    for (const auto& [name, kind] : std::initializer_list<std::pair<std::string, ObjectType>>{
             {rux::c_mainCameraName, ObjectType::Camera}, {"Title", ObjectType::Text},
             {"Lamp", ObjectType::PointLight}, {"Hill", ObjectType::VertexObject}})
        ok = ok && Scene::AddObjectNoTexturesToLevel(level, name, kind);
    if (!ok)
        return Fail("could not build the level");

    rux::Camera& camera = *level.objects.at(rux::c_mainCameraName).camera;
    camera.setCenter(0, -20);
    camera.setSize(960, 540);

    Level::Object& ground = level.objects.at("Ground");
    rux::TileMap& map = *ground.tileMap;
    map.textureTileSize = {16, 16};
    map.tileSize = {32, 32};
    map.count = {20, 3};
    // ResizeBuffer follows the count change, so tiles holds 20 x 3 cells before any of them is
    // written.
    map.ResizeBuffer();
    for (unsigned x = 0; x < 20; ++x)
        for (unsigned y = 0; y < 3; ++y)
            map.tiles[x][y] = static_cast<std::uint16_t>(y == 0 ? 0 : (x + y) % 5 == 0 ? 2 : 1);
    map.flags = rux::TileMap::All;
    // 20 tiles of 32 pixels span 640, so x = -320 centres the strip on 0.
    ground.transformable->setPosition(-320, 96);
    ground.zOrder = -1;

    level.objects.at("Hero").transformable->setPosition(-200, 32);
    level.objects.at("Hero").transformable->setScale(2, 2);
    for (int i = 0; i < 3; ++i)
        level.objects.at("Coin-" + std::to_string(i + 1)).transformable->setPosition(-40.f + 40.f * i, 60);

    // The shaded sprite: the wave shader with its tint set to a pale green.
    Level::Object& ghost = level.objects.at("Ghost");
    ghost.transformable->setPosition(120, 16);
    ghost.transformable->setScale(2.5f, 2.5f);
    Level::AssetObject& wave = level.assets.at("shaders/wave.frag");
    wave.source = c_waveShader;
    // The uniforms are parsed from the source just stored. FitUniformData then sizes the ghost's
    // uniform data to match them, and the offsets below rely on that size.
    wave.uniforms = std::make_unique<Level::Uniforms>(rux::ParseUniforms(wave.source));
    ghost.fragmentShader = &wave;
    Scene::FitUniformData(ghost, wave);
    // Walks the uniforms in declaration order, summing each type's size, to find where tint's
    // bytes start; its three floats are copied there.
    std::uint32_t offset = 0;
    for (std::size_t i = 0; i < wave.uniforms->names.size(); ++i) {
        if (wave.uniforms->names[i] == "tint") {
            const float tint[3] = {0.6f, 1.f, 0.7f};
            std::memcpy(ghost.fragmentUniformData.data() + offset, tint, sizeof tint);
        }
        offset += Level::Uniforms::SizeOf(wave.uniforms->types[i]);
    }

    // Fireworks: each rocket that dies starts a burst where it died, in its colour.
    rux::ParticleSystem& rocket = *level.objects.at("Rocket").particleSystem;
    rux::ParticleSystem& burst = *level.objects.at("Burst").particleSystem;
    level.objects.at("Rocket").transformable->setPosition(280, 90);
    rocket.maxParticles = 8;
    rocket.spawnRate = 0.8f;
    rocket.lifetime = 1.4f;
    rocket.spawnAngle = 30.f;
    rocket.spawnRotation = -90.f;
    rocket.startSpeed = rocket.endSpeed = 120.f;
    rocket.startSize = rocket.endSize = 2.5f;
    rocket.startColor = {1.f, 0.8f, 0.3f, 1.f};
    rocket.endColor = {1.f, 0.4f, 0.2f, 1.f};
    // Index 2 of the event arrays goes with the death flag. The burst then starts at the dying
    // rocket's position and takes its colour.
    rocket.eventFlags = 2;  // death
    rocket.eventTargets[2] = &burst;
    rocket.inheritPosition[2] = true;
    rocket.inheritColor[2] = true;
    level.objects.at("Burst").transformable->setPosition(280, 90);
    // Without continuous emission, the burst emits only when the rocket's event starts it.
    burst.continuousEmission = false;
    burst.maxParticles = 200;
    burst.spawnCount = 24;
    burst.lifetime = 0.9f;
    burst.startSpeed = 90.f;
    burst.endSpeed = 10.f;
    burst.startSize = 2.f;
    burst.endSize = 0.5f;
    burst.fading = 0.3f;
    burst.useBothColors = false;
    // Called only after both systems' settings are complete.
    rocket.setupArray();
    burst.setupArray();

    sf::Text& title = *level.objects.at("Title").text;
    title.setString("RUX example");
    title.setCharacterSize(40);
    title.setFillColor({240, 240, 250});
    level.objects.at("Title").transformable->setPosition(-130, -200);

    rux::PointLight& lamp = *level.objects.at("Lamp").pointLight;
    lamp.color = {255, 220, 160};
    lamp.radius = 220.f;
    lamp.intensity = 0.5f;
    level.objects.at("Lamp").transformable->setPosition(0, -60);
    // z orders: the hill at -2 sits behind the ground at -1, and the lamp is at 2.
    level.objects.at("Lamp").zOrder = 2;

    // A green hill behind the ground: a fan of triangles.
    Level::Object& hill = level.objects.at("Hill");
    rux::VertexObject& vertices = *hill.vertexObject;
    vertices.setPrimitiveCode(sf::TriangleFan);
    vertices.vertices.clear();
    vertices.vertices.append({{0, 0}, {80, 170, 90}});
    // Rim points run over a half-turn: i = 0 gives (-260, 0), i = 8 gives (0, -110) and i = 16
    // gives (260, 0). Together they form a half-ellipse above the centre vertex, since negative y
    // points up.
    for (int i = 0; i <= 16; ++i) {
        const float a = 3.14159265f * i / 16.f;
        vertices.vertices.append({{-260 * std::cos(a), -110 * std::sin(a)}, {50, 120, 70}});
    }
    vertices.Update();
    hill.transformable->setPosition(-120, 100);
    hill.zOrder = -2;

    std::string levelImage, sideImage, error;
    // Both files are built in memory and then each is written with WriteFileAtomically. The .rux
    // goes first, and a failure on either stops with its message.
    level.saveToMemory(levelImage);
    rux::WriteSideFile(level, sideImage);
    if (!rux::WriteFileAtomically(out / "Example.rux", levelImage, &error) ||
        !rux::WriteFileAtomically(out / "Example.led", sideImage, &error))
        return Fail(error);
    return true;
}

} // namespace

int main(int argc, char** argv) {
    // Exit status 2 is for wrong usage, 1 for a failed build and 0 for success.
    if (argc != 2) {
        std::cerr << "usage: make_example OUT_FOLDER\n";
        return 2;
    }
    return Build(argv[1]) ? 0 : 1;
}
