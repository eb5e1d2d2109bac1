// Levels in a real git repository: branches merged through the driver rux-level git-setup
// installs, as a team would.
#include "MergeFixtures.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>

using namespace testing_rux;

namespace {

const std::string c_tool = RUX_BUILD_DIR "/rux-level";

class LevelGit : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::filesystem::exists(c_tool)) GTEST_FAIL() << "rux-level was not built";
        m_dir = std::filesystem::absolute(std::string("git-") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        std::filesystem::create_directories(m_dir / "repo");
        ASSERT_EQ(Sh("git init -q -b main . && git config user.name Tester && git config user.email t@example.org"
                     " && git config commit.gpgsign false"), 0);
        ASSERT_EQ(Sh(c_tool + " git-setup"), 0) << m_err;
        ASSERT_EQ(Sh(c_tool + " git-setup ."), 0) << m_err;
        EXPECT_NE(m_out.find("already"), std::string::npos) << m_out;
        Commit(Base(), "base");
    }

    // Runs a shell command in the repository; its output lands in m_out and m_err.
    int Sh(const std::string& command) {
        const std::string out = (m_dir / "out").string(), err = (m_dir / "err").string();
        const int raw = std::system(("cd '" + (m_dir / "repo").string() + "' && export ASAN_OPTIONS=detect_leaks=0 && " +
                                     command + " >'" + out + "' 2>'" + err + "'").c_str());
        m_out = Slurp(out);
        m_err = Slurp(err);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }

    void Commit(const Level& level, const std::string& message) {
        std::string error;
        ASSERT_TRUE(level.saveToFile(m_dir / "repo/level.rux", &error)) << error;
        ASSERT_EQ(Sh("git add -A && git commit -q -m '" + message + "'"), 0) << m_err;
    }

    // Two branches from the base, "a" with `a` and "b" with `b`; b merges a.
    int Merge(const std::vector<Edit>& a, const std::vector<Edit>& b) {
        EXPECT_EQ(Sh("git checkout -q -b a"), 0);
        Commit(Edited(a), "a");
        EXPECT_EQ(Sh("git checkout -q main && git checkout -q -b b"), 0);
        Commit(Edited(b), "b");
        return Sh("git merge --no-edit a");
    }

    Level Merged() {
        Level level;
        std::string error;
        EXPECT_TRUE(rux::LoadLevelForCompare(m_dir / "repo/level.rux", level, error)) << error;
        return level;
    }

    static std::string Slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_dir;
    std::string m_out, m_err;
};

TEST_F(LevelGit, EditsOfDifferentPartsMergeWithoutConflict) {
    const std::vector<Edit> a = {Paint(0, 0, 2, 2, 4), Move("Hero", 3, 4), Coin(9)};
    const std::vector<Edit> b = {Paint(5, 5, 3, 1, 6), Move("Door", 1, 2), Property("Door", "locked", 1)};
    ASSERT_EQ(Merge(a, b), 0) << m_out << m_err;
    std::vector<Edit> both = b;
    both.insert(both.end(), a.begin(), a.end());
    const rux::LevelDiff left = rux::DiffLevels(Edited(both), Merged());
    EXPECT_TRUE(left.empty()) << rux::DiffText(left);
    EXPECT_FALSE(std::filesystem::exists(m_dir / "repo/level.rux.conflicts"));

    // git diff and git log -p read as level changes.
    ASSERT_EQ(Sh("git diff HEAD~1 HEAD -- level.rux"), 0) << m_err;
    EXPECT_NE(m_out.find("object added: \"Coin\" (sprite)"), std::string::npos) << m_out;
    EXPECT_NE(m_out.find("cells (0, 0) 2 x 2, 4 cells: 0 -> 4"), std::string::npos) << m_out;
    ASSERT_EQ(Sh("git log -p -1 --format=%s a -- level.rux"), 0) << m_err;
    EXPECT_NE(m_out.find("+object \"Coin\" (sprite)"), std::string::npos) << m_out;
}

TEST_F(LevelGit, TheSameCellPaintedDifferentlyIsAConflictInAValidLevel) {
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
