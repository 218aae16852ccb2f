// The plotting command's stand-in for Windows builds (standin_plotter.sh is
// the POSIX one, with the same modes), copied in as pgnuplot.exe or
// gnuplot.exe: records its arguments, every byte it reads and how many
// processes share its console in the current folder, under its own name
// (pgnuplot_args, pgnuplot_input, pgnuplot_console, then pgnuplot_done).
// PLOT_STANDIN changes it:
//   deaf      exits at once without reading
//   late      reads, and ends a second later
//   linger    reads, notes its process id, then stays for a minute, as
//             gnuplot for Windows does while its window is open
//   stubborn  notes its process id and stays for a minute without reading
// and, as gnuplot for Windows treats its window, where there is a desktop:
//   window    reads, then shows a window with SW_SHOWNORMAL and raises it
//             with BringWindowToTop, again 0.2 s later, and stays
//   window_late      the same, six seconds after its input: after the
//                    program's wait, once the first prompt is up
//   window_elsewhere starts itself again as "window" and ends, as gnuplot's
//                    qt terminal hands its window to gnuplot_qt
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::string own_name(const char* path)
{
    std::string name = path;
    const std::size_t slash = name.find_last_of("\\/:");
    if (slash != std::string::npos)
        name = name.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// A window as gnuplot's windows terminal shows it: activated as it is made,
// raised on the plot, raised again as it draws (within the program's
// settle time, as gnuplot's drawing is); then it stays a minute.
void show_window_as_gnuplot_does(DWORD delay_ms)
{
    Sleep(delay_ms);
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "standin_plot";
    RegisterClassA(&c);
    const HWND w = CreateWindowExA(0, c.lpszClassName, "stand-in plot", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480,
                                   nullptr, nullptr, c.hInstance, nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    BringWindowToTop(w);
    for (int tick = 0; tick < 600; ++tick) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&m);
        if (tick == 2)
            BringWindowToTop(w);
        Sleep(100);
    }
}

void note_process_id(const std::string& name)
{
    if (std::FILE* pid = std::fopen((name + "_pid").c_str(), "wb")) {
        std::fprintf(pid, "%lu\n", static_cast<unsigned long>(GetCurrentProcessId()));
        std::fclose(pid);
    }
}

} // namespace

int main(int argc, char** argv)
{
    const char* mode = std::getenv("PLOT_STANDIN");
    const std::string standin = mode != nullptr ? mode : "";
    if (standin == "deaf")
        return 0;
    if (standin == "window_shown_elsewhere") {
        show_window_as_gnuplot_does(0);
        return 0;
    }
    const std::string name = own_name(argv[0]);
    if (standin == "stubborn") {
        note_process_id(name);
        Sleep(60000);
        return 0;
    }
    // Untranslated, so that the record shows what the pipe delivered.
    _setmode(_fileno(stdin), _O_BINARY);
    if (std::FILE* args = std::fopen((name + "_args").c_str(), "wb")) {
        std::fprintf(args, "%d\n", argc - 1);
        for (int i = 1; i < argc; ++i)
            std::fprintf(args, "%s\n", argv[i]);
        std::fclose(args);
    }
    if (std::FILE* input = std::fopen((name + "_input").c_str(), "wb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
            std::fwrite(buffer, 1, n, input);
        std::fclose(input);
    }
    // Written last, so that a test can tell when the records are complete:
    // the program need not wait for a plotter's end, only for its input to
    // be taken.
    // How many processes share its console: its own and cmd.exe's, unless
    // it was started in the program's console.
    if (std::FILE* console = std::fopen((name + "_console").c_str(), "wb")) {
        DWORD processes[16];
        std::fprintf(console, "%lu\n", static_cast<unsigned long>(GetConsoleProcessList(processes, 16)));
        std::fclose(console);
    }
    if (standin == "late")
        Sleep(1000);
    if (std::FILE* done = std::fopen((name + "_done").c_str(), "wb"))
        std::fclose(done);
    if (standin == "linger") {
        note_process_id(name);
        Sleep(60000);
    }
    if (standin == "window" || standin == "window_late")
        show_window_as_gnuplot_does(standin == "window" ? 0 : 6000);
    if (standin == "window_elsewhere") {
        // The second process gets no input of its own and reads nothing.
        SetEnvironmentVariableA("PLOT_STANDIN", "window_shown_elsewhere");
        std::string line = "\"" + std::string(argv[0]) + "\"";
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        PROCESS_INFORMATION info{};
        if (CreateProcessA(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) {
            CloseHandle(info.hThread);
            CloseHandle(info.hProcess);
        }
    }
    return 0;
}
