// Levels in a real git repository: branches merged through the driver rux-level git-setup
// installs, as a team would.
#include "GitFixture.hpp"
#include "MergeFixtures.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"
#include <filesystem>

using namespace testing_rux;

namespace {

// Each test starts from a new repository with the level driver installed and a base level
// committed on main.
class LevelGit : public GitRepository {
protected:
    void SetUp() override {
        MakeRepository("git-");
        if (HasFatalFailure()) return;
        // Installs twice; the second run, inside the repository, must report that it is already
        // set up.
        ASSERT_EQ(Tool("git-setup"), 0) << m_err;
        ASSERT_EQ(Tool("git-setup ."), 0) << m_err;
        EXPECT_NE(m_out.find("already"), std::string::npos) << m_out;
        // The base is the common ancestor both branches edit.
        Commit(Base(), "base");
    }

    void Commit(const Level& level, const std::string& message) {
        std::string error;
        ASSERT_TRUE(level.saveToFile(m_dir / "repo/level.rux", &error)) << error;
        // The message sits inside single quotes in the shell command, so it must not contain one.
        ASSERT_EQ(Sh("git add -A && git commit -q -m '" + message + "'"), 0) << m_err;
    }

    // Two branches from the base, "a" with `a` and "b" with `b`; b merges a.
    int Merge(const std::vector<Edit>& a, const std::vector<Edit>& b) {
        // Branch a starts from the base commit on main.
        EXPECT_EQ(Sh("git checkout -q -b a"), 0);
        Commit(Edited(a), "a");
        EXPECT_EQ(Sh("git checkout -q main && git checkout -q -b b"), 0);
        Commit(Edited(b), "b");
        // Git's exit status: 0 for a clean merge, nonzero when it stops on a conflict.
        return Sh("git merge --no-edit a");
    }

    Level Merged() {
        Level level;
        std::string error;
        // EXPECT rather than ASSERT, since this function returns a value.
        EXPECT_TRUE(rux::LoadLevelForCompare(m_dir / "repo/level.rux", level, error)) << error;
        return level;
    }
};

TEST_F(LevelGit, EditsOfDifferentPartsMergeWithoutConflict) {
    const std::vector<Edit> a = {Paint(0, 0, 2, 2, 4), Move("Hero", 3, 4), Coin(9)};
    const std::vector<Edit> b = {Paint(5, 5, 3, 1, 6), Move("Door", 1, 2), Property("Door", "locked", 1)};
    ASSERT_EQ(Merge(a, b), 0) << m_out << m_err;
    // b's edits, then a's: what b should reach by merging a on top.
    std::vector<Edit> both = b;
    both.insert(both.end(), a.begin(), a.end());
    const rux::LevelDiff left = rux::DiffLevels(Edited(both), Merged());
    EXPECT_TRUE(left.empty()) << rux::DiffText(left);
    // A clean merge writes no conflict file.
    EXPECT_FALSE(std::filesystem::exists(m_dir / "repo/level.rux.conflicts"));

    // git diff and git log -p read as level changes.
    ASSERT_EQ(Sh("git diff HEAD~1 HEAD -- level.rux"), 0) << m_err;
    EXPECT_NE(m_out.find("object added: \"Coin\" (sprite)"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("cells (0, 0) 2 x 2, 4 cells: 0 -> 4"), std::string::npos) << m_out;
    ASSERT_EQ(Sh("git log -p -1 --format=%s a -- level.rux"), 0) << m_err;
    EXPECT_NE(m_out.find("+object \"Coin\" (sprite)"), std::string::npos) << m_out;
}

TEST_F(LevelGit, TheSameCellPaintedDifferentlyIsAConflictInAValidLevel) {
    // Both branches paint cell (3, 3), a with 4 and b with 5; only a moves Hero.
    EXPECT_NE(Merge({Paint(3, 3, 1, 1, 4), Move("Hero", 3, 4)}, {Paint(3, 3, 1, 1, 5)}), 0) << m_out;
    EXPECT_NE(m_out.find("CONFLICT"), std::string::npos) << m_out;
    EXPECT_NE(m_err.find("conflict: \"Ground\" cells (3, 3) 1 x 1, 1 cell: ours 5; theirs 4"), std::string::npos) << m_err;
    ASSERT_EQ(Sh("git status --porcelain"), 0);
    EXPECT_NE(m_out.find("UU level.rux"), std::string::npos) << m_out;
    // Ours at the conflict, theirs beside it.
    const Level merged = Merged();
    EXPECT_EQ(rux::CellAt(*merged.objects.at("Ground").tileMap, 3, 3), 5u);
    EXPECT_EQ(merged.objects.at("Hero").transformable->getPosition(), sf::Vector2f(3, 4));
    const std::string side = Slurp(m_dir / "repo/level.rux.conflicts");
    EXPECT_NE(side.find("\"field\":\"cells\""), std::string::npos) << side;
    EXPECT_NE(side.find("\"x\":3,\"y\":3,\"width\":1,\"height\":1"), std::string::npos) << side;
}

} // namespace
