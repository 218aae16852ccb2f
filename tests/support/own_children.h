// The tests signal only processes they started. Every signal a test, a
// benchmark or the fuzzing harness sends goes through here, and a check run
// by CTest keeps it so: a pid of -1 or 0 given to kill() reaches every
// process the caller may signal (as root, the whole machine), and a pid
// that is no longer ours may have been given to someone else's process.
//
// An own child is a process whose parent is this one and that has not been
// reaped: until it is, its pid cannot be reused. A child subreaper's
// adopted descendants count too.
#ifndef NIBUNHOU_TESTS_OWN_CHILDREN_H
#define NIBUNHOU_TESTS_OWN_CHILDREN_H

#include <sys/types.h>

#include <string>

// "" when pid is an own child above 1, else why it is not.
std::string why_not_own_child(pid_t pid);

// Sends signal to an own child. Returns "" when it was sent, else why
// nothing was sent.
std::string signal_own_child(pid_t pid, int signal);

// Sends signal to the process group that an own child leads (as a
// terminal signals its foreground job). Returns "" or why nothing was sent.
std::string signal_own_group(pid_t leader, int signal);

#endif
