// Shader compiles and uniform detection for the scene, and the level file images.
#include "editor/Scene.hpp"
#include "editor/SceneFiles.hpp"
#include "level/Graphics.hpp"
#include "level/UniformParser.hpp"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>
#include <SFML/System/FileInputStream.hpp>

#include <epoxy/gl.h>

#include <algorithm>
#include <sstream>

namespace rux {
namespace {

// Collects what is written to sf::err() meanwhile and appends it to `target`.
class ErrCollector {
public:
    // text is declared before old, so the stringstream exists before its buffer is handed to
    // sf::err().
    explicit ErrCollector(std::string& target) : target(target), old(sf::err().rdbuf(text.rdbuf())) {}
    ~ErrCollector() {
        // sf::err() gets its own buffer back before the collected text is appended.
        sf::err().rdbuf(old);
        target += text.str();
    }

private:
    std::string& target;
    std::stringstream text;
    std::streambuf* old;
};

} // namespace

// On an open failure or a negative size, text is left as it was. ReloadShader relies on this to
// fall back on the kept source. An empty file gives an empty string.
void copyFileToMemory(const std::filesystem::path& path, std::string& text) {
    sf::FileInputStream file;
    if (!file.open(path.string())) return;
    const sf::Int64 size = file.getSize();
    if (size < 0) return;
    text.assign(static_cast<std::size_t>(size), '\0');
    if (size > 0) file.read(text.data(), size);
}

int Scene::GLtoType(unsigned glType) {
    switch (glType) {
    case GL_BOOL: return Uniforms::Bool;
    case GL_FLOAT: return Uniforms::Float;
    case GL_INT: return Uniforms::Int;
    case GL_FLOAT_VEC2: return Uniforms::Vec2;
    case GL_FLOAT_VEC3: return Uniforms::Vec3;
    case GL_FLOAT_VEC4: return Uniforms::Vec4;
    case GL_INT_VEC2: return Uniforms::IVec2;
    case GL_INT_VEC3: return Uniforms::IVec3;
    case GL_INT_VEC4: return Uniforms::IVec4;
    // Any other GL type gives -1.
    default: return -1;
    }
}

void DetectUniformsOf(Level::AssetObject& asset) {
    // Non-shader assets are left alone. For a shader, the uniform list is replaced by a fresh
    // parse of the kept source.
    if (asset.type != ObjectType::FragmentShader && asset.type != ObjectType::VertexShader) return;
    if (!asset.uniforms) asset.uniforms = std::make_unique<Level::Uniforms>();
    *asset.uniforms = ParseUniforms(asset.source);
}

namespace {
// Types and names must match in the same order.
bool SameList(const Level::Uniforms& a, const Level::Uniforms& b) { return a.types == b.types && a.names == b.names; }

void Fit(std::vector<std::uint8_t>& data, const Level::Uniforms& now, const Level::Uniforms* before) {
    // With a known, different earlier list, values are moved by matching name and type. For
    // example, if the list was a float a then a vec2 b and is now b then a float c, b's bytes move
    // from offset SizeOf(Float) to 0, and c starts as zero.
    if (before && !before->types.empty() && !SameList(*before, now)) {
        // Each value follows its uniform by name and type; new uniforms start at zero.
        std::vector<std::uint8_t> fitted(now.totalSize, 0);
        std::uint64_t to = 0;
        for (std::size_t i = 0; i < now.types.size() && i < now.names.size(); ++i) {
            const std::uint32_t size = Level::Uniforms::SizeOf(now.types[i]);
            std::uint64_t from = 0;
            for (std::size_t j = 0; j < before->types.size() && j < before->names.size(); ++j) {
                const std::uint32_t old = Level::Uniforms::SizeOf(before->types[j]);
                if (before->names[j] == now.names[i] && before->types[j] == now.types[i]) {
                    // A value is copied only when the old data and the new buffer both hold all of
                    // it. The first earlier uniform with the same name and type is used.
                    if (from + old <= data.size() && to + size <= fitted.size())
                        std::copy_n(data.begin() + static_cast<std::ptrdiff_t>(from), size,
                                    fitted.begin() + static_cast<std::ptrdiff_t>(to));
                    break;
                }
                from += old;
            }
            to += size;
        }
        data = std::move(fitted);
        return;
    }
    // With no earlier list, or the same list, the data is only resized to the new total, padded
    // with zeros or cut.
    data.resize(now.totalSize, 0);
}
} // namespace

void Scene::FitUniformData(Object& object, const AssetObject& asset, const Uniforms* before) {
    if (!asset.uniforms) return;
    // Both stages can use the same asset, and each stage's data is fitted.
    if (object.vertexShader == &asset) Fit(object.vertexUniformData, *asset.uniforms, before);
    if (object.fragmentShader == &asset) Fit(object.fragmentUniformData, *asset.uniforms, before);
}

void Scene::DetectUniforms(AssetObject* asset) {
    if (!asset || (asset->type != ObjectType::FragmentShader && asset->type != ObjectType::VertexShader)) return;
    // A level read from a file keeps no shader text: take it from the project folder. With no
    // text at all nothing is known, and the stored values must not be cut to nothing.
    if (asset->source.empty()) copyFileToMemory(state.projectFolder / asset->path, asset->source);
    if (asset->source.empty()) return;
    // The old list is copied before parsing so the change can be detected.
    const Uniforms before = asset->uniforms ? *asset->uniforms : Uniforms{};
    DetectUniformsOf(*asset);
    const bool changed = !SameList(before, *asset->uniforms);
    for (Level* each : {&level, &referenceLevel})
        for (auto& [name, o] : each->objects) {
            if (o.vertexShader != asset && o.fragmentShader != asset) continue;
            // The old list is passed only when it changed, so values are moved by name. Otherwise
            // the data is just resized. Objects in both the level and the reference are refitted.
            FitUniformData(o, *asset, changed ? &before : nullptr);
        }
}

void Scene::DetectUniformsAll() {
    for (auto& [path, asset] : level.assets) DetectUniforms(&asset);
}

void Scene::ReloadShader(Object& object) {
    if (!object.vertexShader && !object.fragmentShader) return;
    if (!object.shader) object.shader = std::make_unique<sf::Shader>();
    // An empty shader object is created even when no compile can happen.
    if (Graphics::isHeadless() || !sf::Shader::isAvailable()) return;
    // The file on disk wins; the text kept in the asset stands in when the file is gone.
    auto sourceOf = [&](const AssetObject* a) {
        // Starts from the kept text. A successful file read then replaces it.
        std::string text = a->source;
        copyFileToMemory(state.projectFolder / a->path, text);
        return text;
    };
    const AssetObject* vs = object.vertexShader;
    const AssetObject* fs = object.fragmentShader;
    const std::string vText = vs ? sourceOf(vs) : std::string();
    const std::string fText = fs ? sourceOf(fs) : std::string();
    // Compiled aside: a failed compile leaves the object with the program it had.
    auto fresh = std::make_unique<sf::Shader>();
    bool ok = false;
    {
        // The collector lives only for the compile, so sf::err() is restored right after it.
        ErrCollector errors(state.errorText);
        if (vs && fs) ok = fresh->loadFromMemory(vText, fText);
        else if (vs) ok = fresh->loadFromMemory(vText, sf::Shader::Vertex);
        else ok = fresh->loadFromMemory(fText, sf::Shader::Fragment);
    }
    // On failure the compiler output is followed by the shader paths, and the object keeps its old
    // program.
    if (!ok) {
        state.errorText += "Shader failed to compile:";
        for (const AssetObject* a : {vs, fs})
            if (a) state.errorText += " " + a->path.string();
        state.errorText += "\n";
        return;
    }
    object.shader = std::move(fresh);
    auto keep = [&](const AssetObject* a, const std::string& text) {
        const auto it = level.assets.find(a->path);
        // The compiled text is stored back only into this scene's own asset at that path.
        if (it != level.assets.end() && &it->second == a) it->second.source = text;
    };
    if (vs) keep(vs, vText);
    if (fs) keep(fs, fText);
    // The stored uniform values go into the new program.
    Level::ApplyUniforms(object);
}

void Scene::ReloadShadersOf(Object& object) {
    if (!object.vertexShader && !object.fragmentShader) return;
    ReloadShader(object);
    // Uniforms are detected again after the compile, and this refits the data of every object
    // using the asset. The values are therefore applied a second time.
    for (const AssetObject* a : {object.vertexShader, object.fragmentShader}) {
        if (!a) continue;
        const auto it = level.assets.find(a->path);
        if (it != level.assets.end() && &it->second == a) DetectUniforms(&it->second);
    }
    Level::ApplyUniforms(object);
}

// Only level objects are recompiled; reference twins are not.
void Scene::ReloadAllShaders(const AssetObject& asset) {
    for (auto& [name, o] : level.objects)
        if (o.vertexShader == &asset || o.fragmentShader == &asset) ReloadShader(o);
}

bool Scene::AttachShader(const std::string& name, const AssetObject* asset, ObjectType stage) {
    const bool vertex = stage == ObjectType::VertexShader;
    // stage must be a shader kind, and a non-null asset must be of that stage. A null asset
    // detaches the stage.
    if (!vertex && stage != ObjectType::FragmentShader) return false;
    if (asset && asset->type != stage) {
        sf::err() << "Asset " << asset->path.string() << " is not a shader of that stage" << std::endl;
        return false;
    }
    const auto it = level.objects.find(name);
    if (it == level.objects.end()) return false;
    Object& o = it->second;
    const AssetObject*& slot = vertex ? o.vertexShader : o.fragmentShader;
    // Attaching the asset already in the slot changes nothing and records no undo.
    if (slot == asset) return false;
    std::vector<std::uint8_t>& data = vertex ? o.vertexUniformData : o.fragmentUniformData;
    undo.startGroupStep();
    // The old uniform data and the old asset path go into one group step, so undo restores both
    // together.
    undo.addModify(UndoStepType::ModifyObject, vertex ? UndoAction::VertexUniforms : UndoAction::FragmentUniforms,
                   name, data);
    undo.addModify(UndoStepType::ModifyObject,
                   vertex ? UndoAction::VertexShaderAsset : UndoAction::FragmentShaderAsset, name, {},
                   slot ? slot->path.string() : std::string());
    undo.endGroupStep();
    const auto twinIt = referenceLevel.objects.find(name);
    // The level object and its reference twin, if present, are changed alike.
    for (Object* x : {&o, twinIt == referenceLevel.objects.end() ? nullptr : &twinIt->second}) {
        if (!x) continue;
        (vertex ? x->vertexShader : x->fragmentShader) = asset;
        std::vector<std::uint8_t>& d = vertex ? x->vertexUniformData : x->fragmentUniformData;
        // Without an earlier list, the data is only resized to the asset's total size.
        if (asset) FitUniformData(*x, *asset);
        else d.clear();
    }
    // A remaining stage is recompiled. With no stage left, the program is dropped.
    if (o.vertexShader || o.fragmentShader) ReloadShadersOf(o);
    else o.shader.reset();
    return true;
}

namespace {
bool DeclaresTime(const Level::AssetObject* a) {
    if (!a || !a->uniforms) return false;
    const Level::Uniforms& u = *a->uniforms;
    for (std::size_t i = 0; i < u.types.size() && i < u.names.size(); ++i)
        if (u.types[i] == Level::Uniforms::Float && u.names[i] == "time") return true;
    return false;
}

bool ReadsTime(const Level::Object& o) {
    // The object also needs a shader object to receive the value.
    return o.shader && (DeclaresTime(o.vertexShader) || DeclaresTime(o.fragmentShader));
}
} // namespace

void Scene::SetShaderTime(float seconds) {
    for (auto& [name, o] : level.objects)
        if (ReadsTime(o)) o.shader->setUniform("time", seconds);
}

// Hidden objects never count. A visible object counts if it reads time while shader animation is
// on, or if it has an updating particle system while particle updates are on.
bool Scene::Animating() const {
    for (const auto& [name, o] : level.objects) {
        if (!o.visible) continue;
        if (state.animateShaders && ReadsTime(o)) return true;
        if (state.updateParticles && o.particleSystem && o.particleSystem->updateEnabled) return true;
    }
    return false;
}

// Writes the scene's level as it stands.
void Scene::getSceneSave(std::string& out) const { level.saveToMemory(out); }

void Scene::getReferenceSave(std::string& out) {
    // Lend the scene's asset table to the reference level for the duration of the write; a
    // map swap moves no element, so every asset pointer stays valid.
    struct Swap {
        Level& a;
        Level& b;
        // The destructor swaps the tables back even if the save throws.
        Swap(Level& x, Level& y) : a(x), b(y) { std::swap(a.assets, b.assets); }
        ~Swap() { std::swap(a.assets, b.assets); }
    } lend(level, referenceLevel);
    // The reference level is written while it holds the scene's assets.
    referenceLevel.saveToMemory(out);
}

} // namespace rux
