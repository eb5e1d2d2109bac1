// A thousand random edits through the scene's operations, then as many undos: the scene must
// serialise to the bytes it started with; redoing them all gives the edited bytes back.
#include "editor/ObjectProperty.hpp"
#include "SceneFixture.hpp"

#include <random>

using rux::ObjectType;
using rux::UndoAction;
using rux::UndoStepType;
using rux_test::ErrCapture;
using rux_test::ReferenceInStep;
using rux_test::SceneTest;
using rux_test::UndoExact;

namespace {

// Edit applies one randomly chosen scene operation per call; the fixed seed makes the same
// thousand edits happen on every run, so a failure repeats.
class RandomEdits : public SceneTest {
protected:
    std::mt19937 rng{20240611};

    // Both bounds are included for integers; uniform_real_distribution draws from lo up to but not
    // including hi.
    int Int(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    float Float(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); }

    // A random object name (the main camera included when `camera`), or "" when there is none.
    std::string AnyObject(bool camera = true) {
        // Candidates come from the level's objects; with camera false, c_mainCameraName is left
        // out. An empty string signals no candidate, and the cases that need one test for it.
        std::vector<std::string> names;
        for (const auto& [name, o] : scene.level.objects)
            if (camera || name != rux::c_mainCameraName) names.push_back(name);
        return names.empty() ? std::string() : names[static_cast<std::size_t>(Int(0, int(names.size()) - 1))];
    }

    std::string OfKind(ObjectType kind) {
        // The same pick restricted to objects whose type equals kind, with "" when none exists.
        std::vector<std::string> names;
        for (const auto& [name, o] : scene.level.objects)
            if (o.type == kind) names.push_back(name);
        return names.empty() ? std::string() : names[static_cast<std::size_t>(Int(0, int(names.size()) - 1))];
    }

    // Builds the starting scene that the test snapshots and must later restore byte for byte.
    void BuildStart() {
        ASSERT_TRUE(scene.AddAsset("other.png", ObjectType::Texture));
        ASSERT_TRUE(scene.AddAsset("font.ttf", ObjectType::Font));
        ASSERT_TRUE(scene.AddAsset("shaders/tint.frag", ObjectType::FragmentShader));
        // ParticleSystem and Sprite are listed twice, so the generated names include
        // ParticleSystem-1 and ParticleSystem-2, which the event links below look up.
        for (ObjectType kind : {ObjectType::TileMap, ObjectType::Sprite, ObjectType::ParticleSystem, ObjectType::Text,
                                ObjectType::VertexObject, ObjectType::Camera, ObjectType::PointLight,
                                ObjectType::DirectionalLight, ObjectType::ParticleSystem, ObjectType::Sprite})
            ASSERT_TRUE(scene.AddObjectNoTextures(scene.getFreeNextObjectName(kind), kind));
        // Made with the font asset, unlike the Text above created without textures.
        ASSERT_TRUE(scene.AddObject("Label", scene.level.assets.at("font.ttf"), ObjectType::Text));
        // Shaded sits at z −128, the lowest int8 value. Its shader pointer and uniform bytes are
        // written directly, then ReloadShader and MirrorToReference bring the object and its twin
        // in step without any recorded step.
        rux::Level::Object& shaded = AddSprite("Shaded", {10, 10}, -128);
        shaded.fragmentShader = &scene.level.assets.at("shaders/tint.frag");
        shaded.fragmentUniformData = {0, 0, 128, 63, 0, 0, 0, 63, 0, 0, 0, 0, 0, 0, 0, 0};
        scene.ReloadShader(shaded);
        scene.MirrorToReference("Shaded");
        auto& p1 = *scene.level.objects.at("ParticleSystem-1").particleSystem;
        // Slot 1 points at the other system and slot 2 at the system itself, so undo must restore
        // both a link across objects and one that loops back.
        p1.eventTargets[1] = scene.level.objects.at("ParticleSystem-2").particleSystem.get();
        p1.eventTargets[2] = &p1;
        // Colours between two bytes, which only an exact copy keeps.
        for (auto& [name, o] : scene.level.objects) {
            // Only green is random; each object gets its own value.
            o.color = {0.3f, Float(0, 1), 0.07f, 0.9f};
            rux::ApplyObjectColor(o);
        }
        // The direct writes above bypass recording, so all twins are mirrored before the test
        // takes its snapshot.
        scene.MirrorAllToReference();
    }

    // Records the old z order and sets the new one in both levels, as the panel does.
    void SetZ(const std::string& name, int z) {
        rux::Level::Object& o = scene.level.objects.at(name);
        // The old z is recorded before it is overwritten; recording afterwards would store the new
        // value.
        scene.undo.addMOP(UndoAction::ZOrder, name, o.zOrder);
        // Int(-128, 127) always fits in int8_t, so the cast keeps the value.
        o.zOrder = static_cast<std::int8_t>(z);
        // The twin gets the same value, so the check every hundred edits still finds it in step.
        reference.objects.at(name).zOrder = o.zOrder;
    }

    // i makes renamed names and new hit-line points differ between edits. name may be the main
    // camera; other never is, and the cases that alter, rename or delete one object use other.
    void Edit(int i) {
        const std::string name = AnyObject();
        const std::string other = AnyObject(false);
        // Each of the 22 cases is equally likely; cases that need an object of some kind stop at
        // once when none is left.
        switch (Int(0, 21)) {
        case 0: {
            const ObjectType kinds[] = {ObjectType::TileMap, ObjectType::Sprite, ObjectType::ParticleSystem,
                                        ObjectType::Text, ObjectType::VertexObject, ObjectType::Camera,
                                        ObjectType::PointLight, ObjectType::DirectionalLight};
            const ObjectType kind = kinds[Int(0, 7)];
            // The return value is ignored: a refused add is simply one edit that did nothing.
            scene.AddObjectNoTextures(scene.getFreeNextObjectName(kind), kind);
            break;
        }
        case 1: {
            const ObjectType kinds[] = {ObjectType::TileMap, ObjectType::Sprite, ObjectType::ParticleSystem};
            const ObjectType kind = kinds[Int(0, 2)];
            // The texture is tex.png or other.png with equal chance.
            scene.AddObject(scene.getFreeNextObjectName(kind), scene.level.assets.at(Int(0, 1) ? "tex.png" : "other.png"),
                            kind);
            break;
        }
        case 2: scene.SelectObject(name); break;
        case 3: scene.SelectObjectMulti(name); break;
        case 4:
            // Objects without a transformable are skipped, and only the Position action is
            // committed.
            for (auto* o : scene.getSelectedObjects())
                if (o->transformable) o->transformable->move(Float(-50, 50), Float(-50, 50));
            scene.CommitSelectionChanges({UndoAction::Position});
            break;
        case 5:
            for (auto* o : scene.getSelectedObjects())
                if (o->transformable) {
                    o->transformable->rotate(Float(-400, 400));
                    o->transformable->scale(Float(0.5f, 2), Float(0.5f, 2));
                    o->transformable->setOrigin(Float(-5, 5), Float(-5, 5));
                }
            // Committed with no action list, unlike case 4.
            scene.CommitSelectionChanges();
            break;
        case 6:
            if (!other.empty()) {
                rux::Level::Object& o = scene.level.objects.at(other);
                o.color = {Float(0, 1), Float(0, 1), Float(0, 1), Float(0, 1)};
                rux::ApplyObjectColor(o);
                // The reference is not touched here, unlike SetZ; findFromDiff gets only the
                // action and the name.
                scene.undo.findFromDiff(UndoAction::Color, other);
            }
            break;
        case 7:
            if (!other.empty()) {
                scene.level.objects.at(other).visible = !scene.level.objects.at(other).visible;
                scene.undo.findFromDiff(UndoAction::Visible, other);
            }
            break;
        case 8:
            if (!other.empty()) SetZ(other, Int(-128, 127));
            break;
        // These act on the current selection, which cases 2, 3 and 12 build up.
        case 9: scene.DeleteSelectedObjects(); break;
        case 10: scene.CopySelectedObjectsToClipboard(); break;
        case 11: scene.PasteObjectsFromClipboardAndSelect(); break;
        case 12: {
            std::vector<std::string> names;
            // Only when duplication succeeds is the selection replaced by the new copies, so later
            // selection edits act on them.
            if (scene.DuplicateSelectedObjects(names)) {
                scene.DeselectAll();
                scene.SelectObjectAuto(names);
            }
            break;
        }
        case 13:
            // The suffix i keeps each attempted name distinct from those of earlier edits.
            if (!other.empty()) scene.RenameObject(other, "Renamed" + std::to_string(i));
            break;
        case 14: {
            // An event link and the event switches, recorded as the panel records them.
            const std::string source = OfKind(ObjectType::ParticleSystem);
            // Source and target are drawn separately and may be the same system, which makes a
            // self link.
            const std::string target = OfKind(ObjectType::ParticleSystem);
            if (source.empty()) break;
            rux::ParticleSystem& ps = *scene.level.objects.at(source).particleSystem;
            // The event bytes are taken before the changes, since addModify stores them as the
            // state undo returns to.
            const auto before = rux::ParticleEventBytes(scene.level.objects, ps);
            ps.eventTargets[static_cast<std::size_t>(Int(0, 2))] = scene.level.objects.at(target).particleSystem.get();
            // Any combination of the three low flag bits may be set.
            ps.eventFlags = static_cast<std::uint8_t>(Int(0, 7));
            scene.undo.addModify(UndoStepType::ModifyObject, UndoAction::ParticleEvents, source, before);
            break;
        }
        case 15: {
            const std::string map = OfKind(ObjectType::TileMap);
            if (map.empty()) break;
            scene.DeselectAll();
            // The map is made the only selection before AddTilemapUndoStep, which is given no
            // name.
            scene.SelectObject(map);
            rux::TileMap& tiles = *scene.level.objects.at(map).tileMap;
            if (Int(0, 3) == 0) {
                // About one edit in four resizes the map to between 1 and 9 tiles per side before
                // a tile is set.
                tiles.count = {static_cast<unsigned>(Int(1, 9)), static_cast<unsigned>(Int(1, 9))};
                tiles.ResizeBuffer();
            }
            tiles.setTile(static_cast<unsigned>(Int(0, 8)), static_cast<unsigned>(Int(0, 8)),
                          static_cast<std::uint16_t>(Int(0, 30)));
            scene.AddTilemapUndoStep();
            break;
        }
        case 16: {
            const std::string text = OfKind(ObjectType::Text);
            if (text.empty()) break;
            sf::String str;
            // Zero to six code points between 0x20 and 0x3000, so most characters lie outside
            // ASCII.
            for (int k = Int(0, 6); k > 0; --k) str += static_cast<sf::Uint32>(Int(0x20, 0x3000));
            scene.level.objects.at(text).text->setString(str);
            scene.undo.findFromDiff(UndoAction::TextString, text);
            break;
        }
        case 17: {
            const std::string ps = OfKind(ObjectType::ParticleSystem);
            if (ps.empty()) break;
            rux::ParticleSystem& p = *scene.level.objects.at(ps).particleSystem;
            p.lifetime = Float(0.1f, 5);
            p.endColor = {Float(0, 1), 0.5f, 0.25f, 1};
            p.spawnPosition = {Float(-9, 9), 3};
            // Three particle fields change at once, and findAllFromDiff is called with the name
            // alone.
            scene.undo.findAllFromDiff(ps);
            break;
        }
        case 18: {
            const std::string light = OfKind(ObjectType::PointLight);
            if (light.empty()) break;
            scene.level.objects.at(light).pointLight->radius = Float(1, 200);
            scene.undo.findFromDiff(UndoAction::PointRadius, light);
            break;
        }
        case 19:
            if (!other.empty() && !scene.level.objects.at(other).hitbox) {
                // The step goes in before the hitbox exists; each level then gets its own new
                // hitbox with one line whose end y is i.
                scene.undo.addModify(UndoStepType::ModifyObject, UndoAction::HitboxAdded, other, {});
                for (rux::Level* level : {&scene.level, &reference}) {
                    auto& box = level->objects.at(other).hitbox;
                    box = std::make_unique<rux::Hitbox>();
                    box->lines.push_back({{1, 2}, {3, static_cast<float>(i)}});
                }
            }
            break;
        case 20: {
            const std::string sprite = OfKind(ObjectType::Sprite);
            if (sprite.empty()) break;
            rux::Level::Object& o = scene.level.objects.at(sprite);
            // The old path is empty when the sprite has no texture or shows the missing texture,
            // and that empty path goes into the step.
            const std::string old = o.texture && o.texture != rux::Level::getMissingTexture() ? o.texture->path.string() : "";
            const rux::Level::AssetObject* next = &scene.level.assets.at(Int(0, 1) ? "tex.png" : "other.png");
            scene.undo.addModify(UndoStepType::ModifyObject, UndoAction::TextureAsset, sprite, {}, old);
            // Both the live object and its twin get the new texture directly; only the step above
            // records the change.
            rux::SetObjectTexture(o, next);
            rux::SetObjectTexture(reference.objects.at(sprite), next);
            break;
        }
        case 21:
            if (!other.empty()) scene.DeleteObject(other);
            break;
        }
    }
};

TEST_F(RandomEdits, AThousandEditsUndoToTheSameBytes) {
    BuildStart();
    UndoExact exact(scene);
    ErrCapture quiet; // refused renames and the like report on sf::err()
    for (int i = 0; i < 1000; ++i) {
        Edit(i);
        // The twins are checked every hundredth edit, so a drift shows up near the edit that
        // caused it.
        if (i % 100 == 99) {
            ASSERT_TRUE(ReferenceInStep(scene)) << "after edit " << i;
        }
    }
    // More than 300 steps must be recorded, so the round trip covers a well-filled history.
    EXPECT_GT(undo.getUndoStepCount(), 300);
    // Undoes every step back to the snapshot taken after BuildStart and compares bytes, then
    // redoes them all and compares with the edited bytes.
    EXPECT_TRUE(exact.UndoRedoAndCompare());
    // After the full undo and redo, Shaded must still hold a shader.
    EXPECT_TRUE(scene.level.objects.at("Shaded").shader);
}

} // namespace
