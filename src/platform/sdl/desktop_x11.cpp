/*
 * Asks the X server itself about the SDL window: whether a live window manager lists full screen
 * among the features it supports, and what size the window really has. Both public functions first
 * take the display from SDL and give their off-X11 answer when SDL can't tell or runs on another
 * video driver.
 */
#include "platform/sdl/desktop_x11.h"

// Apart from window.cpp: Xlib's own Window type would clash with the engine's.
#ifdef __EMSCRIPTEN__
// A page is on no X server: answered as off X11.
bool manager_does_fullscreen(SDL_Window*) { return true; }
bool server_window_size(SDL_Window*, int&, int&) { return false; }
#else
#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

bool announces_fullscreen(Display* display) {
    // True means look up without creating: an atom nobody has named yet comes back as None, so no
    // manager can have announced it.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullscreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullscreen == None) return false;
    // Reads up to 1024 items. A non-null result belongs to the caller, who must XFree it, and may
    // still hold zero items, so count needs its own check. Xlib hands format 32 items over as
    // longs, which is why the callers cast to Window and Atom.
    auto property = [&](::Window of, Atom name, Atom type, unsigned long& count) -> unsigned char* {
        Atom actual = None;
        int format = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(display, of, name, 0, 1024, False, type, &actual, &format, &count, &after, &data) != Success)
            return nullptr;
        if (actual != type || format != 32) {
            if (data) XFree(data);
            count = 0;
            return nullptr;
        }
        return data;
    };
    const ::Window root = DefaultRootWindow(display);
    unsigned long count = 0;
    unsigned char* wm = property(root, check, XA_WINDOW, count);
    if (!wm) return false;
    const bool running = count > 0;  // a manager that quit leaves its check window's id behind
    ::Window child = running ? reinterpret_cast<::Window*>(wm)[0] : None;
    XFree(wm);
    if (!running) return false;
    // The id on the root is not proof enough: the window it names must carry the same property,
    // holding its own id.
    unsigned char* again = property(child, check, XA_WINDOW, count);
    const bool alive = again && count > 0 && reinterpret_cast<::Window*>(again)[0] == child;
    if (again) XFree(again);
    if (!alive) return false;
    unsigned char* atoms = property(root, supported, XA_ATOM, count);
    if (!atoms) return false;
    bool found = false;
    for (unsigned long i = 0; i < count && !found; ++i) found = reinterpret_cast<Atom*>(atoms)[i] == fullscreen;
    XFree(atoms);
    return found;
}

}  // namespace

bool manager_does_fullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL_GetWindowWMInfo reads the version first and fails if it isn't filled in.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    return announces_fullscreen(info.info.x11.display);
}


bool server_window_size(SDL_Window* window, int& width, int& height) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    XWindowAttributes attributes;
    // width and height keep their old values when this returns false.
    if (!XGetWindowAttributes(info.info.x11.display, info.info.x11.window, &attributes)) return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}
#endif
