#include "desktop/linux_processes.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace linux_processes {

pid_t parent_of(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return 0;
    // pid (comm) state ppid ...: comm may hold blanks and parentheses, so
    // the fields are read after its last ')'.
    char line[512];
    const bool read = std::fgets(line, sizeof line, file) != nullptr;
    std::fclose(file);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    int parent = 0;
    return close != nullptr && std::sscanf(close + 1, " %*c %d", &parent) == 1 ? parent : 0;
}

int ancestors(pid_t* pids, int capacity)
{
    int count = 0;
    for (pid_t pid = getppid(); pid > 1 && count < capacity; pid = parent_of(pid))
        pids[count++] = pid;
    return count;
}

int children_of(pid_t pid, pid_t* pids, int capacity)
{
    char path[80];
    std::snprintf(path, sizeof path, "/proc/%d/task/%d/children", static_cast<int>(pid), static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return 0;
    int count = 0;
    for (int child = 0; count < capacity && std::fscanf(file, "%d", &child) == 1;)
        pids[count++] = child;
    std::fclose(file);
    return count;
}

bool environment_holds(pid_t pid, const char* entry)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/environ", static_cast<int>(pid));
    std::FILE* file = std::fopen(path, "r");
    if (file == nullptr)
        return false;
    // The entries end in a NUL each.
    char* line = nullptr;
    std::size_t size = 0;
    bool found = false;
    while (!found && getdelim(&line, &size, '\0', file) > 0)
        found = std::strcmp(line, entry) == 0;
    std::free(line);
    std::fclose(file);
    return found;
}

bool in_group(pid_t pid, pid_t group)
{
    return getpgid(pid) == group;
}

// Signal 0 only asks.
bool group_has_members(pid_t group)
{
    return kill(-group, 0) == 0;
}

} // namespace linux_processes
