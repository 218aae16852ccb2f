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
    return 0;
}
