// Packages: the byte layout the writer produces, unpacking into another project, the file
// choice of the dialogs, and hostile or broken packages.
#include "package/PackageFormat.hpp"
#include "package/PackageReader.hpp"
#include "package/PackageSelection.hpp"
#include "package/PackageWriter.hpp"

#include "PackageBytes.hpp"

#include <SFML/System/MemoryInputStream.hpp>
#include "level/WorldFile.hpp"
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace rux;
using testing_rux::Package;
using testing_rux::ReadFile;
using testing_rux::WriteFile;

namespace {

// The two projects, Demo and Other, sit side by side under L. The folder name is unique to this
// test and process.
struct PackageFixture : ::testing::Test {
    fs::path root = fs::absolute(std::string("pkg_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "_" + std::to_string(::getpid()));
    fs::path demo = root / "L" / "Demo";
    fs::path other = root / "L" / "Other";

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(demo);
        fs::create_directories(other);
    }
    void TearDown() override { fs::remove_all(root); }

    // Packs every file of Demo (as `rux-level pack` does) into `out`.
    PackReport PackAll(const fs::path& out) {
        PackageStorage storage;
        PrepareSaveSelection(storage, demo);
        SetFolderSelected(storage, demo, true, true);
        return WritePackage(out, SelectedFiles(storage), demo);
    }

    // Every file below `folder`, relative to it, with its bytes.
    static std::map<std::string, std::string> Tree(const fs::path& folder) {
        std::map<std::string, std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files[fs::relative(entry.path(), folder).generic_string()] = ReadFile(entry.path());
        return files;
    }
};

// Bytes step by 7 from the seed, wrapping in char, so a chunk written out of place or twice
// changes the comparison.
std::string Filled(std::size_t size, char seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i * 7);
    return bytes;
}

} // namespace

// The sizes 1023, 1024 and 1025 sit on either side of one copy chunk, and 2048 is two chunks. The
// std::map order puts "Res/sub/b.bin" before "a.png" because uppercase sorts first, and that
// matches the writer's path order.
TEST_F(PackageFixture, LayoutOfEveryFileInPathOrder) {
    // Sizes around the copy chunk of 1024 bytes, nested folders, and the two files beside.
    const std::map<std::string, std::string> inside{
        {"a.png", ""},
        {"Res/sub/b.bin", Filled(1023, 1)},
        {"c", Filled(1024, 2)},
        {"d", Filled(1025, 3)},
        {"e.psy", Filled(2048, 4)},
    };
    for (const auto& [name, bytes] : inside) {
        fs::create_directories((demo / name).parent_path());
        WriteFile(demo / name, bytes);
    }
    WriteFile(root / "L" / "Demo.rux", "level");
    WriteFile(root / "L" / "Demo.led", "side");
    WriteFile(root / "L" / "Demo.world", "world");

    const fs::path out = root / "demo.rpk";
    const PackReport report = PackAll(out);
    ASSERT_TRUE(report.created) << report.error;
    EXPECT_TRUE(report.skipped.empty());

    Package expected;
    for (const auto& [name, bytes] : inside)  // the folder's files sort before "Demo.led"
        expected.Record(name, bytes);
    // Files beside the folder lose the project name, leaving ".led", ".rux" and ".world". That
    // makes 8 records: 5 inside and 3 beside.
    expected.Record(".led", "side").Record(".rux", "level").Record(".world", "world");
    EXPECT_EQ(ReadFile(out), expected.Bytes());
    EXPECT_EQ(report.records, 8);
}

TEST_F(PackageFixture, NothingChosenIsTenBytes) {
    const fs::path out = root / "empty.rpk";
    const PackReport report = WritePackage(out, {}, demo);
    ASSERT_TRUE(report.created);
    // An empty package is 10 bytes: the 6-byte magic and a record count of 0 as 4 zero bytes.
    EXPECT_EQ(ReadFile(out), std::string("RPK001\0\0\0\0", 10));
}

TEST_F(PackageFixture, UnpacksIntoTheOpenProjectWhateverItsName) {
    WriteFile(root / "L" / "Demo.rux", "level of demo");
    fs::create_directories(demo / "Res" / "sub");
    WriteFile(demo / "Res" / "sub" / "a.png", Filled(3000, 9));
    WriteFile(demo / ".gitignore", "*.tmp\n");
    fs::create_directories(demo / ".config");
    WriteFile(demo / ".config" / "keys.txt", "keys");
    const fs::path out = root / "demo.rpk";
    ASSERT_TRUE(PackAll(out).created);

    const UnpackReport report = UnpackPackage(out, other);
    ASSERT_TRUE(report.ok()) << report.error;
    // The 4 written files are the renamed level, the image, ".gitignore" and ".config/keys.txt".
    EXPECT_EQ(report.written, 4);
    EXPECT_EQ(ReadFile(root / "L" / "Other.rux"), "level of demo");
    EXPECT_EQ(Tree(other), Tree(demo));
    // Dot files belong inside the folder; only ".rux" and ".led" go beside it.
    EXPECT_FALSE(fs::exists(root / "L" / "Other.gitignore"));
    EXPECT_FALSE(fs::exists(root / "L" / "Other.config"));
}

TEST_F(PackageFixture, AWorldUnpackedIntoAnotherProjectNamesThatProjectsLevels) {
    const std::string world = "{ \"maps\": [ { \"fileName\": \"Demo.rux\", \"x\": 0, \"y\": 0 },\n"
                              "{ \"fileName\" : \"Demo/levels/Cave.rux\", \"x\": -64, \"y\": 0 } ], \"type\": \"world\" }";
    WriteFile(root / "L" / "Demo.world", world);
    WriteFile(root / "L" / "Demo.rux", "level");
    fs::create_directories(demo / "levels");
    WriteFile(demo / "levels" / "Cave.rux", "cave");
    const fs::path out = root / "demo.rpk";
    ASSERT_TRUE(PackAll(out).created);
    const UnpackReport report = UnpackPackage(out, other);
    ASSERT_TRUE(report.ok()) << report.error;
    // Only the project name in each fileName changes, and the spacing and line break are kept.
    EXPECT_EQ(ReadFile(root / "L" / "Other.world"),
              "{ \"maps\": [ { \"fileName\": \"Other.rux\", \"x\": 0, \"y\": 0 },\n"
              "{ \"fileName\" : \"Other/levels/Cave.rux\", \"x\": -64, \"y\": 0 } ], \"type\": \"world\" }");
    // Files of more than one project are not guessed at.
    const std::string mixed = "{\"maps\":[{\"fileName\":\"Demo.rux\"},{\"fileName\":\"Else/a.rux\"}]}";
    // The text is returned unchanged when its maps name files of different projects.
    EXPECT_EQ(MoveWorldToProject(mixed, "Other"), mixed);
}

TEST_F(PackageFixture, ThePackageAmongItsOwnFilesIsAnEmptyRecord) {
    WriteFile(demo / "a.txt", "a");
    const fs::path out = demo / "self.rpk";
    WriteFile(out, "an older package");
    const PackReport report = PackAll(out);
    ASSERT_TRUE(report.created);
    // The old package being overwritten becomes a record with an empty name and no data.
    EXPECT_EQ(ReadFile(out), Package().Record("a.txt", "a").Record("", "").Bytes());

    const UnpackReport unpacked = UnpackPackage(out, other);
    EXPECT_TRUE(unpacked.ok());
    // Unpacking skips the empty-named record and still reports success, so only "a.txt" counts.
    EXPECT_EQ(unpacked.written, 1);
    EXPECT_EQ(Tree(other), (std::map<std::string, std::string>{{"a.txt", "a"}}));
}

TEST_F(PackageFixture, OnlyChosenTargetsAreWritten) {
    const std::string package = Package().Record("a.png", "new a").Record("b.png", "new b").Record(".rux", "new").Bytes();
    WriteFile(other / "b.png", "old b");
    WriteFile(root / "L" / "Other.rux", "old level");
    sf::MemoryInputStream stream;
    stream.open(package.data(), package.size());
    // The callback sees each full target path. Targets it rejects keep their old bytes and are not
    // counted in written.
    const UnpackReport report =
        UnpackPackage(stream, other, [&](const fs::path& target) { return target == other / "a.png"; });
    EXPECT_TRUE(report.ok());
    EXPECT_EQ(report.written, 1);
    EXPECT_EQ(ReadFile(other / "a.png"), "new a");
    EXPECT_EQ(ReadFile(other / "b.png"), "old b");
    EXPECT_EQ(ReadFile(root / "L" / "Other.rux"), "old level");
}

TEST(PackageNames, TargetsStayInsideTheProject) {
    const fs::path folder = "L/N";
    struct Case {
        std::string name;
        const char* target;  // nullptr: refused
    } cases[] = {
        {".rux", "L/N.rux"},
        {".led", "L/N.led"},
        {".world", "L/N.world"},
        {"a.png", "L/N/a.png"},
        {"Res/sub/a.png", "L/N/Res/sub/a.png"},
        {".gitignore", "L/N/.gitignore"},
        {".config/keys.txt", "L/N/.config/keys.txt"},
        {"..rux", "L/N/..rux"},
        {"", nullptr},
        {"../../x", nullptr},
        {"a/../../x", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"./a", nullptr},
        {"/etc/passwd", nullptr},
        {"a//b", nullptr},
        {"a/", nullptr},
        {"a\\..\\..\\x", nullptr},
        {std::string("a\0b", 3), nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto target = PackageTarget(folder, c.name, &why);
        if (c.target) {
            EXPECT_EQ(target, fs::path(c.target)) << c.name;
        } else {
            EXPECT_FALSE(target) << c.name;
            EXPECT_FALSE(why.empty()) << c.name;
        }
    }
    // The trailing separator of a typed folder does not move the files beside it.
    EXPECT_EQ(PackageTarget("L/N/", ".rux"), fs::path("L/N.rux"));
    EXPECT_EQ(PackageName("L/N/", "L/N.led"), ".led");
    EXPECT_EQ(PackageName("L/N", "L/N/sub/a.png"), "sub/a.png");
    // Files that would come back as something else stay out.
    EXPECT_FALSE(PackageName("L/N", "L/N/.rux"));
    EXPECT_FALSE(PackageName("L/N", "L/Other/a.png"));
}

TEST_F(PackageFixture, HostileNamesAreSkippedAndNothingLeavesTheProject) {
    const std::string package = Package()
                                    .Record("../../escape.txt", "x")
                                    .Record(root.string() + "/absolute.txt", "x")
                                    .Record(std::string("nul\0.txt", 8), "x")
                                    .Record("back\\..\\..\\slash.txt", "x")
                                    .Record("", "data of an empty name")
                                    .Record("good.txt", "kept")
                                    .Bytes();
    sf::MemoryInputStream stream;
    stream.open(package.data(), package.size());
    const UnpackReport report = UnpackPackage(stream, other);
    EXPECT_EQ(report.status, PackageListing::Status::Ok);
    EXPECT_EQ(report.written, 1);
    // Five records are skipped but there are four problems: the empty name is passed over without
    // one, just as the package's own record is.
    EXPECT_EQ(report.problems.size(), 4u);
    // The empty name's data was skipped, not read as the next record.
    EXPECT_EQ(Tree(other), (std::map<std::string, std::string>{{"good.txt", "kept"}}));
    // Only good.txt exists anywhere under root, so no refused name produced a file elsewhere.
    EXPECT_EQ(Tree(root).size(), 1u);
    // The NUL in the third name is shown as "\x00" in the message.
    EXPECT_NE(report.problems[2].find("\\x00"), std::string::npos);
}

TEST_F(PackageFixture, BrokenPackagesWriteNothing) {
    const std::string good = Package().Record("a.png", "aaaa").Record("b/c.png", "cc").Bytes();
    struct Case {
        const char* what;
        std::string bytes;
        PackageListing::Status status;
    };
    // The "name past the end" and "data past the end" cases have length fields far beyond the
    // bytes that follow.
    std::vector<Case> cases{
        {"empty file", "", PackageListing::Status::NotAPackage},
        {"other magic", "RPK002" + good.substr(6), PackageListing::Status::NotAPackage},
        {"negative count", Package().Count(-1).Bytes(), PackageListing::Status::Damaged},
        {"count beyond the records", Package().Record("a", "1").Count(2).Bytes(), PackageListing::Status::Damaged},
        {"bytes after the last record", good + "x", PackageListing::Status::Damaged},
        {"name past the end", Package().Raw(0xFFFFFFF0u, "a", 1, "1").Bytes(), PackageListing::Status::Damaged},
        {"data past the end", Package().Raw(1, "a", 0x7FFFFFFFu, "1").Bytes(), PackageListing::Status::Damaged},
    };
    // Every cut of a good package, down to the magic.
    for (std::size_t cut = 6; cut < good.size(); ++cut)
        cases.push_back({"cut", good.substr(0, cut), PackageListing::Status::Damaged});
    for (const Case& c : cases) {
        sf::MemoryInputStream stream;
        stream.open(c.bytes.data(), c.bytes.size());
        const fs::path target = root / "L" / "Fresh";
        const UnpackReport report = UnpackPackage(stream, target);
        EXPECT_EQ(report.status, c.status) << c.what << " " << c.bytes.size();
        EXPECT_FALSE(report.error.empty()) << c.what;
        // A refused package creates no target folder at all, not even an empty one.
        EXPECT_FALSE(fs::exists(target)) << c.what << " " << c.bytes.size();
    }
    // A missing file is CannotOpen, which differs from a file whose contents are wrong.
    EXPECT_EQ(ListPackage(root / "missing.rpk").status, PackageListing::Status::CannotOpen);
}

TEST_F(PackageFixture, LongNamesAreSkippedUnread) {
    // One byte over c_packageMaxNameLength. The name is skipped, but its data is still stepped
    // over, so "b" parses correctly as the next record.
    const std::string longName(c_packageMaxNameLength + 1, 'a');
    const std::string package = Package().Record(longName, "x").Record("b", "y").Bytes();
    sf::MemoryInputStream stream;
    stream.open(package.data(), package.size());
    const UnpackReport report = UnpackPackage(stream, other);
    EXPECT_EQ(report.written, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_EQ(ReadFile(other / "b"), "y");
}

TEST_F(PackageFixture, UnwritableTargetsAreReportedAndTheRestWritten) {
    // The directory at "a.png" cannot be replaced by a file. That target is reported, and b.png is
    // still overwritten.
    fs::create_directories(other / "a.png" / "in the way");
    WriteFile(other / "b.png", "old");
    const std::string package = Package().Record("a.png", "new a").Record("b.png", "new b").Bytes();
    sf::MemoryInputStream stream;
    stream.open(package.data(), package.size());
    const UnpackReport report = UnpackPackage(stream, other);
    EXPECT_EQ(report.written, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_TRUE(fs::is_directory(other / "a.png"));
    EXPECT_EQ(ReadFile(other / "b.png"), "new b");
    // No temporary file is left behind.
    EXPECT_EQ(Tree(other).size(), 1u);
}

TEST_F(PackageFixture, FilesThatCannotGoInAreLeftOutAndNotCounted) {
    WriteFile(demo / "a.txt", "a");
    WriteFile(demo / "gone.txt", "g");
    WriteFile(demo / "z.txt", "z");
    // mkfifo makes a pipe, which is not a regular file.
    ASSERT_EQ(::mkfifo((demo / "pipe").c_str(), 0600), 0);
    {
        // A sparse 4 GiB file does not fit a 32-bit size.
        std::ofstream big(demo / "huge.bin", std::ios::binary);
    }
    fs::resize_file(demo / "huge.bin", c_packageMaxFileSize);
    PackageStorage storage;
    PrepareSaveSelection(storage, demo);
    SetFolderSelected(storage, demo, true, true);
    std::vector<fs::path> files = SelectedFiles(storage);
    files.push_back(demo / "pipe");
    files.push_back(demo);
    // Four entries are skipped: the file removed after selection, the pipe, the folder itself and
    // the file of c_packageMaxFileSize bytes. None of them is counted as a record.
    fs::remove(demo / "gone.txt");

    const fs::path out = root / "demo.rpk";
    const PackReport report = WritePackage(out, files, demo);
    ASSERT_TRUE(report.created);
    EXPECT_EQ(report.records, 2);
    EXPECT_EQ(report.skipped.size(), 4u);
    EXPECT_EQ(ReadFile(out), Package().Record("a.txt", "a").Record("z.txt", "z").Bytes());
    // The failure text names each skipped file, including huge.bin.
    EXPECT_NE(PackFailureText(report).find("huge.bin"), std::string::npos);
}

TEST_F(PackageFixture, APackageThatCannotBeCreatedSaysSo) {
    WriteFile(demo / "a.txt", "a");
    // The output's parent folder does not exist, so the package cannot be opened for writing.
    const PackReport report = PackAll(root / "no such folder" / "demo.rpk");
    EXPECT_FALSE(report.created);
    EXPECT_FALSE(report.error.empty());
    EXPECT_NE(PackFailureText(report).find("not written"), std::string::npos);
}

TEST_F(PackageFixture, SelectionDepthsAndEstimate) {
    WriteFile(root / "L" / "Demo.rux", std::string(100, 'r'));
    fs::create_directories(demo / "sub" / "deeper");
    WriteFile(demo / "a.png", std::string(10, 'a'));
    WriteFile(demo / "sub" / "b.png", std::string(20, 'b'));
    WriteFile(demo / "sub" / "deeper" / "c.png", std::string(40, 'c'));

    PackageStorage storage;
    PrepareSaveSelection(storage, demo);
    std::vector<std::pair<fs::path, int>> depths;
    // Depth counts folders below the project folder. The level file beside it has depth 0, and the
    // selection lists folder contents before it.
    for (const auto& [file, state] : storage.selection)
        depths.emplace_back(file.lexically_relative(root / "L"), state.depth);
    EXPECT_EQ(depths, (std::vector<std::pair<fs::path, int>>{
                          {"Demo/a.png", 1}, {"Demo/sub/b.png", 2}, {"Demo/sub/deeper/c.png", 3}, {"Demo.rux", 0}}));
    // Only ticked files count toward the estimate. Ticking gives 110, then 170 with sub's 20 and
    // 40. Unticking c.png gives 130, and unticking sub gives 110.
    EXPECT_EQ(storage.estimatedSize, 100u);  // only the level file starts ticked

    SetFileSelected(storage, demo / "a.png", true, true);
    EXPECT_EQ(storage.estimatedSize, 110u);
    SetFolderSelected(storage, demo / "sub", true, true);
    EXPECT_EQ(storage.estimatedSize, 170u);
    EXPECT_TRUE(FolderFullySelected(storage, demo / "sub"));
    SetFileSelected(storage, demo / "sub" / "deeper" / "c.png", false, true);
    EXPECT_FALSE(FolderFullySelected(storage, demo / "sub"));
    EXPECT_EQ(storage.estimatedSize, 130u);
    SetFolderSelected(storage, demo / "sub", false, true);
    EXPECT_EQ(storage.estimatedSize, 110u);
    EXPECT_EQ(SelectedFiles(storage), (std::vector<fs::path>{demo / "a.png", root / "L" / "Demo.rux"}));

    // The import dialog offers the targets of the same names at the same depths.
    const fs::path out = root / "demo.rpk";
    SetFolderSelected(storage, demo, true, true);
    ASSERT_TRUE(WritePackage(out, SelectedFiles(storage), demo).created);
    PackageStorage imported;
    // Import targets are placed in the other project at the same depths, and their estimate starts
    // at 0.
    PrepareImportSelection(imported, ListPackage(out), other);
    ASSERT_EQ(imported.selection.size(), 4u);
    EXPECT_EQ(imported.selection.at(other / "sub" / "deeper" / "c.png").depth, 3);
    EXPECT_EQ(imported.selection.at(root / "L" / "Other.rux").depth, 0);
    EXPECT_EQ(imported.estimatedSize, 0u);
}

TEST(PackageEstimate, KilobytesBelowHalfAMegabyte) {
    EXPECT_EQ(EstimateText(0), "Estimated package size: 0.00 KB");
    // Below 500000 bytes the size is shown in kilobytes of 1000 bytes, so 499999 rounds to 500.00
    // KB. From 500000 bytes it is shown in megabytes of a million bytes.
    EXPECT_EQ(EstimateText(499999), "Estimated package size: 500.00 KB");
    EXPECT_EQ(EstimateText(500000), "Estimated package size: 0.50 MB");
    EXPECT_EQ(EstimateText(64000000), "Estimated package size: 64.00 MB");
}
