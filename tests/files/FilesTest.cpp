// The files panel: entry kinds and icons, thumbnail names and pictures, the cache, and the
// loader thread handing over its results and stopping.
#include "files/Files.hpp"
#include "files/FileType.hpp"
#include "files/FolderLoader.hpp"
#include "files/Thumbnails.hpp"

#include <SFML/Graphics/Image.hpp>
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace rux;

namespace {

struct FilesFixture : ::testing::Test {
    // The test name and process id in the folder name keep parallel tests and concurrent runs
    // apart; SetUp clears leftovers before recreating Project.
    fs::path root = fs::absolute(std::string("files_") + ::testing::UnitTest::GetInstance()->current_test_info()->name() +
                                 "_" + std::to_string(::getpid()));
    fs::path cache = root / "Cache" / "Thumbnails";

    void SetUp() override {
        fs::remove_all(root);
        fs::create_directories(root / "Project");
    }
    void TearDown() override { fs::remove_all(root); }

    // An ASSERT inside this helper only leaves the helper, so the calling test goes on after a
    // failed save.
    static void SavePng(const fs::path& file, unsigned w, unsigned h, sf::Color color) {
        sf::Image image;
        image.create(w, h, color);
        ASSERT_TRUE(image.saveToFile(file.string()));
    }
    // Counts the cache entries, giving 0 when the folder was never made.
    std::size_t CachedCount() const {
        std::size_t n = 0;
        if (fs::exists(cache))
            for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cache))
                ++n;
        return n;
    }
};

std::string PngBytes(const sf::Image& image) {
    std::string png;
    // stb hands over the encoded bytes in pieces, and each is appended to the string passed as the
    // context pointer; stride 0 lets stb take width times 4 as the row length.
    const auto append = [](void* out, void* data, int size) {
        static_cast<std::string*>(out)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    stbi_write_png_to_func(append, &png, static_cast<int>(image.getSize().x), static_cast<int>(image.getSize().y), 4,
                           image.getPixelsPtr(), 0);
    return png;
}

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Polls the panel, as the frame loop does, until its loader is done (at most 20 s).
void CollectAll(Files& files) {
    // Each round calls Collect, as a frame would, then sleeps 1 ms; the ASSERT below ends only
    // this helper.
    for (int i = 0; i < 20000 && files.loading(); ++i) {
        files.Collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(files.loading());
}

} // namespace

TEST(FileKinds, TypesAndIconsByExtension) {
    struct Case {
        const char* name;
        bool folder;
        FileType type;
        int icon;
    } cases[] = {
        {"Res", true, FileType::Folder, 0},          {"a.png", false, FileType::Image, 3},
        {"B.JPG", false, FileType::Image, 3},        {"c.bmp", false, FileType::Image, 3},
        {"fx.glsl", false, FileType::Shader, 4},     {"sparks.psy", false, FileType::ParticleSystem, 5},
        {"old.part", false, FileType::ParticleSystem, 5}, {"map.tlm", false, FileType::TileMap, 6},
        {"old.tmap", false, FileType::TileMap, 6},   {"font.ttf", false, FileType::Font, 7},
        {"font.otf", false, FileType::Font, 7},      {"demo.rpk", false, FileType::Package, 8},
        {"f.tyu", false, FileType::GeneratorFrame, 9}, {"v.tyv", false, FileType::GeneratorVideo, 10},
        {"main.lua", false, FileType::LuaScript, 11}, {"notes.txt", false, FileType::Text, 2},
        {"README", false, FileType::Text, 1},        {".gitignore", false, FileType::Text, 1},
        {"a.tar.gz", false, FileType::Text, 1},      {"png", false, FileType::Text, 1},
    };
    // Extensions match regardless of case and only the last one counts, so a.tar.gz and a bare png
    // fall to plain text with icon 1, while .txt files get icon 2.
    for (const Case& c : cases) {
        const EntryKind kind = EntryKindOf(c.name, c.folder);
        EXPECT_EQ(kind.type, c.type) << c.name;
        EXPECT_EQ(kind.icon, c.icon) << c.name;
    }
    // Icons lie in 100-pixel cells, four to a row: icon 5 is column 1 of row 1, and icon 11 is
    // column 3 of row 2.
    EXPECT_EQ(IconRect(0), sf::IntRect(0, 0, 100, 100));
    EXPECT_EQ(IconRect(5), sf::IntRect(100, 100, 100, 100));
    EXPECT_EQ(IconRect(11), sf::IntRect(300, 200, 100, 100));
}

TEST(Thumbnails, Sha256OfKnownTexts) {
    // Fixed digests of the empty text and of abc pin the hashing exactly.
    EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Thumbnails, PicturesFitCentredOverBlack) {
    // Wider than high: 128 x 64 shrinks to 64 x 32, rows 16..47.
    sf::Image wide;
    wide.create(128, 64, sf::Color(200, 0, 0));
    wide.setPixel(0, 0, sf::Color(0, 0, 0, 0));  // transparent: a quarter of a thumbnail pixel
    auto thumb = MakeThumbnail(PngBytes(wide), 4096);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->getSize(), sf::Vector2u(64, 64));
    EXPECT_EQ(thumb->getPixel(32, 8), sf::Color::Black);
    EXPECT_EQ(thumb->getPixel(32, 56), sf::Color::Black);
    EXPECT_EQ(thumb->getPixel(32, 30), sf::Color(200, 0, 0));
    // The 2 x 2 source block behind thumbnail pixel (0, 16) holds three red pixels and one
    // transparent one, which counts as black: (3 × 200 + 0) / 4 = 150.
    EXPECT_EQ(thumb->getPixel(0, 16), sf::Color(150, 0, 0));

    // A small picture grows by whole pixels: 2 x 1 fills 64 x 32, left red, right blue.
    sf::Image pair;
    pair.create(2, 1, sf::Color::Red);
    pair.setPixel(1, 0, sf::Color::Blue);
    // 2 x 1 scales by a whole 32 to 64 x 32, placed on rows 16 to 47, so x 31 is the last red
    // column and row 10 lies in the black band.
    thumb = MakeThumbnail(PngBytes(pair), 4096);
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->getPixel(31, 20), sf::Color::Red);
    EXPECT_EQ(thumb->getPixel(32, 20), sf::Color::Blue);
    EXPECT_EQ(thumb->getPixel(32, 10), sf::Color::Black);

    // Sides above the largest texture get none; neither do bytes that are no picture.
    EXPECT_FALSE(MakeThumbnail(PngBytes(pair), 1));
    EXPECT_FALSE(MakeThumbnail("not a picture", 4096));
}

TEST(Thumbnails, HugeDeclaredSidesAreRefusedBeforeDecoding) {
    // A PNG header declaring 60000 x 60000 pixels, with nothing behind it.
    std::string png = "\x89PNG\r\n\x1a\n";
    auto u32be = [&](std::uint32_t v) {
        for (int i = 3; i >= 0; --i)
            png.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    u32be(13);
    png += "IHDR";
    u32be(60000);
    u32be(60000);
    png += std::string("\x08\x06\x00\x00\x00", 5);
    u32be(0);
    // The limit 1u << 20 is 1048576, above 60000, so this refusal does not come from the
    // side-against-texture rule.
    EXPECT_FALSE(MakeThumbnail(png, 1u << 20));
}

TEST_F(FilesFixture, IdenticalImagesShareOneCachedThumbnail) {
    fs::create_directories(root / "Project" / "sub");
    SavePng(root / "Project" / "a.png", 40, 20, sf::Color::Green);
    fs::copy_file(root / "Project" / "a.png", root / "Project" / "sub" / "b.png");
    // The cache names thumbnails by the SHA-256 of the file's bytes, so a copy in another folder
    // maps to the same cache file.
    const std::string hash = Sha256Hex(Bytes(root / "Project" / "a.png"));
    std::string fromFile;
    ASSERT_TRUE(ImageHash(root / "Project" / "a.png", fromFile));
    EXPECT_EQ(fromFile, hash);

    ASSERT_TRUE(LoadThumbnail(root / "Project" / "a.png", cache, 4096));
    ASSERT_TRUE(LoadThumbnail(root / "Project" / "sub" / "b.png", cache, 4096));
    EXPECT_EQ(CachedCount(), 1u);
    // The cached file is a 64 x 64 JPEG under the digest.
    sf::Image cached;
    ASSERT_TRUE(cached.loadFromFile((cache / hash).string()));
    EXPECT_EQ(cached.getSize(), sf::Vector2u(64, 64));

    // The cache is read back, not made again: a marked cache file comes back as it is.
    sf::Image marked;
    marked.create(64, 64, sf::Color::Magenta);
    ASSERT_TRUE(marked.saveToFile((root / "marked.png").string()));
    fs::copy_file(root / "marked.png", cache / hash, fs::copy_options::overwrite_existing);
    const auto again = LoadThumbnail(root / "Project" / "a.png", cache, 4096);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->getPixel(10, 10), sf::Color::Magenta);

    // A changed image gets a new name; the old thumbnail stays.
    SavePng(root / "Project" / "a.png", 40, 20, sf::Color::Blue);
    ASSERT_TRUE(LoadThumbnail(root / "Project" / "a.png", cache, 4096));
    EXPECT_EQ(CachedCount(), 2u);
    EXPECT_TRUE(fs::exists(cache / hash));
}

TEST_F(FilesFixture, LoaderHandsOverSortedEntriesThenThumbnails) {
    const fs::path project = root / "Project";
    fs::create_directories(project / "zeta");
    fs::create_directories(project / "Alpha");
    SavePng(project / "b.png", 8, 8, sf::Color::Red);
    std::ofstream(project / "a.lua") << "print(1)";
    std::ofstream(project / "broken.png") << "not a picture";

    FolderLoader loader({project, true, cache, 4096});
    std::optional<std::vector<FolderEntry>> entries;
    std::vector<ThumbnailResult> thumbnails;
    // Polls the loader as the frame loop would until it reports drained, taking the entry list
    // once and gathering thumbnail batches.
    for (int i = 0; i < 20000 && !loader.drained(); ++i) {
        if (!entries)
            entries = loader.TakeEntries();
        for (ThumbnailResult& t : loader.TakeThumbnails())
            thumbnails.push_back(std::move(t));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (const FolderEntry& e : *entries)
        names.push_back(e.name);
    // Folders come first, then files, each sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "zeta", "a.lua", "b.png", "broken.png"}));
    ASSERT_EQ(thumbnails.size(), 1u);
    // Only b.png, entry index 3, gets a thumbnail: the lua script is no image, and broken.png
    // fails to decode without stopping the loader.
    EXPECT_EQ(thumbnails[0].entry, 3u);
    EXPECT_FALSE(loader.TakeEntries());  // handed over once
}

TEST_F(FilesFixture, LoaderStopsOnFolderChangeAndOnExit) {
    const fs::path project = root / "Project";
    fs::create_directories(project / "other");
    // Twenty images give each loader enough work to still be busy when it is stopped or its panel
    // is left.
    for (int i = 0; i < 20; ++i)
        SavePng(project / ("img" + std::to_string(i) + ".png"), 64, 64, sf::Color(i, 2 * i, 3 * i));
    std::ofstream(project / "other" / "x.txt") << "x";

    {
        FolderLoader loader({project, true, cache, 4096});
        loader.Stop();
        EXPECT_TRUE(loader.finished());  // Stop waits until the thread has ended
    }

    Files files;
    files.cacheFolder = cache;
    files.maxTextureSize = 4096;
    files.Start(root, "Project", true);
    EXPECT_TRUE(files.loading());
    files.EnterFolder(project / "other");  // the first loader is asked to stop, joined once ended
    CollectAll(files);
    // Only x.txt shows, so nothing from the first loader's Project listing reached the panel.
    ASSERT_EQ(files.entries().size(), 1u);
    EXPECT_EQ(files.entries()[0].name, "x.txt");

    // Gone while its loader runs (quitting): destruction waits for the thread, which would
    // otherwise outlive what it reads.
    {
        Files leaving;
        leaving.cacheFolder = cache;
        leaving.maxTextureSize = 4096;
        leaving.Start(root, "Project", true);
    }
}

TEST_F(FilesFixture, PanelMakesTexturesOfTheThumbnails) {
    SavePng(root / "Project" / "a.png", 16, 16, sf::Color::Yellow);
    std::ofstream(root / "Project" / "notes.txt") << "n";
    Files files;
    files.cacheFolder = cache;
    files.maxTextureSize = 4096;
    files.Start(root, "Project", true);
    CollectAll(files);
    // a.png sorts before notes.txt, so entry 0 is the image and entry 1 is the text file without a
    // thumbnail.
    ASSERT_EQ(files.entries().size(), 2u);
    ASSERT_TRUE(files.entries()[0].thumbnail);
    EXPECT_EQ(files.entries()[0].thumbnail->getSize(), sf::Vector2u(64, 64));
    EXPECT_FALSE(files.entries()[1].thumbnail);

    // Without images shown, no thumbnails are made.
    fs::remove_all(cache);
    // The cache was removed first, so an empty cache afterwards shows that no thumbnail was made.
    files.showImages = false;
    files.Refresh();
    CollectAll(files);
    EXPECT_FALSE(files.entries()[0].thumbnail);
    EXPECT_EQ(CachedCount(), 0u);
}
