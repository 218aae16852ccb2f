// The console's keyboard window, as the Windows program chooses it: the
// console's own window under conhost, the owner of Windows Terminal's
// invisible pseudo console window, and the window that had the foreground
// where the console window shows nothing and has no owner.
#include <windows.h>

#include <gtest/gtest.h>

#include "console/console_keyboard_windows.h"

namespace {

struct window_class {
    const char* name;
    window_class(const char* class_name) : name(class_name)
    {
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = class_name;
        RegisterClassA(&c);
    }
};

HWND make_window(const window_class& c, DWORD style, HWND owner)
{
    return CreateWindowExA(0, c.name, "", style, 0, 0, 200, 100, owner, nullptr, GetModuleHandleA(nullptr), nullptr);
}

TEST(ConsoleKeyboard, TheWindowTheUserTypesInto)
{
    const window_class console_class("ConsoleWindowClass"), pseudo_class("PseudoConsoleWindow"),
        terminal_class("CASCADIA_HOSTING_WINDOW_CLASS");
    const HWND conhost_console = make_window(console_class, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    const HWND terminal = make_window(terminal_class, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    const HWND owned_pseudo = make_window(pseudo_class, WS_POPUP, terminal);
    const HWND unowned_pseudo = make_window(pseudo_class, WS_POPUP, nullptr);
    const HWND other = make_window(terminal_class, WS_OVERLAPPEDWINDOW | WS_VISIBLE, nullptr);
    ASSERT_TRUE(conhost_console && terminal && owned_pseudo && unowned_pseudo && other)
        << conhost_console << " " << terminal << " " << owned_pseudo << " " << unowned_pseudo << " " << other << " error " << GetLastError();
    ASSERT_FALSE(IsWindowVisible(owned_pseudo));

    EXPECT_EQ(keyboard_window_of(conhost_console, other), conhost_console) << "a plain console";
    EXPECT_EQ(keyboard_window_of(owned_pseudo, other), terminal) << "Windows Terminal's owned popup";
    EXPECT_EQ(keyboard_window_of(unowned_pseudo, terminal), terminal) << "an unowned popup";
    EXPECT_EQ(keyboard_window_of(nullptr, terminal), nullptr) << "no console window";

    for (HWND w : {other, unowned_pseudo, owned_pseudo, terminal, conhost_console})
        DestroyWindow(w);
}

} // namespace
