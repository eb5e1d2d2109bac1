// What the add-item, load-asset, find, export and import dialogs do to a scene.
#include "SceneFixture.hpp"
#include "UndoExact.hpp"

#include "app/leveldialogs/DialogAddItem.hpp"
#include "app/leveldialogs/DialogFind.hpp"
#include "app/leveldialogs/DialogLoadAsset.hpp"
#include "app/leveldialogs/DialogTileMapIO.hpp"
#include "level/ParticleSystem.hpp"
#include "level/TileMap.hpp"

#include <filesystem>

namespace fs = std::filesystem;
using rux::ObjectType;
using rux_test::ReferenceInStep;
using rux_test::SceneTest;

namespace {
// Adds font.ttf to the fixture's assets, where the tests also find tex.png. File builds paths
// inside the test project folder, where exports and test images are written.
class Dialogs : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(scene.AddAsset("font.ttf", ObjectType::Font));
    }
    fs::path File(const std::string& name) const { return fs::path(rux_test::ProjectFolder()) / name; }
};
} // namespace

// Each request is {kind index, name, asset, tile size, tile count}. Kinds 0–7 map to object types
// through AddItemKind, and kinds without an asset pass "". Each new item becomes the only selected
// object, replacing the previous one.
TEST_F(Dialogs, AddItemCreatesEveryKindSelectedAndUndoable) {
    rux_test::UndoExact exact(scene);
    struct Case {
        int type;
        const char* name;
        const char* asset;
    } cases[] = {
        {0, "hero", "tex.png"},  {1, "ground", "tex.png"}, {2, "smoke", ""}, {3, "title", "font.ttf"},
        {4, "shape", ""},        {5, "cam", ""},           {6, "lamp", ""},  {7, "sun", ""},
    };
    for (const Case& c : cases) {
        rux::AddItemRequest request{c.type, c.name, c.asset, {8, 4}, {12, 700}};
        ASSERT_TRUE(rux::AddItemToScene(scene, request)) << c.name;
        const rux::Level::Object& o = scene.level.objects.at(c.name);
        EXPECT_EQ(o.type, rux::AddItemKind(c.type)) << c.name;
        EXPECT_TRUE(scene.IsSelected(o)) << c.name;
        ASSERT_EQ(scene.state.selection.size(), 1u);
        EXPECT_EQ(scene.state.selection[0].first, c.name);
    }
    EXPECT_EQ(scene.level.objects.at("hero").texture, &scene.level.assets.at("tex.png"));
    EXPECT_EQ(scene.level.objects.at("title").font, &scene.level.assets.at("font.ttf"));
    const rux::TileMap& map = *scene.level.objects.at("ground").tileMap;
    EXPECT_EQ(map.textureTileSize, sf::Vector2u(8, 4));
    // A count of 700 is held to 500. tiles.size() equals the x count (12), so tiles is indexed x
    // first.
    EXPECT_EQ(map.count, sf::Vector2u(12, 500)) << "map size held to 500";
    EXPECT_EQ(map.tiles.size(), 12u);
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// The first add must succeed. Every later request fails before touching anything: a taken name of
// either kind, a missing asset, a font used as a texture, a texture used as a font, or a light
// with no name. The step count and the byte image of the scene must stay the same.
TEST_F(Dialogs, AddItemRefusesTakenNamesAndForeignAssetsWithoutChanges) {
    ASSERT_TRUE(rux::AddItemToScene(scene, {3, "title", "font.ttf"}));
    rux::Level::Object& title = scene.level.objects.at("title");
    const std::string before = rux_test::SceneImage(scene);
    const int steps = undo.getUndoStepCount();
    // A second text of the same name must not hand the first one another font.
    EXPECT_FALSE(rux::AddItemToScene(scene, {3, "title", "font.ttf"}));
    EXPECT_FALSE(rux::AddItemToScene(scene, {0, "title", "tex.png"}));
    EXPECT_FALSE(rux::AddItemToScene(scene, {0, "new", "nothere.png"}));
    EXPECT_FALSE(rux::AddItemToScene(scene, {0, "new", "font.ttf"}));  // a font is no texture
    EXPECT_FALSE(rux::AddItemToScene(scene, {3, "new", "tex.png"}));
    EXPECT_FALSE(rux::AddItemToScene(scene, {6, "", ""}));
    EXPECT_EQ(title.font, &scene.level.assets.at("font.ttf"));
    EXPECT_FALSE(scene.level.objects.count("new"));
    EXPECT_EQ(undo.getUndoStepCount(), steps);
    EXPECT_TRUE(rux_test::SameBytes(before, rux_test::SceneImage(scene)));
}

TEST_F(Dialogs, LoadImageAsTileMapSpriteOrTextureOnly) {
    // The asset is added before UndoExact because loading an asset adds no undo step, so undoing
    // everything must not remove it.
    ASSERT_TRUE(scene.AddAsset("other.png", ObjectType::Texture));  // loading an asset is not undoable
    rux_test::UndoExact exact(scene);
    // LoadImage takes {mode, name, asset, tile size, tile count, position}. Mode 0 makes a tile
    // map, 1 a sprite and 2 only a texture.
    ASSERT_TRUE(rux::LoadImage(scene, {0, "floor", "other.png", {4, 2}, {3, 7}, {120, -40}}));
    const rux::Level::Object& floor = scene.level.objects.at("floor");
    EXPECT_EQ(floor.type, ObjectType::TileMap);
    EXPECT_EQ(floor.tileMap->textureTileSize, sf::Vector2u(4, 2));
    EXPECT_EQ(floor.tileMap->count, sf::Vector2u(3, 7));
    EXPECT_EQ(floor.transformable->getPosition(), sf::Vector2f(120, -40));
    EXPECT_EQ(floor.texture, &scene.level.assets.at("other.png"));

    ASSERT_TRUE(rux::LoadImage(scene, {1, "hero", "other.png", {}, {}, {5, 6}}));
    EXPECT_EQ(scene.level.objects.at("hero").type, ObjectType::Sprite);
    EXPECT_EQ(scene.level.objects.at("hero").transformable->getPosition(), sf::Vector2f(5, 6));
    EXPECT_TRUE(ReferenceInStep(scene));

    const std::size_t objects = scene.level.objects.size();
    EXPECT_FALSE(rux::LoadImage(scene, {1, "hero", "tex.png", {}, {}, {}})) << "name taken";
    EXPECT_FALSE(rux::LoadImage(scene, {1, "", "tex.png", {}, {}, {}}));
    EXPECT_FALSE(rux::LoadImage(scene, {1, "ghost", "missing.png", {}, {}, {}}));
    // None of the failed loads (taken name, empty name, missing file) adds an object.
    EXPECT_EQ(scene.level.objects.size(), objects);
    EXPECT_TRUE(exact.UndoAllAndCompare());

    // Texture only: no object, no name needed; loading it twice is no fault.
    sf::Image image;
    image.create(2, 2, sf::Color::Green);
    // only.png is not an asset yet, so a real 2x2 image is written for LoadImage to read from
    // disk.
    ASSERT_TRUE(image.saveToFile(File("only.png").string()));
    EXPECT_TRUE(rux::LoadImage(scene, {2, "", "only.png", {}, {}, {}}));
    EXPECT_TRUE(rux::LoadImage(scene, {2, "", "only.png", {}, {}, {}}));
    EXPECT_EQ(scene.level.assets.at("only.png").type, ObjectType::Texture);
    // After the undo, only the fixture's main camera is left, and mode 2 adds no object.
    EXPECT_EQ(scene.level.objects.size(), 1u);
}

TEST_F(Dialogs, TileMapAndParticleFilesLoadAndRoundTrip) {
    // A 16x16-tile map of 4x3 tiles, with tile (2,1) set to 9 so the round trip can be checked.
    ASSERT_TRUE(rux::AddItemToScene(scene, {1, "ground", "tex.png", {16, 16}, {4, 3}}));
    scene.level.objects.at("ground").tileMap->setTile(2, 1, 9);
    ASSERT_TRUE(rux::AddItemToScene(scene, {2, "smoke", ""}));
    scene.level.objects.at("smoke").particleSystem->lifetime = 7.5f;
    scene.MirrorToReference("ground");
    scene.MirrorToReference("smoke");

    std::string error;
    // Export adds the extension for the object's kind (.tlm for a tile map, .psy for particles)
    // and returns the path it wrote.
    EXPECT_EQ(rux::ExportObjectToFile(scene.level.objects.at("ground"), File("ground").string(), error), File("ground.tlm"))
        << error;
    EXPECT_EQ(rux::ExportObjectToFile(scene.level.objects.at("smoke"), File("smoke").string(), error), File("smoke.psy"))
        << error;
    // An empty path means failure: a camera cannot be exported, and a missing directory cannot be
    // written to.
    EXPECT_TRUE(rux::ExportObjectToFile(scene.level.objects.at("[Main Camera]"), File("cam").string(), error).empty());
    EXPECT_TRUE(rux::ExportObjectToFile(scene.level.objects.at("ground"), File("no/such/dir/x").string(), error).empty());

    error.clear();
    // Loading makes a new object under the given name at the given position, with the file's
    // contents.
    ASSERT_TRUE(rux::LoadTileMapFile(scene, "copy", File("ground.tlm"), {7, 8}, error));
    EXPECT_TRUE(error.empty()) << error;
    const rux::TileMap& copy = *scene.level.objects.at("copy").tileMap;
    EXPECT_EQ(copy.count, sf::Vector2u(4, 3));
    EXPECT_EQ(copy.tiles[2][1], 9);
    EXPECT_EQ(scene.level.objects.at("copy").transformable->getPosition(), sf::Vector2f(7, 8));
    ASSERT_TRUE(rux::LoadParticleFile(scene, "puff", File("smoke.psy"), {1, 2}, error));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(scene.level.objects.at("puff").particleSystem->lifetime, 7.5f);
    EXPECT_TRUE(ReferenceInStep(scene));

    // A bad file still gives the object, with default contents and a reason.
    rux_test::WriteText(File("bad.tlm"), "TLM001\x01");
    // Loading still succeeds and creates "bad" with default contents, but error explains what went
    // wrong.
    ASSERT_TRUE(rux::LoadTileMapFile(scene, "bad", File("bad.tlm"), {}, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    // "puff" already exists from the earlier load, so the call fails even though the file is good.
    EXPECT_FALSE(rux::LoadParticleFile(scene, "puff", File("smoke.psy"), {}, error)) << "name taken";
}

TEST_F(Dialogs, ImportTileMapIntoTheSelectionIsUndoable) {
    // Source map 6x2 with tile (5,1) = 3, exported so it can be imported into a different map.
    ASSERT_TRUE(rux::AddItemToScene(scene, {1, "src", "tex.png", {16, 16}, {6, 2}}));
    scene.level.objects.at("src").tileMap->setTile(5, 1, 3);
    scene.MirrorToReference("src");
    std::string error;
    ASSERT_FALSE(rux::ExportObjectToFile(scene.level.objects.at("src"), File("src.tlm").string(), error).empty());
    ASSERT_TRUE(rux::AddItemToScene(scene, {1, "dst", "tex.png", {16, 16}, {2, 2}}));  // selects "dst"

    rux_test::UndoExact exact(scene);
    // Replaces the selected tile map's size and tiles with the file's, as one undoable change.
    ASSERT_TRUE(rux::ImportTileMapInto(scene, File("src.tlm"), error)) << error;
    EXPECT_EQ(scene.level.objects.at("dst").tileMap->count, sf::Vector2u(6, 2));
    EXPECT_EQ(scene.level.objects.at("dst").tileMap->tiles[5][1], 3);
    EXPECT_TRUE(ReferenceInStep(scene));
    // A missing file fails and leaves the imported map as it was.
    EXPECT_FALSE(rux::ImportTileMapInto(scene, File("missing.tlm"), error));
    EXPECT_EQ(scene.level.objects.at("dst").tileMap->count, sf::Vector2u(6, 2));
    EXPECT_TRUE(exact.UndoAllAndCompare());

    // Import needs a selected tile map: with no selection, or with a sprite selected, it fails.
    scene.DeselectAll();
    EXPECT_FALSE(rux::ImportTileMapInto(scene, File("src.tlm"), error));
    AddSprite("sprite");
    scene.SelectObject("sprite");
    EXPECT_FALSE(rux::ImportTileMapInto(scene, File("src.tlm"), error));
}

TEST_F(Dialogs, FindChoosesObjectsAndAssets) {
    AddSprite("hero", {100, 50});
    scene.SelectObject("hero");
    // A found object is selected and its world centre is returned. The expected value adds the
    // object's position (100, 50) to the centre of the box from getBB.
    const auto centre = rux::ChooseFindCandidate(scene, {ObjectType::Sprite, "hero"});
    ASSERT_TRUE(centre);
    const sf::FloatRect box = rux::Scene::getBB(scene.level.objects.at("hero"));
    EXPECT_EQ(*centre, sf::Vector2f(100 + box.left + box.width / 2, 50 + box.top + box.height / 2));
    EXPECT_TRUE(scene.IsSelected(scene.level.objects.at("hero"))) << "chosen, not toggled off";
    ASSERT_EQ(scene.state.selection.size(), 1u);

    // Choosing an asset selects its name in place of the object but gives no position to centre
    // on.
    EXPECT_FALSE(rux::ChooseFindCandidate(scene, {ObjectType::Texture, "tex.png"}));
    ASSERT_EQ(scene.state.selection.size(), 1u);
    EXPECT_EQ(scene.state.selection[0].first, "tex.png");
    EXPECT_FALSE(scene.IsSelected(scene.level.objects.at("hero")));

    // Neither a camera (which has no transformable) nor a missing name gives a position, and
    // afterwards the selection is empty.
    EXPECT_FALSE(rux::ChooseFindCandidate(scene, {ObjectType::Camera, "[Main Camera]"})) << "no transformable";
    EXPECT_FALSE(rux::ChooseFindCandidate(scene, {ObjectType::Sprite, "gone"}));
    EXPECT_TRUE(scene.state.selection.empty());
}
