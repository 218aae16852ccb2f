// What the desktop's keyboard wait needs to know of this machine's
// processes, read from /proc: a process of another user's that cannot be
// read counts as none of the ones asked about.
#ifndef NIBUNHOU_LINUX_PROCESSES_H
#define NIBUNHOU_LINUX_PROCESSES_H

#include <sys/types.h>

namespace linux_processes {

// The parent of pid, or 0 where it cannot be told.
pid_t parent_of(pid_t pid);
// This program's ancestors, its parent first, up to capacity and short of
// init; the count.
int ancestors(pid_t* pids, int capacity);
// The children of pid's main thread, up to capacity; the count.
int children_of(pid_t pid, pid_t* pids, int capacity);
// Whether pid's environment holds entry ("NAME=value") whole.
bool environment_holds(pid_t pid, const char* entry);
// Whether pid is in the process group group, and whether any process is.
bool in_group(pid_t pid, pid_t group);
bool group_has_members(pid_t group);

} // namespace linux_processes

#endif
