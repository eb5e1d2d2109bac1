// Shader and texture files changed outside the editor, picked up while it runs.
#include "editor/Scene.hpp"
#include "editor/SceneFiles.hpp"
#include "env/Global.hpp"
#include "level/Graphics.hpp"

#include <SFML/Graphics/Shader.hpp>
#include <SFML/System/Err.hpp>

#include <sstream>

namespace rux {

// Polls using the seconds elapsed on watchClock.
int Scene::CheckExternalChanges() { return CheckExternalChanges(watchClock.getElapsedTime().asSeconds()); }

int Scene::CheckExternalChanges(double now) {
    const Global& global = Global::Get();
    const AssetWatcher::Kinds kinds{global.autoUpdateTextures, global.autoUpdateShaders};
    // With both options off, the watcher's state is cleared and nothing reloads.
    if (!kinds.textures && !kinds.shaders) {
        assetWatcher.Clear();
        return 0;
    }
    int reloaded = 0;
    // Keys of assets removed since the poll are skipped.
    for (const std::filesystem::path& key : assetWatcher.Poll(level.assets, state.projectFolder, now, kinds)) {
        const auto it = level.assets.find(key);
        if (it == level.assets.end()) continue;
        AssetObject& asset = it->second;
        const std::filesystem::path file = state.projectFolder / key;
        if (asset.type == ObjectType::Texture) {
            if (!asset.texture || Graphics::isHeadless()) continue;
            // Loaded aside so that a half-written file leaves the old image in place.
            sf::Texture fresh;
            if (!fresh.loadFromFile(file.string())) continue;
            fresh.setSmooth(asset.texture->isSmooth());
            fresh.setRepeated(asset.texture->isRepeated());
            // The swapped-in image keeps the asset's smooth and repeat settings, copied from the
            // old texture just above.
            asset.texture->swap(fresh);
            ++reloaded;
            continue;
        }
        std::string text;
        copyFileToMemory(file, text);
        // Text that has not changed is not reloaded.
        if (text == asset.source) continue;
        // Without shader support, or when headless, the text is taken without a test compile.
        if (!Graphics::isHeadless() && sf::Shader::isAvailable()) {
            const sf::Shader::Type stage =
                asset.type == ObjectType::VertexShader ? sf::Shader::Vertex : sf::Shader::Fragment;
            sf::Shader probe;
            std::stringstream log;
            // SFML's error stream is redirected into the log during the test compile and restored
            // before the result is used. A failing shader is reported and its old source is kept.
            std::streambuf* old = sf::err().rdbuf(log.rdbuf());
            const bool ok = probe.loadFromMemory(text, stage);
            sf::err().rdbuf(old);
            if (!ok) {
                state.errorText += log.str() + "Shader failed to compile: " + key.string() + "\n";
                continue;
            }
        }
        asset.source = std::move(text);
        DetectUniforms(&asset);
        ReloadAllShaders(asset);
        ++reloaded;
    }
    // Update uses this count to ask for extra frames.
    return reloaded;
}

} // namespace rux
