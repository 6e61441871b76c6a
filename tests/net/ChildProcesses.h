#pragma once

// Several processes of the test at once, as cron jobs and the program meet on
// shared files.
#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

// Runs work(0) ... work(count - 1), each in a child process of its own, all at
// once, and waits for them; a child that throws or does not exit 0 fails the test.
inline void RunInChildProcesses(int count, const std::function<void(int)> &work)
{
    std::vector<pid_t> children;
    for (int index = 0; index < count; ++index) {
        const pid_t child = fork();
        ASSERT_NE(child, -1);
        if (child == 0) {
            try {
                work(index);
            } catch (const std::exception &) {
                _exit(1);
            }
            _exit(0);
        }
        children.push_back(child);
    }
    for (const pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
}
