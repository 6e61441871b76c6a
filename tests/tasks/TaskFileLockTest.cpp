/*
 * Checks that a run holds its task file alone. TaskFileLock objects are made on the same file
 * under its own name and through a symbolic link; the first takes the lock, and a later one must
 * be refused while it lives. Further tests replace the task file or remove the lock file under a
 * held lock.
 */
#include "tasks/runs/TaskFileLock.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>

namespace {

class TaskFileLockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFile file(task);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_TRUE(QFile::link(task, other));
    }

    QTemporaryDir dir;
    // Initialised from dir, so dir must stay declared above it.
    const QString task = dir.filePath(QStringLiteral("core.task"));
    const QString other = dir.filePath(QStringLiteral("another-name.task"));
};

TEST_F(TaskFileLockTest, OneHolderAtATimeUnderAnyNameOfTheFile)
{
    // Optional, so that reset can release the lock in the middle of the test.
    std::optional<TaskFileLock> first(std::in_place, task);
    ASSERT_TRUE(first->held()) << first->failure().toStdString();

    const TaskFileLock second(other);
    EXPECT_FALSE(second.held());
    EXPECT_EQ(second.failure(), QStringLiteral("another run of the task file is under way"));

    first.reset();
    EXPECT_TRUE(TaskFileLock(other).held());
}

// A rewrite of the task file replaces it by a rename; the lock is beside it,
// so the run under way keeps others out.
TEST_F(TaskFileLockTest, HoldsWhileTheTaskFileIsReplaced)
{
    const TaskFileLock first(task);
    const QString rewritten = dir.filePath(QStringLiteral("core.task.new"));
    QFile(rewritten).open(QIODevice::WriteOnly);
    ASSERT_EQ(::rename(QFile::encodeName(rewritten).constData(), QFile::encodeName(task).constData()), 0);

    EXPECT_FALSE(TaskFileLock(task).held());
    EXPECT_EQ(TaskFileLock::LockPath(task), dir.filePath(QStringLiteral(".core.task.lock")));
}

TEST_F(TaskFileLockTest, LockFileRemovedWhileHeldLetsTheNextRunTakeAFreshOne)
{
    const TaskFileLock first(task);
    ASSERT_TRUE(QFile::remove(TaskFileLock::LockPath(task)));

    // The first lock stays with the removed file, so this one creates a new file; the next attempt
    // finds that one locked.
    const TaskFileLock second(task);
    EXPECT_TRUE(second.held()) << second.failure().toStdString();
    EXPECT_FALSE(TaskFileLock(task).held());
}

TEST_F(TaskFileLockTest, LockFileThatCannotBeOpenedIsSaidInWords)
{
    // A folder in the place of the lock file makes opening it fail.
    ASSERT_TRUE(QDir().mkdir(TaskFileLock::LockPath(task)));

    const TaskFileLock lock(task);

    EXPECT_FALSE(lock.held());
    EXPECT_TRUE(lock.failure().startsWith("the lock file " + TaskFileLock::LockPath(task) + " can not be opened: "))
        << lock.failure().toStdString();
}

}  // namespace
