// The X server as the desktop's keyboard wait sees it and asks it, one
// call each. libX11 is loaded at run time, so that the program needs no X
// library to start; what is asked of the window manager follows the EWMH
// (the freedesktop.org window manager hints), as pagers ask it. Windows
// that have gone while they were looked at read as none.
#ifndef NIBUNHOU_X_DESKTOP_H
#define NIBUNHOU_X_DESKTOP_H

#include <X11/Xlib.h>
#include <sys/types.h>

#include "keyboard/keyboard_policy.h"

namespace x_desktop {

// Connects to the display's server where libX11 loads and a window manager
// that follows the EWMH runs there; false, with nothing held, otherwise.
bool open(const char* display_name);
void close();

// The window a decimal id names, where it is there; else None.
Window existing_window(const char* id);
// The process of the client that w belongs to (w, or the nearest window
// above it up to the window manager's client, that names one with
// _NET_WM_PID), where it runs on this machine; else 0.
pid_t local_process_of(Window w);
Window active_window();
// The window manager's client that w lies in (w itself, or the client
// holding it, as xterm's WINDOWID lies in its shell window); else None.
Window managed_window_of(Window w);
// The window manager's clients, up to capacity; the count.
int clients(Window* windows, int capacity);

bool viewable(Window w);
// Where w's frame lies on the screen: the window manager's frame around
// it (w itself where the manager draws none), as the user sees it.
keyboard_policy::rectangle on_screen(Window w);
// By the X server's own stacking of the frames: a window manager's
// _NET_CLIENT_LIST_STACKING may lag behind it (icewm's after a raise by
// activation) or not follow it at all (fluxbox's lists the order the
// windows came in).
bool lies_above(Window a, Window b);

// From now on w is told of each time it gets the keyboard: whether it has
// since the last ask.
void watch_keyboard_of(Window w);
bool keyboard_came_to(Window w);

// Requests to the window manager, which it may ignore: w given the
// keyboard; lower put just below upper in the stacking, nothing else.
void activate(Window w);
void restack_below(Window lower, Window upper);

} // namespace x_desktop

#endif
