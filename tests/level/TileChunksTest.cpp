// Tile maps are drawn by chunks, only those in view: the pixels must be those of one plain
// vertex array holding the whole map, for every size, view and transform, and the geometry
// must follow the view.
#include "Helpers.hpp"
#include "level/TileChunks.hpp"
#include "support/TileMapImage.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Graphics/Shader.hpp>
#include <gtest/gtest.h>
#include <algorithm>
#include <functional>
#include <memory>

using rux::TileChunks;
using rux::TileMap;
using namespace testing_rux;

namespace {

// Snapshots the TileChunks counters when it is built; each Now method returns the change since
// then, so a check counts only the work of the calls that follow it. live is signed because
// dropped chunks can bring it below the snapshot.
struct Delta {
    std::int64_t live = TileChunks::stats().live;
    std::uint64_t builds = TileChunks::stats().builds;
    std::uint64_t refreshes = TileChunks::stats().tileRefreshes;
    std::uint64_t unkept = TileChunks::stats().unkept;
    std::int64_t liveNow() const { return TileChunks::stats().live - live; }
    std::uint64_t buildsNow() const { return TileChunks::stats().builds - builds; }
    std::uint64_t refreshesNow() const { return TileChunks::stats().tileRefreshes - refreshes; }
    std::uint64_t unkeptNow() const { return TileChunks::stats().unkept - unkept; }
};

// sf::View turns about its centre, so a rotated view still looks at the middle of `area`.
sf::View ViewOf(sf::FloatRect area, float rotation = 0.f) {
    sf::View v(area);
    v.setRotation(rotation);
    return v;
}

} // namespace

// Every size is crossed with every transform, with and without vertex buffers, and seen through
// five views. With chunks of 64 tiles a side, 70 x 50 ends in partial chunks and 200 x 130 needs 4
// x 3 of them.
TEST(TileChunks, ChunkedDrawingMatchesOneArrayForEveryMapViewAndTransform) {
    TileTarget target;
    ASSERT_TRUE(target.ok);
    const sf::Texture atlas = PatternAtlas();
    const sf::Vector2u sizes[] = {{1, 1}, {64, 64}, {70, 50}, {200, 130}};
    struct MapTransform {
        const char* name;
        std::function<void(TileMap&)> apply;
    };
    const MapTransform transforms[] = {
        {"plain", [](TileMap&) {}},
        {"moved, turned, scaled and mirrored",
         [](TileMap& m) {
             m.setPosition(40.f, -15.f);
             m.setOrigin(20.f, 10.f);
             m.setRotation(23.f);
             m.setScale(-0.8f, 1.3f);
         }},
    };
    for (const sf::Vector2u size : sizes)
        for (const auto& transform : transforms)
            for (const bool gpu : {true, false}) {
                TileMap map = PatternMap(atlas, size);
                transform.apply(map);
                // The map's bounding box in world units after its transform, which aims the views
                // below at the map wherever the transform put it.
                const sf::FloatRect whole = map.getTransform().transformRect(
                    {0.f, 0.f, float(size.x * map.tileSize.x), float(size.y * map.tileSize.y)});
                const sf::Vector2f middle(whole.left + whole.width / 2, whole.top + whole.height / 2);
                // Scales the 160 x 120 view until it holds the whole box with a tenth to spare; a
                // 320 x 120 box gives max(2, 1) * 1.1 = 2.2, so a 352 x 264 view.
                const float zoomOut = std::max(whole.width / 160.f, whole.height / 120.f) * 1.1f;
                const struct {
                    const char* name;
                    sf::View view;
                } views[] = {
                    {"corner", ViewOf({0.f, 0.f, 160.f, 120.f})},
                    {"middle", ViewOf({middle.x - 80.f, middle.y - 60.f, 160.f, 120.f})},
                    {"rotated", ViewOf({middle.x - 50.f, middle.y - 90.f, 160.f, 120.f}, 37.f)},
                    {"whole map", ViewOf({middle.x - 80.f * zoomOut, middle.y - 60.f * zoomOut, 160.f * zoomOut,
                                          120.f * zoomOut})},
                    {"zoomed in, right half of the target", [&] {
                         // A 20 x 30 area drawn over half the target, so each tile is strongly
                         // magnified and the viewport offset is exercised.
                         sf::View v({middle.x, middle.y}, {20.f, 30.f});
                         v.setViewport({0.5f, 0.f, 0.5f, 1.f});
                         return v;
                     }()},
                };
                // Made once per pass and kept to the end of the loop body, so all five views of a
                // non-GPU pass render under it.
                std::unique_ptr<Headless> noBuffers;
                if (!gpu) noBuffers = std::make_unique<Headless>();
                for (const auto& v : views) {
                    SCOPED_TRACE(::testing::Message() << size.x << " x " << size.y << ", " << transform.name << ", "
                                                      << v.name << (gpu ? "" : ", no vertex buffers"));
                    ExpectSamePixels(target.render(v.view, map), target.renderReference(v.view, map));
                }
            }
}

TEST(TileChunks, OnlyChunksInViewAreBuiltAndUnseenOnesAreDropped) {
    TileTarget target;
    ASSERT_TRUE(target.ok);
    const sf::Texture atlas = PatternAtlas();
    TileMap map = PatternMap(atlas, {256, 256}); // 4 x 4 chunks
    map.tileSize = {1, 1};                       // a chunk is 64 x 64 units
    const Delta d;

    // A 100-unit view reaches into the second chunk on each axis (64..128), so chunks (0..1, 0..1)
    // are built: 4.
    target.render(ViewOf({0.f, 0.f, 100.f, 100.f}), map);
    EXPECT_EQ(d.buildsNow(), 4u); // chunks (0..1, 0..1)
    EXPECT_EQ(d.liveNow(), 4);
    target.render(ViewOf({0.f, 0.f, 100.f, 100.f}), map);
    EXPECT_EQ(d.buildsNow(), 4u) << "built once, then drawn as they are";

    // One draw more than c_keepDraws, all of them of 200..250, which lies only in chunk (3, 3)
    // (192..256). That chunk adds a fifth build, and the first four chunks, unseen for that long,
    // are dropped.
    for (std::uint32_t i = 0; i <= TileChunks::c_keepDraws; ++i) target.render(ViewOf({200.f, 200.f, 50.f, 50.f}), map);
    EXPECT_EQ(d.buildsNow(), 5u);
    EXPECT_EQ(d.liveNow(), 1) << "the first view's chunks are dropped, the one in view kept";

    // Zoomed out over more chunks than a map keeps: the budget is filled, the rest is drawn
    // from scratch each time, with the same pixels.
    const std::uint32_t budget = TileChunks::maxKept();
    // Restored right after the render, so the lowered budget ends with the render and only the
    // counter checks come after it.
    TileChunks::maxKept() = 3;
    const Delta over;
    const sf::View whole = ViewOf({0.f, 0.f, 256.f, 256.f});
    ExpectSamePixels(target.render(whole, map), target.renderReference(whole, map));
    TileChunks::maxKept() = budget;
    // The view covers all 16 chunks. Chunk (3, 3) is still kept, two builds fill the budget of 3,
    // and 16 - 1 - 2 = 13 are drawn without being kept.
    EXPECT_EQ(over.buildsNow(), 2u) << "two more beside the one kept from before";
    EXPECT_EQ(over.liveNow(), 2);
    EXPECT_EQ(over.unkeptNow(), 13u);

    // Flattened to a line: no pixel, nothing built.
    map.setScale(0.f, 1.f);
    // Taken after the scale is set, so only the flat render is counted.
    const Delta flat;
    target.render(ViewOf({0.f, 0.f, 100.f, 100.f}), map);
    EXPECT_EQ(flat.buildsNow(), 0u);
}

// A 50 x 50 view touches only chunk (0, 0) of the 4 x 4. A fragment-only shader builds that one,
// and an object marked with a vertex stage builds all 16.
TEST(TileChunks, LevelObjectsCullUnlessTheirShaderHasAVertexStage) {
    if (!sf::Shader::isAvailable()) GTEST_SKIP() << "no shaders";
    TileTarget target;
    ASSERT_TRUE(target.ok);
    const sf::Texture atlas = PatternAtlas();
    const char* vertex = "void main(){gl_Position=gl_ModelViewProjectionMatrix*gl_Vertex;"
                         "gl_TexCoord[0]=gl_TextureMatrix[0]*gl_MultiTexCoord0;gl_FrontColor=gl_Color;}";
    const char* fragment = "uniform sampler2D texture;void main(){gl_FragColor=gl_Color*texture2D(texture,gl_TexCoord[0].xy);}";
    // Only its address is used: pointing vertexShader at it is what marks an object as having a
    // vertex stage.
    const rux::Level::AssetObject vertexAsset;
    const struct {
        const char* name;
        bool vertexStage;
        std::uint64_t builds;
    } cases[] = {{"fragment shader", false, 1}, {"vertex and fragment shader", true, 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rux::Level::Object o;
        o.tileMap = std::make_unique<TileMap>(PatternMap(atlas, {256, 256}));
        o.tileMap->tileSize = {1, 1};
        o.transformable = o.tileMap.get();
        o.shader = std::make_unique<sf::Shader>();
        ASSERT_TRUE(c.vertexStage ? o.shader->loadFromMemory(vertex, fragment)
                                  : o.shader->loadFromMemory(fragment, sf::Shader::Fragment));
        // CurrentTexture binds whatever texture the draw uses, here the map's atlas.
        o.shader->setUniform("texture", sf::Shader::CurrentTexture);
        if (c.vertexStage) o.vertexShader = &vertexAsset;
        const Delta d;
        const ErrCapture quiet; // the test shaders take no u_mvp
        target.render(ViewOf({0.f, 0.f, 50.f, 50.f}), o);
        EXPECT_EQ(d.buildsNow(), c.builds);
    }
}

// 128 x 100 tiles of one unit make 2 x 2 chunks of 64, all inside the 160 x 120 view, and the
// first render builds all four. Each step then counts chunk builds and tile refreshes against its
// expectation.
TEST(TileChunks, ChangesRefreshOnlyWhatTheyTouch) {
    TileTarget target;
    ASSERT_TRUE(target.ok);
    const sf::Texture atlas = PatternAtlas();
    TileMap map = PatternMap(atlas, {128, 100}); // 2 x 2 chunks, all in view
    map.tileSize = {1, 1};
    const sf::View view = ViewOf({0.f, 0.f, 160.f, 120.f});
    target.render(view, map);

    struct Step {
        const char* name;
        std::function<void()> change;
        std::uint64_t builds, refreshes;
    };
    // Refreshes count distinct tiles: the tile set twice and its neighbour give 2, and (128, 0) is
    // past the 128 columns, so it gives 0. Colour and tile size rebuild all 4 chunks. At 2 x 1
    // units the map is 256 wide, and both columns of chunks still meet the view. 60 x 60 tiles fit
    // one chunk: 1 build.
    const Step steps[] = {
        {"one tile", [&] { map.setTile(100, 70, 9); }, 0, 1},
        {"the same tile twice and its neighbour",
         [&] {
             map.setTile(3, 4, 1);
             map.setTile(3, 4, 2);
             map.setTile(3, 5, 2);
         },
         0, 2},
        {"a tile outside the map", [&] { map.setTile(128, 0, 1); }, 0, 0},
        {"the colour of every vertex",
         [&] {
             map.color = sf::Color(200, 100, 50, 180);
             map.flags |= TileMap::Colors;
         },
         4, 0},
        {"the tile size",
         [&] {
             map.tileSize = {2, 1};
             map.flags |= TileMap::Positions;
         },
         4, 0},
        {"the map size",
         [&] {
             map.count = {60, 60};
             map.ResizeBuffer();
         },
         1, 0},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        const Delta d;
        s.change();
        const sf::Image drawn = target.render(view, map);
        EXPECT_EQ(d.buildsNow(), s.builds);
        EXPECT_EQ(d.refreshesNow(), s.refreshes);
        ExpectSamePixels(drawn, target.renderReference(view, map));
    }

    // A copy shares no geometry with its original.
    const TileMap copy = map;
    map.setTile(0, 0, 5);
    const Delta d;
    ExpectSamePixels(target.render(view, copy), target.renderReference(view, copy));
    EXPECT_EQ(d.buildsNow(), 1u);
}
