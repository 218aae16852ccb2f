// Prints the share, in percent, of a screenshot's columns in which the
// plot's curve shows: curve_share SCREENSHOT.ppm. Built for the target, so
// that a Windows build's window test can look at its screenshot.
#include <cstdio>

#include "screenshot.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: curve_share SCREENSHOT.ppm\n");
        return 2;
    }
    const image im = read_ppm(argv[1]);
    if (im.width == 0) {
        std::fprintf(stderr, "curve_share: %s is not a binary PPM\n", argv[1]);
        return 2;
    }
    std::printf("%.0f\n", columns_with_curve(im) * 100);
    return 0;
}
