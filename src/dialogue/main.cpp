// The run flow and the closing prompt, with the buffer of its word.
#include <cstdio>

#include "dialogue/console_input.h"
#include "dialogue/routines.h"

char tekitousuuji[100];

void syuuryousyori()
{
    std::puts("end, input moji-key and enter-key, wo osite kudasai");
    std::fflush(stdout);
    // At most 99 bytes and the NUL. At end of input nothing is read and
    // the empty buffer is echoed.
    read_word(tekitousuuji, sizeof tekitousuuji);
    std::printf("syuuryou simasu, input key %s", tekitousuuji);
}

int main()
{
    gnuyobidasi();
    nibunhou();
    syuuryousyori();
    return 0;
}
