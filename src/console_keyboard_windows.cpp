// The keyboard and the plot window on Windows, by prevention first: the
// foreground is locked while the user is in the console, so gnuplot's
// activations (ShowWindow with SW_SHOWNORMAL as it makes its window, and
// BringWindowToTop on every plot) cannot take it; the hand-back is only the
// fallback for a lock that did not hold.
#include "console_keyboard_windows.h"

#include <cstdlib>

namespace {

// The console's keyboard window, found once before the command starts.
HWND keyboard = nullptr;
bool locked = false;
// Whether Windows has refused a hand-back: then none is tried again.
bool hand_back_refused = false;

void let_the_foreground_go()
{
    if (locked)
        LockSetForegroundWindow(LSFW_UNLOCK);
    locked = false;
}

bool same_process(HWND a, HWND b)
{
    DWORD pa = 0, pb = 0;
    GetWindowThreadProcessId(a, &pa);
    GetWindowThreadProcessId(b, &pb);
    return pa != 0 && pa == pb;
}

// Whether top-level window a lies above b in the Z order.
bool in_front_of(HWND a, HWND b)
{
    for (HWND w = GetWindow(a, GW_HWNDNEXT); w != nullptr; w = GetWindow(w, GW_HWNDNEXT))
        if (w == b)
            return true;
    return false;
}

bool overlapping(HWND a, HWND b)
{
    RECT ra, rb, common;
    return GetWindowRect(a, &ra) && GetWindowRect(b, &rb) && IntersectRect(&common, &ra, &rb);
}

} // namespace

HWND keyboard_window_of(HWND console, HWND foreground_at_start)
{
    if (console == nullptr)
        return nullptr;  // no console: no keyboard of this program's to keep
    // GA_ROOTOWNER walks up parents and owners: the terminal's window for
    // Windows Terminal's pseudo console window, the console window itself
    // under conhost.
    const HWND root = GetAncestor(console, GA_ROOTOWNER);
    const HWND window = root != nullptr ? root : console;
    return IsWindowVisible(window) ? window : foreground_at_start;
}

// LockSetForegroundWindow(LSFW_LOCK) "disables calls to SetForegroundWindow"
// by other processes; "the foreground process can call" it, which this
// program is while its console has the focus (the console host grants its
// clients the foreground then, and withdraws it when the console loses the
// focus). The system lifts the lock itself when the user presses Alt or
// clicks another window, so a click on the plot still brings it forward.
void keep_keyboard_with_console()
{
    const HWND foreground = GetForegroundWindow();
    keyboard = keyboard_window_of(GetConsoleWindow(), foreground);
    if (keyboard == nullptr || foreground != keyboard)
        return;  // the user is elsewhere: nothing to keep
    if (LockSetForegroundWindow(LSFW_LOCK)) {
        locked = true;
        std::atexit(let_the_foreground_go);  // exit() and main's return alike
    }
}

bool keep_plot_behind_console(HWND plot)
{
    if (keyboard == nullptr || plot == nullptr)
        return false;
    bool moved = false;
    // A plot seen in the foreground after a hand-back has taken it again
    // (gnuplot activates its window as it makes it and as it draws): each
    // takeover is answered once. SetForegroundWindow succeeds only for a
    // process Windows allows it (the foreground process, one it started,
    // the one that received the last input event); a refusal flashes the
    // taskbar, and asking again would only flash it again.
    const HWND foreground = GetForegroundWindow();
    if (!hand_back_refused && foreground != nullptr && same_process(foreground, plot)) {
        moved = true;
        hand_back_refused = !SetForegroundWindow(keyboard);
    }
    // Where the plot covers the console, it goes behind it, where gnuplot
    // put it and as large: SWP_NOACTIVATE leaves the keyboard where it is.
    if (in_front_of(plot, keyboard) && overlapping(plot, keyboard)) {
        SetWindowPos(plot, keyboard, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
        moved = true;
    }
    return moved;
}
