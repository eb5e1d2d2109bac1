#pragma once
// Files dragged onto the window from a file manager, received through the XDND protocol.
//
// The window is marked drop-aware with a proxy: an invisible window on a display connection
// of its own takes the protocol's messages and the selection transfer, so the window
// library, which reads the main window's events and drops what it does not know, never sees
// them. Only "text/uri-list" drops of local files are accepted.
#include <SFML/System/Vector2.hpp>
#include <SFML/Window/WindowHandle.hpp>

#include <memory>
#include <string>
#include <vector>

namespace rux::platform {

struct DroppedFiles {
    std::vector<std::string> paths;
    sf::Vector2i position;  // in window coordinates, where the pointer let go
};

class DesktopDrop {
public:
    DesktopDrop();
    ~DesktopDrop();
    DesktopDrop(const DesktopDrop&) = delete;
    DesktopDrop& operator=(const DesktopDrop&) = delete;

    // Accepts drops for `window` from now on (a window made again gets a new handle: call it
    // again). False when no display connection could be opened.
    bool Attach(sf::WindowHandle window);
    sf::WindowHandle attached() const;

    // Answers the protocol's messages waiting on the connection; finished drops are returned
    // in the order they arrived. Never blocks.
    std::vector<DroppedFiles> Poll();

    // The connection's file descriptor, for waiting on it; -1 while not attached.
    int fd() const;

private:
    struct X;
    std::unique_ptr<X> m_x;
};

}  // namespace rux::platform
