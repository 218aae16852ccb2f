// Fuzzing harness for afl++: runs the program (built with afl++'s
// instrumentation, so its coverage reaches the fuzzer) on one input and
// turns any broken property of the run into a crash of the harness.
//   fuzz_dialogue PROGRAM INPUT_FILE
#include <cstdio>
#include <cstdlib>
#include <string>

#include "dialogue_runner.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_dialogue PROGRAM INPUT_FILE\n");
        return 2;
    }
    run_options options;
    options.timeout_seconds = 10;
    const run_result run = run_program(argv[1], file_contents(argv[2]), options);
    if (!run.failure.empty()) {
        // The harness could not run the input: no finding of the program's.
        std::fprintf(stderr, "fuzz_dialogue: %s\n", run.failure.c_str());
        return 2;
    }
    const std::string violation = property_violation(run);
    if (!violation.empty()) {
        std::fprintf(stderr, "fuzz_dialogue: %s\n", violation.c_str());
        std::abort();
    }
    return 0;
}
