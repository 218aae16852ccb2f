/*
 * Signals go out only after the target's parent, read from /proc, proves to be this process. Both
 * senders ask why_not_own_child first and hand its refusal back unchanged; an empty string means
 * success throughout.
 */
#include "own_children.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files.h"

namespace {

// The parent named in /proc/PID/stat, or -1. The process's name, in
// parentheses, may hold blanks and parentheses: the fields follow the last.
pid_t parent_of(pid_t pid)
{
    const std::string stat = file_contents("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t after_name = stat.rfind(')');
    if (after_name == std::string::npos)
        return -1;
    char state = 0;
    int parent = -1;
    // For "42 (a) b) S 7" the text after the last parenthesis is " S 7", which gives state S and
    // parent 7.
    if (std::sscanf(stat.c_str() + after_name + 1, " %c %d", &state, &parent) != 2)
        return -1;
    return parent;
}

std::string refused(pid_t pid, const std::string& why)
{
    return "refused to signal pid " + std::to_string(pid) + ": " + why;
}

std::string sent(int result, pid_t pid)
{
    return result == 0 ? "" : "could not signal pid " + std::to_string(pid) + ": " + std::strerror(errno);
}

} // namespace

std::string why_not_own_child(pid_t pid)
{
    // Pid 1 must be refused too: signal_own_group negates the pid, and kill(-1) is a broadcast.
    if (pid <= 1)
        return refused(pid, "not a process id above 1 (no fork, or no pid recorded?)");
    // A pid with no stat to read gives -1 here, which never equals getpid(), so it is refused as
    // well.
    if (parent_of(pid) != getpid())
        return refused(pid, "not a child of this test process");
    return "";
}

std::string signal_own_child(pid_t pid, int signal)
{
    const std::string why = why_not_own_child(pid);
    return why.empty() ? sent(kill(pid, signal), pid) : why;
}

std::string signal_own_group(pid_t leader, int signal)
{
    const std::string why = why_not_own_child(leader);
    if (!why.empty())
        return why;
    // A failed getpgid returns -1 and is refused by the same comparison.
    if (getpgid(leader) != leader)
        return refused(leader, "it does not lead a process group of its own");
    return sent(kill(-leader, signal), leader);
}
