// The run flow and the closing prompt, with the buffer of its word.
#include <cstdio>

#include "routines.h"

char tekitousuuji[100];

void syuuryousyori()
{
    static_assert(sizeof tekitousuuji == 100, "the %99s below must leave room for the NUL");
    std::puts("end, input moji-key and enter-key, wo osite kudasai");
    std::fflush(stdout);
    // At end of input nothing is read and the empty buffer is echoed.
    const int words_read = std::scanf("%99s", tekitousuuji);
    (void)words_read;
    std::printf("syuuryou simasu, input key %s", tekitousuuji);
}

int main()
{
    gnuyobidasi();
    nibunhou();
    syuuryousyori();
    return 0;
}
