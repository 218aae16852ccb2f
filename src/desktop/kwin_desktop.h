// KWin on the session bus as the keyboard wait sees it and asks it: a
// script of the program's own, loaded into KWin for the wait, tells of its
// windows and activates the one asked for. libdbus-1 is loaded at run
// time, so that the program needs no D-Bus library to start.
#ifndef NIBUNHOU_KWIN_DESKTOP_H
#define NIBUNHOU_KWIN_DESKTOP_H

#include "desktop/kwin_world.h"

namespace kwin_desktop {

// Where libdbus-1 loads, the session bus answers and KWin has its name
// there: loads and starts the script, and applies what it tells until it
// is ready (the windows there, and the active one). False, with nothing
// held and nothing loaded, otherwise.
bool open(kwin_world::view& seen);
// Waits up to ms for the script's news, applying it.
void pump(unsigned ms, kwin_world::view& seen);
// Asks the script to give window id the keyboard.
bool activate(const char* id);
// Unloads the script and lets the bus go.
void close();

} // namespace kwin_desktop

#endif
