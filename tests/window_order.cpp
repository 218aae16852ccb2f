// The Z order as Windows (or Wine) keeps it, read back with GetWindow,
// whatever has the keyboard; and a window to lie in it.
//   window_order third   shows a window titled "third window" over the
//                        top left of the screen, not activated, just behind
//                        the window of the console it was started in (at
//                        the bottom without one), and keeps it a minute
//   window_order list    prints the visible top-level windows, top first,
//                        one line each, tab-separated: class, title, the
//                        rectangle (left,top,right,bottom) and "maximized"
//                        or "-"
#include <windows.h>

#include <cstdio>
#include <cstring>

namespace {

int keep_a_window_below()
{
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "third_window";
    RegisterClassA(&c);
    const HWND w = CreateWindowExA(0, c.lpszClassName, "third window", WS_OVERLAPPEDWINDOW, 0, 0, 900, 700, nullptr,
                                   nullptr, c.hInstance, nullptr);
    if (w == nullptr)
        return 1;
    ShowWindow(w, SW_SHOWNOACTIVATE);
    const HWND console = GetConsoleWindow();
    const HWND below = console != nullptr ? console : HWND_BOTTOM;
    for (int tick = 0; tick < 600; ++tick) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        // Wine raises a window that it maps a moment after it was shown.
        if (tick <= 5)
            SetWindowPos(w, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        Sleep(100);
    }
    return 0;
}

int list_windows()
{
    for (HWND w = GetTopWindow(nullptr); w != nullptr; w = GetWindow(w, GW_HWNDNEXT)) {
        if (!IsWindowVisible(w))
            continue;
        char name[256] = "", title[256] = "";
        GetClassNameA(w, name, sizeof name);
        GetWindowTextA(w, title, sizeof title);
        RECT r{};
        GetWindowRect(w, &r);
        std::printf("%s\t%s\t%ld,%ld,%ld,%ld\t%s\n", name, title, r.left, r.top, r.right, r.bottom,
                    IsZoomed(w) ? "maximized" : "-");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "third") == 0)
        return keep_a_window_below();
    if (argc == 2 && std::strcmp(argv[1], "list") == 0)
        return list_windows();
    std::fprintf(stderr, "usage: window_order third|list\n");
    return 2;
}
