// The X world of the keyboard policy: the X library is loaded at run time,
// only where DISPLAY is set, so that the program needs no X library to
// start; what is asked of the window manager follows the EWMH (the
// freedesktop.org window manager hints), as pagers ask it. The decisions
// are keyboard_policy.h's; this file looks and asks, one call each.
#include "desktop_keyboard.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "keyboard_policy.h"

extern char** environ;

namespace {

// The small text work below is done by hand: each C library function the
// program imports costs every run, with or without a display, at start-up.

// The value of an environment variable, or null. Every run reads DISPLAY,
// so the usual entry is passed over on its first byte.
const char* environment_value(const char* name)
{
    for (char** entry = environ; *entry != nullptr; ++entry) {
        if ((*entry)[0] != name[0])
            continue;
        const char* e = *entry;
        const char* n = name;
        while (*n != '\0' && *e == *n) {
            ++e;
            ++n;
        }
        if (*n == '\0' && *e == '=')
            return e + 1;
    }
    return nullptr;
}

// A decimal number that is all of text, or 0.
unsigned long decimal(const char* text)
{
    unsigned long value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        if (value > (~0UL - 9) / 10)
            return 0;
        value = value * 10 + static_cast<unsigned long>(*text - '0');
    }
    return *text == '\0' ? value : 0;
}

// A path under /proc, put together piece by piece within its 64 bytes.
struct proc_path {
    char text[64];
    int length;
};

void append(proc_path& path, const char* piece)
{
    while (*piece != '\0' && path.length < 63)
        path.text[path.length++] = *piece++;
    path.text[path.length] = '\0';
}

void append(proc_path& path, pid_t pid)
{
    char digits[16];
    int n = 0;
    for (unsigned long v = static_cast<unsigned long>(pid); n == 0 || v != 0; v /= 10)
        digits[n++] = static_cast<char>('0' + v % 10);
    while (n > 0 && path.length < 63)
        path.text[path.length++] = digits[--n];
    path.text[path.length] = '\0';
}

// Xlib's types and constants as its ABI has them (X11/Xlib.h, X.h), so
// that no X headers are needed to build.
using Window = unsigned long;
using Atom = unsigned long;
struct Display;
struct client_message {
    int type;
    unsigned long serial;
    int send_event;
    Display* display;
    Window window;
    Atom message_type;
    int format;
    long l[5];
};
struct property_event {
    int type;
    unsigned long serial;
    int send_event;
    Display* display;
    Window window;
    Atom atom;
    unsigned long time;
    int state;
};
union x_event {
    client_message message;
    property_event property;
    long pad[24];
};
constexpr int client_message_type = 33;
constexpr int focus_in_type = 9;
constexpr long focus_change = 1L << 21;
constexpr long property_change = 1L << 22;
constexpr Atom string_type = 31;
constexpr int append_mode = 2;
constexpr long substructure_notify = 1L << 19;
constexpr long substructure_redirect = 1L << 20;
constexpr long source_pager = 2;  // EWMH source indication of a pager
constexpr long above = 0;

struct xlib {
    Display* (*open_display)(const char*);
    int (*close_display)(Display*);
    Window (*default_root_window)(Display*);
    Atom (*intern_atom)(Display*, const char*, int);
    int (*get_window_property)(Display*, Window, Atom, long, long, int, Atom, Atom*, int*, unsigned long*,
                               unsigned long*, unsigned char**);
    int (*free)(void*);
    int (*query_tree)(Display*, Window, Window*, Window*, Window**, unsigned*);
    int (*send_event)(Display*, Window, int, long, x_event*);
    int (*select_input)(Display*, Window, long);
    Window (*create_simple_window)(Display*, Window, int, int, unsigned, unsigned, unsigned, unsigned long,
                                   unsigned long);
    int (*change_property)(Display*, Window, Atom, Atom, int, int, const unsigned char*, int);
    int (*window_event)(Display*, Window, long, x_event*);
    int (*check_typed_window_event)(Display*, Window, int, x_event*);
    int (*flush)(Display*);
    int (*translate_coordinates)(Display*, Window, Window, int, int, int*, int*, Window*);
    int (*get_geometry)(Display*, Window, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    void* (*set_error_handler)(int (*)(Display*, void*));
    // The C library's own, found through the X library's handle, which
    // holds the C library among its dependencies: what only the desktop
    // needs is then no import of the program's, which every run would pay
    // for at start-up.
    std::FILE* (*fopen)(const char*, const char*);
    int (*kill)(pid_t, int);
    pid_t (*getpgid)(pid_t);
};

xlib x;

// The first line of a file, at most size - 1 bytes; false where it cannot
// be read.
bool first_line(const char* path, char* line, int size)
{
    std::FILE* file = x.fopen(path, "r");
    if (file == nullptr)
        return false;
    int n = 0;
    for (int c; n < size - 1 && (c = std::getc(file)) != EOF && c != '\n';)
        line[n++] = static_cast<char>(c);
    line[n] = '\0';
    std::fclose(file);
    return n > 0;
}
Display* display = nullptr;
Window root = 0;
Window terminal = 0;

// A window that has gone while it was looked at is no error of the
// program's: Xlib's default handler would end the process.
int ignore_x_error(Display*, void*)
{
    return 0;
}

template <class F>
bool bind(void* library, const char* name, F& f)
{
    f = reinterpret_cast<F>(dlsym(library, name));
    return f != nullptr;
}

bool load_xlib()
{
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    return library != nullptr && bind(library, "XOpenDisplay", x.open_display)
           && bind(library, "XCloseDisplay", x.close_display)
           && bind(library, "XDefaultRootWindow", x.default_root_window)
           && bind(library, "XInternAtom", x.intern_atom)
           && bind(library, "XGetWindowProperty", x.get_window_property) && bind(library, "XFree", x.free)
           && bind(library, "XQueryTree", x.query_tree) && bind(library, "XSendEvent", x.send_event)
           && bind(library, "XSelectInput", x.select_input)
           && bind(library, "XCreateSimpleWindow", x.create_simple_window)
           && bind(library, "XChangeProperty", x.change_property) && bind(library, "XWindowEvent", x.window_event)
           && bind(library, "XCheckTypedWindowEvent", x.check_typed_window_event)
           && bind(library, "XFlush", x.flush) && bind(library, "XTranslateCoordinates", x.translate_coordinates)
           && bind(library, "XGetGeometry", x.get_geometry) && bind(library, "XSetErrorHandler", x.set_error_handler)
           && bind(library, "fopen", x.fopen) && bind(library, "kill", x.kill) && bind(library, "getpgid", x.getpgid);
}

Atom atom(const char* name)
{
    return x.intern_atom(display, name, 0);
}

// A property of 32-bit items (windows, cardinals), up to capacity of them;
// the count read.
unsigned long property(Window w, const char* name, unsigned long* items, unsigned long capacity)
{
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (x.get_window_property(display, w, atom(name), 0, static_cast<long>(capacity), 0, 0, &type, &format, &count,
                              &after, &data)
            != 0
        || data == nullptr)
        return 0;
    if (format != 32)
        count = 0;
    const long* values = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as longs
    for (unsigned long i = 0; i < count && i < capacity; ++i)
        items[i] = static_cast<unsigned long>(values[i]);
    x.free(data);
    return count < capacity ? count : capacity;
}

Window single_window(Window w, const char* name)
{
    unsigned long value = 0;
    return property(w, name, &value, 1) == 1 ? value : 0;
}

constexpr unsigned long most_clients = 512;

struct client_list {
    unsigned long windows[most_clients];
    unsigned long count;
};

client_list clients(const char* name)
{
    client_list list;  // only the first count windows are read
    list.count = property(root, name, list.windows, most_clients);
    return list;
}

bool listed(const client_list& list, Window w)
{
    for (unsigned long i = 0; i < list.count; ++i)
        if (list.windows[i] == w)
            return true;
    return false;
}

// The window manager's client that holds w (w itself, or the top-level
// window it lies in, as xterm's WINDOWID lies in its shell window), or 0.
Window managed_window_of(Window w)
{
    const client_list managed = clients("_NET_CLIENT_LIST");
    for (int depth = 0; w != 0 && w != root && depth < 16; ++depth) {
        if (listed(managed, w))
            return w;
        Window tree_root = 0, parent = 0, *children = nullptr;
        unsigned n = 0;
        if (x.query_tree(display, w, &tree_root, &parent, &children, &n) == 0)
            return 0;
        if (children != nullptr)
            x.free(children);
        w = parent;
    }
    return 0;
}

// The parent in a /proc/PID/stat line: pid (comm) state ppid ..., where
// comm may hold blanks and parentheses, so the fields are read after its
// last ')'.
pid_t parent_in_stat(const char* line)
{
    const char* close = nullptr;
    for (const char* p = line; *p != '\0'; ++p)
        if (*p == ')')
            close = p;
    int parent = 0;
    return close != nullptr && std::sscanf(close + 1, " %*c %d", &parent) == 1 ? parent : 0;
}

pid_t parent_of(pid_t pid)
{
    proc_path path{"/proc/", 6};
    append(path, pid);
    append(path, "/stat");
    char line[512];
    return first_line(path.text, line, sizeof line) ? parent_in_stat(line) : 0;
}

pid_t this_programs_parent()
{
    char line[512];
    return first_line("/proc/self/stat", line, sizeof line) ? parent_in_stat(line) : 0;
}

// The window's process, where it runs on this machine (the EWMH says
// _NET_WM_PID is only meaningful with WM_CLIENT_MACHINE), or 0.
pid_t local_process_of(Window w)
{
    unsigned long pid = 0;
    if (property(w, "_NET_WM_PID", &pid, 1) != 1 || pid == 0 || pid > static_cast<unsigned long>(INT_MAX))
        return 0;
    char host[256];
    if (!first_line("/proc/sys/kernel/hostname", host, sizeof host))
        return 0;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool local = false;
    if (x.get_window_property(display, w, atom("WM_CLIENT_MACHINE"), 0, 64, 0, 0, &type, &format, &count, &after,
                              &data)
            == 0
        && data != nullptr) {
        unsigned long i = 0;
        while (i < count && host[i] != '\0' && host[i] == static_cast<char>(data[i]))
            ++i;
        local = format == 8 && i == count && host[i] == '\0';
        x.free(data);
    }
    return local ? static_cast<pid_t>(pid) : 0;
}

// The terminal's window as the window manager knows it: from WINDOWID
// where the terminal names its window (which may be the manager's client
// only a moment after the program has started, as where a launcher starts
// the terminal with the program), else the active window where its process
// is one of this program's ancestors. 0 where neither holds.
Window named_window = 0;

bool window_exists(Window w)
{
    Window tree_root = 0, parent = 0, *children = nullptr;
    unsigned n = 0;
    if (x.query_tree(display, w, &tree_root, &parent, &children, &n) == 0)
        return false;
    if (children != nullptr)
        x.free(children);
    return true;
}

bool name_terminal()
{
    const char* named = environment_value("WINDOWID");
    if (named != nullptr && *named != '\0') {
        const unsigned long id = decimal(named);
        named_window = id != 0 && window_exists(id) ? id : 0;
        return named_window != 0;
    }
    const Window active = single_window(root, "_NET_ACTIVE_WINDOW");
    const pid_t owner = active != 0 ? local_process_of(active) : 0;
    if (owner == 0)
        return false;
    const auto parent = [](pid_t pid) { return parent_of(pid); };
    terminal = keyboard_policy::descends_from(this_programs_parent(), owner, parent, 16) ? active : 0;
    return terminal != 0;
}

// A multiplexer's or a remote shell's terminal is not this one's to name.
bool behind_a_multiplexer()
{
    return environment_value("TMUX") != nullptr || environment_value("STY") != nullptr;
}

// The server's time now, as a pager gives it with its request: the time
// of an empty change to a property of an unmapped window of the program's
// own. Given 0, xfwm4 ignored the hand-back from gnuplot-qt's window in 9
// of 12 rows, and metacity warns of a buggy client.
unsigned long server_time()
{
    static Window own = 0;
    if (own == 0) {
        own = x.create_simple_window(display, root, 0, 0, 1, 1, 0, 0, 0);
        x.select_input(display, own, property_change);
    }
    x.change_property(display, own, atom("_NIBUNHOU_TIME"), string_type, 8, append_mode,
                      reinterpret_cast<const unsigned char*>(""), 0);
    x_event event{};
    x.window_event(display, own, property_change, &event);
    return event.property.time;
}

void ask_window_manager(Window w, const char* message, long a, long b, long c)
{
    x_event event{};
    event.message = client_message{client_message_type, 0, 1, display, w, atom(message), 32, {a, b, c, 0, 0}};
    x.send_event(display, root, 0, substructure_redirect | substructure_notify, &event);
    x.flush(display);
}

struct rectangle {
    int left, top;
    unsigned width, height;
};

rectangle on_screen(Window w)
{
    Window r = 0, child = 0;
    int wx = 0, wy = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    rectangle place{0, 0, 0, 0};
    if (x.get_geometry(display, w, &r, &wx, &wy, &width, &height, &border, &depth) != 0
        && x.translate_coordinates(display, w, root, 0, 0, &place.left, &place.top, &child) != 0) {
        place.width = width;
        place.height = height;
    }
    return place;
}

// The processes of the command, as far as they have been seen: the command
// and, slice by slice, the children of those seen (the kernel's list of a
// thread's children). A window's _NET_WM_PID may name one that has ended
// by the time the window is listed, as gnuplot's does, which hands its
// window on to a process of its own and ends.
struct command_processes {
    static constexpr int most = 32;
    pid_t pids[most];
    int count;
};

bool seen_in(const command_processes& seen, pid_t pid)
{
    for (int i = 0; i < seen.count; ++i)
        if (seen.pids[i] == pid)
            return true;
    return false;
}

void note_children(command_processes& seen)
{
    for (int i = 0; i < seen.count; ++i) {
        proc_path path{"/proc/", 6};
        append(path, seen.pids[i]);
        append(path, "/task/");
        append(path, seen.pids[i]);
        append(path, "/children");
        char line[512];
        if (!first_line(path.text, line, sizeof line))
            continue;
        int child = 0, used = 0;
        for (const char* p = line; seen.count < command_processes::most && std::sscanf(p, "%d%n", &child, &used) == 1;
             p += used)
            if (!seen_in(seen, child))
                seen.pids[seen.count++] = child;
    }
}

// The mark the plotting command's environment carries, "NIBUNHOU_PLOT_OF="
// and this program's process id, and that environment.
char plot_mark[48];
char** plot_environment = nullptr;

bool make_plot_environment()
{
    char line[512];
    if (!first_line("/proc/self/stat", line, sizeof line))
        return false;
    int at = 0;
    for (const char* p = "NIBUNHOU_PLOT_OF="; *p != '\0';)
        plot_mark[at++] = *p++;
    for (const char* p = line; *p >= '0' && *p <= '9' && at < 47; ++p)
        plot_mark[at++] = *p;
    plot_mark[at] = '\0';
    int count = 0;
    while (environ[count] != nullptr)
        ++count;
    plot_environment = static_cast<char**>(std::malloc((count + 2) * sizeof(char*)));
    if (plot_environment == nullptr)
        return false;
    for (int i = 0; i < count; ++i)
        plot_environment[i] = environ[i];
    plot_environment[count] = plot_mark;
    plot_environment[count + 1] = nullptr;
    return true;
}

// Whether process pid carries the mark in its environment (a process of
// another user's cannot be read, and is none of the plot's).
bool marked(pid_t pid)
{
    proc_path path{"/proc/", 6};
    append(path, pid);
    append(path, "/environ");
    std::FILE* file = x.fopen(path.text, "r");
    if (file == nullptr)
        return false;
    // The mark as a whole entry: after a NUL (or at the start), up to one.
    bool found = false;
    int matched = 0;
    bool at_entry = true;
    for (int c; !found && (c = std::getc(file)) != EOF;) {
        if (matched >= 0 && plot_mark[matched] == '\0') {
            found = c == '\0';
            matched = -1;
        } else if (matched >= 0 && at_entry && c == plot_mark[matched]) {
            ++matched;
            continue;
        }
        at_entry = c == '\0';
        matched = at_entry ? 0 : -1;
    }
    std::fclose(file);
    return found;
}

// The world the wait sees: the X server through the window manager's
// properties, the command through ended().
struct x_world {
    pid_t session;
    bool (*ended)(unsigned);
    unsigned long long waited_ms;  // counted in slices, as the plain wait is
    command_processes command;
    unsigned group_gone_ms = 0;
    Window plot_window = 0;

    bool watching_terminal = false;

    // The terminal's managed window, looked up until the manager has it,
    // and from then on told of each time it gets the keyboard.
    Window keyboard()
    {
        if (terminal == 0)
            terminal = managed_window_of(named_window);
        if (terminal != 0 && !watching_terminal) {
            x.select_input(display, terminal, focus_change);
            watching_terminal = true;
        }
        return terminal;
    }
    // Whether the terminal got the keyboard since the last look: the
    // window manager may grant a hand-back and the plot take the keyboard
    // again within a slice (metacity and gnuplot-x11, 1 row in some
    // hundreds), which the active window alone, looked at each slice, does
    // not show.
    bool keyboard_came_back()
    {
        x_event event{};
        bool came_back = false;
        while (terminal != 0 && x.check_typed_window_event(display, terminal, focus_in_type, &event) != 0)
            came_back = true;
        return came_back;
    }
    unsigned long long elapsed_ms() const { return waited_ms; }
    bool slice()
    {
        if (plot_window == 0)
            note_children(command);
        waited_ms += keyboard_policy::plot_slice_ms;
        // gnuplot-x11 ends once it has handed its window to a process of
        // its own, which stays in the command's process group, often
        // before the window has mapped; gnuplot-qt's gnuplot_qt starts a
        // session of its own, and its window is listed up to a moment after
        // the group has gone. So the command counts as ended once none of
        // the group has been left for the settle time. Signal 0 only asks.
        if (ended(keyboard_policy::plot_slice_ms) && x.kill(-session, 0) != 0)
            group_gone_ms += keyboard_policy::plot_slice_ms;
        return group_gone_ms >= keyboard_policy::settle_ms;
    }
    // A managed window of a process of the command's, seen or still in its
    // process group (gnuplot-qt's window is gnuplot_qt's, which stays),
    // once found kept.
    Window plot()
    {
        if (plot_window != 0)
            return plot_window;
        const client_list managed = clients("_NET_CLIENT_LIST");
        for (unsigned long i = 0; i < managed.count && plot_window == 0; ++i) {
            const pid_t owner = local_process_of(managed.windows[i]);
            if (owner > 0 && (seen_in(command, owner) || x.getpgid(owner) == session || marked(owner)))
                plot_window = managed.windows[i];
        }
        return plot_window;
    }
    // openbox, metacity, icewm and xfwm4 gave the plot the keyboard within
    // about 0.1 s of listing it here; a loaded machine may take longer, so
    // a plot that has not taken it is given a second before it settles.
    unsigned patience_ms() const { return 1000; }
    bool holds_keyboard(Window plot_now) const { return single_window(root, "_NET_ACTIVE_WINDOW") == plot_now; }
    // _NET_CLIENT_LIST_STACKING runs from the bottom up.
    bool lies_above(Window a, Window b) const
    {
        const client_list stacking = clients("_NET_CLIENT_LIST_STACKING");
        long at_a = -1, at_b = -1;
        for (unsigned long i = 0; i < stacking.count; ++i) {
            if (stacking.windows[i] == a)
                at_a = static_cast<long>(i);
            if (stacking.windows[i] == b)
                at_b = static_cast<long>(i);
        }
        return at_a >= 0 && at_b >= 0 && at_a > at_b;
    }
    bool overlapping(Window a, Window b) const
    {
        const rectangle ra = on_screen(a), rb = on_screen(b);
        const long a_right = ra.left + static_cast<long>(ra.width), b_right = rb.left + static_cast<long>(rb.width);
        const long a_bottom = ra.top + static_cast<long>(ra.height), b_bottom = rb.top + static_cast<long>(rb.height);
        return ra.left < b_right && rb.left < a_right && ra.top < b_bottom && rb.top < a_bottom;
    }
    // The request is the window manager's to grant: it is taken as sent,
    // and one that is ignored counts as refused once the plot keeps the
    // keyboard (keyboard_policy::episode_after).
    bool activate(Window w) const
    {
        ask_window_manager(w, "_NET_ACTIVE_WINDOW", source_pager, static_cast<long>(server_time()), 0);
        return true;
    }
    // The terminal goes just above the plot: the plot stays where it is and
    // as large. Taken as sent, as activate is.
    bool place_behind(Window plot_below, Window w) const
    {
        ask_window_manager(w, "_NET_RESTACK_WINDOW", source_pager, static_cast<long>(plot_below), above);
        return true;
    }
    bool answers_are_final() const { return false; }
    // X has no lock of the keyboard's owner that a client may take.
    bool keeps_a_lock() const { return false; }
    bool console_of_its_own() const { return false; }
    bool in_front(Window) const { return false; }
    bool lock() const { return false; }
};

} // namespace

bool desktop_keyboard_begin()
{
    // Under Wayland the terminal and the plot may be Wayland windows that X
    // does not show, and only a window with the keyboard may hand it on
    // there (by a token the compositor gives it): nothing is done there.
    const char* name = environment_value("DISPLAY");
    if (name == nullptr || *name == '\0' || environment_value("WAYLAND_DISPLAY") != nullptr || behind_a_multiplexer())
        return false;
    if (!load_xlib() || (display = x.open_display(nullptr)) == nullptr)
        return false;
    x.set_error_handler(ignore_x_error);
    root = x.default_root_window(display);
    if (!name_terminal() || !make_plot_environment()) {
        x.close_display(display);
        display = nullptr;
        return false;
    }
    return true;
}

char** desktop_keyboard_environment()
{
    return plot_environment != nullptr ? plot_environment : environ;
}

void desktop_keyboard_wait(pid_t session, bool (*ended)(unsigned slice_ms))
{
    x_world world{session, ended, 0, {{session}, 1}};
    keyboard_policy::lock_state no_lock;
    keyboard_policy::wait_for_plot<Window>(world, no_lock);
    x.close_display(display);
    display = nullptr;
}
