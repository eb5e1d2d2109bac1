// Reversing undo steps on the scene and its twins, and recording the changes of a commit.
#include "editor/ObjectProperty.hpp"
#include "editor/PropertyEdit.hpp"
#include "editor/Scene.hpp"

#include <SFML/System/Err.hpp>

namespace rux {
namespace {
using A = UndoAction;
} // namespace

// A kept object is restored only when the level lacks its name or holds an entry with nothing
// used, so a live object of that name is never overwritten; the returned names are exactly the
// ones restored.
std::vector<std::string> Scene::RestoreObjects(const ObjectMap& kept, const std::vector<ParticleLink>& links) {
    std::vector<std::string> names;
    for (const auto& [name, o] : kept)
        if (!level.objects.count(name) || !level.objects.at(name).anyUsed()) names.push_back(name);
    CopyObjects(kept, names, level.objects, names, CopyMode::Exact);
    for (const std::string& name : names) {
        // Each restored object is passed to MirrorToReference and gets its shaders reloaded, once
        // all restored objects have been copied.
        MirrorToReference(name);
        ReloadShadersOf(level.objects.at(name));
    }
    // Links are restored after every object exists, so a link between two restored particle
    // systems finds both ends.
    RestoreParticleLinks(level.objects, links);
    return names;
}

// Applies one step and returns the steps that reverse it; a null step, an unknown type or a
// refused modification gives an empty list, so nothing is recorded.
std::vector<UndoSystem::Entry> Scene::ProcessUndoRedoStep(UndoStepType type,
                                                          const std::shared_ptr<UndoSystem::UndoStep>& step) {
    std::vector<UndoSystem::Entry> inverse;
    if (!step) return inverse;
    // The step may remove the vertex that was selected, or the object holding it.
    ClearSelectedVertex();
    switch (type) {
    case UndoStepType::CreateObject: {
        const std::string& name = static_cast<const UndoSystem::CreateObject&>(*step).name;
        // Undoing the main camera's creation does nothing, and neither does a create step whose
        // object is already gone.
        if (name == c_mainCameraName || !level.objects.count(name)) break;
        // The object and the particle links that touch it are copied into a delete step before it
        // is erased, so redoing rebuilds it exactly; the selection is cleared before the object
        // goes.
        auto kept = std::make_shared<UndoSystem::DeleteObject>();
        CopyObjects(level.objects, {name}, kept->objects, {name}, CopyMode::Exact);
        kept->links = CollectParticleLinks(level.objects, {name});
        DeselectAll();
        EraseObject(name);
        inverse.emplace_back(UndoStepType::DeleteObject, std::move(kept));
        break;
    }
    case UndoStepType::DeleteObject: {
        const auto& d = static_cast<const UndoSystem::DeleteObject&>(*step);
        // One create step per restored name; names skipped because they were still in use get
        // none, so undoing the reverse cannot erase an object the step did not bring back.
        for (const std::string& name : RestoreObjects(d.objects, d.links)) {
            auto made = std::make_shared<UndoSystem::CreateObject>();
            made->name = name;
            inverse.emplace_back(UndoStepType::CreateObject, std::move(made));
        }
        break;
    }
    case UndoStepType::ModifyAsset:
    case UndoStepType::ModifyObject: {
        const auto& m = static_cast<const UndoSystem::ModifyAssetObjectProperty&>(*step);
        auto back = type == UndoStepType::ModifyAsset ? ProcessModifyAssetProperty(m) : ProcessModifyObjectProperty(m);
        // A null reverse means the step was refused, and nothing is recorded for it.
        if (back) inverse.emplace_back(type, std::move(back));
        break;
    }
    case UndoStepType::Layers: inverse = ProcessLayerStep(*step); break;
    default: sf::err() << "UndoStepType not recognized" << std::endl;
    }
    return inverse;
}

std::shared_ptr<UndoSystem::ModifyAssetObjectProperty>
Scene::ProcessModifyAssetProperty(const UndoSystem::ModifyAssetObjectProperty& step) {
    // An asset step carries exactly one byte, the new flag; any other size is refused.
    if (step.data.size() != 1) return nullptr;
    std::shared_ptr<UndoSystem::ModifyAssetObjectProperty> back;
    // The flag goes to the asset in both levels; the reverse is built once, from the first texture
    // found, and holds its flag from before the change, e.g. data {1} on a texture that is not
    // smooth gives a reverse with data {0}.
    for (Level* each : {&level, &referenceLevel}) {
        const auto it = each->assets.find(step.name);
        if (it == each->assets.end() || !it->second.texture) continue;
        sf::Texture& texture = *it->second.texture;
        const bool smooth = step.action == A::TextureSmooth;
        // Only the smooth and repeated actions apply; any other action leaves back null, so the
        // step records no reverse.
        if (!smooth && step.action != A::TextureRepeated) continue;
        if (!back) {
            back = std::make_shared<UndoSystem::ModifyAssetObjectProperty>(step);
            back->data = {static_cast<std::uint8_t>(smooth ? texture.isSmooth() : texture.isRepeated())};
        }
        smooth ? texture.setSmooth(step.data[0] != 0) : texture.setRepeated(step.data[0] != 0);
    }
    return back;
}

namespace {
// The path an asset reference is undone to: "" for none or the placeholder.
std::string AssetPath(const Level::AssetObject* asset) {
    if (!asset || asset == Level::getMissingTexture() || asset == Level::getMissingFont()) return {};
    return asset->path.string();
}
// The value of a texture or font step: one byte 1 when the reference is none, which the
// empty path alone would bring back as the placeholder.
PropertyBytes AssetStepValue(const Level::AssetObject* asset) { return asset ? PropertyBytes{} : PropertyBytes{1}; }
} // namespace

std::shared_ptr<UndoSystem::ModifyAssetObjectProperty>
Scene::ProcessModifyObjectProperty(const UndoSystem::ModifyAssetObjectProperty& step) {
    auto back = std::make_shared<UndoSystem::ModifyAssetObjectProperty>(step);
    // The reverse is a copy of the step with grouped cleared.
    back->grouped = false;
    // A rename holds the old name in name and the new one in path; it is refused when the source
    // is gone or the target is taken, and the reverse swaps them, so a → b undoes as b → a.
    if (step.action == A::Rename) {
        if (!level.objects.count(step.name) || level.objects.count(step.path)) return nullptr;
        RenameNoRecord(step.name, step.path);
        std::swap(back->name, back->path);
        return back;
    }
    if (step.action == A::EditMode) {
        // The reverse holds the flag's current value; a step without exactly one byte changes
        // nothing yet still returns that reverse.
        back->data = {static_cast<std::uint8_t>(state.editModeFlag)};
        if (step.data.size() == 1) state.editModeFlag = step.data[0] != 0;
        return back;
    }
    const auto it = level.objects.find(step.name);
    if (it == level.objects.end()) return nullptr;
    Object& o = it->second;
    const auto twinIt = referenceLevel.objects.find(step.name);
    // The twin in the reference level gets the same change, so CommitObjectChanges finds no
    // difference to record afterwards.
    Object* twin = twinIt == referenceLevel.objects.end() ? nullptr : &twinIt->second;

    // Asset references are kept by path; a path that is gone gives the placeholder.
    auto asset = [&](ObjectType kind) -> const AssetObject* {
        const auto a = level.assets.find(step.path);
        if (!step.path.empty() && a != level.assets.end() && a->second.type == kind) return &a->second;
        if (kind == ObjectType::Texture) return Level::getMissingTexture();
        if (kind == ObjectType::Font) return Level::getMissingFont();
        return nullptr;
    };
    // A step whose one value byte is 1 restores "no asset" rather than the placeholder.
    const bool none = step.data.size() == 1 && step.data[0] == 1;
    switch (step.action) {
    case A::ParticleEvents:
        // Targets are kept by name; twins hold no links of their own.
        if (!o.particleSystem) return nullptr;
        // The current event bytes are read before the new ones are applied; if applying fails, the
        // step is refused.
        back->data = ParticleEventBytes(level.objects, *o.particleSystem);
        if (!ApplyParticleEventBytes(&level.objects, *o.particleSystem, step.data)) return nullptr;
        if (twin && twin->particleSystem) ApplyParticleEventBytes(nullptr, *twin->particleSystem, step.data);
        return back;
    case A::TextureAsset:
        // The reverse holds the current texture's path plus the none marker, e.g. an object with
        // no texture gives path "" and data {1}, which undoes to no texture rather than the
        // placeholder.
        back->path = AssetPath(o.texture);
        back->data = AssetStepValue(o.texture);
        for (Object* x : {&o, twin})
            if (x) SetObjectTexture(*x, none ? nullptr : asset(ObjectType::Texture));
        return back;
    case A::FontAsset:
        back->path = AssetPath(o.font);
        back->data = AssetStepValue(o.font);
        for (Object* x : {&o, twin})
            if (x) SetObjectFont(*x, none ? nullptr : asset(ObjectType::Font));
        return back;
    case A::VertexShaderAsset:
    case A::FragmentShaderAsset: {
        const bool vertex = step.action == A::VertexShaderAsset;
        back->path = AssetPath(vertex ? o.vertexShader : o.fragmentShader);
        // Shader steps carry no none marker: an empty, unknown or wrongly typed path clears that
        // stage, since asset returns null for shader kinds.
        const AssetObject* a = asset(vertex ? ObjectType::VertexShader : ObjectType::FragmentShader);
        for (Object* x : {&o, twin})
            if (x) (vertex ? x->vertexShader : x->fragmentShader) = a;
        // With either stage still set the shader is rebuilt; otherwise the compiled shader is
        // dropped.
        if (o.vertexShader || o.fragmentShader) ReloadShadersOf(o);
        else o.shader.reset();
        return back;
    }
    default: break;
    }
    // A step that does not fit the object is refused by the writers below, with a line saying why.
    const bool invertible = InverseStep(o, step.action, step.data, back->action, back->data);
    const bool ok = WriteProperty(o, step.action, step.data);
    if (ok && twin) WriteProperty(*twin, step.action, step.data);
    return ok && invertible ? back : nullptr;
}

namespace {
void RecordSelectedTiles(Scene& scene, bool (*record)(Scene&, const std::string&)) {
    const std::string name = scene.EditedName();
    const Level::Object* o = scene.EditedObject();
    // The recorder is not called when there is no edited tile map; either that case or a recorder
    // returning false prints the error.
    if (!o || !o->tileMap || !record(scene, name))
        sf::err() << "Object not a tilemap!" << std::endl;
}
} // namespace

// The two entry points differ only in the recorder they pass.
void Scene::AddTilemapUndoStep() { RecordSelectedTiles(*this, PropertyEdit::RecordTiles); }
void Scene::RecordTileStroke() { RecordSelectedTiles(*this, PropertyEdit::RecordNotedTiles); }

int Scene::CommitSelectionChanges() {
    // The changes of all selected objects are recorded inside one group step; assets in the
    // selection are skipped, and the count findAllFromDiff reports for each object is summed.
    undo.startGroupStep();
    int recorded = 0;
    for (const auto& [name, kind] : state.selection)
        if (!IsAssetKind(static_cast<int>(kind))) recorded += undo.findAllFromDiff(name);
    undo.endGroupStep();
    return recorded;
}

int Scene::CommitSelectionChanges(const std::vector<UndoAction>& actions) {
    undo.startGroupStep();
    int recorded = 0;
    // Actions form the outer loop, so the group lists changes by action, then in selection order.
    for (const UndoAction action : actions)
        for (const auto& [name, kind] : state.selection)
            if (!IsAssetKind(static_cast<int>(kind))) recorded += undo.findFromDiff(action, name);
    undo.endGroupStep();
    return recorded;
}

int Scene::CommitObjectChanges(const std::string& name) {
    static const A c_actions[] = {A::Position,      A::Rotation,      A::Scale,          A::Origin,
                                  A::Color,         A::Visible,       A::ZOrder,         A::BlendMode,
                                  A::TextureRect,   A::TileSize,      A::TileTextureGap, A::TileTextureSize,
                                  A::TextString,    A::CharacterSize,  A::TextStyle,
                                  A::LineSpacing,   A::LetterSpacing, A::PrimitiveType,  A::VertexBuffer,
                                  A::VertexArray,   A::CustomProperties};
    // Both copies must exist, else nothing is recorded; each difference becomes a modify step and
    // is then written into the twin, so the next commit starts from equal copies.
    const auto s = level.objects.find(name);
    const auto r = referenceLevel.objects.find(name);
    if (s == level.objects.end() || r == referenceLevel.objects.end()) return 0;
    Object& now = s->second;
    Object& twin = r->second;
    int recorded = 0;
    for (const bool font : {false, true}) {
        const AssetObject* a = font ? now.font : now.texture;
        const AssetObject* b = font ? twin.font : twin.texture;
        // Texture and font are compared by address; the step stores the twin's old reference, e.g.
        // a texture set where there was none records path "" with data {1}.
        if (a == b) continue;
        undo.addModify(UndoStepType::ModifyObject, font ? A::FontAsset : A::TextureAsset, name, AssetStepValue(b),
                       AssetPath(b));
        font ? SetObjectFont(twin, a) : SetObjectTexture(twin, a);
        ++recorded;
    }
    // Tile cells are recorded separately, limited to the noted cells when the map has an entry.
    if (now.tileMap && twin.tileMap) {
        const auto noted = state.tileChanges.find(name);
        const TileChanges* only = noted == state.tileChanges.end() ? nullptr : &noted->second;
        recorded += PropertyEdit::RecordTileChanges(undo, name, *now.tileMap, *twin.tileMap, only);
    }
    // The notes are erased even when a map is missing, so they never carry into the next commit.
    state.tileChanges.erase(name);
    PropertyBytes after, before;
    for (const A action : c_actions) {
        // A property that cannot be read from either copy is skipped, as is an unchanged one; the
        // step stores the before bytes, the value undo writes back.
        if (!ReadProperty(now, action, after) || !ReadProperty(twin, action, before) || after == before) continue;
        undo.addModify(UndoStepType::ModifyObject, action, name, before);
        WriteProperty(twin, action, after);
        ++recorded;
    }
    return recorded;
}

} // namespace rux
