/*
 * Connects the Tessly tools to the editor. The constructor bundles the window, settings, scene,
 * project and dialog queue into one context, and every dialog is handed that context. The menu and
 * OpenFile open the matching dialog, with OpenFile first storing the file in the shared state for
 * the dialog to read. StartGenerator turns the generator dialog's state and chosen shape texture
 * into a run. Update, called every frame, advances that run in slices and moves its failures into
 * the scene's error text.
 */
#include "app/tessly/TesslyTools.hpp"

#include "editor/Scene.hpp"
#include "app/project/Project.hpp"
#include "env/AppSettings.hpp"
#include "env/LL.hpp"

#include <SFML/Graphics/RenderWindow.hpp>
#include <imgui.h>

namespace fs = std::filesystem;

namespace rux {

TesslyTools::TesslyTools(sf::RenderWindow& window, const AppSettings& settings, Scene& scene,
                         const ProjectPaths& project, DialogQueue& dialogs)
    : context{.window = window, .settings = settings, .scene = scene, .project = project, .dialogs = dialogs} {}

std::string TesslyFolder(const TesslyContext& context) {
    // Before a project is open the projects folder is the best guess.
    return context.project.open() ? context.project.folder.string() : std::string("Projects");
}

// The entries point into the scene's assets and the dialogs' loaded textures rather than owning
// copies, so callers rebuild the list where they use it. Assets of texture type with no loaded
// texture are left out.
TextureChoices ShapeTextureChoices(const TesslyContext& context) {
    TextureChoices choices;
    for (const auto& [path, asset] : context.scene.level.assets)
        if (asset.type == ObjectType::Texture && asset.texture)
            choices.emplace_back(path.generic_string(), asset.texture.get());
    for (const auto& [path, texture] : context.state.loadedTextures)
        choices.emplace_back(path, &texture);
    return choices;
}

void TesslyTools::Open(PopUpState kind) {
    // The window is sized before its body runs, so an opening starts small from the first frame.
    if (kind == TesslyViewer) {
        context.state.viewer.large = false;
        context.dialogs.open<TesslyViewerDialog>(context);
    } else if (kind == TesslyVideo) {
        context.state.video.large = false;
        context.dialogs.open<TesslyVideoDialog>(context);
    } else {
        context.window.setActive(true);
        context.dialogs.open<TesslyGeneratorDialog>(context);
    }
}

void TesslyTools::OpenFile(const fs::path& file) {
    const std::string ext = file.extension().string();
    // The comparison is case-sensitive, so ".TYU" is ignored.
    if (ext != ".tyu" && ext != ".tyv")
        return;
    context.state.openFile = file.string();
    Open(ext == ".tyu" ? TesslyViewer : TesslyVideo);
}

void TesslyTools::Menu() {
    if (!ImGui::BeginMenu(LL::get().lookup("Tessly").c_str()))
        return;
    static constexpr PopUpState entries[] = {TesslyGenerator, TesslyViewer, TesslyVideo};
    // Menu item i takes its name from the i-th entry of "tesslyNames[]", in the same order as
    // `entries`.
    for (int i = 0; i <= 2; ++i)
        if (ImGui::MenuItem(LL::ind("tesslyNames[]", i).c_str()))
            Open(entries[i]);
    ImGui::EndMenu();
}

void TesslyTools::Update() {
    tessly::Run& run = context.state.generator.run;
    if (run.busy()) {
        // Read before the step, so the context is made current again even when this step ends the
        // jobs.
        const bool jobs = run.processing();
        // The main job gets about 50 ms of each frame, so the window keeps answering.
        run.Step(sf::milliseconds(50));
        if (jobs)
            context.window.setActive(true);
    }
    // Also after a run that failed as it started and so never became busy.
    for (const std::string& target : run.TakeFailures())
        context.scene.state.errorText += "Tessly could not convert " + target +
                           ": the image does not load, is too large for the graphics driver, or its output could "
                           "not be written.\n";
}

void StartGenerator(TesslyContext& context) {
    TesslyGeneratorState& g = context.state.generator;
    // A range whose end is below its start is reset and nothing starts, with no message.
    if (g.frameRange.y < g.frameRange.x) {
        g.frameRange = {1, 1};
        return;
    }
    // With neither export chosen there is nothing to write, so nothing starts.
    if (!g.exportPng && !g.exportTyu)
        return;
    auto shape = std::make_shared<sf::Image>();
    const TextureChoices choices = ShapeTextureChoices(context);
    // The texture is copied into an image the run shares ownership of. If no texture resolves, a
    // plain 16×16 white square is used.
    if (const sf::Texture* texture = ResolveTexture(choices, g.texture))
        *shape = texture->copyToImage();
    else
        shape->create(16, 16, sf::Color::White);
    std::string why;
    // Start reports its reason in `why`, which is appended to the scene's error text.
    if (!g.run.Start(GeneratorRunSettings(g), std::move(shape), why))
        context.scene.state.errorText += why + "\n";
    context.window.setActive(true);
}

} // namespace rux
