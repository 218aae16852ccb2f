// The command pipe on Windows: cmd.exe /c COMMAND with a text-mode pipe to
// its standard input, as _popen makes it, but waited for only until the
// command has taken its input.
#include "command_pipe.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

// What the one open pipe needs at its close.
struct started_command {
    HANDLE process = nullptr;
    HANDLE reader = nullptr;  // this process's own view of the pipe's far end
};
started_command current;

// An inheritable copy of one of this process's standard handles, or the
// handle itself where there is none to copy.
HANDLE inheritable(DWORD which)
{
    const HANDLE h = GetStdHandle(which);
    HANDLE copy = nullptr;
    if (h == nullptr || h == INVALID_HANDLE_VALUE
        || !DuplicateHandle(GetCurrentProcess(), h, GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return h;
    return copy;
}

void close_if_copied(HANDLE copy, DWORD which)
{
    if (copy != GetStdHandle(which) && copy != nullptr && copy != INVALID_HANDLE_VALUE)
        CloseHandle(copy);
}

std::string interpreter()
{
    const char* comspec = std::getenv("COMSPEC");
    return comspec != nullptr && *comspec != '\0' ? comspec : "cmd.exe";
}

// Starts cmd.exe with the read end as its standard input and this
// program's output and error. CREATE_NO_WINDOW gives it (and gnuplot after
// it) a console of its own that is never shown: a gnuplot attached to this
// program's console would keep that window open after the program ends and
// die with it when the user closes it.
bool start(const char* command, HANDLE input)
{
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = inheritable(STD_OUTPUT_HANDLE);
    startup.hStdError = inheritable(STD_ERROR_HANDLE);
    std::string line = "\"" + interpreter() + "\" /c " + command;
    PROCESS_INFORMATION info{};
    const BOOL ok = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                                   nullptr, &startup, &info);
    close_if_copied(startup.hStdOutput, STD_OUTPUT_HANDLE);
    close_if_copied(startup.hStdError, STD_ERROR_HANDLE);
    if (!ok)
        return false;
    CloseHandle(info.hThread);
    current.process = info.hProcess;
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

// gnuplot for Windows stays alive while its plot window is open, so waiting
// for the command to end would hold the first prompt until the user closes
// the plot. The wait therefore ends when the command has ended (pgnuplot,
// a stand-in, or a command that cmd.exe cannot find, whose bytes wait in
// the pipe for the next command), or else a short grace after the pipe has
// been emptied: a command that ends by itself once it has its input is
// still waited for, and a gnuplot that keeps its window is left running.
void wait_until_input_taken()
{
    const DWORD slice_ms = 20, grace_ms = 500;
    DWORD since_taken = 0;
    while (WaitForSingleObject(current.process, slice_ms) == WAIT_TIMEOUT) {
        since_taken = input_taken() ? since_taken + slice_ms : 0;
        if (since_taken >= grace_ms)
            break;
    }
}

} // namespace

std::FILE* command_pipe_open(const char* command)
{
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE read_end = nullptr, write_end = nullptr;
    if (!CreatePipe(&read_end, &write_end, &inherit, 0))
        return nullptr;
    // Only the read end goes to the command; this program keeps a copy of
    // it, which does not hold off the command's end of input, to see
    // whether the bytes have been taken.
    SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);
    const bool copied = DuplicateHandle(GetCurrentProcess(), read_end, GetCurrentProcess(), &current.reader, 0,
                                        FALSE, DUPLICATE_SAME_ACCESS);
    const bool started = copied && start(command, read_end);
    CloseHandle(read_end);
    const int fd = started ? _open_osfhandle(reinterpret_cast<intptr_t>(write_end), _O_WRONLY | _O_TEXT) : -1;
    std::FILE* pipe = fd >= 0 ? _fdopen(fd, "w") : nullptr;
    if (pipe == nullptr) {
        if (fd >= 0)
            _close(fd);
        else
            CloseHandle(write_end);
        if (current.process != nullptr)
            CloseHandle(current.process);
        if (copied)
            CloseHandle(current.reader);
        current = started_command{};
    }
    return pipe;
}

void command_pipe_write_and_close(std::FILE* pipe, const char* bytes, std::size_t count)
{
    std::fwrite(bytes, 1, count, pipe);
    std::fclose(pipe);
    wait_until_input_taken();
    CloseHandle(current.process);
    CloseHandle(current.reader);
    current = started_command{};
}
