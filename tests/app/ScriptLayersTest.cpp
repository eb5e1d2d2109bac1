// Scripts and layers: the functions read and change the table and move objects between
// layers, and one undo takes a whole run back to the byte.
#include "app/scripting/ScriptRunner.hpp"
#include "script/ScriptFixture.hpp"

using namespace rux_test;

namespace {

// Gives each test a ScriptRunner bound to the fixture's scene, so the checks read the same scene
// the scripts changed.
class ScriptLayers : public ScriptTest {
protected:
    // The base class is built before this member, so the scene already exists when the runner
    // takes it.
    rux::ScriptRunner runner{scene};
};

// The asserts run inside the script, so a failed one only shows up as a log line, and the empty
// log is what proves them. The expected list 3, 0, -1 includes z 0 although the script never adds
// it, and layer 7, never added, still has a name.
TEST_F(ScriptLayers, ARunOfLayerChangesUndoesAsOneGroup) {
    const std::string before = SceneImage(scene);
    runner.Run(R"(function main()
        rux_lay_add(3, 'Front')
        rux_lay_set(3, 'opacity', 0.25) rux_lay_set(3, 'tint', 255, 128, 0, 200)
        rux_lay_set(3, 'offset', 4, -2) rux_lay_set(-1, 'visible', false) rux_lay_set(-1, 'locked', true)
        rux_set_lay('s', 'Front') rux_set_lay('x', -1)
        rux_lay_ren(-1, 'Back')
        local a, b, c = rux_lay_list()
        assert(a == 3 and b == 0 and c == -1, tostring(a) .. tostring(b) .. tostring(c))
        assert(rux_lay_name(-1) == 'Back' and rux_lay_name(7) == 'Layer 7')
        assert(rux_lay_get(3, 'opacity') == 0.25 and rux_lay_get(-1, 'locked') == true)
        local x, y = rux_lay_get(3, 'offset')
        assert(x == 4 and y == -2)
    end)", "layers");
    EXPECT_EQ(runner.log(), "");
    EXPECT_EQ(object("s").zOrder, 3);
    EXPECT_EQ(object("x").zOrder, -1);
    const rux::LayerSettings& front = scene.level.layers.byZ.at(3);
    EXPECT_EQ(front.name, "Front");
    EXPECT_EQ(front.tint, sf::Color(255, 128, 0, 200));
    EXPECT_FALSE(scene.level.layers.byZ.at(-1).visible);
    EXPECT_TRUE(ReferenceInStep(scene));
    scene.undo.Undo(scene);
    EXPECT_TRUE(SameBytes(before, SceneImage(scene)));
    // The table is empty after undo, so layer -1, created only by rux_lay_set, is taken back as
    // well.
    EXPECT_TRUE(scene.level.layers.empty());
    EXPECT_TRUE(ReferenceInStep(scene));
}

// Each body fails on its own: z 200, the unknown property 'colour', a layer name that does not
// exist, and a second add at the same z.
TEST_F(ScriptLayers, BadArgumentsFailTheCallWithAMessage) {
    for (const char* body : {"rux_lay_add(200, 'x')", "rux_lay_set(0, 'colour', 1)", "rux_set_lay('s', 'Nowhere')",
                             "rux_lay_add(0, 'A') rux_lay_add(0, 'B')"}) {
        const ScriptRun run = RunMain(body);
        EXPECT_FALSE(run.ok()) << body;
        EXPECT_NE(run.err, "") << body;
    }
}

} // namespace
