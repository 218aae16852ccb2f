// What a screenshot of the plot shows: gnuplot draws its first curve in
// "dark-violet", #9400d3, on every terminal; the share of the image's
// columns in which that colour shows tells a drawn curve from the key's
// sample line alone.
#ifndef NIBUNHOU_TESTS_SCREENSHOT_H
#define NIBUNHOU_TESTS_SCREENSHOT_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files.h"

struct image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// A binary PPM (P6, maxval 255), as import writes it.
inline image read_ppm(const std::string& path)
{
    image im;
    const std::string data = file_contents(path);
    int maxval = 0, used = 0;
    if (std::sscanf(data.c_str(), "P6 %d %d %d%n", &im.width, &im.height, &maxval, &used) != 3 || maxval != 255)
        return image{};
    const std::size_t start = static_cast<std::size_t>(used) + 1;
    const std::size_t size = static_cast<std::size_t>(im.width) * static_cast<std::size_t>(im.height) * 3;
    if (data.size() < start + size)
        return image{};
    im.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(start), data.begin() + static_cast<std::ptrdiff_t>(start + size));
    return im;
}

// Antialiasing blends the curve's edges, so only pixels close to its
// colour count.
inline bool curve_coloured(const unsigned char* p)
{
    return std::abs(p[0] - 0x94) < 40 && p[1] < 70 && std::abs(p[2] - 0xd3) < 40;
}

// The share of the window's columns in which the curve's colour shows. The
// key's sample line alone covers a few percent; the curve crosses the plot.
inline double columns_with_curve(const image& im)
{
    int columns = 0;
    for (int x = 0; x < im.width; ++x)
        for (int y = 0; y < im.height; ++y)
            if (curve_coloured(&im.rgb[(static_cast<std::size_t>(y) * im.width + x) * 3])) {
                ++columns;
                break;
            }
    return im.width == 0 ? 0.0 : static_cast<double>(columns) / im.width;
}

#endif
