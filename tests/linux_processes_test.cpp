// What the X layer reads of this machine's processes, against children of
// the test's own.
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "desktop/linux_processes.h"
#include "waiting_child.h"

namespace {

// An environment of the given entries alone, for execve.
std::vector<char*> environment(std::initializer_list<const char*> entries)
{
    std::vector<char*> e;
    for (const char* entry : entries)
        e.push_back(const_cast<char*>(entry));
    e.push_back(nullptr);
    return e;
}

std::vector<pid_t> children_of(pid_t pid, int capacity = 64)
{
    std::vector<pid_t> pids(static_cast<std::size_t>(capacity));
    pids.resize(static_cast<std::size_t>(linux_processes::children_of(pid, pids.data(), capacity)));
    return pids;
}

bool holds(const std::vector<pid_t>& pids, pid_t pid)
{
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

TEST(LinuxProcesses, AnEnvironmentHoldsAnEntryOnlyWhole)
{
    waiting_child marked, near;
    const std::vector<char*> marked_environment = environment({"HOME=/", "NIBUNHOU_PLOT_OF=123", "LAST=1"}),
                             near_environment = environment(
                                 {"NIBUNHOU_PLOT_OF=1234", "XNIBUNHOU_PLOT_OF=123", "NIBUNHOU_PLOT_OF=12 "});
    ASSERT_GT(marked.start_program("/bin/cat", marked_environment.data()), 0);
    ASSERT_GT(near.start_program("/bin/cat", near_environment.data()), 0);
    struct row {
        const waiting_child& child;
        const char* entry;
        bool held;
    };
    const row rows[] = {
        {marked, "NIBUNHOU_PLOT_OF=123", true},
        {marked, "HOME=/", true},
        {marked, "LAST=1", true},
        {marked, "NIBUNHOU_PLOT_OF=12", false},
        {marked, "NIBUNHOU_PLOT_OF=1234", false},
        {marked, "NIBUNHOU_PLOT_OF=", false},
        {marked, "OF=123", false},
        {near, "NIBUNHOU_PLOT_OF=123", false},  // entries that start or end with it
        {near, "NIBUNHOU_PLOT_OF=12", false},
        {near, "NIBUNHOU_PLOT_OF=1234", true},
    };
    for (const row& r : rows)
        EXPECT_EQ(linux_processes::environment_holds(r.child.pid, r.entry), r.held)
            << r.entry << " in the environment of " << (&r.child == &marked ? "the marked child" : "the other");
    const pid_t gone = marked.pid;
    marked.end();
    EXPECT_FALSE(linux_processes::environment_holds(gone, "NIBUNHOU_PLOT_OF=123")) << "a process reaped";
}

// A process group outlives its leader while a member is left, as the
// plotting command's group does once gnuplot has handed its window on.
TEST(LinuxProcesses, AGroupHasMembersUntilTheLastIsReaped)
{
    // The leader's child comes to the test once the leader has ended.
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    waiting_child leader, plain;
    ASSERT_GT(leader.start(
                  [] {
                      setpgid(0, 0);
                      const pid_t member = fork();
                      if (member == 0) {
                          close(1);
                          wait_for_end_of_input();
                          _exit(0);
                      }
                      return std::vector<pid_t>{member};
                  },
                  false),
              0);
    ASSERT_GT(plain.start([] { return std::vector<pid_t>{}; }), 0);
    ASSERT_EQ(leader.reported.size(), 1u);
    const pid_t group = leader.pid, member = leader.reported[0];
    ASSERT_GT(member, 1);
    struct row {
        pid_t pid, group;
        bool in;
    };
    const row rows[] = {
        {group, group, true},     {member, group, true},      {plain.pid, group, false},
        {plain.pid, getpgrp(), true}, {getpid(), getpgrp(), true}, {getpid(), group, false},
    };
    for (const row& r : rows)
        EXPECT_EQ(linux_processes::in_group(r.pid, r.group), r.in) << "process " << r.pid << " in group " << r.group;
    // The leader ends once it has started the member, which keeps the
    // group; then the member, once the test closes its input.
    ASSERT_TRUE(leader.reaped());
    EXPECT_TRUE(linux_processes::group_has_members(group)) << "its member is left";
    EXPECT_TRUE(linux_processes::in_group(member, group));
    leader.end();
    ASSERT_EQ(waitpid(member, nullptr, 0), member);
    EXPECT_FALSE(linux_processes::group_has_members(group)) << "every member reaped";
    EXPECT_FALSE(linux_processes::in_group(member, group)) << "reaped";
}

// Parents as /proc gives them, through a name with blanks and parentheses
// (the fields of /proc/PID/stat follow the name in parentheses).
TEST(LinuxProcesses, ParentsChildrenAndAncestors)
{
    waiting_child odd_name, plain;
    ASSERT_GT(odd_name.start([] {
        prctl(PR_SET_NAME, "a) 1 (b)");
        return std::vector<pid_t>{};
    }),
              0);
    ASSERT_GT(plain.start([] { return std::vector<pid_t>{}; }), 0);
    EXPECT_EQ(linux_processes::parent_of(odd_name.pid), getpid());
    EXPECT_EQ(linux_processes::parent_of(plain.pid), getpid());
    EXPECT_EQ(linux_processes::parent_of(getpid()), getppid());

    const std::vector<pid_t> children = children_of(getpid());
    EXPECT_TRUE(holds(children, odd_name.pid) && holds(children, plain.pid)) << children.size() << " children";
    EXPECT_EQ(children_of(getpid(), 1).size(), 1u) << "up to the capacity";
    EXPECT_TRUE(children_of(plain.pid).empty());

    // A child's ancestors, reported by a grandchild of the test's, through
    // the oddly named child: its parent first, then the test, then the
    // test's parent and on, short of init.
    waiting_child grandchild_of;
    ASSERT_GT(grandchild_of.start([] {
        prctl(PR_SET_NAME, "x) y (z");
        std::vector<pid_t> found(16);
        int report[2];
        if (pipe(report) != 0)
            return std::vector<pid_t>{};
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            pid_t pids[16] = {};
            const int count = linux_processes::ancestors(pids, 16);
            const ssize_t wrote = write(report[1], pids, sizeof(pid_t) * static_cast<std::size_t>(count));
            _exit(wrote < 0 ? 1 : 0);
        }
        close(report[1]);
        const ssize_t got = read(report[0], found.data(), found.size() * sizeof(pid_t));
        waitpid(grandchild, nullptr, 0);
        found.resize(got > 0 ? static_cast<std::size_t>(got) / sizeof(pid_t) : 0);
        return found;
    }),
              0);
    const std::vector<pid_t>& ancestors = grandchild_of.reported;
    ASSERT_GE(ancestors.size(), 2u);
    EXPECT_EQ(ancestors[0], grandchild_of.pid);
    EXPECT_EQ(ancestors[1], getpid());
    if (getppid() > 1) {
        ASSERT_GE(ancestors.size(), 3u);
        EXPECT_EQ(ancestors[2], getppid());
    }
    for (std::size_t i = 1; i < ancestors.size(); ++i)
        EXPECT_EQ(ancestors[i], linux_processes::parent_of(ancestors[i - 1])) << "ancestor " << i;
    EXPECT_FALSE(holds(ancestors, 1)) << "short of init";
    if (ancestors.size() < 16) {
        EXPECT_LE(linux_processes::parent_of(ancestors.back()), 1) << "up to init";
    }
    pid_t first[1] = {};
    EXPECT_EQ(linux_processes::ancestors(first, 1), getppid() > 1 ? 1 : 0) << "up to the capacity";

    const pid_t gone = plain.pid;
    plain.end();
    EXPECT_EQ(linux_processes::parent_of(gone), 0) << "a process reaped";
    EXPECT_TRUE(children_of(gone).empty());
}

} // namespace
