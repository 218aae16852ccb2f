// The X world of the keyboard policy: the X server through x_desktop.h,
// the processes through linux_processes.h. The decisions are
// keyboard_policy.h's; this file looks and asks.
#include "desktop/desktop_keyboard.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "keyboard/keyboard_policy.h"
#include "desktop/linux_processes.h"
#include "desktop/x_desktop.h"
#if NIBUNHOU_KWIN
#include "desktop/kwin_keyboard.h"
#endif

extern char** environ;

namespace {

// This program's ancestors, among which the terminal's process is.
constexpr int most_ancestors = 16;
pid_t ancestors[most_ancestors];
int ancestor_count = 0;

// The terminal's window, once named: the window named, and the window
// manager's client that holds it (xterm's WINDOWID lies inside its client,
// which a launcher's terminal may become only a moment after the program
// has started).
Window named = None;
Window terminal = None;
// Under Wayland only an X terminal of XWayland's, named as the program
// starts, is looked after (desktop_keyboard_begin says why).
bool under_wayland = false;
// Under KDE's Wayland compositor a Wayland terminal is looked after
// through KWin (kwin_keyboard.h).
bool through_kwin = false;

// The window manager's clients and their processes (0 where none is known
// on this machine).
struct clients_seen {
    Window windows[512];
    pid_t owners[512];
    int count;
};

void see_clients(clients_seen& seen)
{
    seen.count = x_desktop::clients(seen.windows, 512);
    for (int i = 0; i < seen.count; ++i)
        seen.owners[i] = x_desktop::local_process_of(seen.windows[i]);
}

// Names the terminal's window (keyboard_policy::name_terminal); None until
// it can be.
Window terminal_named_now()
{
    static clients_seen seen;
    see_clients(seen);
    const pid_t terminal_pid = keyboard_policy::terminal_process(ancestors, ancestor_count, seen.owners, seen.count);
    if (terminal_pid == 0)
        return None;
    int its_windows = 0;
    Window its_window = None;
    for (int i = 0; i < seen.count; ++i)
        if (seen.owners[i] == terminal_pid) {
            ++its_windows;
            its_window = seen.windows[i];
        }
    const Window by_id = x_desktop::existing_window(std::getenv("WINDOWID"));
    const Window active = x_desktop::active_window();
    const pid_t id_owner = by_id != None ? x_desktop::local_process_of(by_id) : 0;
    const pid_t active_owner = active != None ? x_desktop::local_process_of(active) : 0;
    switch (keyboard_policy::name_terminal(id_owner, active_owner, terminal_pid, its_windows)) {
    case keyboard_policy::terminal_named_by::windowid:
        return by_id;
    case keyboard_policy::terminal_named_by::active_window:
        return active;
    case keyboard_policy::terminal_named_by::its_only_window:
        return its_window;
    case keyboard_policy::terminal_named_by::not_yet:
        break;
    }
    return None;
}

// The mark the plotting command's environment carries, "NIBUNHOU_PLOT_OF="
// and this program's process id, and that environment.
char plot_mark[48];
char** plot_environment = nullptr;

bool make_plot_environment()
{
    std::snprintf(plot_mark, sizeof plot_mark, "NIBUNHOU_PLOT_OF=%d", static_cast<int>(getpid()));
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

// The processes of the command, as far as they have been seen: the command
// and, slice by slice, the children of those seen. A window's _NET_WM_PID
// may name one that has ended by the time the window is listed, as
// gnuplot's does, which hands its window on to a process of its own and
// ends.
struct command_processes {
    static constexpr int most = 32;
    pid_t pids[most];
    int count;
};

void note_children(command_processes& seen)
{
    for (int i = 0; i < seen.count; ++i) {
        pid_t children[command_processes::most];
        const int n = linux_processes::children_of(seen.pids[i], children, command_processes::most);
        for (int c = 0; c < n && seen.count < command_processes::most; ++c)
            if (!keyboard_policy::among(children[c], seen.pids, seen.count))
                seen.pids[seen.count++] = children[c];
    }
}

// The world the wait sees: the X server, and the command through ended().
struct x_world {
    pid_t session;
    bool (*ended)(unsigned);
    unsigned long long waited_ms;  // counted in slices, as the plain wait is
    command_processes command;
    unsigned group_gone_ms = 0;
    Window plot_window = None;

    // The terminal's client, named and then looked up until the window
    // manager has it, and from then on told of each time it gets the
    // keyboard.
    Window keyboard()
    {
        if (named == None && !under_wayland)
            named = terminal_named_now();
        if (terminal == None && named != None) {
            terminal = x_desktop::managed_window_of(named);
            if (terminal != None)
                x_desktop::watch_keyboard_of(terminal);
        }
        return terminal;
    }
    // The window manager may grant a hand-back and the plot take the
    // keyboard again within a slice (metacity and gnuplot-x11, 1 row in
    // some hundreds), which the active window alone, looked at each slice,
    // does not show.
    bool keyboard_came_back() const { return x_desktop::keyboard_came_to(terminal); }
    unsigned long long elapsed_ms() const { return waited_ms; }
    bool slice()
    {
        if (plot_window == None)
            note_children(command);
        waited_ms += keyboard_policy::plot_slice_ms;
        // gnuplot-x11 ends once it has handed its window to a process of
        // its own, which stays in the command's process group, often
        // before the window has mapped; gnuplot-qt's gnuplot_qt starts a
        // session of its own, and its window is listed up to a moment after
        // the group has gone. So the command counts as ended once none of
        // the group has been left for the settle time.
        // Under Wayland a plot may be a Wayland window that X never shows,
        // and the wait is then the command's own, as where nothing is done.
        const bool command_ended = ended(keyboard_policy::plot_slice_ms);
        if (under_wayland)
            return command_ended;
        if (command_ended && !linux_processes::group_has_members(session))
            group_gone_ms += keyboard_policy::plot_slice_ms;
        return group_gone_ms >= keyboard_policy::settle_ms;
    }
    bool of_the_command(pid_t owner) const
    {
        return owner > 0
               && (keyboard_policy::among(owner, command.pids, command.count)
                   || linux_processes::in_group(owner, session) || linux_processes::environment_holds(owner, plot_mark));
    }
    // A client of a process of the command's: seen, still in its process
    // group (gnuplot-x11's), or carrying the mark (gnuplot-qt's
    // gnuplot_qt, which leaves the session); once found kept. It is up
    // once the window manager has shown it: a window manager gives a new
    // window the keyboard as it shows it, which on a loaded machine may be
    // a second after it has listed it.
    Window plot()
    {
        if (plot_window == None) {
            Window managed[512];
            const int count = x_desktop::clients(managed, 512);
            for (int i = 0; i < count && plot_window == None; ++i)
                if (of_the_command(x_desktop::local_process_of(managed[i])))
                    plot_window = managed[i];
        }
        return plot_window != None && x_desktop::viewable(plot_window) ? plot_window : None;
    }
    // openbox, metacity, icewm and xfwm4 gave the plot the keyboard within
    // about 0.1 s of showing it; a plot that has not taken it by a second
    // after it showed may settle.
    unsigned patience_ms() const { return 1000; }
    bool holds_keyboard(Window plot_now) const { return x_desktop::active_window() == plot_now; }
    bool lies_above(Window a, Window b) const { return x_desktop::lies_above(a, b); }
    keyboard_policy::rectangle on_screen(Window w) const { return x_desktop::on_screen(w); }
    // The requests are the window manager's to grant: each is taken as
    // sent, and one that is ignored counts as refused once its state has
    // lasted (keyboard_policy::episode_after).
    bool activate(Window w) const
    {
        x_desktop::activate(w);
        return true;
    }
    // Either way the window that is to lie lower goes just below the other;
    // the plot keeps its place on the screen and its size.
    bool place_behind(Window plot_now, Window w) const
    {
        x_desktop::restack_below(plot_now, w);
        return true;
    }
    bool place_above(Window plot_now, Window w) const
    {
        x_desktop::restack_below(w, plot_now);
        return true;
    }
    bool answers_are_final() const { return false; }
};

// A multiplexer's terminal is not this one's to name: the terminal that
// shows it may not be the one the user types in.
bool behind_a_multiplexer()
{
    return std::getenv("TMUX") != nullptr || std::getenv("STY") != nullptr;
}

} // namespace

// Where no X terminal is named under Wayland: KWin's, where it answers.
static bool begin_through_kwin()
{
#if NIBUNHOU_KWIN
    ancestor_count = linux_processes::ancestors(ancestors, most_ancestors);
    through_kwin = kwin_keyboard::begin(ancestors, ancestor_count) && make_plot_environment();
    return through_kwin;
#else
    return false;
#endif
}

bool desktop_keyboard_begin()
{
    through_kwin = false;
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* name = std::getenv("DISPLAY");
    if (behind_a_multiplexer())
        return false;
    if (name == nullptr || *name == '\0')
        return wayland != nullptr && *wayland != '\0' && begin_through_kwin();
    // Under Wayland the terminal may be a Wayland window that X does not
    // show, and only a window with the keyboard may hand it on there (by a
    // token the compositor gives it). An X terminal under XWayland is
    // named as on X, at once: a Wayland terminal is never X's active
    // window, and the active window a moment later would be nothing of
    // this program's.
    under_wayland = std::getenv("WAYLAND_DISPLAY") != nullptr;
    if (!x_desktop::open(name))
        return false;
    ancestor_count = linux_processes::ancestors(ancestors, most_ancestors);
    named = terminal_named_now();
    if (under_wayland && named == None) {
        x_desktop::close();
        return begin_through_kwin();
    }
    if (!make_plot_environment()) {
        x_desktop::close();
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
#if NIBUNHOU_KWIN
    if (through_kwin) {
        kwin_keyboard::wait(session, ended, plot_mark);
        through_kwin = false;
        return;
    }
#endif
    x_world world{session, ended, 0, {{session}, 1}};
    keyboard_policy::wait_for_plot<Window>(world, [] {});
    x_desktop::close();
}
