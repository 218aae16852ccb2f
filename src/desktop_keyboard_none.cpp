// Where the program cannot reach a desktop's window manager (a static build
// loads no X library), the wait is the command's alone.
#include "desktop_keyboard.h"

bool desktop_keyboard_begin()
{
    return false;
}

void desktop_keyboard_wait(pid_t, bool (*)(unsigned)) {}
