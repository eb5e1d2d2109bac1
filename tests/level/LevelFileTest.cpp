// Level files: the "#1.7" layout byte for byte, the older versions, and damaged input.
#include "LevelImage.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <SFML/System/MemoryInputStream.hpp>
#include <fstream>
#include <unistd.h>
#include <gtest/gtest.h>

using namespace rux;
using namespace testing_rux;

namespace {

// Asset files live in a folder of this process: ctest runs the tests of one binary in parallel
// processes that share the working folder.
const std::string& Folder() {
    // Computed once per process, so set-up, every load and tear-down all name the same folder.
    static const std::string folder = "lvl-" + std::to_string(::getpid());
    return folder;
}

// Wraps the bytes in an in-memory stream, which reads straight from `bytes` (held by reference for
// the whole call), and passes the folder the level uses for its asset paths.
bool Load(Level& level, const std::string& bytes, const std::filesystem::path& folder = Folder()) {
    sf::MemoryInputStream in;
    in.open(bytes.data(), bytes.size());
    return level.loadFromStream(in, folder);
}

// Saves into an empty string, so the result is exactly the writer's output and can be compared
// with an Image's bytes.
std::string Save(const Level& level) {
    std::string out;
    level.saveToMemory(out);
    return out;
}

// Asset files: tex.png (4 x 4 red), font.ttf and two shaders.
class LevelFile : public ::testing::Test {
protected:
    // Runs once before the suite's first test, so every test finds the same tex.png, font.ttf,
    // f.frag and v.vert.
    static void SetUpTestSuite() {
        WriteAssetFiles(Folder());
    }
    // Removes the per-process folder and everything the tests wrote into it.
    static void TearDownTestSuite() { std::filesystem::remove_all(Folder()); }
};

// A record of the default type 2 with the default rectangle payload, pointing at asset `asset`.
Record Sprite(const std::string& name, std::int32_t asset = 0) {
    Record r;
    r.name = name;
    r.asset = asset;
    return r;
}

} // namespace

// The 16 bytes are the tag's little-endian length 4, the four characters of "#1.7", an asset count
// of 0 and an object count of 0.
TEST_F(LevelFile, EmptyLevelIsSixteenBytes) {
    Level level;
    EXPECT_EQ(Hex(Save(level)), "04 00 00 00 23 31 2E 37 00 00 00 00 00 00 00 00");
}

TEST_F(LevelFile, UnusedAssetsAreDroppedAndIndicesCloseUp) {
    Level level;
    // The sprite points at index 1, tex.png; unused.png is listed first but no record uses it.
    ASSERT_TRUE(Load(level, Image{"#1.7", {{3, "unused.png"}, {3, "tex.png"}}, {Sprite("S", 1)}}.bytes()));
    EXPECT_EQ(level.assets.size(), 2u);
    EXPECT_TRUE(level.assetsMissing); // unused.png does not exist
    Image expected{"#1.7", {{3, "tex.png"}}, {Sprite("S", 0)}};
    // Saving writes only tex.png, and the sprite's index moves from 1 to 0 to match.
    EXPECT_EQ(Hex(Save(level)), Hex(expected.bytes()));
}

TEST_F(LevelFile, ReservedIndexSelectsTheMissingAsset) {
    Level level;
    // No asset is listed, yet index 0 loads without error.
    ASSERT_TRUE(Load(level, Image{"#1.7", {}, {Sprite("S", 0)}}.bytes()));
    EXPECT_EQ(level.objects.at("S").texture, Level::getMissingTexture());
    // Selecting the missing texture this way does not count as a missing asset file.
    EXPECT_FALSE(level.assetsMissing);
    // The missing texture is written back as index 0, not dropped.
    EXPECT_EQ(Hex(Save(level)), Hex(Image{"#1.7", {}, {Sprite("S", 0)}}.bytes()));
}

TEST_F(LevelFile, CameraRecordsCarryNoTransformAndMainCameraOnlyCentre) {
    Record main;
    main.name = c_mainCameraName;
    // Cameras are type 10 and are written without the seven transform floats.
    main.type = 10;
    main.asset = -1;
    main.transform = false;
    // The main camera carries three floats; the test checks the first two as its centre.
    main.payload = Bytes().f32(500).f32(500).f32(1).s;
    Record other = main;
    other.name = "Cam";
    // The other camera's six floats; the test expects 800 x 600 as its size, 90 as its rotation
    // and 2 as its texture multiplier.
    other.payload = Bytes().f32(1).f32(2).f32(800).f32(600).f32(90).f32(2).s;
    const Image image{"#1.7", {}, {other, main}};
    Level level;
    ASSERT_TRUE(Load(level, image.bytes()));
    const Camera& cam = *level.objects.at("Cam").camera;
    EXPECT_EQ(cam.getSize(), sf::Vector2f(800, 600));
    EXPECT_EQ(cam.getRotation(), 90.f);
    EXPECT_EQ(cam.textureMultiplier, 2.f);
    EXPECT_EQ(level.objects.at(c_mainCameraName).camera->getCenter(), sf::Vector2f(500, 500));
    // Comparing raw bytes also shows that neither camera gains a transform block on save.
    EXPECT_EQ(Save(level), image.bytes());
}

TEST_F(LevelFile, ZOrderRotationAndColours) {
    Record sprite = Sprite("S");
    sprite.z = -1;
    sprite.tf[2] = 90.f;
    // Zeroing green and blue leaves opaque red, the colour each object is expected to show.
    sprite.color[1] = sprite.color[2] = 0;
    Record light;
    light.name = "L";
    light.type = 11;
    light.asset = -1;
    light.color[1] = light.color[2] = 0;
    light.payload = Bytes().f32(50).f32(0.5f).u16(256).s;
    Record text;
    text.name = "T";
    text.type = 8;
    text.color[1] = text.color[2] = 0;
    // Style byte 3 is checked through getStyle; the other fields only need to survive the round
    // trip.
    text.payload = Bytes().str("Hi").u32(20).u8(3).f32(1.f).f32(0.f).s;
    // The text uses asset 0 (font.ttf) and the sprite asset 1 (tex.png), matching the asset list
    // below.
    text.asset = 0;
    sprite.asset = 1;
    // Assets are written in path order, so this image is also what a save gives.
    const Image fixed{"#1.7", {{7, "font.ttf"}, {3, "tex.png"}}, {light, sprite, text}};
    Level level;
    ASSERT_TRUE(Load(level, fixed.bytes()));
    const auto& s = level.objects.at("S");
    EXPECT_EQ(s.zOrder, -1);
    EXPECT_EQ(s.sprite->getRotation(), 90.f);
    EXPECT_EQ(s.sprite->getColor(), sf::Color::Red);
    EXPECT_EQ(level.objects.at("L").pointLight->color, sf::Color::Red);
    EXPECT_EQ(level.objects.at("T").text->getFillColor(), sf::Color::Red);
    EXPECT_EQ(level.objects.at("T").text->getStyle(), 3u);
    const std::string saved = Save(level);
    // The search starts at z, after the visible field: -1 as FF FF FF FF, blend 2, then the first
    // three transform floats in little-endian order.
    EXPECT_NE(Hex(saved).find("FF FF FF FF 02 00 00 00 00 00 20 41 00 00 A0 41 00 00 B4 42"), std::string::npos)
        << "z -1, blend 2, position (10, 20), rotation 90.0";
    EXPECT_EQ(saved, fixed.bytes());
}

TEST_F(LevelFile, ShaderWhoseFileIsGoneLeavesAnEmptyProgram) {
    Record r = Sprite("S");
    // Index 1 is gone.frag, a shader asset whose file is not in the folder; the four data bytes
    // are kept as the record's uniform data.
    r.fragment = Shader{1, std::string("\0\0\0?", 4)};
    Level level;
    ASSERT_TRUE(Load(level, Image{"#1.7", {{3, "tex.png"}, {4, "gone.frag"}}, {r}}.bytes()));
    const auto& s = level.objects.at("S");
    EXPECT_TRUE(level.assetsMissing);
    ASSERT_TRUE(s.shader);
    // The shader object exists but holds no program: its native handle is 0.
    EXPECT_EQ(s.shader->getNativeHandle(), 0u);
    EXPECT_EQ(s.fragmentUniformData.size(), 4u);

    Level present;
    // The same record now points at f.frag with no uniform data, so a real program is built.
    r.fragment = Shader{1, ""};
    ASSERT_TRUE(Load(present, Image{"#1.7", {{3, "tex.png"}, {4, "f.frag"}}, {r}}.bytes()));
    EXPECT_FALSE(present.assetsMissing);
    EXPECT_NE(present.objects.at("S").shader->getNativeHandle(), 0u);
}

TEST_F(LevelFile, UnknownTagAddsNothingAndLoadingTwiceReuses) {
    Level level;
    const std::string bytes = Image{"#1.7", {{3, "tex.png"}}, {Sprite("A"), Sprite("B")}}.bytes();
    std::string wrong = bytes;
    // Byte 7 is the tag's last character, after its 4-byte length and "#1."; changing it must make
    // the load fail.
    wrong[7] = '8';
    ErrCapture err;
    EXPECT_FALSE(Load(level, wrong));
    // A failed load adds no objects and leaves a message behind.
    EXPECT_TRUE(level.objects.empty());
    EXPECT_FALSE(level.getLoadError().empty());
    ASSERT_TRUE(Load(level, bytes));
    // Keeping the address shows whether a second load reuses the existing object or makes a new
    // one.
    const Level::Object* a = &level.objects.at("A");
    ASSERT_TRUE(Load(level, bytes));
    EXPECT_EQ(level.objects.size(), 2u);
    EXPECT_EQ(level.assets.size(), 1u);
    // The same address means the object was updated in place, not recreated.
    EXPECT_EQ(&level.objects.at("A"), a);
    EXPECT_EQ(Save(level), bytes);
}

TEST_F(LevelFile, OlderVersions) {
    // "#1.6": uint16 gaps, headerless particles with type 7, vertex primitive 6.
    ParticleSystem ps;
    ps.particleType = 7;
    std::string psBody;
    ps.saveToMemory(psBody, true);
    Record map;
    map.name = "Map";
    map.type = 1;
    // The gap as two 16-bit values, which the test expects back as (1, 2), then six 32-bit fields
    // and one 16-bit tile id, 5.
    map.payload = Bytes().u16(1).u16(2).u32(16).u32(16).u32(1).u32(1).u32(8).u32(8).u16(5).s;
    Record parts;
    parts.name = "Parts";
    parts.type = 6;
    parts.asset = -1;
    parts.payload = psBody;
    Record shape;
    shape.name = "Shape";
    shape.type = 9;
    shape.asset = -1;
    // Primitive 6, a byte and a vertex count of 0; the test expects primitive 6 to read as code 3.
    shape.payload = Bytes().i32(6).u8(0).u32(0).s;
    Level v16;
    ASSERT_TRUE(Load(v16, Image{"#1.6", {{3, "tex.png"}}, {map, parts, shape}}.bytes()));
    EXPECT_EQ(v16.objects.at("Map").tileMap->gap, sf::Vector2u(1, 2));
    EXPECT_EQ(v16.objects.at("Map").tileMap->tiles[0][0], 5);
    // Particle type 7 from the old file is expected to read as QuadsTriangles.
    EXPECT_EQ(v16.objects.at("Parts").particleSystem->particleType, ParticleSystem::QuadsTriangles);
    EXPECT_EQ(v16.objects.at("Shape").vertexObject->getPrimitiveCode(), 3);

    // "#1.5": two leading path components, a trailing zero byte in names, always a transform.
    for (const char* tag : {"#1.5", "#1.4"}) {
        // std::string("Box", 4) keeps the trailing zero byte; the loaded object must be named
        // plain "Box".
        Record box = Sprite(std::string("Box", 4));
        // Image::bytes writes no hitbox flags for these tags, and both paths carry the two leading
        // components the reader removes.
        Image old{tag, {{3, "Projects/Demo/tex.png"}, {3, "Projects/Demo/gone.png"}}, {box, Sprite("Gone", 1)}};
        Level level;
        ASSERT_TRUE(Load(level, old.bytes())) << tag;
        ASSERT_TRUE(level.objects.count("Box")) << tag;
        // The asset is keyed by the shortened path.
        EXPECT_TRUE(level.assets.count("tex.png"));
        const Level::AssetObject* tex = level.objects.at("Box").texture;
        EXPECT_EQ(tex->path, "tex.png");
        EXPECT_EQ(tex->texture->getSize(), sf::Vector2u(4, 4)); // loaded from lvl/tex.png
        EXPECT_FALSE(level.assetsMissing);
        // Saved as "#1.7", the asset still points at the file it was loaded from.
        Level again;
        // Reloading the saved bytes with the same folder still finds the 4 x 4 texture.
        ASSERT_TRUE(Load(again, Save(level)));
        EXPECT_EQ(again.objects.at("Box").texture->texture->getSize(), sf::Vector2u(4, 4));
        // Bytes 4 to 7 are the tag, after its 4-byte length.
        EXPECT_EQ(Save(level).substr(4, 4), "#1.7");
    }
}

TEST_F(LevelFile, TextsAreUtf8AndOldBytesReadAsLatin1) {
    Record text;
    text.name = "T";
    text.type = 8;
    text.asset = 0;
    // A word whose non-ASCII characters are encoded as UTF-8.
    text.payload = Bytes().str("Gr\xc3\xb6\xc3\x9f" "e").u32(20).u8(0).f32(1.f).f32(0.f).s;
    Image image{"#1.7", {{7, "font.ttf"}}, {text}};
    Level level;
    ASSERT_TRUE(Load(level, image.bytes()));
    const std::string utf8 = "Gr\xc3\xb6\xc3\x9f" "e";
    const sf::String expected = sf::String::fromUtf8(utf8.begin(), utf8.end());
    EXPECT_EQ(level.objects.at("T").text->getString(), expected);
    // UTF-8 text is written back unchanged.
    EXPECT_EQ(Save(level), image.bytes());

    // The same word with one byte per character; only records[0] changes, so the font asset stays,
    // and the test expects the same sf::String as from UTF-8.
    image.records[0].payload = Bytes().str("Gr\xf6\xdf" "e").u32(20).u8(0).f32(1.f).f32(0.f).s;
    Level latin;
    ASSERT_TRUE(Load(latin, image.bytes()));
    EXPECT_EQ(latin.objects.at("T").text->getString(), expected);
}

TEST_F(LevelFile, TextOnTheMissingFontWithoutAFontHasNone) {
    Record text;
    text.name = "T";
    text.type = 8;
    text.asset = 0; // reserved index: the missing font, which holds no font in this process
    text.payload = Bytes().str("x").u32(20).u8(0).f32(1.f).f32(0.f).s;
    Level level;
    ASSERT_TRUE(Load(level, Image{"#1.7", {}, {text}}.bytes()));
    EXPECT_EQ(level.objects.at("T").font, Level::getMissingFont());
    // The missing font has no font in this process, so the text is given none at all.
    EXPECT_EQ(level.objects.at("T").text->getFont(), nullptr);
    const Image expected{"#1.7", {}, {text}};
    // Index 0 is written back, as for the missing texture.
    EXPECT_EQ(Save(level), expected.bytes());
}

// Damaged files: each is refused with a message; whole records before the fault stay.
TEST_F(LevelFile, BrokenFiles) {
    // Every damaged image starts with this valid record, so the check after loading can see which
    // whole records stayed.
    const Record good = Sprite("A good one");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    // Puts `good` before the record under test, with tex.png as the only asset unless others are
    // given.
    auto image = [&](Record r, std::vector<Asset> assets = {{3, "tex.png"}}) {
        return Image{"#1.7", assets, {good, r}}.bytes();
    };
    Record r;
    std::vector<Case> cases;
    // These three are header-only files: tag, asset count and object count, with no data after
    // them.
    cases.push_back({"negative asset count", Bytes().str("#1.7").i32(-1).i32(0).s, "negative asset count"});
    cases.push_back({"asset count beyond the data", Bytes().str("#1.7").i32(1000).i32(0).s, "asset count"});
    cases.push_back({"object count beyond the data", Bytes().str("#1.7").i32(0).i32(1000).s, "object count"});
    r = Sprite("B", 5);
    // Index 5 while only one asset is listed.
    cases.push_back({"asset index out of range", image(r), "asset index 5 out of range"});
    r = Sprite("B", -1);
    cases.push_back({"sprite without asset", image(r), "sprite without texture"});
    r = Sprite("B");
    r.type = 1;
    r.asset = -1;
    cases.push_back({"tile map without asset", image(r), "tile map without texture"});
    r = Sprite("B");
    r.blend = 4;
    cases.push_back({"blend out of range", image(r), "blend mode 4 out of range"});
    r = Sprite("B");
    r.fragment = Shader{7, ""};
    cases.push_back({"shader index out of range", image(r), "fragment shader index 7 out of range"});
    r = Sprite("B");
    r.type = 3;
    // Type 3 is the kind tex.png is listed with in the asset table, not an object kind.
    cases.push_back({"asset kind as object", image(r), "unknown kind 3"});
    r = Sprite("B");
    r.type = 6;
    r.asset = -1;
    // A six-byte magic the reader rejects, followed by a zero-filled image of the expected size;
    // the error names the magic it wants.
    r.payload = "PSY009" + std::string(ParticleSystem::c_imageSize, '\0');
    cases.push_back({"particle magic", image(r), "PSY002"});
    {
        std::string b = Encode(Sprite("B"));
        // Replace the hitbox flag byte (just before the 16-byte payload) with a flag and a
        // negative count.
        b.resize(b.size() - 16 - 1);
        b += Bytes().u8(1).i32(-3).s;
        // Built by hand with the layout Image::bytes uses, since the second record is no longer
        // what Encode makes: one asset, tex.png, then two objects.
        cases.push_back({"negative hit lines",
                         Bytes().str("#1.7").i32(1).i32(3).str("tex.png").u8(0).u8(0).i32(2).text(Encode(good)).text(b).s,
                         "negative hit line count"});
    }
    // Every level in the loop already holds a camera under this name, so a sprite using it
    // clashes.
    r = Sprite(c_mainCameraName);
    cases.push_back({"name of another kind", image(r), "already exists as another kind"});
    r = Sprite("B");
    r.type = 1;
    // Fields in the order the other map payloads use, with 5000 and 1 where those give the map's
    // width and height in tiles, and no tile ids after.
    r.payload = Bytes().u32(0).u32(0).u32(16).u32(16).u32(5000).u32(1).u32(8).u32(8).s;
    cases.push_back({"tile count too large", image(r), "too large"});
    r = Sprite("B");
    r.type = 9;
    r.asset = -1;
    // Primitive 3 with a vertex count of 0xFFFFFFFF and no vertex data.
    r.payload = Bytes().i32(3).u8(0).u32(0xFFFFFFFF).s;
    cases.push_back({"vertex count beyond the data", image(r), "vertex count"});
    // The same path listed once as a texture and once as a font.
    cases.push_back({"one asset path, two kinds", Image{"#1.7", {{3, "tex.png"}, {7, "tex.png"}}, {good}}.bytes(),
                     "two kinds"});

    for (const auto& c : cases) {
        Level level;
        // Seed each level with a main camera, so each case can check that a failed load leaves it
        // in place.
        auto& cam = level.objects[c_mainCameraName];
        cam.camera = std::make_unique<Camera>();
        cam.type = ObjectType::Camera;
        ErrCapture err;
        EXPECT_FALSE(Load(level, c.bytes)) << c.what;
        EXPECT_NE(level.getLoadError().find(c.message), std::string::npos) << c.what << ": " << level.getLoadError();
        EXPECT_NE(err.text().find(c.message), std::string::npos) << c.what;
        // No object may be left half-built: each remaining one holds something.
        for (const auto& [name, o] : level.objects) EXPECT_TRUE(o.anyUsed()) << c.what << ": " << name;
        EXPECT_TRUE(level.objects.at(c_mainCameraName).camera) << c.what;
    }
}

TEST_F(LevelFile, TruncatedAtEveryByte) {
    Record text;
    text.name = "Text";
    text.type = 8;
    // Index 1 is font.ttf in this file's asset list.
    text.asset = 1;
    text.hitbox = std::vector<std::array<float, 4>>{{0, 0, 1, 1}};
    text.payload = Bytes().str("hello").u32(20).u8(0).f32(1.f).f32(0.f).s;
    Record map;
    map.name = "Map";
    map.type = 1;
    map.payload = Bytes().u32(0).u32(0).u32(16).u32(16).u32(2).u32(2).u32(8).u32(8).u16(1).u16(2).u16(3).u16(4).s;
    const std::string full = Image{"#1.7", {{3, "tex.png"}, {7, "font.ttf"}}, {map, Sprite("Sprite"), text}}.bytes();
    Level reference;
    ASSERT_TRUE(Load(reference, full));
    ErrCapture err;
    // Cut 0 is empty input; the loop stops before the full length, which loaded above.
    for (std::size_t cut = 0; cut < full.size(); ++cut) {
        Level level;
        ASSERT_FALSE(Load(level, full.substr(0, cut))) << cut;
        for (const auto& [name, o] : level.objects) {
            ASSERT_TRUE(o.anyUsed()) << cut;
            // A record that is there is complete.
            if (name == "Map") {
                // A map that appears at all must carry all four tile ids.
                ASSERT_EQ(o.tileMap->tiles, reference.objects.at("Map").tileMap->tiles) << cut;
            }
        }
    }
}

TEST_F(LevelFile, MismatchedAssetKindCountsAsMissing) {
    Level level;
    // Asset 0 is a font; a sprite naming it gets the missing texture.
    ASSERT_TRUE(Load(level, Image{"#1.7", {{7, "font.ttf"}}, {Sprite("S", 0)}}.bytes()));
    EXPECT_EQ(level.objects.at("S").texture, Level::getMissingTexture());
    // A wrong kind counts as missing, unlike the reserved index with no assets.
    EXPECT_TRUE(level.assetsMissing);
}

TEST_F(LevelFile, EveryKindRoundTripsByteForByte) {
    const Image image = EveryKind();
    Level level;
    ASSERT_TRUE(Load(level, image.bytes()));
    EXPECT_FALSE(level.assetsMissing);
    // Nine records in EveryKind, the main camera among them.
    EXPECT_EQ(level.objects.size(), 9u);
    // Every object is expected to have been built.
    for (const auto& [name, o] : level.objects) EXPECT_EQ(o.getPointer() != nullptr, true) << name;
    EXPECT_EQ(level.objects.at("Sprite").hitbox->lines.size(), 2u);
    // Both use tex.png, so they share one loaded texture.
    EXPECT_EQ(level.objects.at("Particles").particleSystem->texture, level.objects.at("Sprite").sprite->getTexture());
    EXPECT_EQ(Hex(Save(level)), Hex(image.bytes()));

    // The same level saved again, from a copy loaded from the saved bytes.
    Level copy;
    // A second load and save shows the output is stable, not just equal once.
    ASSERT_TRUE(Load(copy, Save(level)));
    EXPECT_EQ(Save(copy), image.bytes());
}

TEST_F(LevelFile, ParticlePoolsShareOneBudget) {
    ParticleSystem pool;
    pool.newestTop = false;
    // 600000 particles each: one pool fits the shared limit, and the test expects two not to.
    pool.maxParticles = 600000;
    std::string image;
    pool.saveToMemory(image, false);
    Record a;
    a.name = "A";
    a.type = 6;
    a.asset = -1;
    a.payload = image;
    Record b = a;
    b.name = "B";
    Level two;
    ErrCapture err;
    // Records load in order, so A is built before B pushes the total over.
    EXPECT_FALSE(Load(two, Image{"#1.7", {}, {a, b}}.bytes()));
    EXPECT_NE(two.getLoadError().find("particles in all"), std::string::npos);
    EXPECT_EQ(two.objects.at("A").particleSystem->particles.size(), 600000u); // the first fits
}

namespace {
// One property of every type, as a level author would set them.
std::vector<CustomProperty> EveryPropertyType() {
    // Six entries, one per type; entry 0 keeps the default type and only sets text.
    std::vector<CustomProperty> all(6);
    all[0].name = "enemy";
    all[0].text = "slime";
    all[1].name = "hp";
    all[1].type = CustomProperty::Type::Integer;
    // -2^40 lies outside the 32-bit range, so the round trip checks the full 64 bits.
    all[1].integer = -(std::int64_t(1) << 40);
    all[2].name = "speed";
    all[2].type = CustomProperty::Type::Number;
    // A value with no exact binary form.
    all[2].number = 0.1;
    all[3].name = "boss";
    all[3].type = CustomProperty::Type::Boolean;
    all[3].boolean = true;
    all[4].name = "tint";
    all[4].type = CustomProperty::Type::Colour;
    // Four different channels, so a swapped order would show.
    all[4].colour = sf::Color(1, 2, 3, 4);
    all[5].name = "door";
    all[5].type = CustomProperty::Type::Object;
    // An object reference, naming the map in EveryKind.
    all[5].text = "Map";
    return all;
}

void ExpectSameProperties(const std::vector<CustomProperty>& a, const std::vector<CustomProperty>& b) {
    ASSERT_EQ(a.size(), b.size());
    // Compared by position, so order matters; the size assertion stops before an index runs past
    // the shorter list.
    for (std::size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].sameValue(b[i])) << a[i].name;
}
} // namespace

TEST_F(LevelFile, FlagsOrPropertiesNeedTheNewerTagAndWithoutThemTheOldBytesStay) {
    const std::string old = EveryKind().bytes();
    Level level;
    ASSERT_TRUE(Load(level, old));
    TileMap& map = *level.objects.at("Map").tileMap;
    // A cell flag alone is enough to make the writer use the newer tag.
    map.setTile(1, 0, 0, TileMap::FlipHorizontal | TileMap::FlipDiagonal);
    const std::string flagged = Save(level);
    // The first 8 bytes are the tag's length and "#1.8".
    EXPECT_EQ(flagged.substr(0, 8), Bytes().str("#1.8").s);
    level.objects.at("Sprite").properties = EveryPropertyType();
    const std::string newer = Save(level);

    Level back;
    ASSERT_TRUE(Load(back, newer));
    EXPECT_EQ(back.objects.at("Map").tileMap->cellFlags, map.cellFlags);
    ExpectSameProperties(back.objects.at("Sprite").properties, EveryPropertyType());
    // Objects without properties stay without them.
    EXPECT_TRUE(back.objects.at("Point").properties.empty());
    EXPECT_EQ(Save(back), newer);

    // Taking both away again gives the "#1.7" file byte for byte.
    back.objects.at("Sprite").properties.clear();
    back.objects.at("Map").tileMap->setTile(1, 0, 0);
    // With no flags and no properties left, the writer goes back to "#1.7" and the EveryKind
    // bytes.
    EXPECT_EQ(Hex(Save(back)), Hex(old));
}

TEST_F(LevelFile, NewestLayoutByteForByteAndDamaged) {
    Record map;
    map.name = "Map";
    map.type = 1;
    // Ids, then "flags follow" and a byte per cell, then the properties.
    const std::string tiles = Bytes().u32(0).u32(0).u32(16).u32(16).u32(2).u32(1).u32(8).u32(8).u16(1).u16(2).s;
    // Flag bytes 6 and 8 for the two cells, then a count of 1 and a property named door, type byte
    // 5, holding "Sprite".
    map.payload = tiles + Bytes().u8(1).u8(6).u8(8).u32(1).str("door").u8(5).str("Sprite").s;
    Record sprite = Sprite("Sprite");
    // In "#1.8" every record ends with a property count, here 0.
    sprite.payload += Bytes().u32(0).s;
    const std::string bytes = Image{"#1.8", {{3, "tex.png"}}, {map, sprite}}.bytes();
    Level level;
    ASSERT_TRUE(Load(level, bytes));
    // The test expects byte 6 to read as FlipVertical and FlipDiagonal, and byte 8 as Empty.
    EXPECT_EQ(level.objects.at("Map").tileMap->getTileFlags(0, 0), TileMap::FlipVertical | TileMap::FlipDiagonal);
    EXPECT_EQ(level.objects.at("Map").tileMap->getTileFlags(1, 0), TileMap::Empty);
    ASSERT_NE(level.objects.at("Map").findProperty("door"), nullptr);
    EXPECT_EQ(level.objects.at("Map").findProperty("door")->text, "Sprite");
    EXPECT_EQ(Hex(Save(level)), Hex(bytes));

    ErrCapture err;
    // Any Map that survives truncation must have all its flags and its one property.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        Level part;
        ASSERT_FALSE(Load(part, bytes.substr(0, cut))) << cut;
        if (part.objects.count("Map")) {
            EXPECT_EQ(part.objects.at("Map").tileMap->cellFlags, level.objects.at("Map").tileMap->cellFlags) << cut;
            EXPECT_EQ(part.objects.at("Map").properties.size(), 1u) << cut;
        }
    }
    // Each payload replaces the map's in a file with no other record: flag layout byte 2, property
    // type byte 6, and a count of 1000 with no properties after it.
    const struct {
        const char* name;
        std::string payload;
        const char* error;
    } bad[] = {
        {"unknown flag layout", tiles + Bytes().u8(2).u32(0).s, "cell flag layout"},
        {"unknown property type", tiles + Bytes().u8(0).u32(1).str("x").u8(6).u8(0).s, "unknown type"},
        {"property count past the end", tiles + Bytes().u8(0).u32(1000).s, "property"},
    };
    for (const auto& c : bad) {
        // Labels any failure with the case name.
        SCOPED_TRACE(c.name);
        map.payload = c.payload;
        Level broken;
        EXPECT_FALSE(Load(broken, Image{"#1.8", {{3, "tex.png"}}, {map}}.bytes()));
        EXPECT_NE(broken.getLoadError().find(c.error), std::string::npos) << broken.getLoadError();
    }
}
