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

// The Win32 world's calls for the wait for the plot (keyboard_policy.h's
// loop), one each. The console's keyboard window, found before the command
// started, or null.
HWND console_keyboard_window();
// Whether a window of the plot's process has the foreground.
bool plot_process_in_front(HWND plot);
bool plot_lies_above_console(HWND plot);
bool plot_overlaps_console(HWND plot);
// SetForegroundWindow for the console's keyboard window; false if refused.
bool give_console_the_foreground();
// The plot just behind the console's keyboard window, and nothing else.
void put_plot_behind_console(HWND plot);

#endif
