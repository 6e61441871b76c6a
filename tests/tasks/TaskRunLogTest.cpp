/*
 * Checks the wording of the run log and how the log is written and read back. TaskRunLogLines
 * turns a report into tab-separated lines, the run's own first, then those for mails and
 * comparisons; AppendToTaskRunLog adds them to the log in a folder, and TaskRunLogTails or a
 * TaskRunLogFollower picks out the last lines by task. The tests up to the fixture compare text
 * alone, while those using it work on a real file in a temporary folder. The reports share one
 * fixed start time, and the times expected for mails and comparisons are offsets from it.
 */
#include "tasks/runs/TaskRunLog.h"

#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include "ChildProcesses.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>


namespace {

// Offsets used below: 2 seconds later is 14:03:09, 5 is 14:03:12, 13 is 14:03:20 and 14 is
// 14:03:21.
const QDateTime Started(QDate(2026, 12, 15), QTime(14, 3, 7));

// The baseline is a Telnet run that succeeded and was stored. Cases change only the fields they
// are about, so a new field set here reaches all of them.
TaskRunReport Report()
{
    TaskRunReport report;
    report.started = Started;
    report.taskNumber = 3;
    report.telnet = true;
    report.target = "192.0.2.10";
    report.succeeded = true;
    // Only the length shows up in the log, as "48213 bytes".
    report.capture = QByteArray(48213, 'c');
    report.recordName = "Backup_2026-12-15 14:03:07";
    report.database = "CoreBackups.db";
    // The empty first part means that storing met no error; the DatabaseError case fills it with
    // an outcome and a text. The 7 appears in no expected line.
    report.stored = BackupStoreResult{{}, 7};
    return report;
}

// The expected text is complete, with the newline of each line, so a missing, extra or misplaced
// line fails the case as well.
struct LineCase {
    const char *name;
    TaskRunReport report;
    QByteArray lines;
};

void PrintTo(const LineCase &c, std::ostream *out)
{
    *out << c.name;
}

// Each call starts from a new baseline, so no case sees the changes of another.
TaskRunReport Changed(const std::function<void(TaskRunReport &)> &change)
{
    TaskRunReport report = Report();
    change(report);
    return report;
}

// The columns in front of a run's result: start, task, protocol and target. It has to be defined
// before Stored, which is built from it, because objects in one source file are initialized in the
// order they are written.
const QByteArray Head = "2026-12-15 14:03:07\ttask 3\tTelnet\t192.0.2.10\t";
const QByteArray Stored = Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\n";

// A comparison made 13 seconds after the run started.
ChangeReport Changes(BackupChanges::Outcome outcome, const QByteArray &previous = {}, int added = 0, int removed = 0)
{
    // The mail and the failure text stay unset; a case that needs one adds it through r.changes
    // after assigning this result.
    ChangeReport changes;
    changes.compared = Started.addSecs(13);
    changes.outcome = outcome;
    changes.previousRecord = previous;
    changes.added = added;
    changes.removed = removed;
    return changes;
}

class TaskRunLogLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(TaskRunLogLine, SaysWhatTheRunDid)
{
    EXPECT_EQ(TaskRunLogLines(GetParam().report), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, TaskRunLogLine,
    ::testing::Values(
        LineCase{"Stored", Report(), Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\n"},
        LineCase{"NulBytesLeftOut",
                 Changed([](TaskRunReport &r) {
                     // The capture is 6 bytes long, and that is the size given. The 2 dropped
                     // bytes are named in a column of their own and not added to it.
                     r.capture = "config";
                     r.nulBytesDropped = 2;
                 }),
                 Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t6 bytes\t2 NUL bytes left out\n"},
        LineCase{"EndedBySilence", Changed([](TaskRunReport &r) { r.endedBySilenceSeconds = 30; }),
                 Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\tended after 30 s of silence\n"},
        LineCase{"CommandLineRunNamedAfterItsTaskFile",
                 Changed([](TaskRunReport &r) { r.taskFile = "/etc/tessaly/core\tsw.ini"; }),
                 "2026-12-15 14:03:07\ttask file /etc/tessaly/core\\tsw.ini\tTelnet\t192.0.2.10\t"
                 "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\n"},
        LineCase{"RunOnly",
                 Changed([](TaskRunReport &r) {
                     // With neither a database nor a store result the line has no record name and
                     // says how much was received, here 2 bytes for "ok".
                     r.database.clear();
                     r.stored.reset();
                     r.capture = "ok";
                 }),
                 Head + "run only\t2 bytes received\n"},
        LineCase{"Failed",
                 Changed([](TaskRunReport &r) {
                     // The reason takes the place of record, database and size. The baseline's
                     // capture is still in the report, yet a failed run's line doesn't mention its
                     // length.
                     r.succeeded = false;
                     r.failure = QStringLiteral("dialogue line 2 got no answer");
                     r.stored.reset();
                 }),
                 Head + "failed\tdialogue line 2 got no answer\n"},
        LineCase{"SshHostKeyChanged",
                 Changed([](TaskRunReport &r) {
                     // Clearing this flag is what turns the protocol column into SSH, so the line
                     // can't begin with Head.
                     r.telnet = false;
                     r.succeeded = false;
                     r.failure = QStringLiteral("host key changed");
                     r.stored.reset();
                 }),
                 "2026-12-15 14:03:07\ttask 3\tSSH\t192.0.2.10\tfailed\thost key changed\n"},
        LineCase{"DatabaseError",
                 Changed([](TaskRunReport &r) {
                     // The run itself succeeded, so the line says "not stored" rather than
                     // "failed". It keeps the record and database names and gives the error where
                     // the size would be.
                     r.stored = BackupStoreResult{{DbOutcome::StepFailed, QStringLiteral("database is locked")}};
                 }),
                 Head + "not stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\tdatabase error: database is locked\n"},
        LineCase{"AlarmMail",
                 Changed([](TaskRunReport &r) { r.alarm = MailAttempt{Started.addSecs(2), {true, {}}}; }),
                 Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\n"
                        "2026-12-15 14:03:09\ttask 3\tTelnet\t192.0.2.10\talarm mail\tsent\n"},
        LineCase{"AlarmMailFailed",
                 Changed([](TaskRunReport &r) {
                     r.alarm = MailAttempt{Started.addSecs(5), {false, QStringLiteral("Login denied")}};
                 }),
                 Head + "stored\tBackup_2026-12-15 14:03:07\tCoreBackups.db\t48213 bytes\n"
                        "2026-12-15 14:03:12\ttask 3\tTelnet\t192.0.2.10\talarm mail\tnot sent: Login denied\n"},
        LineCase{"AlarmMailToALabServer",
                 Changed([](TaskRunReport &r) {
                     // The remark in brackets depends on the transport. Where none is given, as in
                     // the AlarmMail case, the line ends with a bare "sent".
                     r.alarm = MailAttempt{Started.addSecs(2), {true, {}, SmtpTransport::UnverifiedTls}};
                 }),
                 Stored + "2026-12-15 14:03:09\ttask 3\tTelnet\t192.0.2.10\talarm mail\t"
                          "sent (certificate not verified)\n"},
        LineCase{"AlarmMailWithoutTls",
                 Changed([](TaskRunReport &r) {
                     r.alarm = MailAttempt{Started.addSecs(2), {true, {}, SmtpTransport::Plain}};
                 }),
                 Stored + "2026-12-15 14:03:09\ttask 3\tTelnet\t192.0.2.10\talarm mail\tsent (not encrypted)\n"},
        LineCase{"FirstBackupOfATaskThatMailsItsChanges",
                 Changed([](TaskRunReport &r) { r.changes = Changes(BackupChanges::Outcome::FirstBackup); }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "first backup: nothing earlier to compare with\n"},
        LineCase{"Unchanged",
                 Changed([](TaskRunReport &r) {
                     // The record compared with is named, but the counts, both 0 here, are left
                     // out because nothing changed.
                     r.changes = Changes(BackupChanges::Outcome::Unchanged, "Backup_2026-12-15 13:03:07");
                 }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "unchanged since Backup_2026-12-15 13:03:07\n"},
        LineCase{"ChangedAndMailed",
                 Changed([](TaskRunReport &r) {
                     // The removed count follows a real minus sign, U+2212, spelled as its three
                     // UTF-8 bytes. The literal is split after the last of them because a hex
                     // escape takes in every hex digit that follows, and the 3 would become part
                     // of it.
                     r.changes = Changes(BackupChanges::Outcome::Changed, "Backup_2026-12-15 13:03:07", 12, 3);
                     // The comparison and its mail each carry their own time: 13 seconds after the
                     // start gives 14:03:20, 14 seconds gives 14:03:21.
                     r.changes->mail = MailAttempt{Started.addSecs(14), {true, {}}};
                 }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "changed since Backup_2026-12-15 13:03:07: +12 \xE2\x88\x92" "3\n"
                          "2026-12-15 14:03:21\ttask 3\tTelnet\t192.0.2.10\tchange mail\tsent\n"},
        LineCase{"ChangedAndMailedToALabServer",
                 Changed([](TaskRunReport &r) {
                     r.changes = Changes(BackupChanges::Outcome::Changed, "Backup_2026-12-15 13:03:07", 12, 3);
                     r.changes->mail = MailAttempt{Started.addSecs(14), {true, {}, SmtpTransport::UnverifiedTls}};
                 }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "changed since Backup_2026-12-15 13:03:07: +12 \xE2\x88\x92" "3\n"
                          "2026-12-15 14:03:21\ttask 3\tTelnet\t192.0.2.10\tchange mail\t"
                          "sent (certificate not verified)\n"},
        LineCase{"ChangedAndTheMailFailed",
                 Changed([](TaskRunReport &r) {
                     // A count of zero is still written once something has changed, so 1 added and
                     // 0 removed shows both numbers.
                     r.changes = Changes(BackupChanges::Outcome::Changed, "Backup_2026-12-15 13:03:07", 1, 0);
                     r.changes->mail = MailAttempt{Started.addSecs(14), {false, QStringLiteral("Login denied")}};
                 }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "changed since Backup_2026-12-15 13:03:07: +1 \xE2\x88\x92" "0\n"
                          "2026-12-15 14:03:21\ttask 3\tTelnet\t192.0.2.10\tchange mail\tnot sent: Login denied\n"},
        LineCase{"NotCompared",
                 Changed([](TaskRunReport &r) {
                     r.changes = Changes(BackupChanges::Outcome::NotCompared);
                     // The tab inside the reason must come out as a backslash and a t, or it would
                     // read as the start of another column.
                     r.changes->failure = QStringLiteral("DiffIgnore.txt line 4: missing )\tat offset 9");
                 }),
                 Stored + "2026-12-15 14:03:20\ttask 3\tTelnet\t192.0.2.10\tchanges\t"
                          "not compared: DiffIgnore.txt line 4: missing )\\tat offset 9\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(TaskRunLogTest, RefusedStartSaysWhy)
{
    // The baseline's store result and capture are left in place: a refused start's line is made of
    // the common columns and the reason alone.
    TaskRunReport report = Report();
    report.succeeded = false;
    report.failure = QStringLiteral("the previous run of the task is still under way");
    EXPECT_EQ(StartRefusedLogLine(report), Head + "not started\tthe previous run of the task is still under way\n");
}

TEST(TaskRunLogTest, ControlCharactersFromDevicesAndTasksStayOnTheirLine)
{
    TaskRunReport report = Report();
    // A raw newline here would begin a line of its own, and a raw tab or carriage return in the
    // other fields would upset the columns or the display.
    report.target = "10.0.0.1\nforged";
    report.recordName = "Backup\t1";
    report.database = "Core\rBackups.db";
    // Control characters without a short form become \x and two uppercase hex digits: 0x1B gives
    // \x1B and 0x7F gives \x7F. The "[2J" after the escape character is ordinary text and stays as
    // it is.
    report.alarm = MailAttempt{Started, {false, QStringLiteral("550 no\x1b[2Jway\x7f")}};
    EXPECT_EQ(TaskRunLogLines(report),
              "2026-12-15 14:03:07\ttask 3\tTelnet\t10.0.0.1\\nforged\tstored\tBackup\\t1\tCore\\rBackups.db\t"
              "48213 bytes\n"
              "2026-12-15 14:03:07\ttask 3\tTelnet\t10.0.0.1\\nforged\talarm mail\tnot sent: 550 no\\x1B[2Jway\\x7F\n");
}

// GoogleTest builds a new fixture for each test, so every test begins with an empty folder of its
// own, which QTemporaryDir removes again at the end.
class TaskRunLogFile : public ::testing::Test {
protected:
    // A log that can't be opened reads as empty, so a missing file turns up as a failed comparison
    // in the caller.
    QByteArray logText() const
    {
        QFile log(TaskRunLogPath(folder.path()));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    }

    // A long line of its own for each writer and count, so a mixed or cut
    // write cannot pass for a whole one.
    static QByteArray WriterLine(int writer, int count)
    {
        // The tag stands at both ends of the line. Writer 1 with count 5 gives "1/5", a tab, 4000
        // times b, a tab and "1/5" again; the remainder by 26 keeps the letter between a and z.
        const QByteArray tag = QByteArray::number(writer) + '/' + QByteArray::number(count);
        return tag + '\t' + QByteArray(4000, char('a' + writer % 26)) + '\t' + tag + '\n';
    }

    // Results of the appends aren't looked at here, because a line that failed to be written is
    // missed later by expectWholeLines. Being static, the function can be handed to a thread
    // without an object.
    static void AppendLines(const QString &folder, int writer, int count)
    {
        for (int i = 0; i < count; ++i)
            AppendToTaskRunLog(folder, WriterLine(writer, i));
    }

    void expectWholeLines(int writers, int count) const
    {
        // Every line ends in a newline, so splitting leaves one empty part after the last: 8
        // writers with 200 lines each give 1601 parts.
        const QList<QByteArray> lines = logText().split('\n');
        ASSERT_EQ(lines.size(), writers * count + 1);
        EXPECT_TRUE(lines.last().isEmpty());
        QSet<QByteArray> seen;
        for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
            // Reads writer and count from the first tag, then builds the line anew and compares
            // all of it. For "3/17" and a tab, the slash is at 1 and the tab at 4, so the count is
            // the 4 - 1 - 1 = 2 characters from position 2.
            const qsizetype slash = lines[i].indexOf('/');
            const int writer = lines[i].left(slash).toInt();
            const int number = lines[i].mid(slash + 1, lines[i].indexOf('\t') - slash - 1).toInt();
            ASSERT_EQ(lines[i] + '\n', WriterLine(writer, number)) << "line " << i + 1;
            seen.insert(lines[i]);
        }
        // A line written twice in place of a lost one would pass the count of lines; the set of
        // different lines shows the gap.
        EXPECT_EQ(seen.size(), writers * count);
    }

    QTemporaryDir folder;
};

TEST_F(TaskRunLogFile, LinesAreAppendedAfterWhatIsThere)
{
    // The result is an optional error text, so an empty one, which tests as false, means that the
    // lines were written.
    ASSERT_FALSE(AppendToTaskRunLog(folder.path(), "first\n"));
    ASSERT_FALSE(AppendToTaskRunLog(folder.path(), TaskRunLogLines(Report())));
    EXPECT_EQ(logText(), "first\n" + TaskRunLogLines(Report()));
}

// Linux appends each whole write() of a file opened for appending at its
// end, so these show that no line is lost or torn when writers meet, not
// that the lock orders them.
TEST_F(TaskRunLogFile, ManyThreadsAppendingAtOnceLoseNoLine)
{
    constexpr int Threads = 8;
    constexpr int Lines = 200;
    std::vector<std::jthread> writers;
    for (int writer = 0; writer < Threads; ++writer)
        writers.emplace_back(AppendLines, folder.path(), writer, Lines);
    // Destroying a jthread joins it, so once the vector is empty all the writers are done and the
    // file can be read.
    writers.clear();
    expectWholeLines(Threads, Lines);
}

TEST_F(TaskRunLogFile, SeveralProcessesAppendingAtOnceLoseNoLine)
{
    constexpr int Processes = 4;
    constexpr int Lines = 200;
    // The check that follows needs all children to have finished by the time this call returns.
    // Each uses its own number as writer, so no two processes write the same line.
    RunInChildProcesses(Processes, [this](int writer) { AppendLines(folder.path(), writer, Lines); });
    expectWholeLines(Processes, Lines);
}

TEST_F(TaskRunLogFile, LastLineOfATaskIsItsRunNotTheMailsAndChangesAfterIt)
{
    TaskRunReport report = Report();
    report.alarm = MailAttempt{Started.addSecs(2), {true, {}}};
    report.changes = Changes(BackupChanges::Outcome::Changed, "Backup_2026-12-15 13:03:07", 1, 1);
    report.changes->mail = MailAttempt{Started.addSecs(14), {true, {}}};
    ASSERT_FALSE(AppendToTaskRunLog(folder.path(), TaskRunLogLines(report)));

    // The 2 limits how many last lines are kept for a task. The report wrote four, for the run,
    // the alarm mail, the comparison and the change mail, so lastRun must be held apart from the
    // limit.
    const auto tails = TaskRunLogTails(folder.path(), 2);

    ASSERT_EQ(tails.size(), 1u);
    const TaskRunLogTail &tail = tails.at("task 3");
    // Kept lines have lost their newline, so it is put back before the comparison with Stored.
    EXPECT_EQ(tail.lastRun + '\n', Stored);
    // The last lines are any lines of the task, the run's own pushed out here.
    ASSERT_EQ(tail.lines.size(), 2);
    EXPECT_TRUE(tail.lines[1].contains("\tchange mail\t"));
}

TEST_F(TaskRunLogFile, RunsOfATaskFileAreKeptApartFromNumberedTasksWhenever)
{
    TaskRunReport fromFile = Report();
    // The report has both a number and a task file. The file must win as the name in the log, or
    // this run would be shown under the numbered task 1.
    fromFile.taskNumber = 1;
    fromFile.taskFile = "/opt/tessaly/Tasks/core.task";
    ASSERT_FALSE(AppendToTaskRunLog(folder.path(), TaskRunLogLines(fromFile)));
    ASSERT_FALSE(AppendToTaskRunLog(folder.path(), NotLoadedLogLine(Started, "/opt/tessaly/Tasks/bad.task", "why")));

    // A moment after every line: numbered tasks would show none of them.
    const auto tails = TaskRunLogTails(folder.path(), 5, Started.addDays(1));

    EXPECT_EQ(tails.count("task 1"), 0u);
    EXPECT_EQ(tails.at(TaskRunLogName(1, "/opt/tessaly/Tasks/core.task")).lines.size(), 1);
    const TaskRunLogTail &bad = tails.at("task file /opt/tessaly/Tasks/bad.task");
    // A task file that couldn't be loaded has had no run, so its entry holds a line but no last
    // run. Protocol and target weren't known either and are written as dashes.
    EXPECT_TRUE(bad.lastRun.isEmpty());
    EXPECT_EQ(bad.lines,
              QByteArrayList{"2026-12-15 14:03:07\ttask file /opt/tessaly/Tasks/bad.task\t-\t-\tnot loaded\twhy"});
}

TEST_F(TaskRunLogFile, ALogThatCannotBeWrittenSaysWhereAndWhy)
{
    // The missing folder isn't created by the append; the failure comes back as a text with the
    // full path of the log and the reason.
    const QString missing = folder.filePath(QStringLiteral("no-such-folder"));
    const std::optional<QString> failure = AppendToTaskRunLog(missing, "line\n");
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, QStringLiteral("The run log %1/TaskRuns.log can not be written: No such file or directory")
                            .arg(missing));
}


// Makes two results comparable as plain lists. The map is walked in key order, and each task gives
// exactly three entries: its name, its last run and its lines joined into one.
QByteArrayList Flattened(const std::map<QByteArray, TaskRunLogTail> &tails)
{
    QByteArrayList flat;
    for (const auto &[name, tail] : tails)
        flat << name << tail.lastRun << tail.lines.join('|');
    return flat;
}

// The monitor asks at every change of a task while runs append to the log:
// each answer is what a full read gives, except that a line still being
// written waits for its end; a log emptied or replaced is read anew.
TEST_F(TaskRunLogFile, AFollowerGivesWhatAFullReadGivesAsTheLogGrows)
{
    // This one follower serves the whole test, so each later answer rests on what it has read
    // before. The log doesn't exist yet, which must give no tasks rather than an error.
    TaskRunLogFollower follower(folder.path(), 2, Started);
    EXPECT_TRUE(follower.Tails().empty());
    // Writes bytes as they are, so that a line can be left unfinished. The file is closed when the
    // lambda returns, before the follower reads it.
    const auto append = [this](const QByteArray &bytes) {
        QFile log(TaskRunLogPath(folder.path()));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly | QIODevice::Append));
        ASSERT_EQ(log.write(bytes), bytes.size());
    };
    const auto expectFullRead = [&] {
        EXPECT_EQ(Flattened(follower.Tails()), Flattened(TaskRunLogTails(folder.path(), 2, Started)));
    };
    // Dated the day before Started, the moment given to both readers, so they must also agree on
    // how to treat older lines.
    const QByteArray earlier = "2026-12-14 09:00:00\ttask 3\tTelnet\t192.0.2.10\tfailed\tbefore this program\n";
    const QByteArray fromFile = "2026-12-15 14:03:09\ttask file /t/core.task\tSSH\t192.0.2.11\trun only\t9 bytes\n";
    const QByteArray failed = Head + "failed\tno answer\n";

    append(earlier + Stored);
    expectFullRead();
    // Adds a second task between the lines of task 3 and ends with a mail line, which must not
    // replace the failed run as the last one.
    append(fromFile + failed + Head + "alarm mail\tsent\n");
    expectFullRead();

    const QByteArray later = "2026-12-15 14:04:00\ttask 3\tTelnet\t192.0.2.10\tfailed\tno answer\n";
    // Holds back the last five bytes, "swer" and the newline. The log now ends in "no an", so the
    // follower must still give the earlier failed run.
    append(later.left(later.size() - 5));
    EXPECT_EQ(follower.Tails().at("task 3").lastRun + '\n', failed);
    // Completes the line. A follower that had skipped the unfinished part for good would now see
    // only its tail and miss the run.
    append(later.right(5));
    expectFullRead();
    EXPECT_EQ(follower.Tails().at("task 3").lastRun + '\n', later);

    // The new log is shorter than what has been read so far, so the follower must forget its
    // position and its tails; task 3 no longer has a line anywhere.
    QFile::remove(TaskRunLogPath(folder.path()));
    append(fromFile);
    expectFullRead();
    EXPECT_EQ(follower.Tails().count("task 3"), 0u);
}

}  // namespace
