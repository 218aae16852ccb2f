// Where the program cannot reach a desktop's window manager (a static build
// loads no X library), the wait is the command's alone.
#include "desktop/desktop_keyboard.h"

extern char** environ;

bool desktop_keyboard_begin()
{
    return false;
}

char** desktop_keyboard_environment()
{
    return environ;
}

void desktop_keyboard_wait(pid_t, bool (*)(unsigned)) {}
