#include "desktop/x_desktop.h"

#include <X11/Xatom.h>
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>

namespace x_desktop {
namespace {

// Each function taken from libX11, once, typed by Xlib's own declaration.
#define NIBUNHOU_XLIB_FUNCTIONS(X) \
    X(XOpenDisplay)                \
    X(XCloseDisplay)               \
    X(XDefaultRootWindow)          \
    X(XInternAtom)                 \
    X(XGetWindowProperty)          \
    X(XFree)                       \
    X(XQueryTree)                  \
    X(XGetWindowAttributes)        \
    X(XGetGeometry)                \
    X(XTranslateCoordinates)       \
    X(XSelectInput)                \
    X(XCheckTypedWindowEvent)      \
    X(XWindowEvent)                \
    X(XCreateSimpleWindow)         \
    X(XChangeProperty)             \
    X(XSendEvent)                  \
    X(XReconfigureWMWindow)        \
    X(XDefaultScreen)              \
    X(XFlush)                      \
    X(XSetErrorHandler)

struct xlib {
#define NIBUNHOU_XLIB_POINTER(name) decltype(&::name) name;
    NIBUNHOU_XLIB_FUNCTIONS(NIBUNHOU_XLIB_POINTER)
#undef NIBUNHOU_XLIB_POINTER
};

xlib x;
Display* display = nullptr;
Window root = None;
Window own = None;  // unmapped: its property changes give the server's time

struct atoms {
    Atom supporting_wm_check, supported, client_list, active_window, restack_window, wm_pid, client_machine,
        time_mark;
};
atoms atom;
// Whether the window manager lists _NET_RESTACK_WINDOW among what it
// supports (xfwm4 does not).
bool restacks = false;

bool load_xlib()
{
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr)
        return false;
#define NIBUNHOU_XLIB_LOAD(name)                                           \
    x.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
    if (x.name == nullptr)                                                 \
        return false;
    NIBUNHOU_XLIB_FUNCTIONS(NIBUNHOU_XLIB_LOAD)
#undef NIBUNHOU_XLIB_LOAD
    return true;
}

// A window that has gone while it was looked at is no error of the
// program's: Xlib's default handler would end the process.
int ignore_x_error(Display*, XErrorEvent*)
{
    return 0;
}

// A property of up to capacity 32-bit items (windows, cardinals), which
// Xlib hands over as longs; the count read.
int property(Window w, Atom name, Atom type, unsigned long* items, int capacity)
{
    Atom got_type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.XGetWindowProperty(display, w, name, 0, capacity, False, type, &got_type, &format, &count, &after, &data)
            != Success
        || data == nullptr)
        return 0;
    const long* values = reinterpret_cast<const long*>(data);
    int n = 0;
    if (format == 32)
        for (; n < static_cast<int>(count) && n < capacity; ++n)
            items[n] = static_cast<unsigned long>(values[n]);
    x.XFree(data);
    return n;
}

Window window_property(Window w, Atom name)
{
    unsigned long value = None;
    return property(w, name, XA_WINDOW, &value, 1) == 1 ? value : None;
}

// The EWMH's check that a window manager runs: the root names a window
// that names itself.
bool window_manager_runs()
{
    const Window check = window_property(root, atom.supporting_wm_check);
    return check != None && window_property(check, atom.supporting_wm_check) == check;
}

bool parent_of(Window w, Window& parent)
{
    Window tree_root = None, *children = nullptr;
    unsigned n = 0;
    if (x.XQueryTree(display, w, &tree_root, &parent, &children, &n) == 0)
        return false;
    if (children != nullptr)
        x.XFree(children);
    return true;
}

constexpr int most_clients = 512;
constexpr int deepest = 16;

// The window manager's frame around w: the ancestor of w that is a child of
// the root (w itself where the manager draws none); None where w has gone.
Window frame_of(Window w)
{
    for (int depth = 0; w != None && depth < deepest; ++depth) {
        Window parent = None;
        if (!parent_of(w, parent))
            return None;
        if (parent == root)
            return w;
        w = parent;
    }
    return None;
}

bool listed(const Window* windows, int count, Window w)
{
    for (int i = 0; i < count; ++i)
        if (windows[i] == w)
            return true;
    return false;
}

// Whether the window's WM_CLIENT_MACHINE is this machine's name.
bool on_this_machine(Window w)
{
    char host[256] = "";
    if (gethostname(host, sizeof host - 1) != 0)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.XGetWindowProperty(display, w, atom.client_machine, 0, 64, False, XA_STRING, &type, &format, &count,
                             &after, &data)
            != Success
        || data == nullptr)
        return false;
    const bool same = format == 8 && after == 0 && count == std::strlen(host) && std::memcmp(data, host, count) == 0;
    x.XFree(data);
    return same;
}

// The server's time now, as a pager gives it with its request: the time
// of an empty change to a property of an unmapped window of the program's
// own. Given 0, xfwm4 ignored the hand-back from gnuplot-qt's window in 9
// of 12 rows, and metacity warns of a buggy client.
Time server_time()
{
    if (own == None) {
        own = x.XCreateSimpleWindow(display, root, 0, 0, 1, 1, 0, 0, 0);
        x.XSelectInput(display, own, PropertyChangeMask);
    }
    x.XChangeProperty(display, own, atom.time_mark, XA_STRING, 8, PropModeAppend,
                      reinterpret_cast<const unsigned char*>(""), 0);
    XEvent event{};
    x.XWindowEvent(display, own, PropertyChangeMask, &event);
    return event.xproperty.time;
}

constexpr long source_pager = 2;  // the EWMH's source indication of a pager

void ask_window_manager(Window w, Atom message, long a, long b, long c)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.send_event = True;
    event.xclient.display = display;
    event.xclient.window = w;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    event.xclient.data.l[0] = a;
    event.xclient.data.l[1] = b;
    event.xclient.data.l[2] = c;
    x.XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    x.XFlush(display);
}

} // namespace

bool open(const char* display_name)
{
    if (!load_xlib() || (display = x.XOpenDisplay(display_name)) == nullptr)
        return false;
    x.XSetErrorHandler(ignore_x_error);
    root = x.XDefaultRootWindow(display);
    const auto intern = [](const char* name) { return x.XInternAtom(display, name, False); };
    atom = {intern("_NET_SUPPORTING_WM_CHECK"), intern("_NET_SUPPORTED"),      intern("_NET_CLIENT_LIST"),
            intern("_NET_ACTIVE_WINDOW"),       intern("_NET_RESTACK_WINDOW"), intern("_NET_WM_PID"),
            intern("WM_CLIENT_MACHINE"),        intern("_NIBUNHOU_TIME")};
    if (!window_manager_runs()) {
        close();
        return false;
    }
    unsigned long supported[512];
    const int count = property(root, atom.supported, XA_ATOM, supported, 512);
    restacks = false;
    for (int i = 0; i < count; ++i)
        restacks = restacks || supported[i] == atom.restack_window;
    return true;
}

void close()
{
    if (display != nullptr)
        x.XCloseDisplay(display);
    display = nullptr;
    own = None;
}

Window existing_window(const char* id)
{
    if (id == nullptr || *id < '0' || *id > '9')
        return None;
    char* end = nullptr;
    const unsigned long w = std::strtoul(id, &end, 10);
    Window parent = None;
    return *end == '\0' && w != None && w != ULONG_MAX && parent_of(w, parent) ? w : None;
}

pid_t local_process_of(Window w)
{
    Window managed[most_clients];
    const int count = clients(managed, most_clients);
    for (int depth = 0; w != None && w != root && depth < deepest; ++depth) {
        unsigned long pid = 0;
        if (property(w, atom.wm_pid, XA_CARDINAL, &pid, 1) == 1)
            return pid != 0 && pid <= static_cast<unsigned long>(INT_MAX) && on_this_machine(w)
                       ? static_cast<pid_t>(pid)
                       : 0;
        Window parent = None;
        if (listed(managed, count, w) || !parent_of(w, parent) || parent == root)
            return 0;
        w = parent;
    }
    return 0;
}

Window active_window()
{
    return window_property(root, atom.active_window);
}

Window managed_window_of(Window w)
{
    Window managed[most_clients];
    const int count = clients(managed, most_clients);
    for (int depth = 0; w != None && w != root && depth < deepest; ++depth) {
        if (listed(managed, count, w))
            return w;
        Window parent = None;
        if (!parent_of(w, parent))
            return None;
        w = parent;
    }
    return None;
}

int clients(Window* windows, int capacity)
{
    return property(root, atom.client_list, XA_WINDOW, windows, capacity);
}

bool viewable(Window w)
{
    XWindowAttributes attributes{};
    return x.XGetWindowAttributes(display, w, &attributes) != 0 && attributes.map_state == IsViewable;
}

keyboard_policy::rectangle on_screen(Window w)
{
    const Window frame = frame_of(w);
    Window r = None;
    int left = 0, top = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (frame == None || x.XGetGeometry(display, frame, &r, &left, &top, &width, &height, &border, &depth) == 0)
        return {0, 0, 0, 0};
    // A child of the root: its place is already the screen's.
    return {left, top, left + static_cast<long>(width + 2 * border), top + static_cast<long>(height + 2 * border)};
}

bool lies_above(Window a, Window b)
{
    const Window frame_a = frame_of(a), frame_b = frame_of(b);
    Window tree_root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (frame_a == None || frame_b == None || frame_a == frame_b
        || x.XQueryTree(display, root, &tree_root, &parent, &children, &n) == 0)
        return false;
    // The root's children run from the bottom up; a after b is above it.
    long at_a = -1, at_b = -1;
    for (unsigned i = 0; i < n; ++i) {
        if (children[i] == frame_a)
            at_a = i;
        if (children[i] == frame_b)
            at_b = i;
    }
    if (children != nullptr)
        x.XFree(children);
    return at_a >= 0 && at_b >= 0 && at_a > at_b;
}

void watch_keyboard_of(Window w)
{
    x.XSelectInput(display, w, FocusChangeMask);
}

bool keyboard_came_to(Window w)
{
    XEvent event{};
    bool came = false;
    while (x.XCheckTypedWindowEvent(display, w, FocusIn, &event) != 0)
        came = true;
    return came;
}

void activate(Window w)
{
    ask_window_manager(w, atom.active_window, source_pager, static_cast<long>(server_time()), None);
}

// The EWMH's restack, where the window manager has it, of the window that
// is to go lower, just below the other: fluxbox puts the window just below
// its sibling whatever the detail asks, so that is the one form it and the
// EWMH agree on. Elsewhere the ICCCM's request for a client's own window,
// which Xlib sends to the root as a synthetic ConfigureRequest where the
// two are no siblings, for the upper window just above the other: xfwm4
// honours it, and gives the keyboard to the window on top where the one
// that has it is lowered instead.
void restack_below(Window lower, Window upper)
{
    if (restacks) {
        ask_window_manager(lower, atom.restack_window, source_pager, static_cast<long>(upper), Below);
        return;
    }
    XWindowChanges changes{};
    changes.sibling = lower;
    changes.stack_mode = Above;
    x.XReconfigureWMWindow(display, upper, x.XDefaultScreen(display), CWSibling | CWStackMode, &changes);
    x.XFlush(display);
}

} // namespace x_desktop
