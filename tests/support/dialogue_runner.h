// Runs the built program on one standard input, as a separate process, and
// checks the properties every run must have, whatever the input. Shared by
// the generated-input tests and the fuzzing harness.
#ifndef NIBUNHOU_TESTS_DIALOGUE_RUNNER_H
#define NIBUNHOU_TESTS_DIALOGUE_RUNNER_H

#include <string>
#include <vector>

#include "files.h"

// broken_pipe: a pipe whose reader has already gone.
enum class stream_state { file, closed, full, broken_pipe };

struct run_options {
    stream_state input = stream_state::file;
    stream_state output = stream_state::file;
    int timeout_seconds = 30;
    bool sigpipe_blocked = false;  // as a caller may hand it on; else default
    std::size_t address_space_limit = 0;  // bytes of address space for the run; 0: no limit
};

struct run_result {
    std::string output;
    bool timed_out = false;
    int signal = 0;   // the signal that ended the run, or 0
    int status = -1;  // the exit status, when it exited
    std::string failure;  // the runner's own: "" unless the run could not be started or ended
};

// No plotting command is on the search path of the run: the shell's
// complaint goes to the discarded standard error.
run_result run_program(const std::string& program, const std::string& input,
                       const run_options& options = run_options{});

// Seconds on the monotonic clock, for deadlines.
double seconds_now();

// Reads what a program writes on fd until the output ends with want (or,
// with want empty, until the end of output); false when seconds run out
// first.
bool read_until(int fd, std::string& output, const std::string& want, double seconds);

// One turn of a conversation: wait until the output so far ends with
// prompt, then type answer.
struct turn {
    std::string prompt;
    std::string answer;
};

struct conversation_result {
    std::string output;   // everything the program wrote
    std::string failure;  // "" when every prompt came in time and the run ended
    int status = -1;
};

// Runs the program over pipes, answering each prompt only once it has
// arrived; a prompt that does not come within seconds_per_turn (because it
// was left in a buffer, or is printed only after its read) fails the run.
conversation_result converse(const std::string& program, const std::vector<turn>& turns,
                             int seconds_per_turn = 3);

// What is wrong with a run, or "" when nothing is.
std::string property_violation(const run_result& r);

#endif
