// Kept apart from the commands: Xlib's macros (None, Bool, Status) clash with the level's names.
#include "Commands.hpp"
#include <X11/Xlib.h>

namespace ruxlevel {

bool HasDisplay() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    XCloseDisplay(display);
    return true;
}

} // namespace ruxlevel
