#include "app/project/Recovery.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

struct Recovery : ::testing::Test {
    // Own folder per test: ctest runs the tests of this executable side by side.
    fs::path root = fs::absolute(std::string("recovery_") +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                 std::to_string(::getpid()));
    rux::ProjectPaths project;
    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "Projects" / "Demo");
        project = rux::ProjectPaths::Of(root / "Projects" / "Demo");
    }
    void TearDown() override { fs::remove_all(root); }
    std::vector<std::string> Listing(const fs::path& dir) {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};
} // namespace

TEST_F(Recovery, WritesOnlyWhatChangedAndLeavesNoTemporaryFiles) {
    rux::RecoveryKeeper keeper(root / "Backups");
    EXPECT_FALSE(keeper.Keep("L1", "S1"));  // no project yet
    keeper.SetProject(project);
    const rux::RecoveryFiles files = keeper.files();
    EXPECT_EQ(files.folder, root / "Backups" / "Demo" / "recovery");

    ASSERT_TRUE(keeper.Keep("L1", "S1"));
    EXPECT_EQ(keeper.Wait(), "");
    EXPECT_EQ(Read(files.level()), "L1");
    EXPECT_EQ(Read(files.side()), "S1");
    EXPECT_EQ(Listing(files.folder), (std::vector<std::string>{"level.led", "level.rux", "origin.txt"}));

    // Unchanged: nothing is started, the file keeps its time.
    const auto stamp = fs::last_write_time(files.level());
    EXPECT_FALSE(keeper.Keep("L1", "S1"));
    EXPECT_EQ(fs::last_write_time(files.level()), stamp);
    // Either image changing writes both.
    ASSERT_TRUE(keeper.Keep("L1", "S2"));
    keeper.Wait();
    EXPECT_EQ(Read(files.side()), "S2");
    ASSERT_TRUE(keeper.Keep("L2", "S2"));
    keeper.Wait();
    EXPECT_EQ(Read(files.level()), "L2");

    // Saved or dropped: the files and the folder go, and the next change writes again.
    EXPECT_TRUE(keeper.Discard());
    EXPECT_FALSE(fs::exists(files.folder));
    EXPECT_TRUE(keeper.Discard());  // nothing left is not a failure
    EXPECT_TRUE(keeper.Keep("L2", "S2"));
    keeper.Wait();
    EXPECT_TRUE(files.exists());
}

TEST_F(Recovery, DiscardWaitsForAWriteInFlight) {
    // A write still running when the user saves must not bring the files back afterwards.
    rux::RecoveryKeeper keeper(root / "Backups");
    keeper.SetProject(project);
    ASSERT_TRUE(keeper.Keep(std::string(32 << 20, 'x'), "S"));
    EXPECT_TRUE(keeper.Discard());
    EXPECT_FALSE(fs::exists(keeper.files().folder));
}

TEST_F(Recovery, WriteFailureIsReportedAndRetried) {
    // A file where the folder should be: the write fails, and the same images are tried again.
    Write(root / "Backups" / "Demo", "not a folder");
    rux::RecoveryKeeper keeper(root / "Backups");
    keeper.SetProject(project);
    ASSERT_TRUE(keeper.Keep("L", "S"));
    EXPECT_NE(keeper.Wait(), "");
    fs::remove(root / "Backups" / "Demo");
    ASSERT_TRUE(keeper.Keep("L", "S"));
    EXPECT_EQ(keeper.Wait(), "");
    EXPECT_EQ(Read(keeper.files().level()), "L");
}

TEST_F(Recovery, DecisionTable) {
    const rux::RecoveryFiles files = rux::RecoveryFiles::Of(root / "Backups", "Demo");
    const fs::path origin = fs::absolute(project.folder).lexically_normal();
    const auto now = fs::file_time_type::clock::now();
    using K = rux::RecoveryCheck;
    struct Case {
        const char* name;
        const char* level;     // the level file, nullptr when there is none
        const char* image;     // the recovery image, nullptr when there is none
        bool imageNewer;
        std::string origin;
        K::Kind want;
    } cases[] = {
        {"no recovery image", "A", nullptr, true, origin.string(), K::None},
        {"older than the level file", "A", "B", false, origin.string(), K::Older},
        {"identical to the level file", "A", "A", true, origin.string(), K::Identical},
        {"newer and different", "A", "B", true, origin.string(), K::Offer},
        {"no level file, differs from the level as opened", nullptr, "B", true, origin.string(), K::Offer},
        {"no level file, same as opened", nullptr, "OPENED", true, origin.string(), K::Identical},
        {"a project of the same name elsewhere", "A", "B", true, (root / "Other" / "Demo").string(), K::None},
    };
    for (const Case& c : cases) {
        fs::remove_all(root / "Backups");
        fs::remove(project.levelFile());
        if (c.level) {
            Write(project.levelFile(), c.level);
            fs::last_write_time(project.levelFile(), now - 10s);
        }
        if (c.image) {
            Write(files.level(), c.image);
            Write(files.side(), "side");
            Write(files.origin(), c.origin);
            fs::last_write_time(files.level(), c.imageNewer ? now : now - 20s);
        }
        const rux::RecoveryCheck check = rux::CheckRecovery(files, project, "OPENED");
        EXPECT_EQ(check.kind, c.want) << c.name;
        if (c.want == K::Offer)
            EXPECT_GT(check.written.tm_year, 100) << c.name;  // the image's time, for the dialog
    }
}

TEST(RecoveryCodeTexts, RoundTripAndDamage) {
    using rux::CodeLanguage;
    const std::vector<rux::CodeTextImage> texts = {
        {"", CodeLanguage::Lua, "function main()\n\t-- ünïcode\nend"},
        {"Projects/Demo/a shader\nwith a newline.glsl", CodeLanguage::GLSL, "#version 110\n"},
        {"notes.txt", CodeLanguage::None, ""},
    };
    const std::string bytes = rux::SerializeCodeTexts(texts);
    std::vector<rux::CodeTextImage> back;
    ASSERT_TRUE(rux::ParseCodeTexts(bytes, back));
    EXPECT_EQ(back, texts);
    EXPECT_EQ(rux::SerializeCodeTexts({}), "");

    const std::string header = "RUX code texts 1\n";
    const std::string damaged[] = {
        "",                                 // not even the header
        "RUX code texts 2\n",               // a format this build does not know
        bytes.substr(0, bytes.size() - 1),  // cut short inside the last text
        header + "1 0 5\nabc",              // a text longer than what is left
        header + "1 18446744073709551615 0\n",  // lengths that would wrap around
        header + "9 0 0\n",                 // no such language
        header + "1 0\n",                   // a line missing its last number
        header + "1 x 0\n",
    };
    for (const std::string& d : damaged) {
        back = texts;
        EXPECT_FALSE(rux::ParseCodeTexts(d, back)) << d;
        EXPECT_TRUE(back.empty());
    }
}

TEST_F(Recovery, CodeTextsAreKeptAndOfferedBesideTheLevel) {
    Write(project.levelFile(), "L");
    fs::last_write_time(project.levelFile(), fs::file_time_type::clock::now() - 10s);
    rux::RecoveryKeeper keeper(root / "Backups");
    keeper.SetProject(project);
    const rux::RecoveryFiles files = keeper.files();
    const std::vector<rux::CodeTextImage> texts = {{"", rux::CodeLanguage::Lua, "print(1)"}};
    const std::string code = rux::SerializeCodeTexts(texts);

    // The level as on disk, one unsaved text: offered for the text alone.
    ASSERT_TRUE(keeper.Keep("L", "S", code));
    EXPECT_EQ(keeper.Wait(), "");
    EXPECT_EQ(Read(files.code()), code);
    rux::RecoveryCheck check = rux::CheckRecovery(files, project, "L");
    EXPECT_EQ(check.kind, rux::RecoveryCheck::Offer);
    EXPECT_FALSE(check.levelChanged);
    EXPECT_EQ(check.code, texts);
    // A level saved after the image does not take the unsaved text with it.
    fs::last_write_time(project.levelFile(), fs::file_time_type::clock::now() + 10s);
    check = rux::CheckRecovery(files, project, "L");
    EXPECT_EQ(check.kind, rux::RecoveryCheck::Offer);
    EXPECT_EQ(check.code, texts);
    fs::last_write_time(project.levelFile(), fs::file_time_type::clock::now() - 10s);

    // Only a change of the text writes again; both parts are offered once the level differs.
    const auto stamp = fs::last_write_time(files.level());
    EXPECT_FALSE(keeper.Keep("L", "S", code));
    EXPECT_EQ(fs::last_write_time(files.level()), stamp);
    ASSERT_TRUE(keeper.Keep("L2", "S", code));
    keeper.Wait();
    check = rux::CheckRecovery(files, project, "L");
    EXPECT_TRUE(check.levelChanged);
    EXPECT_EQ(check.code.size(), 1u);

    // The text saved meanwhile: its image goes, and with the level as on disk nothing is offered.
    ASSERT_TRUE(keeper.Keep("L", "S"));
    keeper.Wait();
    EXPECT_FALSE(fs::exists(files.code()));
    EXPECT_EQ(rux::CheckRecovery(files, project, "L").kind, rux::RecoveryCheck::Identical);

    // A damaged texts file offers no texts and never a crash; Discard removes everything.
    ASSERT_TRUE(keeper.Keep("L", "S", code));
    keeper.Wait();
    Write(files.code(), code.substr(0, code.size() - 2));
    check = rux::CheckRecovery(files, project, "L");
    EXPECT_EQ(check.kind, rux::RecoveryCheck::Identical);
    EXPECT_TRUE(check.code.empty());
    EXPECT_TRUE(keeper.Discard());
    EXPECT_FALSE(fs::exists(files.folder));
}

TEST_F(Recovery, ALevelPathThatIsAFolderIsNoLevelFile) {
    // A folder where the level file belongs: no crash, and the image is offered.
    fs::create_directories(project.levelFile() / "blocked");
    fs::last_write_time(project.levelFile(), fs::file_time_type::clock::now() - 10s);
    const rux::RecoveryFiles files = rux::RecoveryFiles::Of(root / "Backups", "Demo");
    Write(files.level(), "B");
    Write(files.origin(), fs::absolute(project.folder).lexically_normal().string());
    EXPECT_EQ(rux::CheckRecovery(files, project, "A").kind, rux::RecoveryCheck::Offer);
}
