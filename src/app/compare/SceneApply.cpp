/*
 * Puts changes from another version of the level into the scene, each recorded as undo steps.
 * ResolveInScene takes their side of one conflict by its field: an asset's smooth and repeat
 * flags, the whole object, its name, or a single value through ResolveTheirs. Whole objects go
 * through ApplyObject, which deletes, imports or overwrites. Edited objects then go through
 * RecordObjectChanges, which compares the live object with its twin in the scene's reference level
 * and records the difference. The twin must still hold the old state when that comparison runs.
 */
#include "app/compare/SceneApply.hpp"

#include "editor/PropertyEdit.hpp"
#include "editor/Scene.hpp"
#include "level/ObjectFields.hpp"

namespace rux {
namespace {

using A = UndoAction;

// What CommitObjectChanges leaves out: the properties the panel records as they are edited.
constexpr A c_alsoRecorded[] = {
    A::VertexUniforms, A::FragmentUniforms, A::CameraCenter, A::CameraSize, A::CameraRotation,
    A::PointIntensity, A::PointResolution, A::PointRadius, A::DirectionalIntensity, A::DirectionalResolution,
    A::DirectionalSize, A::MaxParticles, A::SpawnCount, A::SpawnDelay, A::ParticleType, A::Lifetime,
    A::SpawnPosition, A::SpawnRadius, A::StartRotation, A::EndRotation, A::ConstantForce, A::StartForce,
    A::StartSize, A::EndSize, A::StartSpeed, A::EndSpeed, A::FireAngle, A::FireRotation, A::Fading,
    A::StartColor, A::EndColor, A::UseBothColors, A::RandomRotation, A::NewestOnTop, A::CreateOnUpdate,
    A::KeepUpFrameRate, A::RandomLifetime, A::RandomStartSpeed, A::RandomEndSpeed, A::RandomStartSize,
    A::RandomEndSize, A::UseSecondaryColors, A::SecondaryStart, A::SecondaryEnd};

// Only an object that exists and has some part in use counts as found; anything else gives null.
const Level::Object* Find(const Level& level, const std::string& name) {
    const auto it = level.objects.find(name);
    return it != level.objects.end() && it->second.anyUsed() ? &it->second : nullptr;
}

} // namespace

void RecordObjectChanges(Scene& scene, const std::string& name) {
    const auto now = scene.level.objects.find(name);
    const auto twin = scene.referenceLevel.objects.find(name);
    // Without both the live object and its twin there is nothing to compare, so nothing is
    // recorded.
    if (now == scene.level.objects.end() || twin == scene.referenceLevel.objects.end()) return;
    // The shader is reloaded before the commit, so the object draws with the shader it now names.
    if (now->second.vertexShader || now->second.fragmentShader) scene.ReloadShader(now->second);
    scene.CommitObjectChanges(name);
    for (const A action : c_alsoRecorded) PropertyEdit::CommitEdit(scene, name, action);
    // When the commits above cover every difference, no whole-object step is needed.
    if (SameContent(now->second, twin->second)) return;
    // Some value undo has no step for (a shader, a hitbox, another kind): the object is taken
    // back whole. Undo first removes the new one, then brings back the twin, which already
    // holds the new values of the steps above; those steps then give back the old ones.
    if (name == c_mainCameraName) {
        // The main camera is only mirrored, with no delete and create steps for it.
        scene.MirrorToReference(name);
        return;
    }
    auto kept = std::make_shared<UndoSystem::DeleteObject>();
    // An exact copy of the twin keeps its name, and the particle links are taken from the live
    // level.
    Scene::CopyObjects(scene.referenceLevel.objects, {name}, kept->objects, {name}, Scene::CopyMode::Exact);
    kept->links = CollectParticleLinks(scene.level.objects, {name});
    // The delete step is added before the create step.
    scene.undo.addUndoStep(UndoStepType::DeleteObject, kept);
    auto made = std::make_shared<UndoSystem::CreateObject>();
    made->name = name;
    scene.undo.addUndoStep(UndoStepType::CreateObject, made);
    // Mirroring brings the twin up to date, so the next comparison starts from the new state.
    scene.MirrorToReference(name);
}

// Three cases: no target removes the object if present; a missing or unused object is imported
// from a one-object map; an existing one is overwritten in place and then recorded.
void ApplyObject(Scene& scene, const std::string& name, const Level::Object* target) {
    const auto it = scene.level.objects.find(name);
    if (!target) {
        if (it != scene.level.objects.end()) scene.DeleteObject(name);
        return;
    }
    if (it == scene.level.objects.end() || !it->second.anyUsed()) {
        Scene::ObjectMap one;
        CopyObject(one[name], scene.level, *target);
        std::vector<std::string> names;
        scene.ImportObjects(one, names);
        return;
    }
    CopyObject(it->second, scene.level, *target);
    // The object tree rebuilds its rows on the next draw.
    scene.state.treeRowsDirty = true;
    // The copy made the object's drawable anew: the gizmo lets go of the old one.
    if (scene.state.hooks.gizmoTarget) scene.state.hooks.gizmoTarget(scene.SelectionTransformable());
    RecordObjectChanges(scene, name);
}

void ResolveInScene(Scene& scene, const Level& theirs, const MergeConflict& c) {
    // The field "asset tex/a.png" names the path "tex/a.png", six characters in. Only the smooth
    // and repeat flags are taken, and only when both levels hold the asset.
    if (c.field.rfind("asset ", 0) == 0) {
        const std::filesystem::path path = c.field.substr(6);
        const auto t = theirs.assets.find(path);
        if (t == theirs.assets.end() || !scene.level.assets.count(path)) return;
        PropertyEdit::SetTextureSmooth(scene, path, t->second.isSmooth());
        PropertyEdit::SetTextureRepeated(scene, path, t->second.isRepeated());
        return;
    }
    // Their object is looked up by their name; an empty name or an unused object gives null.
    const Level::Object* t = c.theirsName.empty() ? nullptr : Find(theirs, c.theirsName);
    if (c.field == "object" || c.field == "kind") {
        // When their object exists it is made under their name; otherwise ours is removed.
        ApplyObject(scene, t ? c.theirsName : c.object, t);
        return;
    }
    // Any other field needs the object in both levels.
    if (!t || !Find(scene.level, c.object)) return;
    if (c.field == "name") {
        scene.RenameObject(c.object, c.theirsName);
        return;
    }
    ResolveTheirs(scene.level, theirs, c);
    // ResolveTheirs changes the level directly, so the change is recorded against the twin
    // afterwards.
    RecordObjectChanges(scene, c.object);
}

} // namespace rux
