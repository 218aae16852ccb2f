// Standard input held line by line for the dialogue's reads.
#include "dialogue/console_input.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The unread part of the current line as far as it has been read, from
// held + at to held + end, with a NUL after it for the conversions. A
// number is held whole, as the C library holds its digits while it
// converts; blanks, and text that cannot begin a number, are not held.
// Typed answers fit the first buffer; longer text moves to the heap.
char first_buffer[128];
char* held = first_buffer;
std::size_t capacity = sizeof first_buffer;
std::size_t at = 0;
std::size_t end = 0;
bool ended = false;

// The blanks of "%lf" and "%s" in the C locale.
bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// A number, an infinity or a NaN can begin with these and with nothing else.
bool may_begin_number(char c)
{
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'i' || c == 'I' || c == 'n'
           || c == 'N';
}

// Makes room for one more byte and the NUL; false where there is no memory,
// which ends the input as far as this program can read it.
bool make_room()
{
    if (end + 2 <= capacity)
        return true;
    const std::size_t bigger = 2 * capacity;
    char* moved = static_cast<char*>(std::realloc(held == first_buffer ? nullptr : held, bigger));
    if (moved == nullptr)
        return false;
    if (held == first_buffer)
        std::memcpy(moved, first_buffer, end);
    held = moved;
    capacity = bigger;
    return true;
}

// Holds one more byte of standard input; false at the end of the input.
bool hold_next()
{
    if (ended)
        return false;
    const int c = std::getchar();
    if (c == EOF || !make_room()) {
        ended = true;
        return false;
    }
    held[end++] = static_cast<char>(c);
    held[end] = '\0';
    return true;
}

void let_go()
{
    at = end = 0;
    held[0] = '\0';
}

// Moves past blanks and line ends, reading on as needed; false when the
// input ends before anything else comes.
bool skip_blanks()
{
    for (;;) {
        while (at < end && is_blank(held[at]))
            ++at;
        if (at < end)
            return true;
        let_go();
        if (!hold_next())
            return false;
    }
}

// Holds the text from at up to the blank after it, the end of the input,
// or limit bytes, whichever comes first.
void hold_word(std::size_t limit)
{
    std::size_t i = at;
    for (;;) {
        for (; i < end; ++i)
            if (is_blank(held[i]) || i - at >= limit)
                return;
        if (i - at >= limit || !hold_next())
            return;
    }
}

} // namespace

number_read read_number(double& value)
{
    if (!skip_blanks())
        return number_read::input_ended;
    if (!may_begin_number(held[at]))
        return number_read::not_a_number;
    hold_word(SIZE_MAX);
    int used = 0;
    if (std::sscanf(held + at, "%lf%n", &value, &used) != 1)
        return number_read::not_a_number;
    at += static_cast<std::size_t>(used);
    return number_read::number;
}

bool drop_rest_of_line()
{
    for (std::size_t i = at; i < end; ++i) {
        if (held[i] == '\n') {
            at = i + 1;
            return true;
        }
    }
    let_go();
    if (ended)
        return false;
    int c;
    do
        c = std::getchar();
    while (c != '\n' && c != EOF);
    ended = c == EOF;
    return !ended;
}

void read_word(char* word, std::size_t size)
{
    if (size == 0 || !skip_blanks())
        return;
    hold_word(size - 1);
    std::size_t n = 0;
    while (at + n < end && n < size - 1 && !is_blank(held[at + n]))
        ++n;
    for (std::size_t i = 0; i < n; ++i)
        word[i] = held[at + i];
    word[n] = '\0';
    at += n;
}
