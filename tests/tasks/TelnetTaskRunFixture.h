#pragma once

// What the Telnet runner's tests share: a program folder with the task's
// database, a task model to confirm tasks into, and the run with limits short
// enough for tests.
#include "TestFolder.h"

#include "tasks/model/TaskModel.h"
#include "tasks/runs/TaskRun.h"
#include "tasks/runs/TelnetTaskRun.h"

#include <QStringList>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

struct DialogueLine {
    QByteArray expect;
    QByteArray send;
};

struct StoredRecord {
    QByteArray name;
    QByteArray text;
    bool withoutPicture;
};

inline const QString FailedRunText = QStringLiteral("Target host can not be reached or input wrong commands!");

// Short, so the tests are quick, yet far above the gaps a scripted device
// leaves in its talk: only a device that really stays silent meets them.
inline TelnetRunLimits TestLimits()
{
    using namespace std::chrono_literals;
    TelnetRunLimits limits;
    limits.connect = 5s;
    limits.promptSettle = 100ms;
    limits.overall = 60s;
    limits.pauseAfterLine = 50ms;
    limits.releaseWait = 0ms;
    return limits;
}

class TelnetTaskRunFixture : public ::testing::Test {
protected:
    static constexpr char Database[] = "CoreBackups";

    TelnetTaskRunFixture()
    {
        folder.createBackupDb(Database);
        env.programFolder = folder.path();
        env.showMessage = [this](const QString &message) { messages.append(message); };
    }

    // Waits far above the gaps a scripted device leaves in its talk.
    static ATTask BackupTask()
    {
        ATTask task;
        task.DbFileName = QByteArray(Database) + ".db";
        task.TargetIp = "127.0.0.1";
        task.LineSeconds = 2;
        task.QuietSeconds = 1;
        return task;
    }

    // Confirms a task with the dialogue; its index.
    int Confirm(const std::vector<DialogueLine> &lines, const ATTask &task = BackupTask())
    {
        ATCommand dialogue;
        for (const DialogueLine &line : lines) {
            EXPECT_TRUE(dialogue.AppendExpectString(line.expect));
            EXPECT_TRUE(dialogue.AppendSendString(line.send));
        }
        EXPECT_EQ(model.ConfirmTask(task, dialogue), ConfirmOutcome::Confirmed);
        return model.TaskCount() - 1;
    }

    // Runs the task as the scheduler's run threads do, on this thread.
    TaskRunReport Run(int index, const TelnetRunLimits &limits = TestLimits())
    {
        TaskRunLimits both;
        both.telnet = limits;
        return RunTask(model.Spec(index), runSlots.Claim(index + 1), env, both);
    }

    std::vector<StoredRecord> StoredRecords() const
    {
        sqlite3 *db = nullptr;
        sqlite3_open(folder.dbPath(Database).toUtf8().constData(), &db);
        sqlite3_stmt *statement = nullptr;
        sqlite3_prepare_v2(db, "select RecordName, ConfText, TpMap is null from BackupData order by id", -1,
                           &statement, nullptr);
        std::vector<StoredRecord> records;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            records.push_back({Column(statement, 0), Column(statement, 1), sqlite3_column_int(statement, 2) == 1});
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return records;
    }

    TestFolder folder;
    TaskModel model;
    TaskRunSlots runSlots;
    TaskRunEnvironment env;
    QStringList messages;

private:
    static QByteArray Column(sqlite3_stmt *statement, int column)
    {
        return QByteArray(static_cast<const char *>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    }
};
