// The keyboard and the plot window on Windows: what the wait for the plot
// sees and does, one call each, for command_pipe_windows.cpp's world. What
// is decided is keyboard_policy.h's; the rules relied on are Microsoft's,
// named where they are used.
#ifndef NIBUNHOU_CONSOLE_KEYBOARD_WINDOWS_H
#define NIBUNHOU_CONSOLE_KEYBOARD_WINDOWS_H

#include <windows.h>

#include "keyboard/keyboard_policy.h"

// The window the user types into for this console: the console's own
// window under conhost; under Windows Terminal, whose console window is an
// invisible popup owned by the terminal's window, that owner. Where the
// console window shows nothing and has no owner (an older terminal, or a
// terminal not up yet), fallback. Null without a console.
HWND keyboard_window_of(HWND console, HWND fallback);

// Notes, before the plotting command starts, the foreground window and
// whether the console was made for this program alone.
void note_console_at_start();
bool console_of_its_own();
// keyboard_window_of this console; in a console of its own, whose user was
// in no window of it before, null until its window shows.
HWND console_keyboard_window();

bool is_foreground(HWND w);
// Whether the foreground window is one of w's process.
bool foreground_is_process_of(HWND w);
bool window_lies_above(HWND a, HWND b);
// Where w lies on the screen (all zero where it cannot be told).
keyboard_policy::rectangle window_rectangle(HWND w);

// Stops other programs from taking the foreground until this program ends
// (by exit, by main's return, or by a console event); false if Windows
// refused.
bool lock_foreground_until_exit();
// False if Windows refused.
bool hand_foreground_to(HWND w);
// Put plot just behind w, or just above it, and nothing else; false if
// refused.
bool place_just_behind(HWND plot, HWND w);
bool place_just_above(HWND plot, HWND w);

#endif
