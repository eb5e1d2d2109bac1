#pragma once
// The editor's Tessly tools: the generator, whose run goes on whichever dialog is on top, the
// frame viewer and the video player, and the Tessly menu that opens them.
#include "app/kit/Dialog.hpp"
#include "app/tessly/DialogTessly.hpp"

#include <filesystem>
#include <string>

namespace sf {
class RenderWindow;
}

namespace rux {

struct AppSettings;
struct ProjectPaths;
class Scene;

// What the Tessly tools and their dialogs work on. The part hands its dialogs this, never itself.
struct TesslyContext {
    sf::RenderWindow& window;  // runs draw through its OpenGL context
    const AppSettings& settings;
    Scene& scene;  // shape textures come from its assets, failures go to its error text
    const ProjectPaths& project;
    DialogQueue& dialogs;
    TesslyDialogs state{};
};

// The open project's folder, where the dialogs start.
std::string TesslyFolder(const TesslyContext& context);
// The shape textures on offer, by name: the project's texture assets, then those loaded in the
// dialogs.
TextureChoices ShapeTextureChoices(const TesslyContext& context);
// Starts a generator run with the generator dialog's settings.
void StartGenerator(TesslyContext& context);

class TesslyTools {
public:
    // Runs draw through `window`'s OpenGL context; shape textures come from `scene`'s assets,
    // failures go to its error text; the dialogs start in `project`'s folder and go on `dialogs`.
    TesslyTools(sf::RenderWindow& window, const AppSettings& settings, Scene& scene, const ProjectPaths& project,
                DialogQueue& dialogs);

    // The Tessly menu of the menu bar.
    void Menu();
    // Opens the frame viewer on a ".tyu" file or the video player on a ".tyv" file.
    void OpenFile(const std::filesystem::path& file);
    // Gives a generator run its share of the frame and reports the images it could not convert.
    void Update();
    // Whether a generator run (main job or workers) is still going.
    bool running() const { return context.state.generator.run.busy(); }

private:
    void Open(PopUpState kind);

    TesslyContext context;
};

// The frame viewer: loads a ".tyu" frame, shows it and renders it again at another size.
class TesslyViewerDialog : public Dialog {
public:
    explicit TesslyViewerDialog(TesslyContext& tools) : Dialog(TesslyViewer), tools(tools) {}
    sf::Vector2f size(float scale, sf::Vector2f display) const override;
    void draw() override;

private:
    TesslyContext& tools;
    bool fresh = true;
};

// The video player: plays a ".tyv" video and merges numbered frames into one.
class TesslyVideoDialog : public Dialog {
public:
    explicit TesslyVideoDialog(TesslyContext& tools) : Dialog(TesslyVideo), tools(tools) {}
    sf::Vector2f size(float scale, sf::Vector2f display) const override;
    void draw() override;

private:
    TesslyContext& tools;
    bool fresh = true;
};

// The generator's settings, "Convert", and the run's progress with a preview.
class TesslyGeneratorDialog : public Dialog {
public:
    explicit TesslyGeneratorDialog(TesslyContext& tools) : Dialog(TesslyGenerator), tools(tools) {}
    sf::Vector2f size(float scale, sf::Vector2f display) const override;
    void draw() override;
    // Images can be dragged from the files panel onto its path fields.
    bool modal() const override { return false; }

private:
    TesslyContext& tools;
    bool fresh = true;
};

} // namespace rux
