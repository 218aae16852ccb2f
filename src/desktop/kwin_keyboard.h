// The keyboard under KDE's Wayland compositor: where KWin answers on the
// session bus, a script of the program's own is loaded into it for the
// wait for the plot, and the terminal (a KWin window of one of this
// program's ancestors) is given the keyboard back once the plot has taken
// it, as on X. Used by desktop_keyboard_x11.cpp's begin and wait.
#ifndef NIBUNHOU_KWIN_KEYBOARD_H
#define NIBUNHOU_KWIN_KEYBOARD_H

#include <sys/types.h>

namespace kwin_keyboard {

// Before the command starts: true, with the script loaded, where KWin
// answers and some window of KWin's belongs to one of the ancestors (the
// terminal is then named by the keyboard, at once or in a later slice of
// the wait); false, with nothing loaded or held, otherwise.
bool begin(const pid_t* ancestors, int count);
// The wait for the plot of the command whose session is session, the plot
// told also by mark in its processes' environment; the script unloaded
// after it.
void wait(pid_t session, bool (*ended)(unsigned slice_ms), const char* mark);

} // namespace kwin_keyboard

#endif
