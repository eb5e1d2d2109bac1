// Scripts in the editor: the log, one undo group per run (to the byte), and repetition.
#include "app/scripting/ScriptRunner.hpp"
#include "script/ScriptFixture.hpp"

#include <chrono>
#include <regex>
#include <thread>

using namespace rux_test;

namespace {

class Runner : public ScriptTest {
protected:
    // The base SetUp runs first so that object "s" exists. The color is then set directly rather
    // than through a script, and MirrorToReference follows that edit so the later ReferenceInStep
    // checks start out in step.
    void SetUp() override {
        ScriptTest::SetUp();
        // Not a whole byte: undo must give back the float itself.
        scene.level.objects.at("s").color = {0.3f, 0.6f, 0.9f, 1.f};
        scene.MirrorToReference("s");
    }

    rux::ScriptRunner runner{scene};
};

// Every kind of change a script can make, on every kind of object, plus adding and deleting.
const char* const c_everything = R"(function main()
    rux_set_pos('s', 10, 20) rux_set_rot('s', 33) rux_set_scl('s', 2, 2) rux_set_org('s', 1, 1)
    rux_set_col('s', 1, 2, 3, 4) rux_set_zor('s', -7) rux_set_vis('s', 0) rux_set_bld('s', 0)
    rux_set_tex('s', 'other.png') rux_spr_stxr('s', 1, 1, 4, 4)
    rux_tmp_scnt('t', 7, 3) rux_tmp_stid('t', 6, 2, 9) rux_tmp_stsz('t', 3, 3) rux_tmp_stgp('t', 1, 1)
    rux_tmp_stts('t', 8, 8) rux_set_tex('t', 'other.png')
    rux_txt_sstr('x', 'changed') rux_txt_schs('x', 12) rux_txt_ssty('x', 3) rux_txt_slns('x', 2)
    rux_txt_slts('x', 3)
    rux_vxo_resz('v', 5) rux_vxo_spos('v', 4, 9, 9) rux_vxo_scol('v', 0, 1, 2, 3, 4) rux_vxo_sprt('v', 1)
    rux_vxo_sbuf('v', 0) rux_set_tex('v', 'tex.png')
    rux_set_pos('p', 5, 5) rux_del('p')
    rux_add('n', 'tex.png', RUX_Sprite) rux_set_pos('n', 1, 1)
    rux_add('w', '', RUX_VertexObject) rux_vxo_push('w') rux_del('w')
end)";

// The run makes more than 20 undo steps, yet one Undo brings the count back to exactly `steps`,
// which shows the whole run is one group. A run without repeat leaves the runner disarmed.
TEST_F(Runner, OneUndoTakesBackAWholeRunToTheByteAndRedoBringsItBack) {
    const std::string before = SceneImage(scene);
    const std::int32_t steps = scene.undo.getUndoStepCount();
    runner.Run(c_everything, "all");
    EXPECT_EQ(runner.log(), "");
    EXPECT_FALSE(runner.armed());
    EXPECT_GT(scene.undo.getUndoStepCount(), steps + 20);
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_FALSE(scene.level.objects.count("p"));

    // Kept so that Redo can be compared with the state the run left.
    const std::string after = SceneImage(scene);

    scene.undo.Undo(scene);
    EXPECT_EQ(scene.undo.getUndoStepCount(), steps);
    EXPECT_TRUE(SameBytes(before, SceneImage(scene)));
    EXPECT_TRUE(ReferenceInStep(scene));
    // Redo brings the whole run back, and undo takes it away again.
    scene.undo.Redo(scene);
    EXPECT_TRUE(SameBytes(after, SceneImage(scene)));
    scene.undo.Undo(scene);
    EXPECT_TRUE(SameBytes(before, SceneImage(scene)));
    EXPECT_TRUE(ReferenceInStep(scene));
}

// A run's tile step holds the cells the functions noted; a map shrunk and grown back to its
// size has lost cells anywhere, and the step must hold those too.
TEST_F(Runner, TileCellsOfARunUndoAndRedoToTheByte) {
    const std::string before = SceneImage(scene);
    // The first body notes single cells, a flag and a terrain brush. The second shrinks the map to
    // 1x1 and grows it to 2x4, so the cells lost in the shrink must come back from the step. Each
    // pass ends with an undo, so both start from `before`.
    for (const std::string body : {"rux_tmp_stid('t', 1, 3, 7) rux_tmp_sflg('t', 0, 0, 5) "
                                   "rux_tmp_terrain('t', 1, 1, 'corner16', true)",
                                   "rux_tmp_scnt('t', 1, 1) rux_tmp_scnt('t', 2, 4) rux_tmp_stid('t', 0, 3, 2)"}) {
        runner.Run("function main() " + body + " end", "cells");
        EXPECT_EQ(runner.log(), "");
        EXPECT_TRUE(ReferenceInStep(scene)) << body;
        const std::string after = SceneImage(scene);
        // Without a real change, byte equality after the undo would prove nothing.
        EXPECT_FALSE(SameBytes(before, after)) << body;
        scene.undo.Undo(scene);
        EXPECT_TRUE(SameBytes(before, SceneImage(scene))) << body;
        scene.undo.Redo(scene);
        EXPECT_TRUE(SameBytes(after, SceneImage(scene))) << body;
        scene.undo.Undo(scene);
        EXPECT_TRUE(ReferenceInStep(scene)) << body;
    }
}

// While repeating, Frame runs the script again with no new undo steps. Disarm then records the
// result: one step for the rotation and one for the tiles. rux_time grows between frames, so the
// rotation can only rise.
TEST_F(Runner, RepeatedScriptIsOneGroupWhenDisarmed) {
    const std::string before = SceneImage(scene);
    const std::int32_t steps = scene.undo.getUndoStepCount();
    runner.SetRepeat(true);
    runner.Run("function main() rux_set_rot('s', rux_time() * 90 + 1) rux_tmp_scnt('t', 2, 2) end", "spin");
    ASSERT_TRUE(runner.repeating());
    const float first = scene.level.objects.at("s").transformable->getRotation();
    for (int frame = 0; frame < 3; ++frame) runner.Frame();
    EXPECT_EQ(scene.undo.getUndoStepCount(), steps);
    EXPECT_GE(scene.level.objects.at("s").transformable->getRotation(), first);

    runner.Disarm();
    EXPECT_FALSE(runner.repeating());
    // Disarm stops the current repetition but leaves the repeat setting on.
    EXPECT_TRUE(runner.repeat());
    EXPECT_EQ(scene.undo.getUndoStepCount(), steps + 2); // rotation and tiles
    scene.undo.Undo(scene);
    EXPECT_TRUE(SameBytes(before, SceneImage(scene)));
}

// An error disarms the runner even with repeat set. The log entry starts with a bracketed time
// that has six decimals, then the API's message, then the runtime error with the chunk name and
// line.
TEST_F(Runner, ErrorOutputDisarmsAndGoesToTheLogNewestFirst) {
    runner.SetRepeat(true);
    runner.Run("function main() rux_set_pos('s', 1, 1) rux_set_pos('nope', 1, 1) end", "a");
    EXPECT_FALSE(runner.armed());
    // The API's own line, then where the script stopped.
    EXPECT_TRUE(std::regex_match(runner.log(),
                                 std::regex(R"(\[\d+\.\d{6}\] Cannot find nope!\nRuntime error: a:1: Cannot find nope!\n)")))
        << runner.log();
    EXPECT_EQ(runner.failure().line, 1);
    EXPECT_EQ(runner.failureCount(), 1);
    // The first ']' in the log belongs to the new load error, so the newest entry comes first, and
    // the older message is still further down.
    runner.Run("syntax error here", "b");
    EXPECT_EQ(runner.log().find("] Error executing Lua code: b:1:"), runner.log().find(']'));
    EXPECT_NE(runner.log().find("Cannot find nope!\n"), std::string::npos);
    // What the failed run changed stays changed, and is on record.
    EXPECT_EQ(scene.level.objects.at("s").transformable->getPosition(), sf::Vector2f(1, 1));
    EXPECT_TRUE(ReferenceInStep(scene));
}

// An error inside main is as much a failure as a load error: it is logged with the script's
// name and line, kept for the window that ran it, and a repeated script stops at it, once.
TEST_F(Runner, ErrorsInsideMainAreLoggedWithTheirLineAndStopTheRepetition) {
    struct Case {
        const char* name;
        const char* script;
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"bad argument", "function main()\n  rux_set_vis('s', true)\nend", 2, "m:2: bad argument #2 to 'rux_set_vis'"},
        {"typo", "function main()\n  local x = 1\n  rux_set_poss('s', 1, 1)\nend", 3, "m:3: attempt to call a nil value"},
        {"sandbox", "function main()\n\n  os.exit()\nend", 3, "m:3: Access to OS functions is disabled"},
        {"api failure", "function main()\n  rux_set_pos('nope', 1, 1)\nend", 2, "m:2: Cannot find nope!"},
        {"syntax", "function main(\nend", 2, "m:2:"},
    };
    // Clearing the log keeps each find to this case alone, and repeat is off so the failure simply
    // ends the run. Stdout is captured to swallow the runner's printing, and "editor 1" passed to
    // Run comes back as the failure's owner.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        runner.ClearLog();
        runner.SetRepeat(false);
        ::testing::internal::CaptureStdout();
        runner.Run(c.script, "m", {}, "editor 1");
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(runner.failure().owner, "editor 1");
        EXPECT_EQ(runner.failure().line, c.line);
        // rfind from position 0 returning 0 is a prefix test on the message.
        EXPECT_EQ(runner.failure().message.rfind(c.message, 0), 0u) << runner.failure().message;
        EXPECT_NE(runner.log().find(c.message), std::string::npos) << runner.log();
    }

    // A script that fails only after a while: it repeats until then, stops, and says so once.
    runner.ClearLog();
    runner.SetRepeat(true);
    const int before = runner.failureCount();
    ::testing::internal::CaptureStdout();
    // Early on rux_time is below 0.05, so the first run succeeds and the runner stays armed until
    // a later frame fails.
    runner.Run("function main()\n  if rux_time() > 0.05 then rux_set_vis('s', true) end\nend", "later");
    EXPECT_TRUE(runner.armed());
    // At least 2 ms a frame for up to 200 frames lets rux_time pass 0.05. The loop ends as soon as
    // the runner disarms.
    for (int frame = 0; frame < 200 && runner.armed(); ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        runner.Frame();
    }
    for (int frame = 0; frame < 3; ++frame) runner.Frame();
    ::testing::internal::GetCapturedStdout();
    EXPECT_FALSE(runner.armed());
    EXPECT_EQ(runner.failureCount(), before + 1);
    const std::string log = runner.log();
    EXPECT_NE(log.find("Runtime error: later:2: bad argument #2"), std::string::npos) << log;
    // The stop message sits right after the "] " of the first timestamp, so it is the newest entry
    // and came after the runtime error.
    EXPECT_EQ(log.find("Repeating stopped after an error."), log.find(']') + 2) << log;
    EXPECT_EQ(log.find("Repeating stopped"), log.rfind("Repeating stopped"));
}

// Each Frame calls the callback to get the current text. Returning false stops the repetition, as
// the second Frame shows.
TEST_F(Runner, RepeatFollowsTheTextSourceAndStopsWhenItIsGone) {
    runner.SetRepeat(true);
    std::string text = "function main() rux_set_pos('s', 1, 0) end";
    bool open = true;
    runner.Run(text, "w", [&](std::string& now) {
        now = text;
        return open;
    });
    text = "function main() rux_set_pos('s', 2, 0) end";
    runner.Frame();
    EXPECT_EQ(scene.level.objects.at("s").transformable->getPosition().x, 2.f);
    open = false;
    runner.Frame();
    EXPECT_FALSE(runner.armed());
    // SetRepeat(false) is what clears the setting that the disarm left on.
    runner.SetRepeat(false);
    EXPECT_FALSE(runner.repeat());
}

// The first frame adds "n". The next frame's rux_add fails because "n" already exists, which
// disarms the runner, and one undo removes "n" together with its position.
TEST_F(Runner, RepeatedAddStopsAtTheSecondFrameAndUndoesCleanly) {
    const std::string before = SceneImage(scene);
    runner.SetRepeat(true);
    runner.Run("function main() rux_add('n', 'tex.png', RUX_Sprite) rux_set_pos('n', rux_time(), 0) end", "add");
    EXPECT_TRUE(runner.armed());
    runner.Frame();
    EXPECT_FALSE(runner.armed());
    EXPECT_NE(runner.log().find("Object n already exists!"), std::string::npos);
    scene.undo.Undo(scene);
    EXPECT_TRUE(SameBytes(before, SceneImage(scene)));
}

// A two-tenths-of-a-second limit ends the endless loop, and the log line follows a timestamp's
// closing bracket.
TEST_F(Runner, TimeLimitEndsTheRunWithALogLine) {
    runner.limits.seconds = 0.2;
    runner.Run("function main() while true do end end", "loop");
    EXPECT_NE(runner.log().find("] Script timed out\n"), std::string::npos) << runner.log();
}

} // namespace
