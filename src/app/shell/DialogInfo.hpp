#pragma once
// The dialogs that only inform: about, change log, future plans, graphics information; and the
// lines of the graphics-information dialog, built from what the driver reported.
#include "app/kit/Dialog.hpp"

#include <SFML/System/Time.hpp>

#include <string>
#include <vector>

namespace sf {
class RenderWindow;
class Texture;
}

namespace rux {

// What the information dialogs show besides their texts; it outlives them.
struct InfoSources {
    const float& menuScale;
    const sf::Texture& logo;
    const sf::Time& startupTime;
    // Its OpenGL context answers the graphics questions.
    sf::RenderWindow& window;
};

// Opens About, Changelog, FuturePlans or GraphicsInfo on `dialogs`.
void OpenInfoDialog(DialogQueue& dialogs, PopUpState kind, const InfoSources& sources);

// Any string may be null (no current context, or a driver that does not answer).
struct GraphicsStrings {
    const char* extensions = nullptr;
    const char* version = nullptr;
    const char* vendor = nullptr;
    const char* renderer = nullptr;
    bool shaders = false;
    bool vertexBuffers = false;
    bool vulkan = false; // a Vulkan loader is installed
};

// One line per extension (names end at a blank; a last name without one is dropped), then
// version, vendor, renderer, and whether shaders, vertex buffers and Vulkan are available.
std::vector<std::string> GraphicsInfoLines(const GraphicsStrings& gl);

} // namespace rux
