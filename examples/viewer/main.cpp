// A minimal game on top of the RUX level library: loads a level made with the editor and
// shows it through its main camera. The arrow keys move the camera; Escape quits. Given a
// project, it walks its world: the camera moves in world pixels, and leaving a level's edge
// into a neighbour's loads that neighbour.
//
//   viewer Projects/Demo.rux              (assets are read from Projects/Demo/)
//   viewer Projects/Demo [LEVEL]          (the project's world, from its first level or LEVEL)
//   viewer ... --frames 3 [--walk]        (draw three frames and exit, for smoke tests;
//                                          --walk holds the right arrow down)
#include <RUX.hpp>
#include <SFML/Graphics.hpp>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr float c_cameraSpeed = 400.f; // world units per second

// The main camera's centre, or the level's origin when the level has no main camera.
sf::Vector2f StartCentre(const rux::Level& level) {
    const auto found = level.objects.find(rux::c_mainCameraName);
    if (found != level.objects.end() && found->second.camera) return found->second.camera->getCenter();
    return {0.f, 0.f};
}

sf::Vector2f ArrowKeys() {
    sf::Vector2f d;
    if (sf::Keyboard::isKeyPressed(sf::Keyboard::Left)) d.x -= 1.f;
    if (sf::Keyboard::isKeyPressed(sf::Keyboard::Right)) d.x += 1.f;
    if (sf::Keyboard::isKeyPressed(sf::Keyboard::Up)) d.y -= 1.f;
    if (sf::Keyboard::isKeyPressed(sf::Keyboard::Down)) d.y += 1.f;
    return d;
}

bool EndsWith(const std::string& s, const char* end) {
    const std::size_t n = std::strlen(end);
    return s.size() >= n && s.compare(s.size() - n, n, end) == 0;
}

// The level being shown, placed at its position in the world (a lone level file sits at 0, 0).
struct Current {
    std::string name;
    rux::Level level;
};

bool Enter(const rux::World& world, const std::string& name, Current& current) {
    rux::Level level;
    std::string error;
    if (!world.loadLevel(name, level, error)) {
        std::cerr << "viewer: " << error << "\n";
        return false;
    }
    if (level.assetsMissing) std::cerr << "viewer: some assets of " << name << " are missing; they show as a checker\n";
    level.setPosition(sf::Vector2f(world.find(name)->position));
    current.level = std::move(level);
    current.name = name;
    std::cout << "viewer: entered " << name << std::endl;
    return true;
}

// The neighbour of the current level that holds `point` (in world pixels), if any.
const rux::WorldLevel* NeighbourAt(const rux::World& world, const std::string& name, sf::Vector2f point) {
    for (const rux::WorldNeighbour& n : world.neighbours(name)) {
        const rux::WorldLevel* l = world.find(n.name);
        if (l && sf::FloatRect(l->bounds()).contains(point)) return l;
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    long frameLimit = -1;
    bool walk = false;
    for (std::size_t i = 0; i < args.size();) {
        if (args[i] == "--frames" && i + 1 < args.size()) {
            frameLimit = std::strtol(args[i + 1].c_str(), nullptr, 10);
            args.erase(args.begin() + long(i), args.begin() + long(i) + 2);
        } else if (args[i] == "--walk") {
            walk = true;
            args.erase(args.begin() + long(i));
        } else {
            ++i;
        }
    }
    if (args.empty() || args.size() > 2 || (args.size() == 2 && EndsWith(args[0], ".rux"))) {
        std::cerr << "usage: viewer LEVEL.rux | PROJECT [LEVEL]  [--frames N] [--walk]\n";
        return 2;
    }

    sf::RenderWindow window(sf::VideoMode(1280, 720), "RUX viewer");
    window.setVerticalSyncEnabled(true);

    // Loading needs the window's OpenGL context for textures, so it comes after the window.
    rux::World world;
    if (EndsWith(args[0], ".rux")) {
        // A lone level file: a world of that one level, its assets in the folder of its name.
        const std::filesystem::path file(args[0]);
        world.project = rux::Level::ProjectFolder(file);
        world.folder = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
        world.levels.push_back({file.stem().string(), file.filename()});
    } else {
        rux::OpenWorld(args[0], world);
    }
    for (const std::string& problem : world.problems) std::cerr << "viewer: " << problem << "\n";
    if (world.levels.empty()) return 1;
    Current current;
    if (!Enter(world, args.size() == 2 ? args[1] : world.levels.front().name, current)) return 1;

    // The view is as large as the window, so one world unit is one pixel.
    sf::View camera(current.level.getTransform().transformPoint(StartCentre(current.level)), sf::Vector2f(window.getSize()));
    sf::Clock clock;
    for (long frame = 0; window.isOpen() && frame != frameLimit; ++frame) {
        sf::Event event;
        while (window.pollEvent(event)) {
            if (event.type == sf::Event::Closed ||
                (event.type == sf::Event::KeyPressed && event.key.code == sf::Keyboard::Escape))
                window.close();
            if (event.type == sf::Event::Resized)
                camera.setSize(float(event.size.width), float(event.size.height));
        }
        const sf::Time dt = clock.restart();
        const sf::Vector2f step = walk ? sf::Vector2f(1.f, 0.f) : window.hasFocus() ? ArrowKeys() : sf::Vector2f();
        // A smoke run has few frames: it walks a fixed distance each rather than by the clock.
        camera.move(step * (walk ? 64.f : c_cameraSpeed * dt.asSeconds()));

        // Past the level's edge into a neighbour: the neighbour is the level now.
        const sf::FloatRect here(world.find(current.name)->bounds());
        if (!here.contains(camera.getCenter()))
            if (const rux::WorldLevel* next = NeighbourAt(world, current.name, camera.getCenter()))
                if (!Enter(world, next->name, current)) return 1;

        // Particle systems move on their own; the level only draws them.
        for (auto& [name, object] : current.level.objects)
            if (object.particleSystem) object.particleSystem->Update(dt);
        // Animated tiles run on the level's clock.
        current.level.advanceAnimations(dt);

        window.setView(camera);
        window.clear();
        window.draw(current.level);
        window.display();
    }
    return 0;
}
