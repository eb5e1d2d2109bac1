// rux-level diff and merge on files: exit statuses, bad input, mixed versions.
#include "GitFixture.hpp"
#include "LevelImage.hpp"
#include "MergeFixtures.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"
#include <filesystem>
#include <fstream>

using namespace testing_rux;

namespace {

// Runs the merge tool in a folder of its own; m_dir, Tool and the captured outputs come from
// ToolFolder.
class RuxLevelMerge : public ToolFolder {
protected:
    void SetUp() override { MakeFolder("merge-tool-", "work"); }

    // A failed save fails the test with the library's own error text.
    void Save(const Level& level, const std::string& name) {
        std::string error;
        ASSERT_TRUE(level.saveToFile(m_dir / "work" / name, &error)) << error;
    }
    // Writes raw bytes, for files that are not valid levels.
    void Write(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir / "work" / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) { return Slurp(m_dir / "work" / name); }

};

// diff exits 0 with no output for equal levels, 1 with a listing for different ones, and 2 when an
// input cannot be read.
TEST_F(RuxLevelMerge, DiffSaysEqualDifferentOrUnreadable) {
    Save(Base(), "a.rux");
    Save(Base(), "same.rux");
    Save(Edited({Move("Hero", 1, 2), Paint(0, 0, 1, 1, 3)}), "b.rux");
    EXPECT_EQ(Tool("diff a.rux same.rux"), 0) << m_err;
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(Tool("diff a.rux b.rux"), 1) << m_err;
    EXPECT_NE(m_out.find("  position: 10, 10 -> 1, 2\n"), std::string::npos) << m_out;
    EXPECT_EQ(Tool("diff --json a.rux b.rux"), 1);
    EXPECT_EQ(m_out.rfind("{\"equal\":false,", 0), 0u) << m_out;
    EXPECT_NE(m_out.find("{\"field\":\"position\",\"before\":\"10, 10\",\"after\":\"1, 2\"}"), std::string::npos) << m_out;
    EXPECT_EQ(Tool("diff a.rux missing.rux"), 2);
    EXPECT_NE(m_err.find("missing.rux: no such file"), std::string::npos) << m_err;
}

// Unreadable, damaged or ambiguous inputs: a clear message, exit 2, nothing written.
TEST_F(RuxLevelMerge, BadInputWritesNothing) {
    Save(Base(), "base.rux");
    const std::string good = Read("base.rux");
    // Half of a valid file: the 8 x 8 Ground map needs 64 cells that are no longer there.
    Write("cut.rux", good.substr(0, good.size() / 2));
    Write("junk.rux", "not a level at all");
    Record twin;
    twin.name = "Twin";
    // Two records with the same name.
    Write("twins.rux", Image{"#1.7", {}, {twin, twin}}.bytes());
    const std::pair<const char*, const char*> cases[] = {
        {"cut.rux", "tile count 64 exceeds the data left"},
        {"junk.rux", "not a level file"},
        {"twins.rux", "object names used more than once"},
        {"absent.rux", "no such file"},
    };
    for (const auto& [bad, why] : cases) {
        SCOPED_TRACE(bad);
        // Each bad input stops the merge with exit 2, puts the file's name and the reason on
        // stderr, and leaves no output file.
        EXPECT_EQ(Tool(std::string("merge base.rux base.rux ") + bad + " -o out.rux"), 2);
        EXPECT_NE(m_err.find(std::string(bad) + ": " + why), std::string::npos) << m_err;
        EXPECT_FALSE(std::filesystem::exists(m_dir / "work/out.rux"));
        EXPECT_EQ(Tool(std::string("diff base.rux ") + bad), 2);
    }
    // The inputs themselves are never rewritten.
    EXPECT_EQ(Read("base.rux"), good);
}

// A base of the older version, and a side that needs the newest: the merge is written in the newest.
TEST_F(RuxLevelMerge, MixedVersionsMergeIntoTheNewestAndTheInputsStay) {
    // Without Door's property, every side but theirs fits the older format, #1.7. The version sits
    // at bytes 4..7 of the file.
    Level base = Base();
    base.objects.at("Door").properties.clear();
    Save(base, "base.rux");
    ASSERT_EQ(Read("base.rux").substr(4, 4), "#1.7");
    Level ours = Base();
    ours.objects.at("Door").properties.clear();
    ours.objects.at("Hero").transformable->setPosition(1, 1);
    Save(ours, "ours.rux");
    Level theirs = Base();
    theirs.objects.at("Door").properties.clear();
    Property("Door", "locked", 1)(theirs);
    Save(theirs, "theirs.rux");
    // All three inputs are compared byte for byte after the merge.
    const std::string before = Read("ours.rux") + Read("theirs.rux") + Read("base.rux");
    ASSERT_EQ(Tool("merge base.rux ours.rux theirs.rux -o out.rux"), 0) << m_err;
    EXPECT_EQ(Read("ours.rux") + Read("theirs.rux") + Read("base.rux"), before);
    // The merge holds theirs' property, so it is written as #1.8.
    ASSERT_EQ(Read("out.rux").substr(4, 4), "#1.8");
    Level merged;
    std::string error;
    ASSERT_TRUE(rux::LoadLevelForCompare(m_dir / "work/out.rux", merged, error)) << error;
    EXPECT_EQ(merged.objects.at("Hero").transformable->getPosition(), sf::Vector2f(1, 1));
    EXPECT_NE(merged.objects.at("Door").findProperty("locked"), nullptr);
    // A clean merge leaves no conflicts file beside the output.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "work/out.rux.conflicts"));
}

} // namespace
