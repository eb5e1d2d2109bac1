// Diffs and three-way merges of levels, on levels built here.
#include "LevelImage.hpp"
#include "MergeFixtures.hpp"
#include "level/Graphics.hpp"
#include "level/Level.hpp"
#include "level/LevelLoadOptions.hpp"
#include "level/LevelMerge.hpp"
#include <SFML/System/MemoryInputStream.hpp>
#include <functional>
#include <stdexcept>
#include <gtest/gtest.h>

using namespace rux;
using namespace testing_rux;

namespace {

// Joins the conflicts' field names with commas, in the order MergeLevels returned them. No
// conflicts give "", which matches a Case's clean-merge marker.
std::string Fields(const std::vector<MergeConflict>& conflicts) {
    std::string out;
    for (const MergeConflict& c : conflicts) out += (out.empty() ? "" : ",") + c.field;
    return out;
}

// One merge scenario: the two edit lists are applied to separate copies of Base() as ours and
// theirs.
struct Case {
    const char* what;
    std::vector<Edit> ours, theirs;
    const char* conflicts; // the conflicting fields, "" for a clean merge
};

// Each case runs with the sides both ways round. A clean merge equals the base with both
// sides' edits applied; a conflicted one keeps ours whole and lists exactly the conflicts.
const Case c_cases[] = {
    {"one side moves an object", {}, {Move("Hero", 5, 5)}, ""},
    {"each side moves another object", {Move("Hero", 5, 5)}, {Move("Door", 1, 2)}, ""},
    {"both move an object alike", {Move("Hero", 5, 5)}, {Move("Hero", 5, 5)}, ""},
    {"both move an object differently", {Move("Hero", 5, 5)}, {Move("Hero", 6, 5)}, "position"},
    {"different fields of one object", {Move("Hero", 5, 5)}, {Recolour("Hero", 0.5f)}, ""},
    {"disjoint cells of one map", {Paint(0, 0, 2, 2, 4)}, {Paint(5, 5, 3, 1, 6)}, ""},
    {"the same cells alike", {Paint(2, 2, 2, 2, 4)}, {Paint(2, 2, 2, 2, 4)}, ""},
    {"the same cells differently", {Paint(2, 2, 2, 3, 4)}, {Paint(2, 2, 2, 3, 5)}, "cells"},
    {"an added object and a property", {Coin(3)}, {Property("Door", "locked", 1)}, ""},
    {"the same object added alike", {Coin(3)}, {Coin(3)}, ""},
    {"the same name added differently", {Coin(3)}, {Coin(4)}, "object"},
    {"an object removed", {Remove("Door")}, {}, ""},
    {"removed on one side, changed on the other", {Remove("Door")}, {Property("Door", "locked", 1)}, "object"},
    {"renamed on one side, moved on the other", {Rename("Hero", "Player")}, {Move("Hero", 7, 7)}, ""},
    {"renamed differently", {Rename("Hero", "Player")}, {Rename("Hero", "Knight")}, "name"},
    {"one property set differently", {Property("Door", "hp", 3)}, {Property("Door", "hp", 4)}, "property hp"},
    {"different properties", {Property("Door", "a", 1)}, {Property("Door", "b", 2)}, ""},
    {"a property removed", {}, {Unproperty("Door", "leads to")}, ""},
    {"a map grown while cells are painted", {Paint(1, 1, 1, 1, 3)}, {Grow(12, 9)}, ""},
    {"a texture made smooth", {Move("Hero", 1, 1)}, {Smooth()}, ""},
    {"a light moved and the map painted", {Move("Lamp", 0, 0)}, {Paint(0, 7, 8, 1, 2)}, ""},
};

class MergeRules : public ::testing::TestWithParam<Case> {};

// Each case runs as listed and again with ours and theirs exchanged, so a rule that favours one
// side fails in one of the two runs.
TEST_P(MergeRules, EachSide) {
    const Case& c = GetParam();
    for (const bool swapped : {false, true}) {
        SCOPED_TRACE(swapped ? "sides swapped" : "as listed");
        const auto& ours = swapped ? c.theirs : c.ours;
        const auto& theirs = swapped ? c.ours : c.theirs;
        // The levels are rebuilt each round because MergeLevels writes the merge into result.
        const Level base = Base();
        Level result = Edited(ours);
        const Level their = Edited(theirs);
        const std::vector<MergeConflict> conflicts = MergeLevels(base, result, their);
        EXPECT_EQ(Fields(conflicts), c.conflicts) << ConflictText(conflicts);
        // Both sides' edits in the order that applies (a rename goes after edits by the old name).
        std::vector<Edit> both = ours, reversed = theirs;
        // Only a clean merge adds theirs; a conflicted one is expected to equal ours alone.
        if (!*c.conflicts) both.insert(both.end(), theirs.begin(), theirs.end());
        reversed.insert(reversed.end(), ours.begin(), ours.end());
        Level expected;
        // Edits look objects up with at(), so an edit by a name that the other side renamed throws
        // std::out_of_range, and the theirs-first order is used instead. For example,
        // Rename("Hero", "Player") followed by Move("Hero") throws, while Move then Rename gives
        // the expected level.
        try {
            expected = Edited(both);
        } catch (const std::out_of_range&) {
            expected = Edited(reversed);
        }
        // The result must match both by diff and by saved bytes.
        EXPECT_TRUE(DiffLevels(expected, result).empty()) << DiffText(DiffLevels(expected, result));
        EXPECT_EQ(Saved(expected), Saved(result));
    }
}

// Test names come from each case's text, with every character that is not a letter or digit
// replaced by '_', since parameter names may hold only those characters and underscores. The cast
// keeps isalnum defined for bytes above 127.
INSTANTIATE_TEST_SUITE_P(Levels, MergeRules, ::testing::ValuesIn(c_cases), [](const auto& info) {
    std::string name;
    for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
});

// Both conflicts keep ours' values in result, while theirs' paint at (7, 0), which touches neither
// conflict, is merged in.
TEST(LevelMerge, ConflictsNameTheRectangleAndBothValuesAndResolveToTheirs) {
    const Level base = Base();
    Level result = Edited({Paint(2, 2, 2, 3, 4), Move("Hero", 5, 5)});
    const Level their = Edited({Paint(2, 2, 2, 3, 5), Move("Hero", 6, 5), Paint(7, 0, 1, 1, 9)});
    const std::vector<MergeConflict> conflicts = MergeLevels(base, result, their);
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(CellAt(*result.objects.at("Ground").tileMap, 7, 0), 9u); // beside the conflicts, theirs is taken
    // The cells conflict names its rectangle: corner (2, 2), 2 wide and 3 high, which makes 6
    // cells.
    EXPECT_EQ(ConflictText(conflicts), "conflict: \"Ground\" cells (2, 2) 2 x 3, 6 cells: ours 4; theirs 5\n"
                                       "conflict: \"Hero\" position: ours 5, 5; theirs 6, 5\n");
    // Resolving every conflict to theirs makes the result equal their level.
    for (const MergeConflict& c : conflicts) ResolveTheirs(result, their, c);
    EXPECT_TRUE(DiffLevels(their, result).empty()) << DiffText(DiffLevels(their, result));
}

TEST(LevelDiff, ReadsAsADesignerWould) {
    const Level a = Base();
    // The 3 x 2 paint and the single painted cell give 7 changed cells in 2 rectangles.
    const Level b = Edited({Paint(1, 1, 3, 2, 5), Paint(6, 0, 1, 1, 2), Rename("Door", "Gate"), Coin(1),
                            Remove("Lamp"), Move("Hero", 12.5f, 10), Property("Hero", "hp", 3), Smooth()});
    EXPECT_EQ(DiffText(DiffLevels(a, b)),
              "asset changed: tiles.png: texture, sharp -> texture, smooth\n"
              "object added: \"Coin\" (sprite)\n"
              "object renamed: \"Door\" -> \"Gate\" (sprite)\n"
              "object changed: \"Ground\" (tile map)\n"
              "  7 cells changed in 2 rectangles\n"
              "    cells (6, 0) 1 x 1, 1 cell: 0 -> 2\n"
              "    cells (1, 1) 3 x 2, 6 cells: 0 -> 5\n"
              "object changed: \"Hero\" (sprite)\n"
              "  position: 10, 10 -> 12.5, 10\n"
              "  property hp: (none) -> integer 3\n"
              "object removed: \"Lamp\" (point light)\n");
    // Two separate Base() calls give equal levels, so Base builds the same level each time.
    EXPECT_TRUE(DiffLevels(a, Base()).empty());
    const std::string json = DiffJson(DiffLevels(a, b));
    // In JSON, a rectangle carries its corner, size and cell count, with the values as strings.
    EXPECT_NE(json.find("{\"x\":1,\"y\":1,\"width\":3,\"height\":2,\"count\":6,\"before\":\"0\",\"after\":\"5\"}"), std::string::npos) << json;
}

// Copying every field copies the object: no stored value is outside the field table.
TEST(ObjectFields, CopyingEveryFieldCopiesEveryKind) {
    // Both switches are process-wide: later tests of this process load textures and check files.
    struct Restore {
        // Runs at scope exit, also when an ASSERT returns early, so the next test in this process
        // finds the defaults.
        ~Restore() {
            Graphics::setHeadless(false);
            SetAssetFilesChecked(true);
        }
    } restore;
    Graphics::setHeadless(true);
    // EveryKind's assets are looked for in the folder "nowhere", so file checks are off for this
    // load only.
    SetAssetFilesChecked(false);
    const std::string image = testing_rux::EveryKind().bytes();
    sf::MemoryInputStream stream;
    stream.open(image.data(), image.size());
    Level from;
    ASSERT_TRUE(from.loadFromStream(stream, "nowhere"));
    SetAssetFilesChecked(true);
    CustomProperty p;
    p.name = "speed";
    p.type = CustomProperty::Type::Number;
    p.number = 2.5;
    // A property and a cell flag bring in the newer format's fields, so the copy is tested on
    // those too.
    from.objects.at("Sprite").setProperty(p);
    from.objects.at("Map").tileMap->setTile(1, 0, 7, TileMap::FlipVertical);
    Level to;
    // Each object is copied into an empty slot of the same name, with the target level passed as
    // well.
    for (const auto& [name, o] : from.objects) CopyObject(to.objects[name], to, o);
    EXPECT_EQ(Saved(to), Saved(from));
    EXPECT_TRUE(DiffLevels(from, to).empty()) << DiffText(DiffLevels(from, to));
}

} // namespace
