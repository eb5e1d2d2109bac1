// The commands on a project's world of levels: listing and drawing (Tiled worlds go in and
// out through import and export).
#include "Commands.hpp"
#include "level/WorldFile.hpp"
#include <RUX.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <cstdio>
#include <iostream>

namespace ruxlevel {

namespace {

// Opens project L/N as a world, the size of each level not chosen following its content
// (each level read without decoding its assets). Bad entries are named on stderr; false when
// there is nothing to work on.
bool OpenProjectWorld(const std::string& project, rux::World& world) {
    std::error_code ec;
    rux::OpenWorld(project, world);
    for (const std::string& line : world.problems) std::cerr << "rux-level: " << line << "\n";
    if (world.levels.empty() && world.problems.empty()) Fail(project, "no levels");
    rux::Graphics::setHeadless(true);
    ErrCapture quiet;
    for (rux::WorldLevel& entry : world.levels) {
        if (entry.sizeSet) continue;
        rux::Level level;
        std::string error;
        if (!std::filesystem::exists(world.levelPath(entry.name), ec)) continue; // a project not saved yet
        if (!world.loadLevel(entry.name, level, error)) {
            Fail(project, error);
            return false;
        }
        rux::FitLevelSize(entry, level);
    }
    return !world.levels.empty();
}

} // namespace

int InfoLevels(const std::string& project) {
    rux::World world;
    if (!OpenProjectWorld(project, world)) return 1;
    for (const rux::WorldLevel& l : world.levels) {
        std::string line = l.name + "\t" + std::to_string(l.position.x) + "\t" + std::to_string(l.position.y) + "\t" +
                           std::to_string(l.size.x) + "\t" + std::to_string(l.size.y);
        for (const rux::WorldNeighbour& n : world.neighbours(l.name))
            line += std::string("\t") + rux::WorldSideName(n.side) + ":" + n.name;
        std::printf("%s\n", line.c_str());
    }
    return world.problems.empty() ? 0 : 1;
}

int RenderWorld(const std::string& project, const std::string& only, const std::string& out, const RenderOptions& options) {
    if (!HasDisplay()) return Fail(project, "render draws with OpenGL and needs an X display (is DISPLAY set? on a server use xvfb-run)");
    rux::World world;
    if (!OpenProjectWorld(project, world)) return 1;
    if (!only.empty() && !world.find(only)) return Fail(project, "no level named \"" + only + "\"");
    const sf::IntRect box = only.empty() ? world.bounds() : world.find(only)->bounds();
    const unsigned limit = sf::Texture::getMaximumSize();
    if (box.width <= 0 || box.height <= 0 || unsigned(box.width) > limit || unsigned(box.height) > limit)
        return Fail(out, "image size " + std::to_string(box.width) + "x" + std::to_string(box.height) + " outside 1.." +
                             std::to_string(limit));
    sf::RenderTexture target;
    if (!target.create(unsigned(box.width), unsigned(box.height))) return Fail(out, "cannot create a render target");
    target.clear(sf::Color::Transparent);
    rux::Graphics::setHeadless(false);
    bool missing = false;
    // One level at a time, so that a big world never holds more than one level's textures.
    for (const rux::WorldLevel& entry : world.levels) {
        if (!only.empty() && entry.name != only) continue;
        rux::Level level;
        std::string error;
        {
            ErrCapture quiet;
            if (!world.loadLevel(entry.name, level, error)) return Fail(project, error);
        }
        missing = missing || level.assetsMissing;
        ApplyRenderOptions(level, options);
        // Parallax layers show at their own place when the view is centred on the level's origin.
        sf::View view(sf::FloatRect(float(box.left - entry.position.x), float(box.top - entry.position.y),
                                    float(box.width), float(box.height)));
        target.setView(view);
        target.draw(level);
    }
    target.display();
    if (!SaveImage(target.getTexture().copyToImage(), out)) return 1;
    if (missing) std::cerr << "rux-level: " << project << ": warning: some asset files are missing or unreadable\n";
    return world.problems.empty() ? 0 : 1;
}

} // namespace ruxlevel
