#pragma once
// A small scene for scripts: a sprite "s" on the 32 x 16 texture, a 2 x 4 tile map "t" (ids
// 1 2 3 4 in column 0, 11 12 13 14 in column 1, colour 0.5, 1, 0, 1), a text
// "x", a vertex object "v" with three vertices and a particle system "p"; scripts run against
// it with their error stream and standard output collected.
#include "editor/SceneFixture.hpp"
#include "script/LuaScript.hpp"

#include <gtest/gtest.h>

#include <string>

namespace rux_test {

struct ScriptRun {
    rux::LuaScript::Result result;
    std::string err; // what the run wrote to sf::err()
    std::string out; // standard output
    bool ok() const { return result.outcome == rux::LuaScript::Outcome::Ok; }
};

inline ScriptRun RunLua(const std::string& text, rux::LuaScript::Limits limits = {}) {
    ScriptRun run;
    ErrCapture capture;
    ::testing::internal::CaptureStdout();
    {
        rux::LuaScript lua(limits);
        run.result = lua.script(text, "test");
    }
    run.out = ::testing::internal::GetCapturedStdout();
    run.err = capture.text();
    return run;
}

// `body` as the script's main.
inline ScriptRun RunMain(const std::string& body, rux::LuaScript::Limits limits = {}) {
    return RunLua("function main()\n" + body + "\nend\n", limits);
}

class ScriptTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ASSERT_TRUE(scene.AddAsset("other.png", rux::ObjectType::Texture));
        ASSERT_TRUE(scene.AddAsset("font.ttf", rux::ObjectType::Font));
        AddSprite("s");
        ASSERT_TRUE(scene.AddObject("t", texture(), rux::ObjectType::TileMap));
        rux::TileMap& map = *scene.level.objects.at("t").tileMap;
        map.count = {2, 4};
        map.ResizeBuffer();
        for (unsigned x = 0; x < 2; ++x)
            for (unsigned y = 0; y < 4; ++y) map.tiles[x][y] = static_cast<std::uint16_t>(10 * x + y + 1);
        scene.level.objects.at("t").color = {0.5f, 1.f, 0.f, 1.f};
        ASSERT_TRUE(scene.AddObject("x", scene.level.assets.at("font.ttf"), rux::ObjectType::Text));
        ASSERT_TRUE(scene.AddObjectNoTextures("v", rux::ObjectType::VertexObject));
        rux::VertexObject& vo = *scene.level.objects.at("v").vertexObject;
        vo.vertices.resize(3);
        for (std::size_t i = 0; i < 3; ++i)
            vo.vertices[i] = sf::Vertex({float(i), float(2 * i)}, sf::Color(10, 20, 30, 40), {5.f, 6.f});
        ASSERT_TRUE(scene.AddObjectNoTextures("p", rux::ObjectType::ParticleSystem));
        scene.MirrorAllToReference();
        rux::LuaScript::GetScene(&scene);
    }
    void TearDown() override { rux::LuaScript::ClearScene(&scene); }

    rux::Level::Object& object(const std::string& name) { return scene.level.objects.at(name); }
};

} // namespace rux_test
