/*
 * Tests for copying, pasting, duplicating and importing objects. They pin down how new names are
 * picked against existing objects and against the rest of the batch, and that a clipboard copy
 * does not change when the original is edited later. They also check that copies are deep but
 * share assets, and how CopyObjects behaves when it fails partway. Most scene tests also check
 * that the reference mirror keeps up (ReferenceInStep) and that undoing everything restores the
 * snapshot UndoExact took.
 */
#include "SceneFixture.hpp"
#include "level/Binary.hpp"

using rux::ObjectType;
using rux_test::ReferenceInStep;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

using Names = std::vector<std::string>;

// UndoExact is built after the sprite is added, so undoing everything must restore exactly one
// Box. Deleting the original does not free its name: the first paste is still renamed, and the
// second goes on to Box3 with the copied position.
TEST_F(SceneTest, PasteAfterDeletingTheOriginal) {
    AddSprite("Box", {3, 4});
    UndoExact exact(scene);
    scene.SelectObject("Box");
    scene.CopySelectedObjectsToClipboard();
    scene.DeleteSelectedObjects();
    scene.PasteObjectsFromClipboardAndSelect();
    EXPECT_FALSE(scene.level.objects.count("Box")) << "a pasted name is never the unchanged one";
    EXPECT_EQ(SelectedNames(), Names{"Box2"});
    scene.PasteObjectsFromClipboardAndSelect();
    EXPECT_EQ(SelectedNames(), Names{"Box3"});
    EXPECT_EQ(scene.level.objects.at("Box3").transformable->getPosition(), sf::Vector2f(3, 4));
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// Names are checked against the level and also against names already given in the same batch. Box
// goes to Box3 because Box2 exists, and Box2 must then skip Box3 and become Box4.
TEST_F(SceneTest, BatchNamesNeverCollide) {
    AddSprite("Box");
    AddSprite("Box2");
    scene.SelectObjectAuto({"Box", "Box2"});
    scene.CopySelectedObjectsToClipboard();
    scene.PasteObjectsFromClipboardAndSelect();
    // Box -> Box3 (Box2 exists); Box2 would be Box3 too without counting the batch.
    EXPECT_EQ(SelectedNames(), (Names{"Box3", "Box4"}));
    std::vector<std::string> created;
    ASSERT_TRUE(scene.DuplicateSelectedObjects(created));
    // Duplication continues the same numbering, so it gives Box5 and Box6.
    EXPECT_EQ(created, (Names{"Box5", "Box6"}));
    // Six boxes plus the main camera the fixture starts with.
    EXPECT_EQ(scene.level.objects.size(), 7u);
    EXPECT_TRUE(ReferenceInStep(scene));
}

TEST_F(SceneTest, AnImportKeepsFreeNamesAndItsReferencesFollowTheRenamed) {
    AddSprite("Box");
    rux::Scene::ObjectMap copies;
    // The same source object is copied twice, under the destination names Box and Door.
    ASSERT_TRUE(rux::Scene::CopyObjects(scene.level.objects, {"Box", "Box"}, copies, {"Box", "Door"}));
    rux::CustomProperty target;
    target.name = "target";
    target.type = rux::CustomProperty::Type::Object;
    target.text = "Box";
    copies.at("Door").setProperty(target);
    UndoExact exact(scene);
    std::vector<std::string> names;
    // Import keeps a name that is free (Door) and renames a taken one (Box → Box2). An object-type
    // property that names a renamed object is rewritten to the new name.
    scene.ImportObjects(copies, names);
    EXPECT_EQ(names, (Names{"Box2", "Door"}));
    EXPECT_EQ(scene.level.objects.at("Door").findProperty("target")->text, "Box2");
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// Trailing digits are bumped (Sprite-1 → Sprite-2), and a name without them gets 2 appended. The
// copy of the main camera becomes an ordinary camera object. A single Undo takes back both
// duplicates.
TEST_F(SceneTest, DuplicateAndItsUndo) {
    AddSprite("Sprite-1");
    scene.SelectObjectAuto({"Sprite-1", rux::c_mainCameraName});
    UndoExact exact(scene);
    std::vector<std::string> names;
    ASSERT_TRUE(scene.DuplicateSelectedObjects(names));
    EXPECT_EQ(names, (Names{"Sprite-2", "[Main Camera]2"}));
    EXPECT_TRUE(scene.level.objects.at("[Main Camera]2").camera) << "an ordinary camera";
    EXPECT_EQ(undo.Undo(scene), 2) << "one group";
    EXPECT_TRUE(exact.UndoAllAndCompare());
    scene.DeselectAll();
    EXPECT_FALSE(scene.DuplicateSelectedObjects(names)) << "nothing selected";
}

// The clipboard keeps the object as it was at the time of the copy, so later moves and z changes
// do not show in the paste. Colours are stored as bytes: 0.5·255 = 127.5 gives 127, and 0.25·255 =
// 63.75 gives 63.
TEST_F(SceneTest, TheClipboardIsASnapshot) {
    rux::Level::Object& box = AddSprite("Box", {1, 1});
    box.color = {0.5f, 0.25f, 1.f, 1.f};
    scene.SelectObject("Box");
    scene.CopySelectedObjectsToClipboard();
    box.transformable->setPosition(50, 50);
    box.zOrder = 9;
    scene.PasteObjectsFromClipboardAndSelect();
    const rux::Level::Object& copy = scene.level.objects.at("Box2");
    EXPECT_EQ(copy.transformable->getPosition(), sf::Vector2f(1, 1));
    EXPECT_EQ(copy.zOrder, 0);
    EXPECT_TRUE(rux_test::SameColor(copy.color, {127 / 255.f, 63 / 255.f, 1.f, 1.f})) << "colours go through bytes";
    EXPECT_EQ(copy.texture, &texture());
}

// Each of the 256 steps feeds one value halfway between two bytes ((k+0.5)/255), one exactly on a
// byte (k/255) and the mirror of the first. A copy must quantise each of these to the same byte as
// the original. Alpha is not checked.
TEST(CopyObjects, QuantisedColoursWriteTheSameBytes) {
    std::map<std::string, rux::Level::Object> from, to;
    rux::Level::Object& o = from["o"];
    o.sprite = std::make_unique<sf::Sprite>();
    o.transformable = o.sprite.get();
    for (int k = 0; k < 256; ++k) {
        const float c = (static_cast<float>(k) + 0.5f) / 255.f;
        o.color = {c, static_cast<float>(k) / 255.f, 1.f - c, 0.f};
        to.clear();
        ASSERT_TRUE(rux::Scene::CopyObjects(from, {"o"}, to, {"o"}));
        const sf::Glsl::Vec4 q = to.at("o").color;
        EXPECT_EQ(rux::ColorByte(q.x), rux::ColorByte(o.color.x)) << k;
        EXPECT_EQ(rux::ColorByte(q.y), rux::ColorByte(o.color.y)) << k;
        EXPECT_EQ(rux::ColorByte(q.z), rux::ColorByte(o.color.z)) << k;
    }
}

// Copying stops at the first destination that already has a drawable. "x" is written, "y" keeps
// its sprite and gets no light, "z" is never created, and the call returns false.
TEST(CopyObjects, StopsAtADestinationThatHasADrawable) {
    std::map<std::string, rux::Level::Object> from, to;
    for (const char* n : {"a", "b", "c"}) {
        from[n].pointLight = std::make_unique<rux::PointLight>();
        from[n].transformable = from[n].pointLight.get();
        from[n].type = ObjectType::PointLight;
    }
    to["y"].sprite = std::make_unique<sf::Sprite>();
    EXPECT_FALSE(rux::Scene::CopyObjects(from, {"a", "b", "c"}, to, {"x", "y", "z"}));
    EXPECT_TRUE(to.at("x").pointLight);
    EXPECT_TRUE(to.at("y").sprite);
    EXPECT_FALSE(to.at("y").pointLight);
    EXPECT_FALSE(to.count("z"));
    // A first source without a drawable is refused too.
    from["none"];
    EXPECT_FALSE(rux::Scene::CopyObjects(from, {"none"}, to, {"w"}));
}

// The hitbox is mirrored to the reference before duplicating. The copy owns a new hitbox and a new
// sprite, and its transformable points at its own sprite. The texture pointer is shared.
TEST_F(SceneTest, CopiesAreDeep) {
    rux::Level::Object& a = AddSprite("A");
    a.hitbox = std::make_unique<rux::Hitbox>();
    a.hitbox->lines.push_back({{0, 0}, {1, 1}});
    scene.MirrorToReference("A");
    scene.SelectObject("A");
    std::vector<std::string> names;
    ASSERT_TRUE(scene.DuplicateSelectedObjects(names));
    rux::Level::Object& b = scene.level.objects.at("A2");
    ASSERT_TRUE(b.hitbox);
    EXPECT_NE(b.hitbox.get(), a.hitbox.get());
    EXPECT_NE(b.sprite.get(), a.sprite.get());
    EXPECT_EQ(b.transformable, b.sprite.get());
    EXPECT_EQ(b.sprite->getTexture(), a.sprite->getTexture()) << "assets stay shared";
}

} // namespace
