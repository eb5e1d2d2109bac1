/*
 * Tests the scene's bookkeeping of objects and assets: creating objects of every kind, refusing
 * duplicate names, foreign assets and asset kinds, loading assets, resetting the level, deleting
 * assets and objects, and renaming. Every test works on the SceneTest fixture's `scene`, its undo
 * history `undo` and the twin level `reference`. Most tests end with ReferenceInStep or an
 * UndoExact comparison. So each edit must record its undo step and also keep the twin in step, or
 * the test fails.
 */
#include "SceneFixture.hpp"

using rux::ObjectType;
using rux_test::ErrCapture;
using rux_test::ReferenceInStep;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

// A fresh scene already holds the 1000 × 1000 main camera, and the twin has it too. Selecting the
// camera gives it the Selected outline, but in edit mode outlineOf returns None even for a
// selected object.
TEST_F(SceneTest, NewSceneHoldsTheMainCameraAndItsTwin) {
    ASSERT_TRUE(scene.level.objects.count(rux::c_mainCameraName));
    ASSERT_NE(scene.getMainCamera(), nullptr);
    EXPECT_EQ(scene.getMainCamera()->getSize(), sf::Vector2f(1000, 1000));
    EXPECT_TRUE(reference.objects.count(rux::c_mainCameraName));
    EXPECT_TRUE(ReferenceInStep(scene));
    const rux::Level::Object& camera = scene.level.objects.at(rux::c_mainCameraName);
    // The pointer goes straight into selectedObjects rather than through SelectObject, so only
    // outlineOf's reading of that set is under test.
    scene.state.selectedObjects.insert(&camera);
    EXPECT_EQ(scene.outlineOf(camera), rux::Level::Outline::Selected);
    scene.state.editModeFlag = true;
    EXPECT_EQ(scene.outlineOf(camera), rux::Level::Outline::None) << "edit mode draws no outline";
}

TEST_F(SceneTest, EveryKindCanBeCreatedAndIsMirrored) {
    // On an empty scene getFreeNextObjectName yields "<Kind>-1", which the lookups after the loop
    // rely on. Each of the eight creations records one undo step, hence the 8 checked below.
    for (ObjectType kind : {ObjectType::TileMap, ObjectType::Sprite, ObjectType::ParticleSystem, ObjectType::Text,
                            ObjectType::VertexObject, ObjectType::Camera, ObjectType::PointLight,
                            ObjectType::DirectionalLight}) {
        const std::string name = scene.getFreeNextObjectName(kind);
        ASSERT_TRUE(scene.AddObjectNoTextures(name, kind)) << name;
        const rux::Level::Object& o = scene.level.objects.at(name);
        EXPECT_EQ(o.type, kind);
        EXPECT_EQ(o.zOrder, 0);
        EXPECT_TRUE(rux_test::SameColor(o.color, {1, 1, 1, 1}));
        // Of these kinds only Camera is created without a transformable.
        EXPECT_EQ(o.transformable == nullptr, kind == ObjectType::Camera) << name;
    }
    EXPECT_EQ(scene.level.objects.at("Text-1").text->getString(), "Text");
    EXPECT_EQ(scene.level.objects.at("Text-1").text->getCharacterSize(), 30u);
    EXPECT_EQ(scene.level.objects.at("VertexObject-1").vertexObject->vertices.getVertexCount(), 1u);
    EXPECT_EQ(scene.level.objects.at("Camera-1").camera->getCenter(), sf::Vector2f(500, 500));
    EXPECT_EQ(scene.level.objects.at("PointLight-1").pointLight->radius, 50.f);
    EXPECT_EQ(scene.level.objects.at("DirectionalLight-1").directionalLight->size, sf::Vector2f(50, 50));
    // AddObjectNoTextures gives a sprite the shared missing texture rather than no texture.
    EXPECT_EQ(scene.level.objects.at("Sprite-1").texture, rux::Level::getMissingTexture());
    EXPECT_EQ(undo.getUndoStepCount(), 8);
    EXPECT_TRUE(ReferenceInStep(scene));
}

TEST_F(SceneTest, AddObjectUnderAnExistingNameIsRefused) {
    // zOrder 7 marks the original so the refused adds can be shown to leave it alone.
    AddSprite("Box").zOrder = 7;
    const int steps = undo.getUndoStepCount();
    EXPECT_FALSE(scene.AddObject("Box", texture(), ObjectType::TileMap));
    EXPECT_FALSE(scene.AddObjectNoTextures("Box", ObjectType::PointLight));
    EXPECT_EQ(scene.level.objects.at("Box").type, ObjectType::Sprite);
    EXPECT_EQ(scene.level.objects.at("Box").zOrder, 7);
    EXPECT_EQ(undo.getUndoStepCount(), steps);
    // Texture names an asset kind, so it cannot be added as an object under any name.
    EXPECT_FALSE(scene.AddObjectNoTextures("T", ObjectType::Texture)) << "asset kinds are not objects";
    EXPECT_FALSE(scene.level.objects.count("T"));
}

TEST_F(SceneTest, AddObjectOnlyTakesTheScenesOwnAssets) {
    rux::Level::AssetObject stray;
    stray.path = "tex.png";
    stray.type = ObjectType::Texture;
    // ErrCapture swallows the error line the refusal prints, keeping test output quiet.
    ErrCapture err;
    // `stray` has the right type and path but does not live in scene.level.assets, so the scene
    // refuses it.
    EXPECT_FALSE(scene.AddObject("S", stray, ObjectType::Sprite));
    EXPECT_FALSE(scene.level.objects.count("S"));
}

TEST_F(SceneTest, AddingAssets) {
    // The fixture has already loaded tex.png, so a second load under the same path is refused.
    EXPECT_FALSE(scene.AddAsset("tex.png", ObjectType::Texture)) << "already loaded";
    {
        ErrCapture err;
        EXPECT_FALSE(scene.AddAsset("missing.png", ObjectType::Texture));
        EXPECT_FALSE(scene.AddAsset("shaders/broken.frag", ObjectType::FragmentShader));
    }
    EXPECT_FALSE(scene.level.assets.count("missing.png"));
    EXPECT_FALSE(scene.level.assets.count("shaders/broken.frag")) << "a shader that does not compile adds nothing";
    // Sprite is an object kind, not an asset kind, so the font is not loaded this way.
    EXPECT_FALSE(scene.AddAsset("font.ttf", ObjectType::Sprite));

    ASSERT_TRUE(scene.AddAsset("font.ttf", ObjectType::Font));
    ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
    const rux::Level::AssetObject& frag = scene.level.assets.at("shaders/tint.frag");
    ASSERT_TRUE(frag.uniforms);
    std::vector<std::string> names = frag.uniforms->names;
    std::sort(names.begin(), names.end());
    // The uniform list holds only non-sampler uniforms; here the two found, amount and tint, take
    // 16 bytes in total.
    EXPECT_EQ(names, (std::vector<std::string>{"amount", "tint"})) << "the sampler is ignored";
    EXPECT_EQ(frag.uniforms->totalSize, 16u);
    EXPECT_NE(frag.source.find("uniform float amount"), std::string::npos);
    EXPECT_TRUE(reference.assets.empty()) << "twins use the scene's assets";

    const int steps = undo.getUndoStepCount();
    // Each AddAssetAndObject call records one step, for the object. The 8 × 8 image other.png
    // becomes the sprite's texture rect.
    ASSERT_TRUE(scene.AddAssetAndObject("Label", "font.ttf", ObjectType::Font, ObjectType::Text));
    ASSERT_TRUE(scene.AddAssetAndObject("Pic", "other.png", ObjectType::Texture, ObjectType::Sprite));
    EXPECT_EQ(undo.getUndoStepCount(), steps + 2);
    EXPECT_EQ(scene.level.objects.at("Label").font, &scene.level.assets.at("font.ttf"));
    EXPECT_EQ(scene.level.objects.at("Pic").sprite->getTextureRect(), sf::IntRect(0, 0, 8, 8));
    EXPECT_TRUE(ReferenceInStep(scene));
}

TEST_F(SceneTest, ResetAllKeepsOnlyTheMainCamera) {
    AddSprite("A");
    AddSprite("B");
    ASSERT_TRUE(scene.AddAsset("font.ttf", ObjectType::Font));
    scene.SelectObject("A");
    scene.DeselectAll();
    scene.SelectObject("B");
    scene.CopySelectedObjectsToClipboard();
    scene.DeleteSelectedObjects();
    // The moved centre must survive ResetAll, which the check at 113 confirms.
    scene.getMainCamera()->setCenter(7, 8);

    // ResetAll clears objects other than the main camera, all assets, the selection, the previous
    // selection, the clipboard and the undo history. The twin is cut back to the camera alone.
    scene.ResetAll();
    EXPECT_EQ(scene.level.objects.size(), 1u);
    EXPECT_EQ(scene.getMainCamera()->getCenter(), sf::Vector2f(7, 8));
    EXPECT_TRUE(scene.level.assets.empty());
    EXPECT_TRUE(scene.state.selection.empty());
    EXPECT_TRUE(scene.state.previousSelection.empty());
    EXPECT_TRUE(scene.state.clipboard.empty());
    EXPECT_EQ(undo.getUndoStepCount(), 0) << "undo steps would point into the old level";
    EXPECT_EQ(reference.objects.size(), 1u);
    EXPECT_TRUE(ReferenceInStep(scene));
    // The new level works as before.
    ASSERT_TRUE(scene.AddAsset("tex.png", ObjectType::Texture));
    AddSprite("A");
    EXPECT_TRUE(ReferenceInStep(scene));
}

TEST_F(SceneTest, DeletingAnAssetInUseIsRefused) {
    AddSprite("A");
    AddSprite("B");
    {
        ErrCapture err;
        EXPECT_FALSE(scene.DeleteAsset("tex.png"));
        // The refusal names every object still using the asset, joined as "A, B".
        EXPECT_NE(err.text().find("A, B"), std::string::npos) << err.text();
    }
    ASSERT_TRUE(scene.level.assets.count("tex.png"));

    // Once no object uses it, it goes; the copies in the clipboard and in the history that
    // still name it fall back to the missing texture.
    scene.SelectObjectAuto({"A", "B"});
    scene.CopySelectedObjectsToClipboard();
    scene.DeleteSelectedObjects();
    // Only the deleted objects' copies still name tex.png now, so deletion succeeds.
    ASSERT_TRUE(scene.DeleteAsset("tex.png"));
    EXPECT_FALSE(scene.level.assets.count("tex.png"));
    EXPECT_EQ(scene.state.clipboard.at("A").texture, rux::Level::getMissingTexture());
    scene.PasteObjectsFromClipboardAndSelect();
    // The copy pasted from the clipboard's "A" comes in as "A2" and keeps the missing texture.
    EXPECT_EQ(scene.level.objects.at("A2").texture, rux::Level::getMissingTexture());
    undo.Undo(scene); // the paste
    undo.Undo(scene); // the deletion
    // Undoing the deletion brings A back, but with the missing texture, since tex.png stays gone.
    EXPECT_EQ(scene.level.objects.at("A").texture, rux::Level::getMissingTexture());
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_FALSE(scene.DeleteAsset("tex.png")) << "already gone";
}

TEST_F(SceneTest, DeletingAShaderAssetDropsItFromCopies) {
    ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
    rux::Level::Object& a = AddSprite("A");
    a.fragmentShader = &scene.level.assets.at("shaders/tint.frag");
    // 16 bytes of uniform data matches the shader's totalSize of 16.
    a.fragmentUniformData.assign(16, 0);
    scene.ReloadShader(a);
    // The shader was attached by hand, so the twin is brought in step before the deletion is
    // recorded.
    scene.MirrorToReference("A");
    scene.SelectObject("A");
    scene.DeleteSelectedObjects();
    ASSERT_TRUE(scene.DeleteAsset("shaders/tint.frag"));
    undo.Undo(scene);
    // The undo step held the deleted shader, and restoring A drops it to null rather than leaving
    // a dangling pointer.
    EXPECT_EQ(scene.level.objects.at("A").fragmentShader, nullptr);
    EXPECT_TRUE(ReferenceInStep(scene));
}

TEST_F(SceneTest, DeleteObjectNeverTakesTheMainCamera) {
    AddSprite("A");
    scene.DeleteObject(rux::c_mainCameraName);
    // An unknown name is ignored like the main camera.
    scene.DeleteObject("nothing");
    EXPECT_TRUE(scene.level.objects.count(rux::c_mainCameraName));
    const int steps = undo.getUndoStepCount();
    scene.SelectObject(rux::c_mainCameraName);
    scene.DeleteSelectedObjects();
    EXPECT_TRUE(scene.level.objects.count(rux::c_mainCameraName));
    EXPECT_EQ(undo.getUndoStepCount(), steps) << "nothing deleted, nothing recorded";

    // Deleting one object by name removes its twin too and can be undone.
    UndoExact exact(scene);
    scene.SelectObject("A");
    scene.DeleteObject("A");
    EXPECT_FALSE(scene.level.objects.count("A"));
    EXPECT_FALSE(reference.objects.count("A"));
    EXPECT_TRUE(scene.state.selection.empty());
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// One rename attempt: the source name, the target name and whether RenameObject should succeed.
struct RenameCase {
    std::string from, to;
    bool ok;
};

TEST_F(SceneTest, Renaming) {
    AddSprite("A");
    AddSprite("B");
    // The empty, taken and main-camera targets, the main camera as source and a missing source all
    // fail with an error. Renaming A to itself succeeds and prints nothing.
    const RenameCase cases[] = {
        {"A", "", false},
        {"A", "B", false},
        {"A", rux::c_mainCameraName, false},
        {rux::c_mainCameraName, "Cam", false},
        {"missing", "C", false},
        {"A", "A", true},
    };
    for (const auto& c : cases) {
        ErrCapture err;
        EXPECT_EQ(scene.RenameObject(c.from, c.to), c.ok) << c.from << " -> " << c.to;
        // An error line is printed exactly when the rename fails.
        EXPECT_EQ(err.text().empty(), c.ok) << err.text();
    }
    UndoExact exact(scene);
    scene.SelectObjectAuto({"B", "A"});
    rux::Level::Object* a = &scene.level.objects.at("A");
    ASSERT_TRUE(scene.RenameObject("A", "Z"));
    // Renaming keeps the object at the same address, so selection pointers to it remain valid.
    EXPECT_EQ(&scene.level.objects.at("Z"), a) << "the object stays where it is";
    EXPECT_TRUE(reference.objects.count("Z"));
    EXPECT_FALSE(reference.objects.count("A"));
    EXPECT_EQ(SelectedNames(), (std::vector<std::string>{"B", "Z"}));
    EXPECT_EQ(scene.getSelectedObjects().size(), 2u);
    EXPECT_TRUE(ReferenceInStep(scene));
    // A later edit under the new name, then undo of both.
    scene.level.objects.at("Z").transformable->move(5, 5);
    // The move is one change of the selection, recorded as one step. Undoing everything then
    // reverts both the move and the rename.
    EXPECT_EQ(scene.CommitSelectionChanges(), 1);
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_TRUE(scene.level.objects.count("A"));
}

} // namespace
