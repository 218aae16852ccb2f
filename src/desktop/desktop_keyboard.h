// The keyboard on a Linux desktop: a window manager gives a new window the
// keyboard as it maps, so the plot would take what the user types next.
// Where the program runs under X in a terminal whose window it can name
// with certainty, the terminal is given the keyboard back once the plot is
// up. Used by the POSIX command pipe.
#ifndef NIBUNHOU_DESKTOP_KEYBOARD_H
#define NIBUNHOU_DESKTOP_KEYBOARD_H

#include <sys/types.h>

// Before the plotting command starts: names the terminal's window (from
// WINDOWID, or the active window where it belongs to one of this program's
// ancestors); under KDE's Wayland compositor, where no X terminal is
// named, through KWin (kwin_keyboard.h). False, with nothing held, where
// there is no X display or KWin, no X or D-Bus library, no window manager,
// or no terminal that can be named so (tmux, screen, ssh): then the wait
// is the command's alone.
bool desktop_keyboard_begin();

// The environment for the plotting command: this program's, and once
// desktop_keyboard_begin() has named the terminal, a mark by which the
// plot's processes are told, however they leave the command's session
// (gnuplot-qt's gnuplot_qt starts a session of its own).
char** desktop_keyboard_environment();

// Waits for the plot of the command whose session is session (its pid),
// at most 5 s from now, keeping the keyboard with the terminal; ended()
// waits one slice and says whether the command itself has ended (the
// processes it left in its group are this layer's to look for). Lets the
// display go.
void desktop_keyboard_wait(pid_t session, bool (*ended)(unsigned slice_ms));

#endif
