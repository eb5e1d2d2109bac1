/*
 * Exercises the editor's undo history on the fixture's scene. Edits are recorded by committing
 * selection changes, by direct addMOP, addModify and addUIToggle calls, by tile map steps, and by
 * delete, duplicate, paste and rename. They are then undone or redone and checked with UndoExact,
 * which compares a byte image of the level and checks the reference level's twins. Other tests
 * cover the property read and write round trip, the particle event slot order and byte checks,
 * history line text, when the redo list is emptied, and how the memory budget drops the oldest
 * steps while keeping the newest.
 */
#include "editor/ObjectProperty.hpp"
#include "editor/PropertyEdit.hpp"
#include "SceneFixture.hpp"

#include <functional>

using rux::ObjectType;
using rux::UndoAction;
using rux::UndoStepType;
using rux_test::ErrCapture;
using rux_test::ReferenceInStep;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

// Moving three selected sprites by (3, 4) and committing only Position records one step per
// object. The first step of the batch is ungrouped and the two after it are marked grouped, so a
// single Undo walks back through all three.
TEST_F(SceneTest, GroupedMovesUndoTogether) {
    AddSprite("A", {0, 0});
    AddSprite("B", {10, 0});
    AddSprite("C", {20, 0});
    UndoExact exact(scene);
    scene.SelectObjectAuto({"A", "B", "C"});
    for (auto* o : scene.getSelectedObjects()) o->transformable->move(3, 4);
    EXPECT_EQ(scene.CommitSelectionChanges({UndoAction::Position}), 3);
    const auto& steps = undo.getSteps();
    // Six steps in all: the three from adding the sprites, then the three moves.
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_FALSE(steps[3].second->grouped);
    EXPECT_TRUE(steps[4].second->grouped);
    EXPECT_TRUE(steps[5].second->grouped);
    EXPECT_TRUE(ReferenceInStep(scene));
    // Undo returns how many steps it took back, here the whole group of 3, and C is back where it
    // started.
    EXPECT_EQ(undo.Undo(scene), 3);
    EXPECT_EQ(scene.level.objects.at("C").transformable->getPosition(), sf::Vector2f(20, 0));
    // The history is already at its length from construction, so this only compares the image and
    // the reference twins.
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// Position and Rotation are both watched but only B is rotated, so one change is found and a lone
// step is recorded ungrouped rather than as the head of a group.
TEST_F(SceneTest, AGroupWithOneChangeRecordsOneUngroupedStep) {
    AddSprite("A");
    AddSprite("B");
    scene.SelectObjectAuto({"A", "B"});
    scene.level.objects.at("B").transformable->setRotation(30);
    const int before = undo.getUndoStepCount();
    EXPECT_EQ(scene.CommitSelectionChanges({UndoAction::Position, UndoAction::Rotation}), 1);
    ASSERT_EQ(undo.getUndoStepCount(), before + 1);
    EXPECT_FALSE(undo.getSteps().back().second->grouped);
    EXPECT_EQ(undo.Undo(scene), 1);
    EXPECT_EQ(scene.level.objects.at("B").transformable->getRotation(), 0.f);
}

TEST_F(SceneTest, DraggingBackToTheStartRecordsNothing) {
    AddSprite("A", {5, 5});
    scene.SelectObject("A");
    const int before = undo.getUndoStepCount();
    auto* t = scene.level.objects.at("A").transformable;
    t->move(40, 0);
    t->move(-40, 0);
    // Moving 40 right and 40 back leaves no net change, so nothing is recorded.
    EXPECT_EQ(scene.CommitSelectionChanges(), 0);
    t->move(1, 0);
    // A net move of 1 records one step, and later commits compare against this committed position,
    // which is why the next commit returns 0.
    EXPECT_EQ(scene.CommitSelectionChanges(), 1);
    EXPECT_EQ(scene.CommitSelectionChanges(), 0) << "a second commit finds nothing new";
    EXPECT_EQ(undo.getUndoStepCount(), before + 1);
}

TEST_F(SceneTest, UndoOfCreateAndDelete) {
    ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
    ASSERT_TRUE(scene.AddAsset("shaders/move.vert", ObjectType::VertexShader));
    rux::Level::Object& a = AddSprite("A", {1, 2});
    // A carries both shader assets and uniform bytes, and ReloadShader gives it a compiled shader
    // with a native handle. UndoExact's image records whether each object has a shader and its
    // uniform bytes, so an undo that lost them would show.
    a.fragmentShader = &scene.level.assets.at("shaders/tint.frag");
    a.vertexShader = &scene.level.assets.at("shaders/move.vert");
    a.fragmentUniformData.assign(16, 1);
    a.vertexUniformData.assign(8, 2);
    scene.ReloadShader(a);
    ASSERT_TRUE(a.shader);
    ASSERT_NE(a.shader->getNativeHandle(), 0u);
    // The twin is updated by hand after the direct edits above so the reference level stays in
    // step.
    scene.MirrorToReference("A");
    AddSprite("B");
    AddSprite("C");

    UndoExact exact(scene);
    // The main camera is selected too, yet it survives the delete in both levels, which leaves one
    // object in each.
    scene.SelectObjectAuto({"A", "B", "C", rux::c_mainCameraName});
    scene.DeleteSelectedObjects();
    EXPECT_EQ(scene.level.objects.size(), 1u);
    EXPECT_EQ(reference.objects.size(), 1u);
    // All three deletions sit in one step, and undoing it must rebuild A's shader rather than
    // leave it null.
    EXPECT_EQ(undo.Undo(scene), 1) << "one step holds all three";
    ASSERT_TRUE(scene.level.objects.count("A"));
    ASSERT_TRUE(scene.level.objects.at("A").shader) << "the shader is built again";
    EXPECT_NE(scene.level.objects.at("A").shader->getNativeHandle(), 0u);
    EXPECT_TRUE(exact.UndoAllAndCompare());

    // Undo of a creation removes the object from both levels.
    ASSERT_TRUE(scene.AddObjectNoTextures("L", ObjectType::PointLight));
    // L is selected before the undo, which shows that undoing its creation also drops it from the
    // selection.
    scene.SelectObject("L");
    undo.Undo(scene);
    EXPECT_FALSE(scene.level.objects.count("L"));
    EXPECT_FALSE(reference.objects.count("L"));
    EXPECT_TRUE(scene.state.selection.empty());
}

TEST_F(SceneTest, UndoNeverRemovesTheMainCamera) {
    // A hand-built CreateObject step naming the main camera. Undoing a creation removes the
    // object, but the camera is kept.
    auto step = std::make_shared<rux::UndoSystem::CreateObject>();
    step->name = rux::c_mainCameraName;
    undo.addUndoStep(UndoStepType::CreateObject, step);
    undo.Undo(scene);
    EXPECT_TRUE(scene.level.objects.count(rux::c_mainCameraName));
    // That one step was the whole history, so the next Undo finds nothing and returns 0.
    EXPECT_EQ(undo.Undo(scene), 0) << "empty history";
}

TEST_F(SceneTest, UnknownStepTypesAreReported) {
    ErrCapture err;
    // Step type 9 matches no known type, so processing it only writes the error line that
    // ErrCapture collects.
    scene.ProcessUndoRedoStep(static_cast<UndoStepType>(9), std::make_shared<rux::UndoSystem::UndoStep>());
    EXPECT_EQ(err.text(), "UndoStepType not recognized\n");
}

TEST_F(SceneTest, UiTogglesGoToTheApplication) {
    bool grid = false; // the switch was on, then turned off
    // Records toggle 3 with the value true. Undo passes (3, true) to the callback and Redo passes
    // (3, false).
    undo.addUIToggle(3, true);
    std::vector<std::pair<int, bool>> seen;
    const auto toggle = [&](std::uint16_t id, bool value) {
        seen.emplace_back(id, value);
        // std::exchange sets the switch to the given value and hands back the value it had.
        return std::exchange(grid, value);
    };
    undo.Undo(scene, toggle);
    undo.Redo(scene, toggle);
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{3, true}, {3, false}}));
    // Trace: grid starts false, the undo sets it true and the redo sets it false again.
    EXPECT_FALSE(grid);
}

TEST_F(SceneTest, HistoryLines) {
    AddSprite("A");
    scene.SelectObject("A");
    scene.level.objects.at("A").transformable->move(1, 0);
    scene.CommitSelectionChanges();
    undo.addMAP(UndoAction::TextureSmooth, "tex.png", false);
    undo.addUIToggle(2, false);
    scene.DeleteSelectedObjects();
    std::vector<std::string> lines;
    // HistoryLine turns each entry into text in recording order: the sprite's creation, the
    // committed move, the asset flag, the UI toggle and the delete. The numbers printed are the
    // ids stored with each step.
    for (const auto& e : undo.getSteps()) lines.push_back(rux::UndoSystem::HistoryLine(e));
    EXPECT_EQ(lines, (std::vector<std::string>{"Create object: A", "Modify object: A, ID: 8",
                                               "Modify asset: tex.png, ID: 84", "Toggle UI setting ID: 2",
                                               "Delete 1 object(s)"}));
}

TEST_F(SceneTest, TileUndo) {
    // Asking for a tile map step while a sprite is selected reports an error through ErrCapture.
    ErrCapture err;
    AddSprite("S");
    scene.SelectObject("S");
    scene.AddTilemapUndoStep();
    EXPECT_NE(err.text().find("Object not a tilemap!"), std::string::npos);

    ASSERT_TRUE(scene.AddObject("M", texture(), ObjectType::TileMap));
    // From here each tile edit is followed by AddTilemapUndoStep: first a single cell, then a
    // resize to 7 x 3 with a cell set in column 6. Undoing both must restore the image taken here.
    UndoExact exact(scene);
    scene.SelectObject("M");
    rux::TileMap& map = *scene.level.objects.at("M").tileMap;
    map.setTile(1, 2, 9);
    scene.AddTilemapUndoStep();
    map.count = {7, 3};
    map.ResizeBuffer();
    map.setTile(6, 0, 4);
    scene.AddTilemapUndoStep();
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoAllAndCompare());
}

// Every directly recorded property: record the old value, change it, undo.
TEST_F(SceneTest, DirectlyRecordedProperties) {
    ASSERT_TRUE(scene.AddObjectNoTextures("V", ObjectType::VertexObject));
    ASSERT_TRUE(scene.AddObjectNoTextures("P", ObjectType::ParticleSystem));
    ASSERT_TRUE(scene.AddObjectNoTextures("C", ObjectType::Camera));
    rux::Level::Object& s = AddSprite("S");
    ASSERT_TRUE(scene.AddAsset("other.png", ObjectType::Texture));
    UndoExact exact(scene);
    // addMOP stores the value as it is before the change, so each record call comes before its
    // edit, and undo writes the stored value back.
    undo.addMOP(UndoAction::ZOrder, "S", s.zOrder);
    s.zOrder = -128;
    undo.addMOP(UndoAction::BlendMode, "S", std::int8_t{2});
    s.blendMode = rux::c_blendModes[1];
    undo.addMOP(UndoAction::MaxParticles, "P", scene.level.objects.at("P").particleSystem->maxParticles);
    scene.level.objects.at("P").particleSystem->maxParticles = 7;
    undo.addMOP(UndoAction::CameraCenter, "C", scene.level.objects.at("C").camera->getCenter());
    scene.level.objects.at("C").camera->setCenter(1, 1);
    rux::VertexObject& v = *scene.level.objects.at("V").vertexObject;
    v.vertices.append(sf::Vertex({4, 4}, sf::Color::Red));
    // Appending a vertex and adding a hitbox are recorded with empty data, because the action
    // alone tells undo what to take away.
    undo.addModify(UndoStepType::ModifyObject, UndoAction::VertexAppended, "V", {});
    scene.MirrorToReference("V"); // the twin follows as the panel keeps it
    s.hitbox = std::make_unique<rux::Hitbox>();
    undo.addModify(UndoStepType::ModifyObject, UndoAction::HitboxAdded, "S", {});
    scene.MirrorToReference("S");
    // Texture asset change, recorded with the old path.
    undo.addModify(UndoStepType::ModifyObject, UndoAction::TextureAsset, "S", {}, "tex.png");
    // The texture is switched only after the step holds the old path.
    rux::SetObjectTexture(s, &scene.level.assets.at("other.png"));
    scene.MirrorToReference("S");
    EXPECT_TRUE(exact.UndoAllAndCompare());
    // After the undo the sprite points at the fixture's texture again, found through the recorded
    // path.
    EXPECT_EQ(scene.level.objects.at("S").sprite->getTexture(), texture().texture.get());
}

TEST(ObjectProperty, EveryDiffedValueRoundTrips) {
    // One object per component kind, each with its transformable pointing into that component, so
    // every diffed action has some object that holds it.
    rux::Level::Object objects[6];
    objects[0].sprite = std::make_unique<sf::Sprite>();
    objects[0].transformable = objects[0].sprite.get();
    objects[1].particleSystem = std::make_unique<rux::ParticleSystem>();
    objects[1].transformable = objects[1].particleSystem.get();
    objects[2].text = std::make_unique<sf::Text>();
    objects[2].transformable = objects[2].text.get();
    objects[3].pointLight = std::make_unique<rux::PointLight>();
    objects[3].transformable = objects[3].pointLight.get();
    objects[4].tileMap = std::make_unique<rux::TileMap>(nullptr);
    objects[4].transformable = objects[4].tileMap.get();
    objects[5].directionalLight = std::make_unique<rux::DirectionalLight>();
    objects[5].transformable = objects[5].directionalLight.get();
    // For each action, ReadProperty fails on objects that lack the property and those objects are
    // skipped. The action must be readable on at least one object.
    for (UndoAction a : rux::DiffedActions()) {
        bool somewhere = false;
        for (auto& o : objects) {
            rux::PropertyBytes bytes, again;
            if (!rux::ReadProperty(o, a, bytes)) continue;
            somewhere = true;
            // A different value of the same layout: flags flip, words count as floats.
            if (bytes.size() == 1) {
                bytes[0] ^= 1;
            } else if (a == UndoAction::TextString) {
                // The text is replaced by two 4-byte characters, 'H' and 'i', each with zero high
                // bytes.
                bytes = {'H', 0, 0, 0, 'i', 0, 0, 0};
            } else {
                // Every other value is read as 4-byte floats. Each float gets 1.5 added, so 0
                // becomes 1.5, while Rotation is set to 45 outright.
                for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4) {
                    float f;
                    std::memcpy(&f, &bytes[i], 4);
                    f = a == UndoAction::Rotation ? 45.f : f + 1.5f;
                    std::memcpy(&bytes[i], &f, 4);
                }
            }
            ASSERT_TRUE(rux::WriteProperty(o, a, bytes)) << static_cast<int>(a);
            ASSERT_TRUE(rux::ReadProperty(o, a, again));
            EXPECT_EQ(again, bytes) << static_cast<int>(a);
            // A three-byte write matches none of the layouts read above and must be refused.
            EXPECT_FALSE(rux::WriteProperty(o, a, {1, 2, 3})) << "wrong size " << static_cast<int>(a);
        }
        EXPECT_TRUE(somewhere) << static_cast<int>(a);
    }
}

TEST_F(SceneTest, ParticleLinks) {
    ASSERT_TRUE(scene.AddObjectNoTextures("A", ObjectType::ParticleSystem));
    ASSERT_TRUE(scene.AddObjectNoTextures("B", ObjectType::ParticleSystem));
    rux::ParticleSystem* a = scene.level.objects.at("A").particleSystem.get();
    rux::ParticleSystem* b = scene.level.objects.at("B").particleSystem.get();
    // The links: A starts B from slot 2 and itself from slot 0, and B starts A from slot 1.
    a->eventTargets[2] = b;
    a->eventTargets[0] = a; // a self-link
    b->eventTargets[1] = a;
    UndoExact exact(scene);

    // Deleting the target clears the links to it; undo brings them back.
    scene.SelectObject("B");
    scene.DeleteSelectedObjects();
    // Deleting B clears A's slot 2 but leaves A's self-link.
    EXPECT_EQ(a->eventTargets[2], nullptr);
    EXPECT_EQ(a->eventTargets[0], a);
    EXPECT_TRUE(exact.UndoAllAndCompare());
    // B is fetched again after the undo, so the check compares against whatever ParticleSystem the
    // restored B owns.
    b = scene.level.objects.at("B").particleSystem.get();
    EXPECT_EQ(a->eventTargets[2], b);
    EXPECT_EQ(b->eventTargets[1], a);

    // Copies keep links inside the batch to each other, a self-link to themselves.
    scene.SelectObjectAuto({"A", "B"});
    std::vector<std::string> names;
    // Duplicating both remaps the links inside the batch: A2 links to itself and to B2, and B2
    // links to A2.
    ASSERT_TRUE(scene.DuplicateSelectedObjects(names));
    ASSERT_EQ(names, (std::vector<std::string>{"A2", "B2"}));
    rux::ParticleSystem* a2 = scene.level.objects.at("A2").particleSystem.get();
    rux::ParticleSystem* b2 = scene.level.objects.at("B2").particleSystem.get();
    EXPECT_EQ(a2->eventTargets[0], a2);
    EXPECT_EQ(a2->eventTargets[2], b2);
    EXPECT_EQ(b2->eventTargets[1], a2);
    // A copy of A alone still starts the original B.
    scene.DeselectAll();
    scene.SelectObject("A");
    scene.CopySelectedObjectsToClipboard();
    scene.PasteObjectsFromClipboardAndSelect();
    // A is pasted alone, so A3's slot 2 still points at the original B.
    EXPECT_EQ(scene.level.objects.at("A3").particleSystem->eventTargets[2], b);
    // Undo of the creations clears every link to the copies.
    b->eventTargets[0] = scene.level.objects.at("A3").particleSystem.get();
    EXPECT_TRUE(exact.UndoAllAndCompare());
    EXPECT_EQ(b->eventTargets[0], nullptr);
    // The reference level's particle systems hold no links at all: all three slots are null.
    for (const auto& [name, o] : reference.objects) {
        if (o.particleSystem) {
            EXPECT_EQ(o.particleSystem->eventTargets, (std::array<rux::ParticleSystem*, 3>{}));
        }
    }
}

// Redo of the step kinds that are not property edits (those are in PropertyEditTest).
TEST_F(SceneTest, EveryStepKindRedoesExactly) {
    ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
    ASSERT_TRUE(scene.AddObjectNoTextures("P1", ObjectType::ParticleSystem));
    ASSERT_TRUE(scene.AddObjectNoTextures("P2", ObjectType::ParticleSystem));
    auto& p1 = *scene.level.objects.at("P1").particleSystem;
    // P1 starts P2 from slot 0 and itself from slot 1, and P2 starts P1 from slot 2. Shaded has a
    // compiled shader, and every object is mirrored so the twins start in step.
    p1.eventTargets[0] = scene.level.objects.at("P2").particleSystem.get();
    p1.eventTargets[1] = &p1;
    scene.level.objects.at("P2").particleSystem->eventTargets[2] = &p1;
    rux::Level::Object& shaded = AddSprite("Shaded", {4, 4});
    shaded.fragmentShader = &scene.level.assets.at("shaders/tint.frag");
    shaded.fragmentUniformData.assign(16, 3);
    scene.ReloadShader(shaded);
    scene.MirrorAllToReference();

    // Each case runs on the scene the previous case left, which after its final undo is the state
    // from before that case.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"create", [&] { AddSprite("New", {7, 7}); }},
        {"delete with event links and a shader", [&] {
             scene.SelectObjectAuto({"P1", "P2", "Shaded"});
             scene.DeleteSelectedObjects();
         }},
        {"asset switch", [&] { ASSERT_TRUE(rux::PropertyEdit::SetTextureSmooth(scene, "tex.png", true)); }},
        {"rename", [&] { ASSERT_TRUE(scene.RenameObject("P1", "Renamed")); }},
        {"grouped move", [&] {
             scene.SelectObjectAuto({"P1", "Shaded"});
             for (auto* o : scene.getSelectedObjects()) o->transformable->move(2, 3);
             // An ASSERT inside a lambda returns from the lambda only, so the loop still reaches
             // the exactness check.
             ASSERT_EQ(scene.CommitSelectionChanges({UndoAction::Position}), 2);
         }},
        {"particle events", [&] {
             auto& ps = *scene.level.objects.at("P2").particleSystem;
             // The event bytes are taken before the edit and recorded as the step's old value.
             const auto before = rux::ParticleEventBytes(scene.level.objects, ps);
             ps.eventFlags = 0x5;
             ps.eventTargets[0] = scene.level.objects.at("P1").particleSystem.get();
             ps.eventTargets[2] = nullptr;
             ps.inheritColor[0] = true;
             undo.addModify(UndoStepType::ModifyObject, UndoAction::ParticleEvents, "P2", before);
         }},
        {"paste of two", [&] {
             scene.SelectObjectAuto({"P1", "P2"});
             scene.CopySelectedObjectsToClipboard();
             scene.PasteObjectsFromClipboardAndSelect();
         }},
    };
    for (const auto& [name, edit] : cases) {
        SCOPED_TRACE(name);
        UndoExact exact(scene);
        edit();
        // Deselecting records no step, so the history checked next holds only the edit's own
        // steps.
        scene.DeselectAll();
        EXPECT_GT(undo.getUndoStepCount(), 0);
        EXPECT_TRUE(exact.UndoRedoAndCompare());
    }
}

TEST_F(SceneTest, RedoListLivesUntilTheNextRecordedStep) {
    AddSprite("A");
    scene.SelectObject("A");
    scene.level.objects.at("A").transformable->move(5, 0);
    scene.CommitSelectionChanges();
    // One undo leaves the move on the redo list.
    ASSERT_EQ(undo.Undo(scene), 1);
    ASSERT_EQ(undo.getRedoStepCount(), 1);

    // Selection is no edit: it neither records nor clears redo.
    const int steps = undo.getUndoStepCount();
    scene.DeselectAll();
    scene.SelectObject("A");
    EXPECT_EQ(undo.getUndoStepCount(), steps);
    EXPECT_EQ(undo.getRedoStepCount(), 1);

    // The move comes back from the redo list, to (5, 0).
    EXPECT_EQ(undo.Redo(scene), 1);
    EXPECT_EQ(scene.level.objects.at("A").transformable->getPosition(), sf::Vector2f(5, 0));
    EXPECT_EQ(undo.Redo(scene), 0) << "nothing left to redo";

    undo.Undo(scene);
    // Undoing and then committing a new move records a step, and any recorded step empties the
    // redo list.
    scene.level.objects.at("A").transformable->move(0, 1);
    scene.CommitSelectionChanges();
    EXPECT_EQ(undo.getRedoStepCount(), 0) << "a new step clears redo";
    // Adding B and undoing it puts one step back on the redo list, so the Clear below has
    // something to empty.
    AddSprite("B");
    undo.Undo(scene);
    undo.Clear();
    EXPECT_EQ(undo.getRedoStepCount(), 0) << "loading a level clears both lists";
}

// Each event switch starts the target of the slot its own event type uses.
TEST(ParticleEventSlots, SwitchBitsMatchTheirEventTypes) {
    using E = rux::ParticleSystemEvent;
    // Slot order differs from switch-bit order. Creation is slot 0 but bit 2, and Update is slot 1
    // but bit 0, so a flag bit can't be used as a slot index.
    EXPECT_EQ(rux::EventSlot(E::Creation), 0);
    EXPECT_EQ(rux::EventSlot(E::Update), 1);
    EXPECT_EQ(rux::EventSlot(E::Death), 2);
    // Any other value has no slot and gives -1.
    EXPECT_EQ(rux::EventSlot(static_cast<E::Type>(3)), -1);
    // "On update" is switch bit 0 and must not start the creation target.
    EXPECT_EQ(static_cast<E::Type>(1 << 0), E::Update);
    EXPECT_EQ(static_cast<E::Type>(1 << 2), E::Creation);
}

TEST_F(SceneTest, ParticleEventBytesRefuseOtherLayouts) {
    ASSERT_TRUE(scene.AddObjectNoTextures("P", ObjectType::ParticleSystem));
    auto& ps = *scene.level.objects.at("P").particleSystem;
    ps.eventFlags = 2;
    auto bytes = rux::ParticleEventBytes(scene.level.objects, ps);
    // One byte short of its layout, so applying the bytes is refused.
    bytes.pop_back();
    EXPECT_FALSE(rux::ApplyParticleEventBytes(&scene.level.objects, ps, bytes));
    bytes[0] = 0xFF;
    // A five-byte buffer that starts with 0xFF is refused as well.
    EXPECT_FALSE(rux::ApplyParticleEventBytes(&scene.level.objects, ps, {0xFF, 200, 0, 0, 0}));
    // Neither refusal changed the flags.
    EXPECT_EQ(ps.eventFlags, 2);
}

} // namespace

namespace {

TEST_F(SceneTest, TileStepsKeepOnlyTheChangedCellsAndTheirFlags) {
    ASSERT_TRUE(scene.AddObject("M", texture(), ObjectType::TileMap));
    scene.SelectObject("M");
    rux::TileMap& map = *scene.level.objects.at("M").tileMap;
    map.count = {512, 512};
    map.ResizeBuffer();
    // The map is 512 x 512 and recorded once whole, so the steps below are measured against a
    // large map.
    scene.AddTilemapUndoStep(); // the new size: a whole-map step
    UndoExact exact(scene);
    // memoryUsed is sampled after the whole-map step, so only the cell steps are counted.
    const std::uint64_t before = undo.memoryUsed();
    for (unsigned i = 0; i < 100; ++i) {
        // Each stroke sets one cell at (i*5, i) with tile i and flags i % 16, and gets its own
        // step.
        map.setTile(i * 5, i, static_cast<std::uint16_t>(i), static_cast<std::uint8_t>(i % 16));
        scene.AddTilemapUndoStep();
    }
    const auto& last = static_cast<const rux::UndoSystem::ModifyAssetObjectProperty&>(*undo.getSteps().back().second);
    EXPECT_EQ(last.action, UndoAction::TileCells);
    // A cell step has 8 bytes with no cells and 7 more per changed cell: one cell gives 15.
    EXPECT_EQ(last.data.size(), 8u + 7u);
    // The 100 steps together stay under 40,000 bytes, which is under 400 bytes each, far below a
    // copy of the whole map.
    EXPECT_LT(undo.memoryUsed() - before, 100u * 400u);
    // A stroke that changed nothing is still a step, of no cells.
    const auto steps = undo.getUndoStepCount();
    scene.AddTilemapUndoStep();
    EXPECT_EQ(undo.getUndoStepCount(), steps + 1);
    EXPECT_EQ(undo.getSteps().back().second->data.size(), 8u);
    // A script's run that left the map as it was records nothing for it.
    EXPECT_EQ(scene.CommitObjectChanges("M"), 0);
    EXPECT_TRUE(ReferenceInStep(scene));
    EXPECT_TRUE(exact.UndoRedoAndCompare());
}

TEST_F(SceneTest, TheHistoryDropsItsOldestStepsPastItsMemoryBudget) {
    ASSERT_TRUE(scene.AddObject("M", texture(), ObjectType::TileMap));
    scene.SelectObject("M");
    rux::TileMap& map = *scene.level.objects.at("M").tileMap;
    // The budget is 1 MiB, which is 1,048,576 bytes.
    undo.setMemoryBudget(1 << 20);
    // Each resize keeps the whole old map (300 kB at 320 x 320 cells).
    for (unsigned n : {320u, 300u, 320u, 300u, 320u, 300u}) {
        map.count = {n, n};
        map.ResizeBuffer();
        scene.AddTilemapUndoStep();
        // Recording past the budget drops the oldest steps, so the total never goes over.
        EXPECT_LE(undo.memoryUsed(), 1u << 20);
    }
    EXPECT_GT(undo.getDroppedStepCount(), 0);
    // Dropped steps are counted, so kept plus dropped stays fixed as the budget changes.
    const auto total = undo.getUndoStepCount() + undo.getDroppedStepCount();
    // A step bigger than the whole budget still stays: it is the newest.
    undo.setMemoryBudget(1000);
    // Shrinking the budget to 1000 bytes drops everything but the newest step, the resize from 320
    // to 300.
    EXPECT_EQ(undo.getUndoStepCount(), 1);
    EXPECT_EQ(undo.getDroppedStepCount(), total - 1);
    EXPECT_EQ(undo.Undo(scene), 1);
    // Undoing that last resize brings back 320 x 320.
    EXPECT_EQ(map.count, sf::Vector2u(320, 320));
    undo.Clear();
    // Clear also resets the dropped count and the memory used.
    EXPECT_EQ(undo.getDroppedStepCount(), 0);
    EXPECT_EQ(undo.memoryUsed(), 0u);
}

} // namespace
