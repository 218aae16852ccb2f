// The keyboard and the plot window on Windows, by prevention first: the
// foreground is locked while the user is in the console, so that other
// processes' SetForegroundWindow calls cannot take it; the hand-back is
// the fallback for what the lock does not cover. What is decided is
// keyboard_policy.h's; this file looks at the windows and makes the calls.
#include "console_keyboard_windows.h"

#include <cstdlib>

#include "keyboard_policy.h"

static_assert(keyboard_policy::no_size == SWP_NOSIZE && keyboard_policy::no_move == SWP_NOMOVE
                  && keyboard_policy::no_activate == SWP_NOACTIVATE
                  && keyboard_policy::no_owner_z_order == SWP_NOOWNERZORDER
                  && keyboard_policy::async_window_pos == SWP_ASYNCWINDOWPOS,
              "the placement's flags have the values windows.h gives them");

namespace {

// The console's keyboard window, found once before the command starts.
HWND keyboard = nullptr;
// Whether Windows has refused a hand-back: then none is tried again.
bool hand_back_refused = false;

void let_the_foreground_go()
{
    LockSetForegroundWindow(LSFW_UNLOCK);
}

// Ctrl+C, Ctrl+Break, the console's close button, logoff and shutdown end
// the process through the default handling, which calls ExitProcess: no
// atexit function runs there. So the lock is let go here, on the thread
// the system starts for the event, and the event is handed on (FALSE) to
// the default handling, which ends the process as before.
BOOL WINAPI let_go_on_control_event(DWORD)
{
    let_the_foreground_go();
    return FALSE;
}

unsigned processes_in_console()
{
    DWORD ids[2];
    return GetConsoleProcessList(ids, 2);
}

// The foreground window once a console made for this program alone has had
// its moment to come forward; at once in a console in use.
HWND foreground_once_console_is_up()
{
    HWND foreground = GetForegroundWindow();
    if (!keyboard_policy::wait_for_console(processes_in_console()))
        return foreground;
    for (unsigned waited = 0; foreground != keyboard && waited < keyboard_policy::console_wait_ms;
         waited += keyboard_policy::console_slice_ms) {
        Sleep(keyboard_policy::console_slice_ms);
        foreground = GetForegroundWindow();
    }
    return foreground;
}

bool same_process(HWND a, HWND b)
{
    DWORD pa = 0, pb = 0;
    GetWindowThreadProcessId(a, &pa);
    GetWindowThreadProcessId(b, &pb);
    return pa != 0 && pa == pb;
}

HWND window_below(HWND w)
{
    return GetWindow(w, GW_HWNDNEXT);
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

// LockSetForegroundWindow: "The foreground process can call the
// LockSetForegroundWindow function to disable calls to the
// SetForegroundWindow function"; the system lifts the lock itself when the
// user presses Alt or clicks another window, so a click on the plot still
// brings it forward. That this program is the foreground process while its
// console has the focus is the console host's doing (conhost and Windows
// Terminal grant their clients the foreground then, and withdraw it when
// the console loses the focus), not a rule of the API's pages. Microsoft
// documents no release of the lock when its process ends, so every way
// out lets it go: exit() and main's return by atexit, the console's events
// by the control handler.
void keep_keyboard_with_console()
{
    keyboard = keyboard_window_of(GetConsoleWindow(), GetForegroundWindow());
    const HWND foreground = keyboard != nullptr ? foreground_once_console_is_up() : nullptr;
    if (!keyboard_policy::lock_foreground(keyboard != nullptr, foreground == keyboard))
        return;  // the user is elsewhere: nothing to keep
    if (LockSetForegroundWindow(LSFW_LOCK)) {
        std::atexit(let_the_foreground_go);
        SetConsoleCtrlHandler(let_go_on_control_event, TRUE);
    }
}

bool keep_plot_behind_console(HWND plot)
{
    if (keyboard == nullptr || plot == nullptr)
        return false;
    bool moved = false;
    // A plot seen in the foreground after a hand-back has taken it again
    // (gnuplot activates its window as it makes it and as it draws). Windows
    // lets SetForegroundWindow succeed only for a process it allows (the
    // foreground process, one it started, the one that received the last
    // input event, among others) and flashes the taskbar on a refusal.
    const HWND foreground = GetForegroundWindow();
    if (keyboard_policy::hand_back(foreground != nullptr && same_process(foreground, plot), hand_back_refused)) {
        moved = true;
        hand_back_refused = !SetForegroundWindow(keyboard);
    }
    // Where the plot covers the console, it goes behind it, where gnuplot
    // put it and as large, without activation and without waiting on the
    // plot's thread.
    if (keyboard_policy::put_behind(keyboard_policy::lies_above(plot, keyboard, window_below),
                                   overlapping(plot, keyboard))) {
        SetWindowPos(plot, keyboard, 0, 0, 0, 0, keyboard_policy::placement_flags);
        moved = true;
    }
    return moved;
}
