// The keyboard and the plot window on Windows: the console keeps the
// keyboard while gnuplot's window comes up beside it. Used by the command
// pipe; the rules relied on are Microsoft's, named where they are used.
#ifndef NIBUNHOU_CONSOLE_KEYBOARD_WINDOWS_H
#define NIBUNHOU_CONSOLE_KEYBOARD_WINDOWS_H

#include <windows.h>

// The window the user types into for this console: the console's own
// window under conhost; under Windows Terminal, whose console window is an
// invisible popup owned by the terminal's window, that owner. Where the
// console window shows nothing and has no owner (an older terminal), the
// window that had the foreground when the program started. Null without a
// console.
HWND keyboard_window_of(HWND console, HWND foreground_at_start);

// Before the plotting command starts. Where the user is in the console (its
// keyboard window has the foreground; a console made for this program alone
// is given a moment to come forward), stops other programs from taking the
// foreground until this program ends: by exit, by main's return, or by a
// console event (Ctrl+C, Ctrl+Break, the close button, logoff, shutdown).
// A crash leaves the lock to Windows, which lifts it on Alt or a click.
void keep_keyboard_with_console();

// While the command pipe waits for the plot; plot is a window the plotting
// command shows. Puts the plot behind the console, without activating it,
// where it has come in front of it; and where the plot has nonetheless
// taken the foreground, hands it back once for that takeover, and never
// again after a refusal. True when it had to do either: the plot is not
// settled yet.
bool keep_plot_behind_console(HWND plot);

#endif
