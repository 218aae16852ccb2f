// The plotting command's stand-in for Windows builds (a script serves on
// other systems): records its arguments and every byte it reads in the
// current folder, or, with PLOT_STANDIN=deaf, exits at once without reading.
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    const char* mode = std::getenv("PLOT_STANDIN");
    if (mode != nullptr && std::strcmp(mode, "deaf") == 0)
        return 0;
    // Untranslated, so that the record shows what the pipe delivered.
    _setmode(_fileno(stdin), _O_BINARY);
    if (std::FILE* args = std::fopen("plot_args", "wb")) {
        std::fprintf(args, "%d\n", argc - 1);
        for (int i = 1; i < argc; ++i)
            std::fprintf(args, "%s\n", argv[i]);
        std::fclose(args);
    }
    if (std::FILE* input = std::fopen("plot_input", "wb")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0;)
            std::fwrite(buffer, 1, n, input);
        std::fclose(input);
    }
    return 0;
}
