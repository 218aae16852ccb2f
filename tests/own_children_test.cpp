// The one way the tests signal a process: only their own children. The
// refusals are asked with signal 0, which sends nothing even where a
// refusal failed, so that a broken check fails here and harms no one.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "own_children.h"

namespace {

// A child that waits to be signalled; -1 where fork failed.
pid_t waiting_child(bool own_group)
{
    const pid_t pid = fork();
    if (pid == 0) {
        if (own_group)
            setpgid(0, 0);
        for (;;)
            pause();
    }
    if (pid > 0 && own_group)
        setpgid(pid, pid);
    return pid;
}

int reaped_status(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

TEST(OwnChildren, RefusesWhatIsNotAChildOfThisProcess)
{
    for (const pid_t pid : {-1, 0, 1, getpid(), getppid()}) {
        EXPECT_NE(signal_own_child(pid, 0), "") << "pid " << pid;
        EXPECT_NE(signal_own_group(pid, 0), "") << "group of pid " << pid;
    }
    EXPECT_NE(signal_own_child(-1, 0).find("above 1"), std::string::npos) << signal_own_child(-1, 0);
}

TEST(OwnChildren, RefusesAChildOnceReaped)
{
    const pid_t pid = fork();
    if (pid == 0)
        _exit(0);
    ASSERT_GT(pid, 0) << "fork failed";
    reaped_status(pid);
    EXPECT_NE(signal_own_child(pid, 0), "");
}

// A child's child is another's child, not this test's. It stays until
// this test closes the pipe it reads.
TEST(OwnChildren, RefusesAGrandchild)
{
    int told[2], hold[2];
    ASSERT_EQ(pipe(told), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(hold[1]);
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            char byte;
            _exit(read(hold[0], &byte, 1) < 0 ? 1 : 0);
        }
        if (write(told[1], &grandchild, sizeof grandchild) != sizeof grandchild)
            _exit(1);
        waitpid(grandchild, nullptr, 0);
        _exit(0);
    }
    ASSERT_GT(pid, 0) << "fork failed";
    close(told[1]);
    close(hold[0]);
    pid_t grandchild = -1;
    EXPECT_EQ(read(told[0], &grandchild, sizeof grandchild), static_cast<ssize_t>(sizeof grandchild));
    close(told[0]);
    EXPECT_GT(grandchild, 1);
    EXPECT_NE(signal_own_child(grandchild, 0), "");
    EXPECT_NE(signal_own_group(pid, 0), "") << "the child leads no group of its own";
    close(hold[1]);
    const int status = reaped_status(pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "wait status " << status;
}

TEST(OwnChildren, EndsAChildAndTheGroupItLeads)
{
    const pid_t alone = waiting_child(false);
    ASSERT_GT(alone, 0) << "fork failed";
    EXPECT_EQ(signal_own_child(alone, SIGKILL), "");
    const int status = reaped_status(alone);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;

    const pid_t leader = waiting_child(true);
    ASSERT_GT(leader, 0) << "fork failed";
    EXPECT_EQ(signal_own_group(leader, SIGTERM), "");
    const int group_status = reaped_status(leader);
    EXPECT_TRUE(WIFSIGNALED(group_status) && WTERMSIG(group_status) == SIGTERM) << "wait status " << group_status;
}

} // namespace
