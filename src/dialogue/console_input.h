// Standard input as the dialogue reads it: numbers and one word, each from
// where the last read stopped, through the C library's own conversions.
// What is read is held until the line it belongs to is done with, so that
// a line the number conversion cannot read is dropped whole, however much
// of it, line end included, the conversion itself has taken.
#ifndef NIBUNHOU_CONSOLE_INPUT_H
#define NIBUNHOU_CONSOLE_INPUT_H

#include <cstddef>

enum class number_read { number, not_a_number, input_ended };

// Skips blanks and line ends, then reads a number ("%lf") into value and
// leaves what follows it on the line for the next read. After
// not_a_number the text is still there: drop_rest_of_line discards it.
number_read read_number(double& value);

// Drops the rest of the current line, its line end included; false when
// the input ends first.
bool drop_rest_of_line();

// Skips blanks and line ends, then reads one word of at most size - 1
// bytes into word, terminated ("%99s" for 100 bytes). At the end of the
// input nothing is read and word is left as it was.
void read_word(char* word, std::size_t size);

#endif
