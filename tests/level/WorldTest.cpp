// Worlds: neighbours, the world file read and written, bad entries refused one by one,
// references across levels.
#include "Helpers.hpp"
#include "level/FileIO.hpp"
#include "level/World.hpp"
#include "level/WorldFile.hpp"
#include <fstream>
#include <gtest/gtest.h>

using namespace testing_rux;
namespace fs = std::filesystem;

namespace {

// Every level made here has its file under "P/levels/", named after the level; the rename test
// depends on this when it expects "P/levels/Grotto.rux". The sizeSet flag keeps its default.
rux::WorldLevel At(const std::string& name, int x, int y, int w, int h) {
    rux::WorldLevel l;
    l.name = name;
    l.file = "P/levels/" + name + ".rux";
    l.position = {x, y};
    l.size = {w, h};
    return l;
}

// Creates the parent folders first so the write can succeed, then writes the bytes, which are
// empty by default. Paths are relative to the working directory, and OpenWorld only needs the file
// to exist.
void Touch(const fs::path& file, const std::string& bytes = "") {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// Each entry is "name:side " with a trailing space, in the order neighbours() returns them, so a
// string comparison also checks that order.
std::string Sides(const rux::World& world, const std::string& name) {
    std::string out;
    for (const rux::WorldNeighbour& n : world.neighbours(name))
        out += n.name + ":" + rux::WorldSideName(n.side) + " ";
    return out;
}

} // namespace

TEST(World, NeighboursTouchOrOverlapWithTheirSide) {
    rux::World w;
    w.levels = {At("A", 0, 0, 100, 100),   At("R", 100, 20, 50, 50), At("L", -40, 99, 40, 10),
                At("T", 50, -30, 100, 30), At("B", -10, 100, 20, 5), At("O", 90, 90, 20, 20),
                At("Corner", 100, 100, 5, 5), At("Gap", 101, 0, 10, 10), At("Flat", 0, 100, 100, 0)};
    EXPECT_EQ(Sides(w, "A"), "R:right L:left T:top B:bottom O:overlap ");
    EXPECT_EQ(Sides(w, "R"), "A:left ");
    EXPECT_EQ(Sides(w, "Corner"), "O:overlap ");
    EXPECT_EQ(Sides(w, "Flat"), "");
    // Min x is -40 (L) and min y is -30 (T). Max x is 150 (R and T), and max y is 110 (O). That
    // gives a 190 by 140 rectangle.
    EXPECT_EQ(w.bounds(), sf::IntRect(-40, -30, 190, 140));
}

// With no world file, the project is one level named after its folder. The trailing slash in
// "L/Demo/" still resolves to the level file beside the folder.
TEST(World, ProjectWithoutWorldFileIsOneLevelAndStaysAsItWas) {
    Touch("L/Demo.rux");
    rux::World w;
    ASSERT_TRUE(rux::OpenWorld("L/Demo/", w));
    ASSERT_EQ(w.levels.size(), 1u);
    EXPECT_EQ(w.levels[0].name, "Demo");
    EXPECT_EQ(w.levelPath("Demo"), fs::path("L/Demo.rux"));
    std::string error;
    ASSERT_TRUE(rux::SaveWorld(w, error)) << error;
    EXPECT_FALSE(fs::exists("L/Demo.world"));

    // A second level makes the world file; it reads back the same.
    Touch("L/Demo/levels/Cave.rux");
    // Only Cave sets sizeSet. Level 0's new size is given without the flag, so when the file is
    // read back that level's sizeSet is false.
    rux::WorldLevel cave = At("Cave", -256, 64, 320, 240);
    cave.file = rux::NewLevelFile(w.project, "Cave");
    cave.sizeSet = true;
    w.levels.push_back(cave);
    w.levels[0].size = {640, 480};
    ASSERT_TRUE(rux::SaveWorld(w, error)) << error;
    rux::World back;
    ASSERT_TRUE(rux::OpenWorld("L/Demo", back));
    EXPECT_TRUE(back.problems.empty());
    ASSERT_EQ(back.levels.size(), 2u);
    EXPECT_EQ(back.levels[1].file, fs::path("Demo/levels/Cave.rux"));
    EXPECT_EQ(back.levels[1].position, sf::Vector2i(-256, 64));
    EXPECT_TRUE(back.levels[1].sizeSet);
    EXPECT_FALSE(back.levels[0].sizeSet);
    // Equal texts mean that writing the world and reading it back loses nothing.
    EXPECT_EQ(rux::WorldText(back), rux::WorldText(w));
}

// Map 0 is the project's own level, and map 4 is valid. Map 6 names a world file whose only map
// points back to P.world, so that problem is reported as "map 0" of that inner file. It sits in
// the order between maps 5 and 7.
TEST(World, BadEntriesAreRefusedByNameAndTheOthersStay) {
    Touch("L/P.rux");
    Touch("L/P/levels/Good.rux");
    Touch("L/P/other/Good.rux");
    Touch("L/outside.rux");
    Touch("L/P/inner.world", R"({"maps":[{"fileName":"../P.world","x":0,"y":0}],"type":"world"})");
    const std::string text = R"({"maps":[
        {"fileName":"P.rux","x":0,"y":0,"width":64,"height":64},
        {"fileName":"P/levels/Missing.rux","x":64,"y":0},
        {"fileName":"outside.rux","x":0,"y":64},
        {"fileName":"P/../../etc/passwd.rux","x":0,"y":64},
        {"fileName":"P/levels/Good.rux","x":-64,"y":0},
        {"fileName":"P/other/Good.rux","x":0,"y":-64},
        {"fileName":"P/inner.world","x":5,"y":5},
        {"fileName":"P/levels/Good.rux","x":"left","y":0}
    ],"type":"world"})";
    Touch("L/P.world", text);
    rux::World w;
    ASSERT_TRUE(rux::OpenWorld("L/P", w));
    ASSERT_EQ(w.levels.size(), 2u);
    EXPECT_EQ(w.levels[0].name, "P");
    EXPECT_EQ(w.levels[1].name, "Good");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"map 1 (\"P/levels/Missing.rux\")", "no such level file"},
        {"map 2 (\"outside.rux\")", "outside the project"},
        {"map 3 (\"P/../../etc/passwd.rux\")", "outside the project"},
        {"map 5 (\"P/other/Good.rux\")", "a level named \"Good\" is listed already"},
        {"map 0 (\"../P.world\")", "cycle"},
        {"map 7 (\"P/levels/Good.rux\")", "whole numbers"},
    };
    ASSERT_EQ(w.problems.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        // Each problem carries ".world: map N (\"file\")" and the reason, so one refused entry can
        // be traced to its place.
        EXPECT_NE(w.problems[i].find(".world: " + expected[i].first), std::string::npos) << w.problems[i];
        EXPECT_NE(w.problems[i].find(expected[i].second), std::string::npos) << w.problems[i];
    }
    std::string error;
    // A world that loaded with problems is not saved, and the file on disk stays byte for byte as
    // it was.
    EXPECT_FALSE(rux::SaveWorld(w, error));
    std::string after;
    ASSERT_TRUE(rux::ReadWholeFile("L/P.world", after));
    EXPECT_EQ(after, text);
}

TEST(World, ReferencesAcrossLevelsFollowRenames) {
    rux::World w;
    w.levels = {At("Hall", 0, 0, 10, 10), At("Cave", 10, 0, 10, 10)};
    rux::Level hall;
    // The map subscript creates "Door/A" in the hall, which makes that slashed text a local object
    // name.
    hall.objects["Door/A"];
    // "Cave/Exit" is split at the level name because Cave is in the world. "Door/A" stays in the
    // hall because the hall has that object. "Nowhere/X" names no level, so it is kept whole as a
    // hall reference.
    EXPECT_EQ(rux::ResolveReference(w, "Hall", "Cave/Exit", &hall), std::make_pair(std::string("Cave"), std::string("Exit")));
    EXPECT_EQ(rux::ResolveReference(w, "Hall", "Door/A", &hall), std::make_pair(std::string("Hall"), std::string("Door/A")));
    EXPECT_EQ(rux::ResolveReference(w, "Hall", "Nowhere/X", &hall), std::make_pair(std::string("Hall"), std::string("Nowhere/X")));

    rux::CustomProperty ref;
    ref.name = "to";
    ref.type = rux::CustomProperty::Type::Object;
    ref.text = "Cave/Exit";
    hall.objects["Door/A"].setProperty(ref);
    ref.name = "local";
    ref.text = "Exit";
    hall.objects["Door/A"].setProperty(ref);
    std::string error;
    // Renaming moves the entry's file to the new name. Names already taken and names containing a
    // slash are refused.
    ASSERT_TRUE(w.rename("Cave", "Grotto", error)) << error;
    EXPECT_EQ(w.levels[1].file, fs::path("P/levels/Grotto.rux"));
    EXPECT_FALSE(w.rename("Grotto", "Hall", error));
    EXPECT_FALSE(w.rename("Grotto", "a/b", error));
    // Once Hall's file is the project's own level file "P.rux" in project "L/P", Hall cannot be
    // renamed.
    w.project = "L/P";
    w.levels[0].file = "P.rux";
    EXPECT_FALSE(w.rename("Hall", "Lobby", error)); // the project's own level
    // Only "Cave/Exit" names the renamed level, so exactly one property changes. The next call
    // then rewrites "Grotto/Exit" as "Grotto/Way out".
    EXPECT_EQ(rux::RenameLevelInReferences(hall, "Cave", "Grotto"), 1u);
    EXPECT_EQ(rux::RenameObjectInReferences(hall, false, "Grotto", "Exit", "Way out"), 1u);
    const auto& props = hall.objects["Door/A"].properties;
    EXPECT_EQ(props[0].text, "Grotto/Way out");
    EXPECT_EQ(props[1].text, "Exit"); // names an object of the hall itself
}

TEST(World, ContentSizeIsTheExportedMapsSize) {
    rux::Level level;
    // An empty level still reports 32 by 32.
    EXPECT_EQ(rux::LevelContentSize(level), sf::Vector2i(32, 32));
    level.objects["s"].sprite = std::make_unique<sf::Sprite>(WhiteTexture<4, 4>());
    level.objects["s"].transformable = level.objects["s"].sprite.get();
    level.objects["s"].type = rux::ObjectType::Sprite;
    level.objects["s"].sprite->setPosition(100, 10);
    // The 4-pixel sprite at x=100 ends at 104, and the width becomes 128. The height stays 32
    // because the sprite ends at y=14.
    EXPECT_EQ(rux::LevelContentSize(level), sf::Vector2i(128, 32));
    rux::WorldLevel entry = At("s", 0, 0, 0, 0);
    // FitLevelSize copies the content size only while sizeSet is false; otherwise it returns
    // false.
    EXPECT_TRUE(rux::FitLevelSize(entry, level));
    EXPECT_EQ(entry.size, sf::Vector2i(128, 32));
    entry.sizeSet = true;
    entry.size = {7, 7};
    EXPECT_FALSE(rux::FitLevelSize(entry, level));
}
