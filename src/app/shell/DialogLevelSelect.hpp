#pragma once
// The level-select dialog the editor starts with: three tiles (create, open, settings), the
// screen that creates a project, optionally from the built-in example, and the list of projects.
#include "app/kit/Dialog.hpp"
#include "app/project/Project.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace sf {
class Texture;
}

namespace rux {

class LevelSelectDialog : public Dialog {
public:
    // What the choices ask of the editor.
    struct Hooks {
        // The first frame: the projects are listed, and one asked for is opened at once.
        std::function<void()> firstFrame;
        // Creates the project `location`/`name` (from the example `example` unless 0) and opens it.
        std::function<void(const std::filesystem::path& location, const std::string& name, int example)> create;
        std::function<void(const std::filesystem::path& folder)> open;
        std::function<void()> settings;
    };
    // `setup` holds the tiles' pictures; `projects` is the list the open screen shows.
    LevelSelectDialog(const float& scale, const sf::Texture& setup, const std::vector<ProjectEntry>& projects,
                      Hooks hooks);
    sf::Vector2f size(float scale, sf::Vector2f display) const override;
    void draw() override;
    // 0 the tiles, 1 create, 2 open.
    int screen() const { return shown; }

private:
    void Tiles();
    void CreateScreen();
    void OpenScreen();
    void Show(int screen);

    const float& scale;
    const sf::Texture& setup;
    const std::vector<ProjectEntry>& projects;
    Hooks hooks;
    int shown = 0;
    bool listed = false;
    bool fresh = true;  // the screen's first frame
    std::string newName;
    std::string location = "Projects";
    std::string problem = "empty name";
    int example = 0;    // 0 none, 150 the built-in example
};

} // namespace rux
