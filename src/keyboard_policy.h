// What the Windows program decides about the keyboard and the plot window,
// as plain functions of what it has seen, so that every platform can test
// the decisions; console_keyboard_windows.cpp looks at the windows and
// makes the calls. Times are in milliseconds.
#ifndef NIBUNHOU_KEYBOARD_POLICY_H
#define NIBUNHOU_KEYBOARD_POLICY_H

namespace keyboard_policy {

// A console made for this program alone (a double-click, `start`) comes to
// the foreground a moment after the program has started: it is waited for
// this long, in slices, before the plotter starts. A console in use, where
// the user has just typed the command, is not waited for.
constexpr unsigned console_wait_ms = 500;
constexpr unsigned console_slice_ms = 10;

constexpr bool wait_for_console(unsigned processes_in_console)
{
    return processes_in_console == 1;
}

// The foreground is locked only where the user is in the console: a lock
// taken while another program is in front would stop that program from
// bringing its own windows forward.
constexpr bool lock_foreground(bool have_keyboard_window, bool keyboard_window_in_front)
{
    return have_keyboard_window && keyboard_window_in_front;
}

// Where the plot's process has taken the foreground, it is handed back once
// for that takeover, and never again once Windows has refused: a refusal
// flashes the taskbar, and asking again would only flash it again.
constexpr bool hand_back(bool plot_process_in_front, bool refused_before)
{
    return plot_process_in_front && !refused_before;
}

// The plot goes behind the console only where it lies in front of it and
// covers part of it: a plot beside the console stays where it is, in front
// of whatever lies between them.
constexpr bool put_behind(bool plot_in_front_of_console, bool overlapping)
{
    return plot_in_front_of_console && overlapping;
}

// Whether top-level window a lies above b: b is found walking down the
// Z order from a (below(w) is the next window down, as GetWindow with
// GW_HWNDNEXT gives it, or null at the bottom).
template <class Window, class Below>
bool lies_above(Window a, Window b, Below below)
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

constexpr bool plot_wait_over(bool command_ended, unsigned settled, unsigned long long waited)
{
    return command_ended || settled >= settle_ms || waited >= plot_wait_bound_ms;
}

} // namespace keyboard_policy

#endif
