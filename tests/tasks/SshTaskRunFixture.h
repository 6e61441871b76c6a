#pragma once

// What the SSH runner's tests share: a program folder with the backup database
// "Backups", a task model, and SSH tasks to 127.0.0.1 that log in as the
// throwaway account of tests/net/in_private_ssh_host.sh.
#include "OpensshServer.h"
#include "TestFolder.h"

#include "tasks/model/TaskModel.h"
#include "tasks/runs/SshTaskRun.h"
#include "tasks/runs/TaskRun.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

struct DialogueLine {
    QByteArray expect;
    QByteArray send;
};

// A device that answers every command with one line naming it, so a test
// sees which commands ran, each in a channel of its own, and in which order.
inline const QByteArray NamingDevice = "printf '<%s>\\n' \"$SSH_ORIGINAL_COMMAND\"\n";

// A task that stores into "Backups", as the wizard confirms one.
inline ATTask BackupTask()
{
    ATTask task;
    task.DbFileName = "Backups.db";
    task.UseTelnet = false;
    task.TargetIp = "127.0.0.1";
    task.SshUser = OpensshServer::user();
    task.SshPassword = OpensshServer::password();
    return task;
}

class SshTaskRunTest : public ::testing::Test {
protected:
    SshTaskRunTest()
    {
        folder.createBackupDb("Backups");
        env.programFolder = folder.path();
    }

    // Confirms `task` with `lines` as its dialogue; its index.
    int confirm(const std::vector<DialogueLine> &lines, const ATTask &task = BackupTask())
    {
        ATCommand dialogue;
        for (const DialogueLine &line : lines) {
            EXPECT_TRUE(dialogue.AppendExpectString(line.expect));
            EXPECT_TRUE(dialogue.AppendSendString(line.send));
        }
        EXPECT_EQ(model.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        return model.TaskCount() - 1;
    }

    // As the scheduler and the command line start a run.
    TaskRunReport run(const std::vector<DialogueLine> &lines, const ATTask &task = BackupTask())
    {
        const int index = confirm(lines, task);
        TaskRunLimits both;
        both.ssh = limits;
        return RunTask(model.Spec(index), runSlots.Claim(index + 1), env, both);
    }

    QByteArray stored(const char *sql) const { return RawDb(folder.dbPath("Backups")).scalar(sql); }
    int storedCount() const { return stored("select count(*) from BackupData").toInt(); }

    TestFolder folder;
    TaskModel model;
    TaskRunSlots runSlots;
    TaskRunEnvironment env;
    // Short, so a run that hangs fails its test long before ctest's limit;
    // tests of the limits set their own.
    SshRunLimits limits{.wait = std::chrono::seconds(1),
                        .silence = std::chrono::seconds(20),
                        .overall = std::chrono::seconds(60)};
};
