// The command pipe on Windows: cmd.exe /c COMMAND with a text-mode pipe to
// its standard input, as _popen makes it, but with output of its own and a
// wait that ends once the plot is up. What the plot window may do to the
// keyboard is console_keyboard_windows.cpp's affair.
#include "plot/command_pipe.h"

#include "console/console_keyboard_windows.h"
#include "keyboard/keyboard_policy.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <cstdlib>
#include <string>

namespace {

// What the one open pipe needs at its close.
struct started_command {
    HANDLE process = nullptr;   // cmd.exe
    DWORD process_id = 0;
    HANDLE reader = nullptr;    // this process's own view of the pipe's far end
    HANDLE messages = nullptr;  // the read end of the command's output and error
};
started_command current;

void close_handle(HANDLE& h)
{
    if (h != nullptr && h != INVALID_HANDLE_VALUE)
        CloseHandle(h);
    h = nullptr;
}

// bInheritHandles hands every inheritable handle to the child, not only
// those of STARTUPINFO: this program's standard handles are kept back, or
// gnuplot would hold a redirected output file, or a reader's pipe, open
// for as long as its window lives.
struct held_back_handles {
    HANDLE handles[3] = {};
    bool was_inheritable[3] = {};
};

held_back_handles hold_back_standard_handles()
{
    held_back_handles held;
    const DWORD which[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int i = 0; i < 3; ++i) {
        const HANDLE h = GetStdHandle(which[i]);
        DWORD flags = 0;
        held.handles[i] = h;
        held.was_inheritable[i] = h != nullptr && h != INVALID_HANDLE_VALUE && GetHandleInformation(h, &flags)
                                  && (flags & HANDLE_FLAG_INHERIT) != 0
                                  && SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }
    return held;
}

void restore_standard_handles(const held_back_handles& held)
{
    for (int i = 0; i < 3; ++i)
        if (held.was_inheritable[i])
            SetHandleInformation(held.handles[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
}

std::string interpreter()
{
    const char* comspec = std::getenv("COMSPEC");
    return comspec != nullptr && *comspec != '\0' ? comspec : "cmd.exe";
}

// Starts cmd.exe with the read end as its standard input, and output and
// error into a pipe of this program's, which it hands on to its own
// standard error while it waits and closes afterwards.
//
// CREATE_NO_WINDOW gives cmd.exe (and gnuplot after it) a console of its
// own that is never shown: a gnuplot attached to this program's console
// would keep that window open after the program ends and die with it when
// the user closes it. (A show state in STARTUPINFO would reach cmd.exe
// only: cmd.exe starts what it runs with STARTUPINFO of its own.)
bool start(const char* command, HANDLE input, HANDLE messages)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = messages;
    startup.hStdError = messages;
    std::string line = "\"" + interpreter() + "\" /c " + command;
    PROCESS_INFORMATION info{};
    const held_back_handles held = hold_back_standard_handles();
    const BOOL ok = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &info);
    restore_standard_handles(held);
    if (!ok)
        return false;
    CloseHandle(info.hThread);
    current.process = info.hProcess;
    current.process_id = info.dwProcessId;
    return true;
}

// Once this program's end is closed, an emptied pipe reports itself broken.
bool input_taken()
{
    DWORD waiting = 0;
    if (!PeekNamedPipe(current.reader, nullptr, 0, nullptr, &waiting, nullptr))
        return GetLastError() == ERROR_BROKEN_PIPE;
    return waiting == 0;
}

// Copies what the command has written so far to this program's standard
// error, as it came (cmd.exe writes its own CR LF).
void hand_on_messages()
{
    char buffer[512];
    DWORD waiting = 0, got = 0, written = 0;
    while (PeekNamedPipe(current.messages, nullptr, 0, nullptr, &waiting, nullptr) && waiting > 0
           && ReadFile(current.messages, buffer, sizeof buffer, &got, nullptr) && got > 0)
        WriteFile(GetStdHandle(STD_ERROR_HANDLE), buffer, got, &written, nullptr);
}

struct window_search {
    HANDLE snapshot;
    HWND found;  // a visible window of the command's, or null
};

// The parent of pid in the snapshot, or 0.
DWORD parent_in(HANDLE snapshot, DWORD pid)
{
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry))
        if (entry.th32ProcessID == pid)
            return entry.th32ParentProcessID;
    return 0;
}

BOOL CALLBACK note_command_window(HWND window, LPARAM search_address)
{
    window_search& search = *reinterpret_cast<window_search*>(search_address);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    const auto parent = [&search](DWORD child) { return parent_in(search.snapshot, child); };
    const auto of_the_command = [&] { return keyboard_policy::descends_from(pid, current.process_id, parent); };
    if (keyboard_policy::is_plot(IsWindowVisible(window) != FALSE, of_the_command))
        search.found = window;
    return search.found == nullptr ? TRUE : FALSE;
}

// A visible top-level window of the command's processes, or null: hidden
// ones (a console's, a message window) are no plot.
HWND plot_window()
{
    window_search search{CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0), nullptr};
    if (search.snapshot == INVALID_HANDLE_VALUE)
        return nullptr;
    EnumWindows(note_command_window, reinterpret_cast<LPARAM>(&search));
    CloseHandle(search.snapshot);
    return search.found;
}

// The world the wait for the plot sees (keyboard_policy::wait_for_plot):
// the command through its process and pipes, the windows through
// console_keyboard_windows.cpp's calls.
struct win32_world {
    ULONGLONG started = GetTickCount64();
    bool ended = false;

    HWND keyboard() const { return console_keyboard_window(); }
    unsigned long long elapsed_ms() const { return GetTickCount64() - started; }
    bool slice()
    {
        ended = WaitForSingleObject(current.process, keyboard_policy::plot_slice_ms) != WAIT_TIMEOUT;
        hand_on_messages();
        return ended;
    }
    // The plot does not take the foreground where it is locked: it is
    // settled once it has stayed put.
    unsigned patience_ms() const { return 0; }
    // gnuplot for Windows lives as long as its window: a command that has
    // ended shows none. One that has not yet taken its input shows none of
    // the plot's.
    HWND plot() const { return !ended && input_taken() ? plot_window() : nullptr; }
    bool holds_keyboard(HWND plot_now) const { return foreground_is_process_of(plot_now); }
    // SetForegroundWindow answers each hand-back: one granted ends its
    // episode already.
    bool keyboard_came_back() const { return false; }
    bool lies_above(HWND a, HWND b) const { return window_lies_above(a, b); }
    keyboard_policy::rectangle on_screen(HWND w) const { return window_rectangle(w); }
    bool activate(HWND w) const { return hand_foreground_to(w); }
    bool place_behind(HWND plot_now, HWND w) const { return place_just_behind(plot_now, w); }
    bool place_above(HWND plot_now, HWND w) const { return place_just_above(plot_now, w); }
    bool answers_are_final() const { return true; }
    bool console_of_its_own() const { return ::console_of_its_own(); }
    bool in_front(HWND w) const { return is_foreground(w); }
    bool lock() const { return lock_foreground_until_exit(); }
};

keyboard_policy::lock_state console_lock;

// gnuplot for Windows stays alive while its plot window is open, so waiting
// for the command to end would hold the first prompt until the user closes
// the plot. The wait ends when the command has ended (pgnuplot, a stand-in,
// or a command that cmd.exe cannot find), or once it has taken its input,
// shows its window and that window has stayed behind the console for the
// settle time, or at the bound: a plotter that never reads, or reads and
// stays without a window, is then left running.
void wait_for_plot()
{
    win32_world world;
    keyboard_policy::wait_for_plot<HWND>(world, [&world] { keyboard_policy::look_at_console<HWND>(world, console_lock); });
    hand_on_messages();
}

} // namespace

std::FILE* command_pipe_open(const char* command)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return nullptr;
    HANDLE messages_write = nullptr;
    if (!CreatePipe(&current.messages, &messages_write, &inherit, 0)) {
        CloseHandle(read_end);
        CloseHandle(write_end);
        current.messages = nullptr;
        return nullptr;
    }
    // Only the read end and the messages' write end go to the command; this
    // program keeps a copy of the read end, which does not hold off the
    // command's end of input, to see whether the bytes have been taken.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    SetHandleInformation(current.messages, HANDLE_FLAG_INHERIT, 0);
    const bool copied = DuplicateHandle(GetCurrentProcess(), read_end, GetCurrentProcess(), &current.reader, 0,
                                        FALSE, DUPLICATE_SAME_ACCESS);
    // The first look at the console, before the plotter starts: a console
    // in use is locked now or not at all.
    note_console_at_start();
    win32_world before_start;
    keyboard_policy::look_at_console<HWND>(before_start, console_lock);
    const bool started = copied && start(command, read_end, messages_write);
    CloseHandle(read_end);
    CloseHandle(messages_write);
    const int fd = started ? _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_TEXT) : -1;
    std::FILE* pipe = fd >= 0 ? _fdopen(fd, "w") : nullptr;
    if (pipe == nullptr) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(write_end);
        hand_on_messages();
        close_handle(current.process);
        close_handle(current.reader);
        close_handle(current.messages);
        current = started_command{};
    }
    return pipe;
}

void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, pipe);
    std::fclose(pipe);
    wait_for_plot();
    close_handle(current.process);
    close_handle(current.reader);
    close_handle(current.messages);
    current = started_command{};
}
