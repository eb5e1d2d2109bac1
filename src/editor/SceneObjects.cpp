// Adding, copying and removing objects and assets, and keeping the reference level's twins.
#include "editor/ObjectProperty.hpp"
#include "editor/Scene.hpp"
#include "editor/SceneFiles.hpp"
#include "level/Binary.hpp"
#include "level/Graphics.hpp"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>

namespace rux {
namespace {

// The object's drawable for a new object of `kind`, on `asset` where the kind uses one.
bool CreateDrawable(Level::Object& o, ObjectType kind, const Level::AssetObject& asset) {
    // The texture pointer can be null, for example for a texture asset added while headless, where
    // only the file's existence is checked. Each kind then leaves its drawable untextured but
    // still records the asset.
    const sf::Texture* tex = asset.texture.get();
    switch (kind) {
    case ObjectType::TileMap:
        // On failure the caller erases the entry only if it inserted that entry itself.
        if (!o.UseTileMap(asset)) return false;
        break;
    case ObjectType::Sprite:
        o.sprite = std::make_unique<sf::Sprite>();
        // Passing true resets the texture rectangle to the whole texture, so getBB reports the
        // texture's full size.
        if (tex) o.sprite->setTexture(*tex, true);
        o.texture = &asset;
        // transformable always points into a drawable that this object owns, so moving the object
        // moves that drawable.
        o.transformable = o.sprite.get();
        break;
    case ObjectType::ParticleSystem:
        // The asset is recorded before UseParticleSystem runs.
        o.texture = &asset;
        if (!o.UseParticleSystem()) return false;
        if (tex) {
            // The texture is stored on the system and also applied to it at once.
            o.particleSystem->texture = tex;
            o.particleSystem->applyTexture(tex);
        }
        break;
    case ObjectType::Text:
        o.text = std::make_unique<sf::Text>();
        if (asset.font) o.text->setFont(*asset.font);
        // A visible default string gives the new text non-empty local bounds, so getBB can pick it
        // in the view.
        o.text->setCharacterSize(30);
        o.text->setString("Text");
        o.font = &asset;
        o.transformable = o.text.get();
        break;
    case ObjectType::VertexObject:
        o.vertexObject = std::make_unique<VertexObject>();
        // A vertex object starts with one white vertex. Only one that uses a GPU buffer uploads it
        // now.
        o.vertexObject->vertices.resize(1);
        o.vertexObject->vertices[0].color = sf::Color::White;
        if (o.vertexObject->useGpuBuffer) o.vertexObject->Update();
        o.transformable = o.vertexObject.get();
        break;
    case ObjectType::Camera:
        o.camera = std::make_unique<Camera>(sf::FloatRect(0.f, 0.f, 1000.f, 1000.f));
        // A camera has no transformable, so picking and box selection skip it.
        o.transformable = nullptr;
        break;
    case ObjectType::PointLight:
        o.pointLight = std::make_unique<PointLight>();
        o.pointLight->radius = 50.f;
        o.pointLight->intensity = 0.6f;
        o.pointLight->color = sf::Color::White;
        // The light's resolution goes through ClampLightResolution, like every other light
        // resolution set here.
        o.pointLight->resolution = ClampLightResolution(512);
        o.transformable = o.pointLight.get();
        break;
    case ObjectType::DirectionalLight:
        o.directionalLight = std::make_unique<DirectionalLight>();
        o.directionalLight->size = {50.f, 50.f};
        o.directionalLight->intensity = 0.6f;
        o.directionalLight->color = sf::Color::White;
        o.directionalLight->resolution = ClampLightResolution(512);
        o.transformable = o.directionalLight.get();
        break;
    // Asset kinds and any other kind make no drawable. o.type is then left as the caller set it.
    default: return false;
    }
    o.type = kind;
    return true;
}

// Refuses asset kinds, and refuses a name whose entry already has a drawable. An existing entry
// without one, such as a text prepared with its font, is reused in place. created records whether
// operator[] inserted the entry, so a failed build removes only an entry this call added.
bool CreateObjectIn(Level& level, const std::string& name, const Level::AssetObject& asset, ObjectType kind) {
    if (!IsObjectKind(static_cast<int>(kind))) return false;
    const auto existing = level.objects.find(name);
    if (existing != level.objects.end() && existing->second.anyUsed()) return false;
    const bool created = existing == level.objects.end();
    Level::Object& o = level.objects[name];
    // Each new object starts at z 0 with opaque white colour. ApplyObjectColor then pushes that
    // colour into the drawable.
    o.zOrder = 0;
    o.type = kind;
    o.color = {1.f, 1.f, 1.f, 1.f};
    if (!CreateDrawable(o, kind, asset)) {
        if (created) level.objects.erase(name);
        return false;
    }
    ApplyObjectColor(o);
    return true;
}

// A colour component rounded through a byte, chosen so that writing it gives that byte again.
float Quantise(float c) {
    const std::uint8_t b = ColorByte(c);
    float q = static_cast<float>(b) / 255.f;
    while (ColorByte(q) < b) q = std::nextafter(q, 2.f);
    return q;
}

// Copies the first drawable that s has, in the order below. It repoints d.transformable at the
// copy's own drawable rather than at the source's. It returns false when s has no drawable.
bool CopyDrawable(const Level::Object& s, Level::Object& d) {
    if (s.sprite) {
        d.sprite = std::make_unique<sf::Sprite>(*s.sprite);
        d.transformable = d.sprite.get();
    } else if (s.tileMap) {
        d.tileMap = std::make_unique<TileMap>(*s.tileMap);
        // The copy's flags are set to TileMap::All instead of taken from the source.
        d.tileMap->flags = TileMap::All;
        d.transformable = d.tileMap.get();
    } else if (s.particleSystem) {
        d.particleSystem = std::make_unique<ParticleSystem>(*s.particleSystem);
        // The copy starts with no event targets, since the source's targets belong to its own map.
        // Links to be restored are kept apart, as in DeleteObjects.
        d.particleSystem->eventTargets = {};
        d.transformable = d.particleSystem.get();
    } else if (s.text) {
        d.text = std::make_unique<sf::Text>(*s.text);
        d.transformable = d.text.get();
    } else if (s.vertexObject) {
        d.vertexObject = std::make_unique<VertexObject>(*s.vertexObject);
        // A copied vertex object with a GPU buffer uploads its vertices again.
        if (d.vertexObject->useGpuBuffer) d.vertexObject->Update();
        d.transformable = d.vertexObject.get();
    } else if (s.camera) {
        d.camera = std::make_unique<Camera>(*s.camera);
        d.transformable = nullptr;
    } else if (s.pointLight) {
        d.pointLight = std::make_unique<PointLight>(*s.pointLight);
        d.transformable = d.pointLight.get();
    } else if (s.directionalLight) {
        d.directionalLight = std::make_unique<DirectionalLight>(*s.directionalLight);
        d.transformable = d.directionalLight.get();
    } else {
        return false;
    }
    return true;
}

} // namespace

// --- creating -----------------------------------------------------------------------------------

bool Scene::AddObjectNoTexturesToLevel(Level& level, const std::string& name, ObjectType kind) {
    // An entry prepared beforehand (the load dialog gives a text its font first) keeps its asset.
    const auto existing = level.objects.find(name);
    // A text takes the entry's preset font and any other kind takes its preset texture. Without a
    // preset, the shared missing font or texture is used.
    const AssetObject* preset = nullptr;
    if (existing != level.objects.end())
        preset = kind == ObjectType::Text ? existing->second.font : existing->second.texture;
    const AssetObject& asset =
        preset ? *preset : kind == ObjectType::Text ? *Level::getMissingFont() : *Level::getMissingTexture();
    return CreateObjectIn(level, name, asset, kind);
}

// Adds no undo step and no reference twin; the Scene methods below add those.
bool Scene::AddObjectToLevel(Level& level, const std::string& name, const AssetObject& asset, ObjectType kind) {
    return CreateObjectIn(level, name, asset, kind);
}

// Assets are keyed by the path relative to base, and the file is read from base / path. A path
// that is already present is refused.
bool Scene::AddAssetToLevel(Level& level, const std::filesystem::path& base, const std::filesystem::path& path,
                            ObjectType kind) {
    if (level.assets.count(path)) return false;
    const std::filesystem::path file = base / path;
    AssetObject asset;
    asset.path = path;
    asset.type = kind;
    switch (kind) {
    case ObjectType::Texture:
        if (Graphics::isHeadless()) {
            // The error_code overload reports a failure through ec instead of throwing, so an
            // unreadable path just fails.
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) return false;
            break;
        }
        asset.texture = std::make_unique<sf::Texture>();
        if (!asset.texture->loadFromFile(file.string())) return false;
        break;
    case ObjectType::Font:
        asset.font = std::make_unique<sf::Font>();
        if (!asset.font->loadFromFile(file.string())) return false;
        break;
    case ObjectType::FragmentShader:
    case ObjectType::VertexShader: {
        // Shaders are refused when headless or when shaders are unavailable. The probe compile
        // only validates the file and is then thrown away. The asset keeps the source text and its
        // parsed uniforms, and ReloadShader compiles each object's own program.
        if (Graphics::isHeadless() || !sf::Shader::isAvailable()) return false;
        const sf::Shader::Type stage =
            kind == ObjectType::VertexShader ? sf::Shader::Vertex : sf::Shader::Fragment;
        sf::Shader probe;
        if (!probe.loadFromFile(file.string(), stage)) return false;
        asset.uniforms = std::make_unique<Uniforms>();
        copyFileToMemory(file, asset.source);
        DetectUniformsOf(asset);
        break;
    }
    // Any kind other than these four is refused.
    default: return false;
    }
    // The asset is inserted only after loading succeeds, so a failure leaves level.assets
    // unchanged.
    level.assets.emplace(path, std::move(asset));
    return true;
}

bool Scene::AddAssetAndObjectToLevel(Level& level, const std::string& name, const std::filesystem::path& base,
                                     const std::filesystem::path& path, ObjectType assetKind, ObjectType objectKind) {
    // An asset already at path is reused, and assetKind is then ignored.
    if (!level.assets.count(path) && !AddAssetToLevel(level, base, path, assetKind)) return false;
    return AddObjectToLevel(level, name, level.assets.at(path), objectKind);
}

bool Scene::AddObjectNoTextures(const std::string& name, ObjectType kind) {
    if (!AddObjectNoTexturesToLevel(level, name, kind)) return false;
    // The reference twin is made before the undo step is recorded. The step stores only the name.
    MirrorToReference(name);
    auto step = std::make_shared<UndoSystem::CreateObject>();
    step->name = name;
    undo.addUndoStep(UndoStepType::CreateObject, step);
    return true;
}

bool Scene::AddObject(const std::string& name, const AssetObject& asset, ObjectType kind) {
    // Only this scene's assets (or the shared missing ones) may be referred to: anything else
    // could be freed while the object still points at it.
    const auto own = level.assets.find(asset.path);
    // The asset must be the very map entry stored under its path, not merely one with the same
    // path. The shared missing texture and font are also accepted.
    const bool ours = (own != level.assets.end() && &own->second == &asset) || &asset == Level::getMissingTexture() ||
                      &asset == Level::getMissingFont();
    if (!ours) {
        sf::err() << "Asset not part of the scene!" << std::endl;
        return false;
    }
    if (!AddObjectToLevel(level, name, asset, kind)) return false;
    MirrorToReference(name);
    auto step = std::make_shared<UndoSystem::CreateObject>();
    step->name = name;
    undo.addUndoStep(UndoStepType::CreateObject, step);
    return true;
}

bool Scene::AddAssetAndObject(const std::string& name, const std::filesystem::path& path, ObjectType assetKind,
                              ObjectType objectKind) {
    // The start and end of the group are paired even when adding fails. On failure the group
    // records no step here.
    undo.startGroupStep();
    const bool ok = AddAssetAndObjectToLevel(level, name, state.projectFolder, path, assetKind, objectKind);
    if (ok) {
        MirrorToReference(name);
        auto step = std::make_shared<UndoSystem::CreateObject>();
        step->name = name;
        undo.addUndoStep(UndoStepType::CreateObject, step);
    }
    undo.endGroupStep();
    return ok;
}

bool Scene::AddAsset(const std::filesystem::path& path, ObjectType kind) {
    // Adding an asset alone records no undo step and mirrors nothing to the reference level.
    return AddAssetToLevel(level, state.projectFolder, path, kind);
}

// --- copying ------------------------------------------------------------------------------------

bool Scene::CopyObjects(const ObjectMap& source, const std::vector<std::string>& names, ObjectMap& destination,
                        const std::vector<std::string>& newNames, CopyMode mode) {
    // Exact copies keep colours and uniform data as they are. Other modes quantise each colour
    // channel through a byte and drop uniform data for a stage with no shader.
    const bool exact = mode == CopyMode::Exact;
    // Names are paired by index, and extra names in the longer list are ignored. source.at throws
    // for a missing name. destination[] creates the target entry.
    for (std::size_t i = 0; i < names.size() && i < newNames.size(); ++i) {
        const Object& s = source.at(names[i]);
        Object& d = destination[newNames[i]];
        if (s.anyUsed()) {
            // A pair whose destination already has a drawable stops the loop. Pairs copied before
            // it stay in destination.
            if (d.anyUsed()) return false;
            CopyDrawable(s, d);
            d.type = s.type;
        } else if (i == 0) {
            return false;
        }
        d.zOrder = s.zOrder;
        d.visible = s.visible;
        // Asset pointers are shared, not duplicated, so copies point at the source's assets.
        // DeleteAsset redirects the clipboard and undo copies for that reason.
        d.texture = s.texture;
        d.font = s.font;
        d.blendMode = s.blendMode;
        d.color = exact ? s.color
                        : sf::Glsl::Vec4(Quantise(s.color.x), Quantise(s.color.y), Quantise(s.color.z),
                                         Quantise(s.color.w));
        ApplyObjectColor(d);
        // The hitbox gets its own copy, so editing one object's hitbox never changes the other's.
        d.hitbox = s.hitbox ? std::make_unique<Hitbox>(*s.hitbox) : nullptr;
        d.vertexShader = s.vertexShader;
        d.fragmentShader = s.fragmentShader;
        // In exact mode uniform data is always kept. Otherwise it is kept only for a stage that
        // still has a shader.
        d.vertexUniformData = s.vertexShader || exact ? s.vertexUniformData : std::vector<std::uint8_t>{};
        d.fragmentUniformData = s.fragmentShader || exact ? s.fragmentUniformData : std::vector<std::uint8_t>{};
        d.properties = s.properties;
    }
    return true;
}

void Scene::MirrorToReference(const std::string& name) {
    // The twin is removed first and recopied exactly. An object without a drawable has no twin.
    state.treeRowsDirty = true;
    referenceLevel.objects.erase(name);
    const auto it = level.objects.find(name);
    if (it == level.objects.end() || !it->second.anyUsed()) return;
    CopyObjects(level.objects, {name}, referenceLevel.objects, {name}, CopyMode::Exact);
}

void Scene::MirrorAllToReference() {
    state.treeRowsDirty = true;
    // The reference is rebuilt from nothing, with one exact twin for each object that has a
    // drawable.
    referenceLevel.objects.clear();
    for (const auto& [name, o] : level.objects)
        if (o.anyUsed()) CopyObjects(level.objects, {name}, referenceLevel.objects, {name}, CopyMode::Exact);
}

// --- removing -----------------------------------------------------------------------------------

void Scene::EraseObject(const std::string& name) {
    state.treeRowsDirty = true;
    const auto it = level.objects.find(name);
    if (it != level.objects.end()) {
        // Other systems' event links to this system are cleared first. The selection sets hold raw
        // pointers, so they drop the object before its memory is freed.
        ClearLinksTo(level.objects, it->second.particleSystem.get());
        state.selectedObjects.erase(&it->second);
        state.hoveredObjects.erase(&it->second);
        level.objects.erase(it);
    }
    const auto twin = referenceLevel.objects.find(name);
    if (twin != referenceLevel.objects.end()) {
        ClearLinksTo(referenceLevel.objects, twin->second.particleSystem.get());
        referenceLevel.objects.erase(twin);
    }
    // Only earlier-selection entries of object kind are dropped. An asset entry with the same key
    // stays.
    std::erase_if(state.previousSelection, [&](const SelectionEntry& e) {
        return e.first == name && !IsAssetKind(static_cast<int>(e.second));
    });
}

bool Scene::DeleteObjects(const std::vector<std::string>& requested) {
    // The list keeps the request order but leaves out the main camera, names not in the level and
    // repeats.
    std::vector<std::string> names;
    for (const std::string& name : requested)
        if (name != c_mainCameraName && level.objects.count(name) &&
            std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    if (names.empty()) return false;
    auto step = std::make_shared<UndoSystem::DeleteObject>();
    // Exact copies and the particle links are stored in the undo step before anything is erased,
    // so undo can rebuild both.
    CopyObjects(level.objects, names, step->objects, names, CopyMode::Exact);
    step->links = CollectParticleLinks(level.objects, {names.begin(), names.end()});
    undo.addUndoStep(UndoStepType::DeleteObject, step);
    // Everything is deselected before the objects are erased.
    DeselectAll();
    for (const std::string& name : names) EraseObject(name);
    return true;
}

void Scene::DeleteObject(const std::string& name) { DeleteObjects({name}); }

void Scene::DeleteSelectedObjects() {
    std::vector<std::string> names;
    for (const auto& [name, kind] : state.selection)
        if (!IsAssetKind(static_cast<int>(kind))) names.push_back(name);
    if (!DeleteObjects(names)) DeselectAll();
}

namespace {
bool Uses(const Level::Object& o, const Level::AssetObject* a) {
    // True when any of the four asset slots points at a.
    return o.texture == a || o.font == a || o.vertexShader == a || o.fragmentShader == a;
}

// Points a copy that is not part of the level at the missing asset instead of `a`.
void Redirect(Level::Object& o, const Level::AssetObject* a) {
    if (o.texture == a) SetObjectTexture(o, Level::getMissingTexture());
    if (o.font == a) SetObjectFont(o, Level::getMissingFont());
    // A removed shader stage loses its uniform data with it. The compiled program is dropped once
    // neither stage is left.
    if (o.vertexShader == a) {
        o.vertexShader = nullptr;
        o.vertexUniformData.clear();
    }
    if (o.fragmentShader == a) {
        o.fragmentShader = nullptr;
        o.fragmentUniformData.clear();
    }
    if (!o.vertexShader && !o.fragmentShader) o.shader.reset();
}
} // namespace

// Returns the names of objects in the level or its reference that use the asset, each name once,
// in sorted order and joined by ", ". For users "b" and "a" the result is "a, b". An unknown path
// or an unused asset gives an empty string.
std::string Scene::AssetUsers(const std::filesystem::path& path) const {
    const auto it = level.assets.find(path);
    if (it == level.assets.end()) return {};
    std::set<std::string> users;
    for (const Level* each : {static_cast<const Level*>(&level), static_cast<const Level*>(&referenceLevel)})
        for (const auto& [name, o] : each->objects)
            if (Uses(o, &it->second)) users.insert(name);
    std::string list;
    for (const std::string& name : users) list += (list.empty() ? "" : ", ") + name;
    return list;
}

bool Scene::DeleteAsset(const std::filesystem::path& path) {
    const auto it = level.assets.find(path);
    if (it == level.assets.end()) return false;
    const AssetObject* asset = &it->second;
    // An asset still used by any object in the level or the reference is refused, and its users
    // are reported.
    if (const std::string users = AssetUsers(path); !users.empty()) {
        sf::err() << "Asset " << path.string() << " is used by: " << users << std::endl;
        return false;
    }
    // Clipboard copies are not part of the level, so they are moved to the missing assets instead.
    for (auto& [name, o] : state.clipboard) Redirect(o, asset);
    // Objects kept for undo and redo must not point at the asset either.
    for (const auto* list : {&undo.getSteps(), &undo.getRedoSteps()})
        for (const auto& [type, step] : *list)
            if (type == UndoStepType::DeleteObject)
                for (auto& [name, o] : static_cast<UndoSystem::DeleteObject&>(*step).objects) Redirect(o, asset);
    const std::string key = path.string();
    // Selection entries are keyed by the path as a string. A selected asset clears the whole
    // selection.
    if (std::any_of(state.selection.begin(), state.selection.end(),
                    [&](const SelectionEntry& e) { return e.first == key && IsAssetKind(static_cast<int>(e.second)); }))
        DeselectAll();
    std::erase_if(state.previousSelection, [&](const SelectionEntry& e) {
        return e.first == key && IsAssetKind(static_cast<int>(e.second));
    });
    // The selected-assets set holds a raw pointer, so it is cleared before the asset is erased.
    // The reference's entry is removed by path.
    state.selectedAssets.erase(&it->second);
    level.assets.erase(it);
    referenceLevel.assets.erase(path);
    return true;
}

void Scene::ResetAll() {
    state.treeRowsDirty = true;
    DeselectAll();
    state.selection.clear();
    state.previousSelection.clear();
    state.clipboard.clear();
    state.clipboardLinks.clear();
    // Undo history is cleared with the objects, so no step refers to objects that are about to go.
    undo.Clear();
    referenceLevel.objects.clear();
    referenceLevel.assets.clear();
    // The next project's file brings its own layers, or none.
    level.layers = {};
    referenceLevel.layers = {};
    state.tileChanges.clear();
    for (auto it = level.objects.begin(); it != level.objects.end();)
        it = it->first == c_mainCameraName ? std::next(it) : level.objects.erase(it);
    // The camera is recreated if missing. A camera uses no asset, so the missing texture that
    // AddObjectNoTexturesToLevel passes goes unused.
    if (!level.objects.count(c_mainCameraName)) AddObjectNoTexturesToLevel(level, c_mainCameraName, ObjectType::Camera);
    const auto camera = level.objects.find(c_mainCameraName);
    if (camera != level.objects.end()) {
        Object& o = camera->second;
        // The camera's asset pointers are cleared before level.assets is emptied below, so none of
        // them is left dangling.
        o.texture = o.font = o.vertexShader = o.fragmentShader = nullptr;
        o.shader.reset();
        o.vertexUniformData.clear();
        o.fragmentUniformData.clear();
    }
    state.selectedObjects.clear();
    state.hoveredObjects.clear();
    state.selectedAssets.clear();
    level.assets.clear();
    assetWatcher.Clear();
    level.assetsMissing = false;
    state.editModeFlag = false;
    state.multiSelection = false;
    state.boxSelecting = false;
    state.draggingSelection = false;
    state.selectionBox.setOutlineThickness(0.f);
    // The reference ends holding only the camera's twin.
    MirrorToReference(c_mainCameraName);
}

} // namespace rux
