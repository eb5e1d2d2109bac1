/*
 * Receives files dragged onto the application window from the X desktop through the Xdnd protocol,
 * on a display connection of its own. Attach creates a hidden proxy window and marks both it and
 * the application window as drop-aware, with XdndProxy naming the proxy, so drag messages are sent
 * to the proxy and arrive on this connection. Poll drains pending events: an enter notes the
 * source and whether it offers text/uri-list, each position stores the pointer in window
 * coordinates and answers with a status, and a drop asks for the selection to be converted into a
 * property on the proxy. The SelectionNotify that follows is read, parsed and acknowledged with a
 * finished message. The drag state lives in X between Poll calls, so Poll must keep being called
 * for a drop to finish.
 */
#include "platform/DesktopDrop.hpp"

#include "platform/UriList.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstring>

namespace rux::platform {
namespace {

// The protocol version written into XdndAware on both windows.
constexpr long c_protocolVersion = 5;

// A vanished drag source turns our replies into X errors, which would end the process with
// the library's default handler; they are noted and ignored while this scope lasts.
int s_errors = 0;
// Returning 0 lets Xlib continue instead of ending the process.
int CountError(Display*, XErrorEvent*) {
    ++s_errors;
    return 0;
}
struct QuietErrors {
    explicit QuietErrors(Display* display) : display(display), previous(XSetErrorHandler(CountError)) {}
    // XSync first, so that errors caused by requests made inside the scope arrive while CountError
    // is still installed.
    ~QuietErrors() {
        XSync(display, False);
        XSetErrorHandler(previous);
    }
    Display* display;
    int (*previous)(Display*, XErrorEvent*);
};

}  // namespace

struct DesktopDrop::X {
    Display* display = nullptr;
    Window proxy = 0;
    Window target = 0;
    Atom aware = 0, proxyAtom = 0, enter = 0, position = 0, status = 0, leave = 0, drop = 0, finished = 0,
         selection = 0, actionCopy = 0, typeList = 0, uriList = 0, property = 0;
    // The drag under way.
    Window source = 0;
    bool uriOffered = false;
    sf::Vector2i pointer;

    // data.l[0] names our target window. A status carries the action in l[4], and a finished
    // message carries it in l[2]. A rejection sends None as the action.
    void Reply(Atom type, long accepted) {
        XEvent reply{};
        reply.xclient.type = ClientMessage;
        reply.xclient.display = display;
        reply.xclient.window = source;
        reply.xclient.message_type = type;
        reply.xclient.format = 32;
        reply.xclient.data.l[0] = static_cast<long>(target);
        reply.xclient.data.l[1] = accepted;
        if (type == status) reply.xclient.data.l[4] = accepted ? static_cast<long>(actionCopy) : None;
        else reply.xclient.data.l[2] = accepted ? static_cast<long>(actionCopy) : None;
        QuietErrors quiet(display);
        XSendEvent(display, source, False, NoEventMask, &reply);
    }

    bool Offers(Window from, const XClientMessageEvent& message) {
        // Bit 0 of l[1] clear means there are at most three types, and they are given inline in
        // l[2] to l[4].
        if (!(message.data.l[1] & 1)) {
            for (int i = 2; i < 5; ++i)
                if (static_cast<Atom>(message.data.l[i]) == uriList) return true;
            return false;
        }
        // More than three types: the source lists them in a property.
        QuietErrors quiet(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        bool found = false;
        // Reads up to 1024 atoms from the source's XdndTypeList property; any other format counts
        // as not found.
        if (XGetWindowProperty(display, from, typeList, 0, 1024, False, XA_ATOM, &type, &format, &count, &after, &data) ==
                Success &&
            data && format == 32) {
            const Atom* atoms = reinterpret_cast<const Atom*>(data);
            for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == uriList;
        }
        if (data) XFree(data);
        return found;
    }

    std::string ReadSelection() {
        QuietErrors quiet(display);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::string text;
        // Reads at most 1<<20 longs and deletes the property as it is read. Data in any format
        // other than 8-bit gives an empty string.
        if (XGetWindowProperty(display, proxy, property, 0, 1 << 20, True, AnyPropertyType, &type, &format, &count,
                               &after, &data) == Success &&
            data && format == 8)
            text.assign(reinterpret_cast<const char*>(data), count);
        if (data) XFree(data);
        return text;
    }
};

DesktopDrop::DesktopDrop() = default;

DesktopDrop::~DesktopDrop() {
    // If Attach never opened a display, there is nothing to release.
    if (!m_x || !m_x->display) return;
    XDestroyWindow(m_x->display, m_x->proxy);
    XCloseDisplay(m_x->display);
}

// The first call opens the display and creates the proxy. Later calls only point the drop at a new
// window. Fails only when the display cannot be opened.
bool DesktopDrop::Attach(sf::WindowHandle window) {
    if (!m_x) {
        Display* display = XOpenDisplay(nullptr);
        if (!display) return false;
        m_x = std::make_unique<X>();
        X& x = *m_x;
        x.display = display;
        const auto intern = [display](const char* name) { return XInternAtom(display, name, False); };
        x.aware = intern("XdndAware");
        x.proxyAtom = intern("XdndProxy");
        x.enter = intern("XdndEnter");
        x.position = intern("XdndPosition");
        x.status = intern("XdndStatus");
        x.leave = intern("XdndLeave");
        x.drop = intern("XdndDrop");
        x.finished = intern("XdndFinished");
        x.selection = intern("XdndSelection");
        x.actionCopy = intern("XdndActionCopy");
        x.typeList = intern("XdndTypeList");
        x.uriList = intern("text/uri-list");
        x.property = intern("RUX_DROPPED_FILES");
        // A 1x1 InputOnly window placed off-screen. It receives messages but is never seen.
        x.proxy = XCreateWindow(display, DefaultRootWindow(display), -10, -10, 1, 1, 0, CopyFromParent, InputOnly,
                                CopyFromParent, 0, nullptr);
        const long version = c_protocolVersion;
        XChangeProperty(display, x.proxy, x.aware, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&version), 1);
        // The proxy names itself in XdndProxy, which a drag source looks for before it sends to a
        // proxy.
        XChangeProperty(display, x.proxy, x.proxyAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&x.proxy), 1);
    }
    X& x = *m_x;
    x.target = window;
    const long version = c_protocolVersion;
    // Errors from writing properties on the application window are swallowed, and the call still
    // reports success.
    QuietErrors quiet(x.display);
    XChangeProperty(x.display, window, x.aware, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&version), 1);
    XChangeProperty(x.display, window, x.proxyAtom, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&x.proxy), 1);
    return true;
}

sf::WindowHandle DesktopDrop::attached() const { return m_x ? m_x->target : 0; }

// The connection's descriptor, so a caller can wait on it with poll or select before calling Poll;
// -1 before the first Attach.
int DesktopDrop::fd() const { return m_x ? ConnectionNumber(m_x->display) : -1; }

std::vector<DroppedFiles> DesktopDrop::Poll() {
    std::vector<DroppedFiles> drops;
    if (!m_x) return drops;
    X& x = *m_x;
    // XPending keeps the loop from blocking: it ends once the queue is empty.
    while (XPending(x.display) > 0) {
        XEvent event;
        XNextEvent(x.display, &event);
        if (event.type == SelectionNotify) {
            // Skips failed conversions (property None) and notifications that arrive when no drag
            // is under way.
            if (event.xselection.property == None || !x.source) continue;
            DroppedFiles files{ParseUriList(x.ReadSelection()), x.pointer};
            // The source is told the drop succeeded only when parsing yielded at least one path.
            x.Reply(x.finished, files.paths.empty() ? 0 : 1);
            if (!files.paths.empty()) drops.push_back(std::move(files));
            x.source = 0;
            continue;
        }
        if (event.type != ClientMessage) continue;
        const XClientMessageEvent& message = event.xclient;
        const Atom type = message.message_type;
        if (type == x.enter) {
            x.source = static_cast<Window>(message.data.l[0]);
            x.uriOffered = x.Offers(x.source, message);
        } else if (type == x.position) {
            x.source = static_cast<Window>(message.data.l[0]);
            // l[2] packs the root position, with x in the high 16 bits and y in the low 16 bits.
            // For example, 0x00640032 gives x 100 and y 50.
            const int rootX = static_cast<int>((message.data.l[2] >> 16) & 0xFFFF);
            const int rootY = static_cast<int>(message.data.l[2] & 0xFFFF);
            int windowX = 0, windowY = 0;
            Window child = 0;
            // Converts the position to the target window's coordinates, which is where
            // DroppedFiles reports the pointer.
            XTranslateCoordinates(x.display, DefaultRootWindow(x.display), x.target, rootX, rootY, &windowX, &windowY,
                                  &child);
            x.pointer = {windowX, windowY};
            // Every position is answered, and it is accepted only when the source offered
            // text/uri-list.
            x.Reply(x.status, x.uriOffered ? 1 : 0);
        } else if (type == x.leave) {
            x.source = 0;
            x.uriOffered = false;
        } else if (type == x.drop) {
            x.source = static_cast<Window>(message.data.l[0]);
            // A drop without a URI list is refused at once, and the drag state is cleared.
            if (!x.uriOffered) {
                x.Reply(x.finished, 0);
                x.source = 0;
                continue;
            }
            // Uses the drop's timestamp from l[2]. The data arrives later as a SelectionNotify on
            // the proxy, handled in this loop or in a later Poll.
            XConvertSelection(x.display, x.selection, x.uriList, x.property, x.proxy,
                              static_cast<Time>(message.data.l[2]));
            XFlush(x.display);
        }
    }
    return drops;
}

}  // namespace rux::platform
