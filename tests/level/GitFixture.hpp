#pragma once
// A folder of the test's own in which rux-level (and git) run as a shell would run them, their
// output kept for the test to read; GitRepository makes the folder a git repository first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>

namespace testing_rux {

inline const std::string c_levelTool = RUX_BUILD_DIR "/rux-level";

class ToolFolder : public ::testing::Test {
protected:
    // Makes the folder PREFIX-TESTNAME with the subfolder `work` in which commands run.
    void MakeFolder(const std::string& prefix, const std::string& work) {
        if (!std::filesystem::exists(c_levelTool)) GTEST_FAIL() << "rux-level was not built";
        m_dir = std::filesystem::absolute(prefix + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_dir);
        m_work = m_dir / work;
        std::filesystem::create_directories(m_work);
    }

    // Runs a shell command in the work folder; its output lands in m_out and m_err.
    int Sh(const std::string& command) {
        const std::string out = (m_dir / "out").string(), err = (m_dir / "err").string();
        const int raw = std::system(("cd '" + m_work.string() + "' && export ASAN_OPTIONS=detect_leaks=0 && " + command +
                                     " >'" + out + "' 2>'" + err + "'").c_str());
        m_out = Slurp(out);
        m_err = Slurp(err);
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    // rux-level with `args`, in the work folder.
    int Tool(const std::string& args) { return Sh(c_levelTool + " " + args); }

    static std::string Slurp(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    std::filesystem::path m_dir, m_work;
    std::string m_out, m_err;
};

class GitRepository : public ToolFolder {
protected:
    // A fresh repository in PREFIX-TESTNAME/repo, on branch main, committing as a test user.
    void MakeRepository(const std::string& prefix) {
        MakeFolder(prefix, "repo");
        ASSERT_EQ(Sh("git init -q -b main . && git config user.name Tester && git config user.email t@example.org"
                     " && git config commit.gpgsign false"), 0) << m_err;
    }
};

} // namespace testing_rux
