// The KWin world of the keyboard policy (Wayland sessions of KDE's
// compositor): what the program has been told of KWin's windows, the
// decisions taken from it as plain functions, and the world the wait for
// the plot runs over, on a link to KWin (kwin_desktop.h's, or a test's
// script) and the command's processes. A window is named by its place in
// the list of windows told, from 1; 0 is none.
#ifndef NIBUNHOU_KWIN_WORLD_H
#define NIBUNHOU_KWIN_WORLD_H

#include <cstring>

#include "keyboard/keyboard_policy.h"

namespace kwin_world {

// KWin's windows as its script tells them: those there as it starts, then
// each added, activated and removed. KWin names a window by a UUID in
// braces (internalId), 38 characters; its process by pid, 0 where it
// cannot tell (an XWayland window without _NET_WM_PID, as gnuplot_x11's).
constexpr int most_windows = 64;
constexpr int id_size = 48;

struct window {
    char id[id_size];
    long pid;
    bool there_at_start;  // told before the wait began
    bool gone;
    unsigned activations;
};

struct view {
    window windows[most_windows];
    int count = 0;
    // The window with the keyboard, or 0: none (KWin tells a moment of
    // none between two windows), or one not listed.
    int active = 0;
    bool waiting = false;  // from now on a window told is a new one
};

enum class told { there, added, activated, removed };

inline int find(const view& v, const char* id)
{
    if (id == nullptr || *id == '\0')
        return 0;
    for (int i = 0; i < v.count; ++i)
        if (std::strcmp(v.windows[i].id, id) == 0)
            return i + 1;
    return 0;
}

inline int listed(view& v, const char* id, long pid)
{
    const int known = find(v, id);
    if (known != 0 || id == nullptr || *id == '\0' || std::strlen(id) >= id_size || v.count == most_windows)
        return known;
    window& w = v.windows[v.count++];
    std::strcpy(w.id, id);
    w.pid = pid;
    w.there_at_start = !v.waiting;
    w.gone = false;
    w.activations = 0;
    return v.count;
}

// One thing the script told. A window activated before its addition is
// told (Wayland windows are, by a moment) is listed then.
inline void apply(view& v, told what, long pid, const char* id)
{
    switch (what) {
    case told::there:
    case told::added:
        listed(v, id, pid);
        break;
    case told::activated:
        v.active = listed(v, id, pid);
        if (v.active != 0)
            ++v.windows[v.active - 1].activations;
        break;
    case told::removed:
        if (const int w = find(v, id)) {
            v.windows[w - 1].gone = true;
            if (v.active == w)
                v.active = 0;
        }
        break;
    }
}

// The terminal, by the rule the X world follows
// (keyboard_policy::name_terminal): the nearest of this program's
// ancestors that shows a window is the terminal's process; its window is
// the active one, where that is its, or its only one. One process may show
// several windows (konsole does): the active one is the one typed in.
// Else none yet, and the wait looks again.
template <class Pid>
int terminal_of(const view& v, const Pid* ancestors, int count)
{
    Pid owners[most_windows];
    int owner_count = 0;
    for (int i = 0; i < v.count; ++i)
        if (!v.windows[i].gone && v.windows[i].pid != 0)
            owners[owner_count++] = static_cast<Pid>(v.windows[i].pid);
    const Pid terminal = keyboard_policy::terminal_process(ancestors, count, owners, owner_count);
    int its_windows = 0, its_window = 0;
    for (int i = 0; i < v.count; ++i)
        if (!v.windows[i].gone && terminal != 0 && static_cast<Pid>(v.windows[i].pid) == terminal) {
            ++its_windows;
            its_window = i + 1;
        }
    const bool active_there = v.active != 0 && !v.windows[v.active - 1].gone;
    const Pid active_owner = active_there ? static_cast<Pid>(v.windows[v.active - 1].pid) : Pid{0};
    switch (keyboard_policy::name_terminal(Pid{0}, active_owner, terminal, its_windows)) {
    case keyboard_policy::terminal_named_by::active_window:
        return v.active;
    case keyboard_policy::terminal_named_by::its_only_window:
        return its_window;
    default:
        return 0;
    }
}

// The plot: the first window added since the command started, still
// there, whose process is one of the command's (of_the_command(pid): seen
// as one of its processes, in its process group, or carrying the mark in
// its environment, as gnuplot-qt's gnuplot_qt does once it has left the
// command's session); or, where KWin cannot tell a window's process
// (pid 0), the first such window added since, while the command's group
// has a process left (gnuplot_x11 stays in it). A window whose process is
// known and is not the command's is never the plot.
template <class OfTheCommand>
int plot_of(const view& v, OfTheCommand of_the_command, bool group_alive)
{
    bool first_without_pid = true;
    for (int i = 0; i < v.count; ++i) {
        const window& w = v.windows[i];
        if (w.there_at_start)
            continue;
        if (w.pid == 0) {
            if (first_without_pid && group_alive && !w.gone)
                return i + 1;
            first_without_pid = false;
        } else if (!w.gone && of_the_command(w.pid)) {
            return i + 1;
        }
    }
    return 0;
}

// The world the wait sees. The link gives, one call each:
//   pump(ms, view)   waits up to ms, applying what the script tells
//   activate(id)     asks the script to give window id the keyboard;
//                    false where the request could not be sent
// and the command:
//   ended(ms)        waits up to ms; whether the command has ended
//   note_children()  notes the children of its processes seen so far
//   of_the_command(pid), group_alive()
// The ancestors are this program's.
template <class Link, class Command, class Pid>
struct world {
    Link& link;
    Command& command;
    const Pid* ancestors;
    int ancestor_count;
    view& seen;
    unsigned long long waited_ms = 0;
    int terminal = 0;
    unsigned terminal_activations = 0;
    int plot_window = 0;

    int keyboard()
    {
        if (terminal == 0) {
            terminal = terminal_of(seen, ancestors, ancestor_count);
            if (terminal != 0)
                terminal_activations = seen.windows[terminal - 1].activations;
        }
        return terminal != 0 && !seen.windows[terminal - 1].gone ? terminal : 0;
    }
    unsigned long long elapsed_ms() const { return waited_ms; }
    // The script's news for a slice, then the command's state: the
    // command's end is seen at the slice's end.
    bool slice()
    {
        if (plot_window == 0)
            command.note_children();
        // The terminal is named from the window with the keyboard before
        // the plot takes it: looked for at the wait's start and after
        // each slice until then.
        keyboard();
        link.pump(keyboard_policy::plot_slice_ms, seen);
        keyboard();
        waited_ms += keyboard_policy::plot_slice_ms;
        return command.ended(0);
    }
    // Once found kept; up while KWin lists it (it lists a window as it
    // shows it).
    int plot()
    {
        if (plot_window == 0)
            plot_window = plot_of(
                seen, [this](long pid) { return command.of_the_command(pid); }, command.group_alive());
        return plot_window != 0 && !seen.windows[plot_window - 1].gone ? plot_window : 0;
    }
    // KWin gave a new plot the keyboard as it listed it (measured: within
    // 2 ms, Wayland or XWayland); at its strictest focus-stealing
    // prevention it does not give it an XWayland plot at all. A second.
    unsigned patience_ms() const { return 1000; }
    // Only the plot with the keyboard is a takeover: a moment of none
    // (KWin tells one between two windows) is the program's own state,
    // which has no window, and nothing to hand back.
    bool holds_keyboard(int plot_now) const { return plot_now != 0 && seen.active == plot_now; }
    bool keyboard_came_back()
    {
        if (terminal == 0)
            return false;
        const unsigned now = seen.windows[terminal - 1].activations;
        const bool came = now != terminal_activations;
        terminal_activations = now;
        return came;
    }
    // KWin's scripts can raise a window but not put one just below
    // another: no placement is asked, and the plot stays where KWin put it
    // (a window seen as nowhere overlaps none).
    bool lies_above(int, int) const { return false; }
    keyboard_policy::rectangle on_screen(int) const { return {0, 0, 0, 0}; }
    bool activate(int w) { return w != 0 && link.activate(seen.windows[w - 1].id); }
    bool place_behind(int, int) const { return false; }
    bool place_above(int, int) const { return false; }
    // The script sets KWin's active window at once, but the plot may take
    // it again before the next look (gnuplot activates its window again as
    // it starts to draw): what KWin did is read from its news, as on X.
    bool answers_are_final() const { return false; }
};

// The wait with the script loaded, and the script unloaded after it
// whatever the wait saw: link.unload() once, on the one way out.
template <class Link, class Command, class Pid>
void wait_with_script(Link& link, Command& command, const Pid* ancestors, int ancestor_count, view& seen)
{
    seen.waiting = true;
    world<Link, Command, Pid> w{link, command, ancestors, ancestor_count, seen};
    keyboard_policy::wait_for_plot<int>(w, [] {});
    link.unload();
}

} // namespace kwin_world

#endif
