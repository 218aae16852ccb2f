// Runs the built program on one standard input, as a separate process, and
// checks the properties every run must have, whatever the input. Shared by
// the generated-input tests and the fuzzing harness.
#ifndef NIBUNHOU_TESTS_DIALOGUE_RUNNER_H
#define NIBUNHOU_TESTS_DIALOGUE_RUNNER_H

#include <string>

enum class stream_state { file, closed, full };

struct run_options {
    stream_state input = stream_state::file;
    stream_state output = stream_state::file;
    int timeout_seconds = 30;
};

struct run_result {
    std::string output;
    bool timed_out = false;
    int signal = 0;   // the signal that ended the run, or 0
    int status = -1;  // the exit status, when it exited
};

// No plotting command is on the search path of the run: the shell's
// complaint goes to the discarded standard error.
run_result run_program(const std::string& program, const std::string& input,
                       const run_options& options = run_options{});

// The bytes of a file, or "" when it cannot be read.
std::string file_contents(const std::string& path);

// What is wrong with a run, or "" when nothing is.
std::string property_violation(const run_result& r);

#endif
