// The compare window's model without a window: the rows of a comparison with another version,
// a merge's conflicts resolved as ours or theirs, one undo step each, and their side of every
// kind of value taken back exactly.
#include "app/compare/CompareModel.hpp"
#include "app/compare/SceneApply.hpp"
#include "level/Hitbox.hpp"
#include "level/ObjectFields.hpp"
#include "script/ScriptFixture.hpp"

#include <SFML/System/MemoryInputStream.hpp>

#include <filesystem>
#include <functional>
#include <iterator>

using namespace rux_test;
using rux::CompareRow;
using rux::Level;

namespace {

// Fixture on top of ScriptTest. Its scene, object() and helpers such as WriteText, SceneImage and
// UndoExact are used throughout. The model is bound to that same scene, so every edit made through
// scene is what the model compares, merges and follows.
class Compare : public ScriptTest {
protected:
    // The scene's level as it is now, edited by `edit`.
    std::unique_ptr<Level> Version(const std::function<void(Level&)>& edit) {
        // The other version starts byte for byte as the scene: getSceneSave writes the scene, and
        // a fresh Level reads it back against the scene's project folder. It then differs only by
        // what edit does. A failed load is only reported, and edit still runs on that level.
        std::string image;
        scene.getSceneSave(image);
        auto level = std::make_unique<Level>();
        sf::MemoryInputStream stream;
        stream.open(image.data(), image.size());
        EXPECT_TRUE(level->loadFromStream(stream, scene.state.projectFolder));
        edit(*level);
        return level;
    }
    // The same written to `file`.
    std::string Write(const std::string& file, const std::function<void(Level&)>& edit) {
        // Returns the file name unchanged, so the result can go straight into CompareWith or
        // MergeWith. A failed save appends its error text to the test failure.
        std::string error;
        EXPECT_TRUE(Version(edit)->saveToFile(file, &error)) << error;
        return file;
    }
    // Returns the first row whose text begins with start (rfind at 0 tests only the prefix), or
    // nullptr. Callers pass short prefixes such as "moved" as well as whole row texts.
    const CompareRow* Row(const std::string& start) const {
        for (const CompareRow& r : model.rows())
            if (r.text.rfind(start, 0) == 0) return &r;
        return nullptr;
    }
    // Undo and redo as the main view does them: the history's own toggles pass through.
    int Undo() { return scene.undo.Undo(scene, [](std::uint16_t, bool value) { return value; }); }
    int Redo() { return scene.undo.Redo(scene, [](std::uint16_t, bool value) { return value; }); }
    void Commit(const std::string& name) { scene.CommitObjectChanges(name); }
    // Position of the scene's object, not of any other version's.
    sf::Vector2f At(const std::string& name) { return object(name).transformable->getPosition(); }

    // Base-class members are built before this one, so scene exists when the model binds to it.
    rux::CompareModel model{scene};
};

// Rows are written from the scene's side. The x that only the scene has reads as added, and the
// gone that only the other version has reads as removed. The key w in the other version reads as
// renamed to the scene's v.
TEST_F(Compare, RowsNameEachKindOfChangeAndWhereItIs) {
    const std::string other = Write("other.rux", [](Level& l) {
        l.objects.at("s").transformable->setPosition(40, 0);
        l.objects.erase("x");
        // operator[] makes the "gone" entry first, then CopyObject fills it from s.
        rux::CopyObject(l.objects["gone"], l, l.objects.at("s"));
        l.objects.at("gone").transformable->setPosition(100, 50);
        // Extracting the node and inserting it under a new key renames the entry without copying
        // the object.
        auto node = l.objects.extract("v");
        node.key() = "w";
        l.objects.insert(std::move(node));
        l.objects.at("t").tileMap->setTile(1, 2, 7);
    });
    std::string error;
    ASSERT_TRUE(model.CompareWith(other, error)) << error;
    // The field row belongs to the moved s, and the cells row belongs to the changed t. In the
    // cells row, 7 is the other version's tile and 13 the scene's.
    const std::pair<const char*, CompareRow::Kind> expected[] = {
        {"moved \"s\" (sprite)", CompareRow::Kind::Moved},
        {"added \"x\" (text)", CompareRow::Kind::Added},
        {"removed \"gone\" (sprite)", CompareRow::Kind::Removed},
        {"renamed \"w\" -> \"v\" (vertex object)", CompareRow::Kind::Renamed},
        {"changed \"t\" (tile map), 1 cell", CompareRow::Kind::Changed},
        {"cells (1, 2) 1 x 1: 7 -> 13", CompareRow::Kind::Cells},
        {"position: 40, 0 -> 0, 0", CompareRow::Kind::Field},
        {"asset added: font.ttf", CompareRow::Kind::Asset}, // the text's font; other.png no object uses
    };
    for (const auto& [text, kind] : expected) {
        const CompareRow* row = Row(text);
        ASSERT_NE(row, nullptr) << text;
        EXPECT_EQ(row->kind, kind) << text;
    }
    std::string all;
    for (const CompareRow& r : model.rows()) all += r.text + "\n";
    // Checking the count, with every row in the message, also fails on any row not listed above.
    EXPECT_EQ(model.rows().size(), std::size(expected)) << all;
    // Rows select the scene's object and mark where it is; a removed one is marked where it was.
    EXPECT_EQ(Row("moved")->object, "s");
    EXPECT_EQ(Row("renamed")->object, "v");
    // A removed object has no scene object to select, so object is empty. Its mark comes from the
    // other version's position (100, 50).
    EXPECT_EQ(Row("removed")->object, "");
    EXPECT_EQ(Row("removed")->quad[0], sf::Vector2f(100, 50));
    // quad[2] is the corner of the mark opposite quad[0], here (32, 16).
    EXPECT_EQ(Row("moved")->quad[2], sf::Vector2f(32, 16));
    const CompareRow* cells = Row("cells");
    // The cells row is placed on the tile map: its mark runs from (10, 20) to (20, 30), covering
    // the one changed cell.
    ASSERT_TRUE(cells->placed);
    EXPECT_EQ(cells->object, "t");
    EXPECT_EQ(cells->quad[0], sf::Vector2f(10, 20));
    EXPECT_EQ(cells->quad[2], sf::Vector2f(20, 30));

    // An edit that makes the scene like the other version takes its row away.
    object("s").transformable->setPosition(40, 0);
    // Commit records the edit as an undo step. Follow then returns true and drops the moved row. A
    // second Follow with nothing new returns false.
    Commit("s");
    EXPECT_TRUE(model.Follow());
    EXPECT_EQ(Row("moved"), nullptr);
    EXPECT_FALSE(model.Follow());
    // A missing file fails with its name in the error.
    EXPECT_FALSE(model.CompareWith("missing.rux", error));
    EXPECT_NE(error.find("missing.rux"), std::string::npos) << error;
    EXPECT_TRUE(model.open()) << "a failed comparison keeps the one shown";
}

TEST_F(Compare, MergeTakesTheirChangesAsOneStepAndEachResolutionIsOneMore) {
    const std::string base = Write("base.rux", [](Level&) {});
    const std::string theirs = Write("theirs.rux", [](Level& l) {
        l.objects.at("s").transformable->setPosition(2, 2);
        l.objects.at("t").tileMap->setTile(0, 0, 9);
        l.objects.at("x").text->setString("theirs");
        rux::CopyObject(l.objects["coin"], l, l.objects.at("s"));
    });
    object("s").transformable->setPosition(1, 1);
    Commit("s");
    object("t").tileMap->setTile(0, 0, 8);
    Commit("t");
    // UndoExact keeps the scene's image from before the merge. steps is the count that every later
    // undo must return to.
    UndoExact beforeMerge(scene);
    const std::int32_t steps = scene.undo.getUndoStepCount();

    std::string error;
    // A damaged side is named and nothing is merged.
    WriteText("cut.rux", "RUX#1.8");
    EXPECT_FALSE(model.MergeWith(base, "cut.rux", error));
    EXPECT_EQ(error.rfind("cut.rux: ", 0), 0u) << error;
    EXPECT_EQ(scene.undo.getUndoStepCount(), steps);
    // Ours moved s and changed tile (0, 0), and theirs changed both too, so these two become
    // conflicts. Their text for x and their new coin come in without conflict.
    ASSERT_TRUE(model.MergeWith(base, theirs, error)) << error;
    EXPECT_EQ(object("x").text->getString().toAnsiString(), "theirs");
    EXPECT_TRUE(scene.level.objects.count("coin"));
    ASSERT_EQ(model.conflicts().size(), 2u);
    EXPECT_TRUE(ReferenceInStep(scene));
    const CompareRow* position = Row("\"s\" position: ours 1, 1; theirs 2, 2");
    const CompareRow* cells = Row("\"t\" cells (0, 0) 1 x 1: ours 8; theirs 9");
    ASSERT_TRUE(position && cells);
    // These conflict indices are what Resolve and resolved take.
    const std::size_t p = position->conflict, c = cells->conflict;

    // One undo takes the whole merge back, one redo brings it again.
    const std::string mergedImage = SceneImage(scene);
    // A single undo restores the exact pre-merge bytes, so the merge is one step.
    Undo();
    EXPECT_TRUE(SameBytes(beforeMerge.image(), SceneImage(scene)));
    Redo();
    EXPECT_TRUE(SameBytes(mergedImage, SceneImage(scene)));
    const std::int32_t merged = scene.undo.getUndoStepCount();
    // true takes their side (s to 2, 2); false keeps ours (tile 8). Each call adds one undo step.
    ASSERT_TRUE(model.Resolve(p, true));
    EXPECT_EQ(At("s"), sf::Vector2f(2, 2));
    ASSERT_TRUE(model.Resolve(c, false));
    EXPECT_EQ(rux::CellAt(*object("t").tileMap, 0, 0), 8u);
    EXPECT_FALSE(model.Resolve(c, true)) << "a resolved conflict stays as resolved";
    EXPECT_EQ(model.left(), 0u);
    EXPECT_TRUE(ReferenceInStep(scene));

    // One undo step each: the conflicts open again in turn, and redo closes them again.
    Undo();
    // The model reads conflict state back from the history only when Follow is called, so every
    // undo or redo here is followed by it.
    model.Follow();
    EXPECT_EQ(model.left(), 1u);
    EXPECT_FALSE(model.resolved(c));
    EXPECT_TRUE(model.resolved(p));
    Undo();
    model.Follow();
    EXPECT_EQ(model.left(), 2u);
    EXPECT_EQ(At("s"), sf::Vector2f(1, 1));
    EXPECT_EQ(scene.undo.getUndoStepCount(), merged);
    Redo();
    model.Follow();
    EXPECT_TRUE(model.resolved(p));
    EXPECT_EQ(At("s"), sf::Vector2f(2, 2));
    // A new edit drops the redo list: the conflict whose resolution was on it stays open.
    object("v").transformable->setPosition(5, 5);
    Commit("v");
    model.Follow();
    EXPECT_FALSE(model.resolved(c));
    EXPECT_EQ(model.left(), 1u);

    while (scene.undo.getUndoStepCount() > steps) Undo();
    EXPECT_TRUE(SameBytes(beforeMerge.image(), SceneImage(scene)));
    EXPECT_TRUE(ReferenceInStep(scene));
}

// The side file holds their level bytes and the open conflicts. Resolving the last conflict
// deletes it, and undoing that resolution writes it back with the same content.
TEST_F(Compare, TheSideFileListsWhatIsOpenAndGoesWhenNothingIs) {
    std::string theirBytes;
    Version([](Level& l) { l.objects.at("s").transformable->setPosition(3, 4); })->saveToMemory(theirBytes);
    rux::ConflictFile content;
    content.theirs = theirBytes;
    // Fields in the order MergeConflict uses below: object "s", their name "s", field "position",
    // ours "0, 0", theirs "3, 4".
    content.conflicts.push_back({"s", "s", "position", "0, 0", "3, 4", {}});
    const std::filesystem::path level = "level.rux", side = rux::ConflictFilePath(level);
    std::string error;
    ASSERT_TRUE(rux::WriteConflictFile(side, level, content, error)) << error;
    ASSERT_TRUE(model.OpenConflicts(side, level, error)) << error;
    ASSERT_EQ(model.rows().size(), 1u);
    ASSERT_TRUE(model.Resolve(0, true));
    EXPECT_EQ(At("s"), sf::Vector2f(3, 4));
    EXPECT_FALSE(std::filesystem::exists(side));
    Undo();
    model.Follow();
    EXPECT_EQ(At("s"), sf::Vector2f(0, 0));
    rux::ConflictFile back;
    ASSERT_TRUE(rux::ReadConflictFile(side, back, error)) << error;
    ASSERT_EQ(back.conflicts.size(), 1u);
    EXPECT_EQ(back.conflicts[0].theirs, "3, 4");
    EXPECT_EQ(back.theirs, theirBytes);

    // A file without theirs, or text that is not JSON, is "not a conflicts file". A theirs value
    // the reader cannot decode is "damaged".
    const std::pair<const char*, const char*> bad[] = {
        {"{\"conflicts\":[]}", "not a conflicts file"},
        {"{\"conflicts\":[],\"theirs\":\"AB!=\"}", "damaged"},
        {"[1, 2", "not a conflicts file"},
    };
    for (const auto& [text, why] : bad) {
        WriteText("bad.conflicts", text);
        EXPECT_FALSE(model.OpenConflicts("bad.conflicts", level, error)) << text;
        EXPECT_NE(error.find(why), std::string::npos) << error;
    }
}

// Their side of each kind of value, those undo records one by one and those it does not
// (the hitbox, the kind, a whole object): the object becomes theirs, undo gives back ours.
TEST_F(Compare, TheirSideOfEveryKindOfValueUndoesExactly) {
    struct Case {
        const char* object;
        const char* field;
        std::function<void(Level&)> edit;
    };
    const Case cases[] = {
        {"s", "colour", [](Level& l) { l.objects.at("s").color = {0.25f, 0.5f, 0.75f, 1.f}; }},
        {"t", "tile size", [](Level& l) { l.objects.at("t").tileMap->tileSize = {7, 9}; }},
        {"t", "tile count", [](Level& l) { l.objects.at("t").tileMap->count = {5, 5}; l.objects.at("t").tileMap->ResizeBuffer(); }},
        {"x", "text", [](Level& l) { l.objects.at("x").text->setString("other words"); }},
        {"v", "vertices", [](Level& l) { l.objects.at("v").vertexObject->vertices.resize(1); }},
        {"p", "lifetime", [](Level& l) { l.objects.at("p").particleSystem->lifetime = 9.f; }},
        {"s", "hitbox", [](Level& l) {
             // A fresh hitbox with one line from (0, 0) to (4, 4) replaces whatever s had.
             l.objects.at("s").hitbox = std::make_unique<rux::Hitbox>();
             l.objects.at("s").hitbox->lines.push_back({{0, 0}, {4, 4}});
         }},
        {"v", "kind", [](Level& l) { rux::CopyObject(l.objects.at("v"), l, l.objects.at("s")); }},
        {"p", "object", [](Level& l) { l.objects.erase("p"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.object) + " " + k.field);
        const std::unique_ptr<Level> theirs = Version(k.edit);
        UndoExact exact(scene);
        const std::int32_t start = scene.undo.getUndoStepCount();
        // An empty their name means their version lacks the object (the erased p). ResolveInScene
        // must then remove the object from the scene.
        rux::MergeConflict conflict{k.object, theirs->objects.count(k.object) ? k.object : "", k.field, "", "", {}};
        rux::ResolveInScene(scene, *theirs, conflict);
        // groupSince folds every step recorded since start into one, so the single undo in
        // UndoRedoAndCompare covers the whole resolution.
        scene.undo.groupSince(start);
        if (conflict.theirsName.empty()) {
            EXPECT_FALSE(scene.level.objects.count(k.object));
        } else {
            EXPECT_TRUE(rux::SameContent(object(k.object), theirs->objects.at(k.object)))
                << rux::DiffText(rux::DiffLevels(*theirs, scene.level));
        }
        EXPECT_TRUE(ReferenceInStep(scene));
        // At least one step must have been recorded, even for values undo does not record one by
        // one.
        EXPECT_EQ(scene.undo.getUndoStepCount() - start > 0, true);
        EXPECT_TRUE(exact.UndoRedoAndCompare());
    }
}

} // namespace
