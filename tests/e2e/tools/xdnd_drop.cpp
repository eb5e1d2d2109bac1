// Drops files on a window the way a file manager does, through the XDND protocol, so the
// end-to-end tests can check what the editor makes of files from the desktop.
// Usage: e2e_xdnd_drop WINDOW_ID X Y FILE...   (X, Y in the window's coordinates)
// Exits 0 when the window took the drop, 1 when it refused it, 2 on a timeout or bad use.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The display connection and the 1x1 source window are kept here because Send and Await both use
// them; Send puts g_source into data.l[0] of every message, where XDND expects the source window.
Display* g_display = nullptr;
Window g_source = 0;

// With only_if_exists False, a name not yet known to the server gets a new atom instead of None,
// so the comparisons in Await always have a real atom.
Atom A(const char* name) { return XInternAtom(g_display, name, False); }

// `to` is the window that receives the event (the proxy, if there is one), while `target` goes in
// the window field. Format 32 gives five longs. With an empty event mask, X delivers the event to
// the client that created `to`. XFlush pushes it out before the caller starts waiting.
void Send(Window to, Window target, const char* type, long l1, long l2, long l3, long l4) {
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = target;
    e.xclient.message_type = A(type);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(g_source);
    e.xclient.data.l[1] = l1;
    e.xclient.data.l[2] = l2;
    e.xclient.data.l[3] = l3;
    e.xclient.data.l[4] = l4;
    XSendEvent(g_display, to, False, NoEventMask, &e);
    XFlush(g_display);
}

// Reads only the first 32-bit item of the property, which Xlib hands back as an unsigned long. The
// result is 0 when the property is missing, empty or not 32-bit, so callers read 0 as "not there".
// For XdndAware the item is a version number, and any nonzero value passes.
Window WindowProperty(Window w, const char* name) {
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    Window found = 0;
    if (XGetWindowProperty(g_display, w, A(name), 0, 1, False, AnyPropertyType, &type, &format, &count, &after, &data) ==
            Success && data && count == 1 && format == 32)
        found = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data) XFree(data);
    return found;
}

// Waits for the next event of `type` (ClientMessage of `message`, or any SelectionRequest),
// answering selection requests with `uris` on the way.
bool Await(const char* message, const std::string& uris, XEvent& out) {
    // One 15-second deadline covers the whole wait. XPending plus a 10 ms sleep keeps the loop
    // from blocking inside XNextEvent, so the deadline can end it.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < end) {
        while (XPending(g_display)) {
            XEvent e;
            XNextEvent(g_display, &e);
            // The target may ask for the XdndSelection data at any moment, even before it sends
            // XdndStatus, so every request is answered while waiting.
            if (e.type == SelectionRequest) {
                const XSelectionRequestEvent& r = e.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                // A property of None in the reply tells the requestor the conversion failed. Every
                // target except text/uri-list gets that answer.
                reply.xselection.property = None;
                if (r.target == A("text/uri-list")) {
                    // Replaces the requestor's property with the URI list as 8-bit data. The
                    // property is named only in the reply, after the data is in place.
                    XChangeProperty(g_display, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char*>(uris.data()), static_cast<int>(uris.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(g_display, r.requestor, False, NoEventMask, &reply);
                XFlush(g_display);
            } else if (e.type == ClientMessage && e.xclient.message_type == A(message)) {
                out = e;
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string Escape(const char* path) {
    std::string out = "file://";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(path); *p; ++p) {
        if (std::isalnum(*p) || std::strchr("/-_.~", *p)) {
            out += static_cast<char>(*p);
        } else {
            // Four bytes hold "%XX" plus the terminating zero.
            char hex[4];
            std::snprintf(hex, sizeof hex, "%%%02X", *p);
            out += hex;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s WINDOW_ID X Y FILE...\n", argv[0]);
        return 2;
    }
    g_display = XOpenDisplay(nullptr);
    if (!g_display) return 2;
    // Base 0 accepts the id in decimal, in 0x hex or in octal.
    const Window target = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    // text/uri-list lines end in CRLF, and a line starting with # is a comment that receivers
    // skip.
    std::string uris = "# dropped by the end-to-end tests\r\n";
    for (int i = 4; i < argc; ++i) uris += Escape(argv[i]) + "\r\n";

    // The window is never mapped. It must own XdndSelection before any message goes out, so that
    // the target's SelectionRequest comes to this process.
    g_source = XCreateSimpleWindow(g_display, DefaultRootWindow(g_display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(g_display, A("XdndSelection"), g_source, CurrentTime);
    // A window that is not XDND-aware counts as a refusal, so the exit code is 1.
    if (!WindowProperty(target, "XdndAware")) {
        std::fprintf(stderr, "the window is not XdndAware\n");
        return 1;
    }
    // With XdndProxy set, messages go to the proxy, but they still name the real target in their
    // window field.
    const Window proxy = WindowProperty(target, "XdndProxy");
    const Window to = proxy ? proxy : target;

    int rootX = 0, rootY = 0;
    Window child;
    // XdndPosition carries root-window coordinates, so the window-relative X and Y are translated
    // first. atoi gives 0 for text that is not a number.
    XTranslateCoordinates(g_display, target, DefaultRootWindow(g_display), std::atoi(argv[2]), std::atoi(argv[3]),
                          &rootX, &rootY, &child);
    // Bits 24–31 of l1 hold protocol version 5. Bit 0 is clear, so the types are the ones listed
    // in l2..l4, here only text/uri-list.
    Send(to, target, "XdndEnter", 5L << 24, static_cast<long>(A("text/uri-list")), 0, 0);
    // Root x goes in the high 16 bits and y in the low 16. For example, (300, 200) gives
    // 0x012C00C8. l3 is the timestamp and l4 the requested action, copy.
    Send(to, target, "XdndPosition", 0, (static_cast<long>(rootX) << 16) | rootY, CurrentTime,
         static_cast<long>(A("XdndActionCopy")));
    XEvent status;
    if (!Await("XdndStatus", uris, status)) {
        std::fprintf(stderr, "no XdndStatus\n");
        return 2;
    }
    // Bit 0 of l1 in XdndStatus is set when the target will accept the drop. On a refusal,
    // XdndLeave lets the target drop its drag state before the tool exits.
    if (!(status.xclient.data.l[1] & 1)) {
        Send(to, target, "XdndLeave", 0, 0, 0, 0);
        std::fprintf(stderr, "the window refused the drag\n");
        return 1;
    }
    // The drop carries its timestamp in l2.
    Send(to, target, "XdndDrop", 0, CurrentTime, 0, 0);
    XEvent finished;
    if (!Await("XdndFinished", uris, finished)) {
        std::fprintf(stderr, "no XdndFinished\n");
        return 2;
    }
    // In version 5, bit 0 of l1 in XdndFinished reports whether the target performed the drop.
    const bool accepted = finished.xclient.data.l[1] & 1;
    std::printf("drop %s\n", accepted ? "accepted" : "refused");
    XCloseDisplay(g_display);
    return accepted ? 0 : 1;
}
