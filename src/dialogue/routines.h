// The program's routines besides f, and the buffer of the closing prompt.
#ifndef NIBUNHOU_ROUTINES_H
#define NIBUNHOU_ROUTINES_H

// Holds the word typed at the closing prompt; zero until then.
extern char tekitousuuji[100];

// The end-of-run exchange: asks for a word, echoes it, prints no line end.
void syuuryousyori();

// Asks for the bounds and bisects f. Returns only after printing a
// converged root; every other outcome ends the process from inside.
int nibunhou();

// Shows the polynomial in a plot window; always returns 0.
int gnuyobidasi();

#endif
