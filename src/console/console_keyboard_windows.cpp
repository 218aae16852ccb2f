// The keyboard and the plot window on Windows, by prevention first: the
// foreground is locked while the user is in the console, so that other
// processes' SetForegroundWindow calls cannot take it; the hand-back is
// the fallback for what the lock does not cover. This file looks at the
// windows and makes the calls; keyboard_policy.h decides.
#include "console/console_keyboard_windows.h"

#include <cstdlib>

#include "keyboard/keyboard_policy.h"

static_assert(keyboard_policy::no_size == SWP_NOSIZE && keyboard_policy::no_move == SWP_NOMOVE
                  && keyboard_policy::no_activate == SWP_NOACTIVATE
                  && keyboard_policy::no_owner_z_order == SWP_NOOWNERZORDER
                  && keyboard_policy::async_window_pos == SWP_ASYNCWINDOWPOS,
              "the placement's flags have the values windows.h gives them");

namespace {

HWND foreground_at_start = nullptr;
bool of_its_own = false;

void let_the_foreground_go()
{
    LockSetForegroundWindow(LSFW_UNLOCK);
}

// Ctrl+C, Ctrl+Break and the console's close button end the process
// through the default handling, which calls ExitProcess: no atexit
// function runs there. So the lock is let go here, on the thread the
// system starts for the event, and the event is handed on (FALSE) to the
// default handling, which ends the process as before. (Logoff and
// shutdown are not sent to a console program that has loaded user32.dll,
// as this one has: the session's end lifts every lock.)
BOOL WINAPI let_go_on_control_event(DWORD)
{
    let_the_foreground_go();
    return FALSE;
}

HWND window_below(HWND w)
{
    return GetWindow(w, GW_HWNDNEXT);
}

} // namespace

HWND keyboard_window_of(HWND console, HWND fallback)
{
    if (console == nullptr)
        return nullptr;  // no console: no keyboard of this program's to keep
    // GA_ROOTOWNER walks up parents and owners: the terminal's window for
    // Windows Terminal's pseudo console window (which the terminal makes
    // the owner, by its own pull requests, not by the API's pages), the
    // console window itself under conhost.
    const HWND root = GetAncestor(console, GA_ROOTOWNER);
    const HWND window = root != nullptr ? root : console;
    return IsWindowVisible(window) ? window : fallback;
}

void note_console_at_start()
{
    foreground_at_start = GetForegroundWindow();
    DWORD ids[2];
    of_its_own = keyboard_policy::console_of_its_own(GetConsoleProcessList(ids, 2));
}

bool console_of_its_own()
{
    return of_its_own;
}

HWND console_keyboard_window()
{
    return keyboard_window_of(GetConsoleWindow(), of_its_own ? nullptr : foreground_at_start);
}

bool is_foreground(HWND w)
{
    return w != nullptr && GetForegroundWindow() == w;
}

bool foreground_is_process_of(HWND w)
{
    const HWND foreground = GetForegroundWindow();
    DWORD in_front = 0, of_w = 0;
    if (foreground == nullptr)
        return false;
    GetWindowThreadProcessId(foreground, &in_front);
    GetWindowThreadProcessId(w, &of_w);
    return in_front != 0 && in_front == of_w;
}

bool window_lies_above(HWND a, HWND b)
{
    return keyboard_policy::lies_above(a, b, window_below);
}

keyboard_policy::rectangle window_rectangle(HWND w)
{
    RECT r{};
    if (!GetWindowRect(w, &r))
        return {0, 0, 0, 0};
    return {r.left, r.top, r.right, r.bottom};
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
// by the control handler; after a refused lock there is nothing to let go.
bool lock_foreground_until_exit()
{
    if (!LockSetForegroundWindow(LSFW_LOCK))
        return false;
    std::atexit(let_the_foreground_go);
    SetConsoleCtrlHandler(let_go_on_control_event, TRUE);
    return true;
}

// Windows lets SetForegroundWindow succeed only for a process it allows
// (the foreground process, one it started, the one that received the last
// input event, among others) and flashes the taskbar on a refusal.
bool hand_foreground_to(HWND w)
{
    return SetForegroundWindow(w) != FALSE;
}

// Where gnuplot put it and as large, without activation and without
// waiting on the plot's thread.
bool place_just_behind(HWND plot, HWND w)
{
    return SetWindowPos(plot, w, 0, 0, 0, 0, keyboard_policy::placement_flags) != FALSE;
}

// Just above w, without activation: behind the window that lies just above
// w (hWndInsertAfter is "the window to precede the positioned window in
// the Z order"), or at the top (HWND_TOP) where none does, or where that
// one is a topmost window, which the plot is not to join.
bool place_just_above(HWND plot, HWND w)
{
    HWND over = GetWindow(w, GW_HWNDPREV);
    if (over == plot)
        return true;
    if (over != nullptr && (GetWindowLongPtrW(over, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0)
        over = nullptr;  // a topmost window: the plot would become one
    return SetWindowPos(plot, over != nullptr ? over : HWND_TOP, 0, 0, 0, 0, keyboard_policy::placement_flags)
           != FALSE;
}
