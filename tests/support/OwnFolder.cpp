// ctest runs the tests of one executable as separate processes side by side, all started in
// the same working folder. Each process moves into a fresh folder of its own before anything
// else runs, so no test can see, delete or overwrite another's files; the folder goes at exit
// unless RUX_KEEP_TEST_FOLDERS is set (to look at what a failed test left).
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class OwnFolder {
public:
    OwnFolder() {
        std::error_code ec;
        std::string name = (fs::current_path(ec) / "run-XXXXXX").string();
        if (ec || !::mkdtemp(name.data()))
            return;
        m_path = name;
        fs::current_path(m_path, ec);
        if (ec)
            m_path.clear();
    }
    ~OwnFolder() {
        if (m_path.empty() || std::getenv("RUX_KEEP_TEST_FOLDERS"))
            return;
        std::error_code ec;
        fs::current_path(m_path.parent_path(), ec);
        fs::remove_all(m_path, ec);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

private:
    fs::path m_path;
};

// Before every other static object of the test, so none of them sees the shared folder.
__attribute__((init_priority(101))) OwnFolder g_ownFolder;

} // namespace
