// Whole files as bytes, for the runners and the screenshot checks.
#ifndef NIBUNHOU_TESTS_FILES_H
#define NIBUNHOU_TESTS_FILES_H

#include <cstdio>
#include <string>

// The bytes of a file, or "" when it cannot be read.
inline std::string file_contents(const std::string& path)
{
    std::string text;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return text;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, n);
    std::fclose(in);
    return text;
}

#endif
