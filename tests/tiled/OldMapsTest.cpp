// Maps as older Tiled versions wrote them (tests/tiled/old-maps, format 1.0): tile counts left
// to the image, colour keys, tile offsets and tiles larger than the grid, and an export that
// gives back the map's grid. Their pictures against Tiled are in compare.sh.
#include "tiled/TiledExport.hpp"
#include "tiled/TiledProject.hpp"
#include "tiled/TiledReader.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <algorithm>

namespace {

namespace fs = std::filesystem;

const fs::path c_oldMaps = fs::path(RUX_SOURCE_DIR) / "tests" / "tiled" / "old-maps";

class OldMaps : public ::testing::Test {
protected:
    void SetUp() override {
        rux::Graphics::setHeadless(true);
        dir = fs::absolute(std::string("old-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    // Imports old-maps/NAME.tmx as the project dir/NAME.
    void Import(const std::string& name) {
        const auto side = [](const rux::Level&) { return std::string("#1.0"); };
        ASSERT_TRUE(tiled::ImportProject(c_oldMaps / (name + ".tmx"), dir / name, "", side, report, error)) << error;
        ASSERT_TRUE(level.loadFromFile(dir / (name + ".rux"))) << level.getLoadError();
    }

    bool Reported(const std::string& words) const {
        return std::any_of(report.begin(), report.end(), [&](const std::string& l) { return l.find(words) != std::string::npos; });
    }

    fs::path dir;
    std::vector<std::string> report;
    std::string error;
    rux::Level level;
};

TEST_F(OldMaps, TileCountsComeFromTheImage) {
    // Declared image sizes give the counts already: whole tiles only, the margin taken off once.
    tiled::Map map;
    ASSERT_TRUE(tiled::LoadMap(c_oldMaps / "keyed.tmx", map, error)) << error;
    ASSERT_EQ(map.tilesets.size(), 2u);
    EXPECT_EQ(map.tilesets[0].tileCount, 9u);
    EXPECT_EQ(map.tilesets[0].columns, 3u);
    EXPECT_EQ(map.tilesets[1].tileCount, 4u);
    EXPECT_EQ(map.tilesets[1].columns, 2u);
    // Undeclared ones are measured by the import: every cell and object finds its tile.
    for (const char* name : {"keyed", "offset", "objects"}) {
        SCOPED_TRACE(name);
        report.clear();
        Import(name);
        EXPECT_FALSE(Reported("beyond tileset"));
        EXPECT_FALSE(Reported("does not hold"));
        EXPECT_FALSE(Reported("no tileset holds"));
    }
    // The last row of the ground atlas, and the walls' second column past the one-sided margin.
    const rux::TileMap& bottom = *level.objects.at("0000 Bottom [ground]").tileMap;
    EXPECT_EQ(bottom.tiles[0][1], 8);
    const rux::TileMap& walls = *level.objects.at("0001 Walls [walls]").tileMap;
    EXPECT_EQ(walls.tiles[5][0], 1);
    EXPECT_EQ(walls.count, sf::Vector2u(8, 6));
}

TEST_F(OldMaps, ColourKeysAreTransparentInTheProjectsCopy) {
    Import("keyed");
    // The atlases the project holds, as games load them: the key is gone, other pixels stay.
    for (const char* file : {"images/ground-tiles.png", "images/walls-tiles.png"}) {
        sf::Image image;
        ASSERT_TRUE(image.loadFromFile((dir / "keyed" / file).string())) << file;
        const sf::Vector2u size = image.getSize();
        std::size_t keyed = 0, clear = 0;
        for (unsigned y = 0; y < size.y; ++y)
            for (unsigned x = 0; x < size.x; ++x) {
                const sf::Color c = image.getPixel(x, y);
                keyed += c.r == 255 && c.g == 0 && c.b == 255 && c.a != 0;
                clear += c.a == 0;
            }
        EXPECT_EQ(keyed, 0u) << file;
        EXPECT_GT(clear, 0u) << file;
        EXPECT_LT(clear, std::size_t(size.x) * size.y / 2) << file;
    }
    // Cut free of the one-sided margin: two columns of 24 pixels, 1 apart.
    sf::Image walls;
    ASSERT_TRUE(walls.loadFromFile((dir / "keyed" / "images" / "walls-tiles.png").string()));
    EXPECT_EQ(walls.getSize(), sf::Vector2u(50, 50));
    EXPECT_EQ(walls.getPixel(0, 0), sf::Color::White); // the first tile's corner mark
}

TEST_F(OldMaps, TileOffsetsMoveTilesLayersAndObjects) {
    Import("offset");
    // Grid-sized tiles: the whole tile map moves by the offset.
    EXPECT_EQ(level.objects.at("0000 Floor [small]").tileMap->getPosition(), sf::Vector2f(4, -6));
    // Tiles twice the grid's size stand on the cell's bottom-left corner, then move by the offset.
    const sf::Sprite& tree = *level.objects.at("0001.00001.00000 Trees").sprite;
    EXPECT_EQ(tree.getGlobalBounds(), sf::FloatRect(-32, 0, 64, 64));
    const sf::Sprite& flipped = *level.objects.at("0001.00003.00005 Trees").sprite;
    EXPECT_EQ(flipped.getGlobalBounds(), sf::FloatRect(128, 64, 64, 64));
    // Tile objects, with their tile's size when they give none (the origin leans a hair).
    const sf::FloatRect object = level.objects.at("0002.00002 object 1").sprite->getGlobalBounds();
    EXPECT_NEAR(object.left, 64, 0.01f);
    EXPECT_NEAR(object.top, 96, 0.01f);
    EXPECT_EQ(object.width, 64);
    // Scaled, the offset scales with the object: half of -32.
    const sf::FloatRect half = level.objects.at("0002.00000 object 2").sprite->getGlobalBounds();
    EXPECT_NEAR(half.left, 200 - 16, 0.01f);
    EXPECT_NEAR(half.top, 100 - 32, 0.01f);
    EXPECT_EQ(half.width, 32);
}

TEST_F(OldMaps, AnUnchangedMapGoesOutWithItsGrid) {
    for (const char* name : {"keyed", "offset", "objects"}) {
        SCOPED_TRACE(name);
        tiled::Map original;
        ASSERT_TRUE(tiled::LoadMap(c_oldMaps / (std::string(name) + ".tmx"), original, error)) << error;
        Import(name);
        for (const char* form : {".tmx", ".tmj"}) {
            const fs::path out = dir / (std::string(name) + "-out" + form);
            ASSERT_TRUE(tiled::ExportProject(dir / (std::string(name) + ".rux"), out, report, error)) << error;
            tiled::Map back;
            ASSERT_TRUE(tiled::LoadMap(out, back, error)) << error;
            EXPECT_EQ(back.size, original.size) << form;
            EXPECT_EQ(back.tileSize, original.tileSize) << form;
        }
    }
}

TEST_F(OldMaps, ALevelMadeInRuxGetsTheSmallestMapThatCoversIt) {
    fs::create_directories(dir);
    sf::Image image;
    image.create(20, 28, sf::Color::Red);
    ASSERT_TRUE(image.saveToFile((dir / "crate.png").string()));
    rux::Level made;
    rux::Level::AssetObject& crate = made.assets["crate.png"];
    crate.type = rux::ObjectType::Texture;
    crate.path = "crate.png";
    rux::Level::Object& o = made.objects["crate"];
    o.sprite = std::make_unique<sf::Sprite>();
    o.sprite->setTextureRect({0, 0, 20, 28});
    o.sprite->setPosition(100, 50);
    o.transformable = o.sprite.get();
    o.texture = &crate;
    o.type = rux::ObjectType::Sprite;
    o.color = {1, 1, 1, 1};
    tiled::ExportFiles files;
    ASSERT_TRUE(tiled::ExportLevel(made, dir, dir / "made.tmx", files, error)) << error;
    ASSERT_TRUE(tiled::WriteExportFiles(files, error)) << error;
    tiled::Map back;
    ASSERT_TRUE(tiled::LoadMap(dir / "made.tmx", back, error)) << error;
    EXPECT_EQ(back.tileSize, sf::Vector2u(32, 32));
    EXPECT_EQ(back.size, sf::Vector2u(4, 3)); // to x 120 and y 78
}

} // namespace
