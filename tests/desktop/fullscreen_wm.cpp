// The least window manager the fullscreen tests need: windows are mapped and
// configured as they ask, and one that asks for _NET_WM_STATE_FULLSCREEN (by
// its property before mapping, or by the client message after) covers the
// screen until it asks to leave it, when it gets its old place back. Usage:
// fullscreen_wm <display>; prints "ready" once it manages the screen.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <cstdio>
#include <map>

namespace {

Display* display;
Atom net_wm_state, net_fullscreen;

struct place {
    int x, y;
    unsigned w, h;
};
std::map<Window, place> left_places; // the windows now fullscreen, with where they were

// True when the window's _NET_WM_STATE lists fullscreen.
bool asks_fullscreen(Window w)
{
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(display, w, net_wm_state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) ==
            Success && data) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        for (unsigned long i = 0; i < count; ++i)
            found = found || atoms[i] == net_fullscreen;
        XFree(data);
    }
    return found;
}

// Puts the window on the whole screen, or back where it was.
void set_fullscreen(Window w, bool on)
{
    const bool now = left_places.count(w) != 0;
    if (on && !now) {
        XWindowAttributes a;
        XGetWindowAttributes(display, w, &a);
        left_places[w] = {a.x, a.y, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height)};
        const int screen = DefaultScreen(display);
        XMoveResizeWindow(display, w, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                          static_cast<unsigned>(DisplayHeight(display, screen)));
    } else if (!on && now) {
        const place p = left_places[w];
        left_places.erase(w);
        XMoveResizeWindow(display, w, p.x, p.y, p.w, p.h);
    }
    if (on)
        XChangeProperty(display, w, net_wm_state, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&net_fullscreen), 1);
    else
        XChangeProperty(display, w, net_wm_state, XA_ATOM, 32, PropModeReplace, nullptr, 0);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fullscreen_wm <display>\n");
        return 2;
    }
    display = XOpenDisplay(argv[1]);
    if (!display) {
        std::fprintf(stderr, "fullscreen_wm: cannot open display %s\n", argv[1]);
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    net_wm_state = XInternAtom(display, "_NET_WM_STATE", False);
    net_fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False);
    // Who manages the screen, and what it supports, as EWMH clients look it up.
    const Window check = XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom supporting = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    XChangeProperty(display, root, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    XChangeProperty(display, check, supporting, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&check), 1);
    const Atom supported[] = {net_wm_state, net_fullscreen};
    XChangeProperty(display, root, XInternAtom(display, "_NET_SUPPORTED", False), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(supported), 2);
    XSelectInput(display, root, SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent e;
        XNextEvent(display, &e);
        if (e.type == MapRequest) {
            if (asks_fullscreen(e.xmaprequest.window))
                set_fullscreen(e.xmaprequest.window, true);
            XMapWindow(display, e.xmaprequest.window);
        } else if (e.type == ConfigureRequest) {
            const XConfigureRequestEvent& r = e.xconfigurerequest;
            if (left_places.count(r.window) == 0) {
                XWindowChanges c{};
                c.x = r.x;
                c.y = r.y;
                c.width = r.width;
                c.height = r.height;
                c.border_width = r.border_width;
                c.sibling = r.above;
                c.stack_mode = r.detail;
                XConfigureWindow(display, r.window, static_cast<unsigned>(r.value_mask), &c);
            }
        } else if (e.type == ClientMessage && e.xclient.message_type == net_wm_state) {
            const long action = e.xclient.data.l[0]; // 0 remove, 1 add, 2 toggle
            const Window w = e.xclient.window;
            if (static_cast<Atom>(e.xclient.data.l[1]) == net_fullscreen ||
                static_cast<Atom>(e.xclient.data.l[2]) == net_fullscreen)
                set_fullscreen(w, action == 2 ? left_places.count(w) == 0 : action == 1);
        } else if (e.type == DestroyNotify) {
            left_places.erase(e.xdestroywindow.window);
        }
        XFlush(display);
    }
}
