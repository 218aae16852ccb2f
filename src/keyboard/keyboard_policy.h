// What the program decides about the keyboard and the plot window, as plain
// functions of what it has seen, so that every platform can test the
// decisions, and the wait for the plot as one loop over a world of a few
// observations and actions: the Windows layer (command_pipe_windows.cpp,
// with console_keyboard_windows.cpp's calls) is one world, the X layer
// (desktop_keyboard_x11.cpp) another, a test's script a third. Times are
// in milliseconds.
#ifndef NIBUNHOU_KEYBOARD_POLICY_H
#define NIBUNHOU_KEYBOARD_POLICY_H

namespace keyboard_policy {

// The foreground is locked only where the user is in the console: a lock
// taken while another program is in front would stop that program from
// bringing its own windows forward. A console in use, where the user has
// just typed the command, is looked at once, before the plotter starts. A
// console made for this program alone (a double-click, `start`) comes
// forward a moment after the program has started, later where Windows
// Terminal starts cold: it is looked at then, and in every slice of the
// wait for the plot, and locked at the first look that finds its keyboard
// window in front. A refused lock is not asked for again.
struct lock_state {
    bool looked = false;
    bool locked = false;
    bool refused = false;
};

constexpr bool console_of_its_own(unsigned processes_in_console)
{
    return processes_in_console == 1;
}

constexpr bool lock_now(const lock_state& l, bool of_its_own, bool keyboard_window_in_front)
{
    return keyboard_window_in_front && !l.locked && !l.refused && (of_its_own || !l.looked);
}

// A window's place on the screen, its right and bottom edges outside it.
struct rectangle {
    long left, top, right, bottom;
};

constexpr bool overlap(const rectangle& a, const rectangle& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

constexpr bool inside(const rectangle& a, const rectangle& b)
{
    return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

// Where the plot goes against the keyboard window. A plot over part of it
// goes behind it, so that the user sees what is typed; but the plot is
// there to be read, and is never left wholly hidden: a plot that lies
// inside the keyboard window (a maximized terminal or console) stays over
// it, and goes just above it where the keyboard window has come over it
// (as a hand-back raises it). A plot beside it stays where it is.
enum class placement { as_it_is, behind, above };

constexpr placement place_plot(bool plot_above_keyboard, const rectangle& plot, const rectangle& keyboard)
{
    if (!overlap(plot, keyboard))
        return placement::as_it_is;
    if (plot_above_keyboard)
        return inside(plot, keyboard) ? placement::as_it_is : placement::behind;
    return inside(plot, keyboard) ? placement::above : placement::as_it_is;
}

// Which window is the terminal's. The terminal's process is the nearest
// of this program's ancestors that owns a window: a terminal started from
// another's shell runs under that shell, the other terminal further up,
// and passes the other's WINDOWID on where it sets none of its own (that
// window may be gone, too). So WINDOWID's window counts only where its
// process is that one, else the active window, where its process is, else
// that process's window where it has only one (the plot may have taken the
// keyboard before the terminal had it). None yet (no ancestor owns a window
// yet, or it has several and neither is named): the wait looks again in
// each slice, as a terminal started with the program becomes the active
// window a moment after it starts. A process of 0 is none known (no
// window, or its process not on this machine).
enum class terminal_named_by { windowid, active_window, its_only_window, not_yet };

template <class Pid>
bool among(Pid pid, const Pid* pids, int count)
{
    for (int i = 0; i < count; ++i)
        if (pid != 0 && pids[i] == pid)
            return true;
    return false;
}

// The nearest of the ancestors (parent first) among the windows' owners,
// or 0.
template <class Pid>
Pid terminal_process(const Pid* ancestors, int count, const Pid* window_owners, int owners)
{
    for (int i = 0; i < count; ++i)
        if (among(ancestors[i], window_owners, owners))
            return ancestors[i];
    return 0;
}

template <class Pid>
terminal_named_by name_terminal(Pid windowid_owner, Pid active_owner, Pid terminal, int terminal_windows)
{
    if (terminal == 0)
        return terminal_named_by::not_yet;
    if (windowid_owner == terminal)
        return terminal_named_by::windowid;
    if (active_owner == terminal)
        return terminal_named_by::active_window;
    if (terminal_windows == 1)
        return terminal_named_by::its_only_window;
    return terminal_named_by::not_yet;
}

// Whether top-level window a lies above b: b is found walking down the
// Z order from a (below(w) is the next window down, as GetWindow with
// GW_HWNDNEXT gives it, or null at the bottom).
template <class Window, class NextDown>
bool lies_above(Window a, Window b, NextDown below)
{
    for (Window w = below(a); w != Window{}; w = below(w))
        if (w == b)
            return true;
    return false;
}

// A plot is a visible top-level window of the plotting command's processes;
// a hidden one (a console's, a message window) is none. of_the_command()
// walks the processes, and is asked only of a visible window.
template <class OfTheCommand>
bool is_plot(bool visible, OfTheCommand of_the_command)
{
    return visible && of_the_command();
}

// Whether process pid is the command or one it started, up to depth
// generations down (parent_of(pid) gives 0 where there is none).
template <class Pid, class ParentOf>
bool descends_from(Pid pid, Pid command, ParentOf parent_of, int depth = 8)
{
    for (; depth > 0 && pid != 0; --depth, pid = parent_of(pid))
        if (pid == command)
            return true;
    return false;
}

// SetWindowPos's flags for the placement, with the values Microsoft's
// documentation gives them: behind the console and no more (not moved, not
// resized, not activated, the owner's Z order untouched), and without
// waiting on the plot's thread, which belongs to another process.
constexpr unsigned no_size = 0x0001;
constexpr unsigned no_move = 0x0002;
constexpr unsigned no_activate = 0x0010;
constexpr unsigned no_owner_z_order = 0x0200;
constexpr unsigned async_window_pos = 0x4000;
constexpr unsigned placement_flags = no_move | no_size | no_activate | no_owner_z_order | async_window_pos;

// The wait for the plot, in slices: it ends when the command has ended,
// once the plot has stayed where it is put for the settle time (gnuplot
// activates and raises its window as it makes it and again as it starts to
// draw), or at the bound, 5 s after the line was written.
constexpr unsigned plot_slice_ms = 20;
constexpr unsigned settle_ms = 300;
constexpr unsigned plot_wait_bound_ms = 5000;

// The time the plot has stayed put after a slice in which it was seen: a
// hand-back or a placement starts it again.
constexpr unsigned settled_after(unsigned settled, bool moved)
{
    return moved ? 0 : settled + plot_slice_ms;
}

// An episode is a state of the windows that the program asks to have
// ended: the plot holding the keyboard (a takeover, from the moment it took
// the keyboard from the keyboard window until that has it again), the plot
// covering part of the keyboard window, or the plot hidden under it. A
// request refused counts as refused, and none is made again: Windows
// flashes the taskbar on a refused hand-back, and asking again would only
// flash it again. Where the system answers for each request (Windows:
// SetForegroundWindow returns whether the window was brought forward,
// SetWindowPos whether the placement was made or, asynchronous, handed to
// the plot's thread), it is asked once an episode, a request granted ends
// the episode, and the state seen again is a new one (gnuplot activates
// and raises its window as it makes it and again as it starts to draw; a
// placement its thread has not carried out yet is asked for again). Where
// it does not (X: a window manager may ignore a client message), a request
// that has not taken effect after reask_ms is asked again, up to most_asks
// times: gnuplot's window asks for the keyboard itself as it comes up, in a
// burst of requests, and metacity ignores a hand-back whose time is older
// than the last request it granted, which on a loaded machine one of the
// plot's may be (4 of 96 rows on two busy cores, each a hand-back asked
// once). One not granted by the settle time after the last ask counts as
// refused: a window manager that ignores every request (dwm only marks the
// window urgent) would ignore the next one too, and asking every slice
// would hold the wait up to its bound.
constexpr unsigned reask_ms = 100;
constexpr unsigned most_asks = 3;

struct episode {
    unsigned asks = 0;
    bool refused = false;
    unsigned lasted_since_asked = 0;
};

constexpr bool ask_now(const episode& e)
{
    return !e.refused && (e.asks == 0 || (e.asks < most_asks && e.lasted_since_asked >= reask_ms));
}

// After a slice that saw the state (still) or not.
constexpr episode episode_after(episode e, bool still, bool answers_final)
{
    if (!still || (answers_final && e.asks > 0 && !e.refused))
        return episode{0, e.refused, 0};
    if (e.asks > 0) {
        e.lasted_since_asked += plot_slice_ms;
        if (e.lasted_since_asked >= settle_ms)
            e.refused = true;
    }
    return e;
}

// The wait ends where the command has ended with no plot up (nothing is
// coming: pgnuplot, a stand-in, a command not found; on Windows also a
// gnuplot whose window has gone with it), once the plot is up and has
// settled (on X it outlives its command), or at the bound.
constexpr bool plot_wait_over(bool command_ended, bool plot_up, unsigned settled, unsigned long long waited)
{
    return (command_ended && !plot_up) || (plot_up && settled >= settle_ms) || waited >= plot_wait_bound_ms;
}

// A look at the console, before the plotter starts and in every slice of
// the wait, for the lock (Windows).
template <class Window, class World>
void look_at_console(World& world, lock_state& lock)
{
    const Window keyboard = world.keyboard();
    if (lock_now(lock, world.console_of_its_own(), keyboard != Window{} && world.in_front(keyboard))) {
        lock.locked = world.lock();
        lock.refused = !lock.locked;
    }
    lock.looked = true;
}

// One request of the wait's, asked where the episode of the state it ends
// allows it.
template <class Ask>
bool ask_in(episode& e, bool state, bool answers_final, Ask ask)
{
    e = episode_after(e, state, answers_final);
    if (!state || !ask_now(e))
        return false;
    ++e.asks;
    e.lasted_since_asked = 0;
    e.refused = !ask();
    return true;
}

// The wait for the plot, from the moment the line was written, with the
// keyboard kept in the keyboard window. each_slice() runs after each
// slice (Windows looks at its console there for the lock). The world
// gives, one call each:
//   keyboard()              the window the user types into, or Window{}
//                           while it cannot be told
//   elapsed_ms()            the time since the line was written
//   slice()                 waits one slice, or less where the command ends;
//                           true once the command has ended
//   patience_ms()           how long a plot that has not taken the keyboard
//                           is given to take it (a window manager gives a
//                           new window the keyboard as it shows it, later
//                           on a loaded machine) before it may count as
//                           settled
//   plot()                  the plot's window while it is up (shown), or
//                           Window{}
//   holds_keyboard(plot)    whether the plot (its process) has the keyboard
//   keyboard_came_back()    whether the keyboard window has had the keyboard
//                           since the last look (X: a hand-back granted and
//                           the keyboard taken again within a slice; where
//                           each request is answered, never)
//   lies_above(a, b), on_screen(w) (a rectangle)
//   activate(w)             asks for w to get the keyboard; false if refused
//   place_behind(plot, w), place_above(plot, w)
//                           put the plot just behind or just above w,
//                           nothing else; false if refused
//   answers_are_final()     whether those requests say whether the system
//                           took them (Windows), or only that they were
//                           sent (X)
template <class Window, class World, class EachSlice>
void wait_for_plot(World& world, EachSlice each_slice)
{
    unsigned settled = 0, up_ms = 0;
    bool ended = false, plot_up = false, taken = false;
    episode takeover{}, covering{}, hidden{};
    const bool final_answers = world.answers_are_final();
    const auto settled_so_far = [&] { return taken || up_ms >= world.patience_ms() ? settled : 0; };
    while (!plot_wait_over(ended, plot_up, settled_so_far(), world.elapsed_ms())) {
        ended = world.slice();
        each_slice();
        // Looked for in every slice: a terminal that comes up with the
        // program may be told only before the plot takes the keyboard.
        const Window keyboard = world.keyboard();
        const Window plot = world.plot();
        plot_up = plot != Window{};
        if (!plot_up)
            continue;
        up_ms += plot_slice_ms;
        // Without a keyboard window (none yet, or no console) there is
        // nothing to keep: the plot only settles.
        const bool plot_holds_keyboard = keyboard != Window{} && world.holds_keyboard(plot);
        // The keyboard window had the keyboard in between: a plot that
        // holds it now has taken it again, a takeover of its own.
        if (keyboard != Window{} && world.keyboard_came_back())
            takeover = episode{};
        taken = taken || plot_holds_keyboard || keyboard == Window{};
        bool moved = ask_in(takeover, plot_holds_keyboard, final_answers, [&] { return world.activate(keyboard); });
        const placement where = keyboard == Window{} ? placement::as_it_is
                                                     : place_plot(world.lies_above(plot, keyboard),
                                                                  world.on_screen(plot), world.on_screen(keyboard));
        moved = ask_in(covering, where == placement::behind, final_answers,
                       [&] { return world.place_behind(plot, keyboard); })
                || moved;
        moved = ask_in(hidden, where == placement::above, final_answers,
                       [&] { return world.place_above(plot, keyboard); })
                || moved;
        settled = settled_after(settled, moved);
    }
}

} // namespace keyboard_policy

#endif
