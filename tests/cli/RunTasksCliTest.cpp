// tessaly-cli run-tasks end to end, against scripted Telnet devices on
// 127.0.0.1, .2 and .3 port 23 in a private network namespace.
#include "CliRun.h"
#include "ScriptedTelnetDevice.h"
#include "TestFolder.h"

#include "tasks/runs/TaskFileLock.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Device = ScriptedTelnetDevice;

// The extra groups are put directly in front of [Dialogue], so they must end in a line end or that
// heading would be joined to their last line. The dialogue has no password step and fits the
// script of Router() below; change the two together.
QByteArray TaskText(const QByteArray &address, const QByteArray &extraGroups = {})
{
    return "[Task]\nMethod=Telnet\nTarget=" + address + "\nDatabase=CoreBackups\nQuietSeconds=2\n" + extraGroups
           + "[Dialogue]\nsize=3\n1\\Expect=Username:\n1\\Send=backup\n2\\Expect=core#\n2\\Send=show running-config\n"
             "3\\Expect=core#\n3\\Send=exit\n";
}

// Nothing listens on the mail port.
const QByteArray FailingAlarm = "[Alarm]\nKeyword=interface\nMailTo=noc@example.com\nSmtpServer=127.0.0.1\n"
                                "SmtpUser=tessaly\nSmtpPassword=mail-pw\nSender=tessaly@example.org\n";

// Both prompts "core#" are needed: the first lets the task send its show command, the second tells
// it that the output is complete and "exit" can follow.
std::vector<Device::Step> Router()
{
    return {Device::Send("Username: "),      Device::Await("backup"),
            Device::Send("\r\ncore#"),       Device::Await("show running-config"),
            Device::Send("\r\nhostname core\r\ninterface Gi0/1\r\nend\r\ncore#"),
            Device::Await("exit"),           Device::Close()};
}

// One line of run-tasks' output, by field.
struct TaskLine {
    // Six of the seven fields; the first, the task file's path, is the key in the map that Lines()
    // returns.
    QString target, outcome, database, record, bytes, change;
};

class RunTasksCliTest : public ::testing::Test {
protected:
    // Files go to the Tasks folder, which run-tasks reads when no path is given. They are made
    // private because their send strings would otherwise get them refused.
    QString writeTask(const QString &name, const QByteArray &text)
    {
        const QString path = folder.write(QStringLiteral("Tasks/") + name, text);
        EXPECT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        return path;
    }

    CliRun runTasks(const QStringList &arguments = {})
    {
        return RunCli(QStringList{"run-tasks", "--folder", folder.path()} + arguments);
    }

    // The lines by task file; each has its seven fields.
    static std::map<QString, TaskLine> Lines(const QByteArray &out)
    {
        // Keyed by path, so the tests do not depend on the order in which the runs are printed. A
        // path printed twice would leave one entry.
        std::map<QString, TaskLine> lines;
        for (const QByteArray &line : out.split('\n')) {
            // The output ends in a line end, so the split yields an empty last piece.
            if (line.isEmpty())
                continue;
            const QStringList fields = QString::fromUtf8(line).split(QLatin1Char('\t'));
            EXPECT_EQ(fields.size(), 7) << line.constData();
            // EXPECT_EQ records a failure and goes on, so this guard is what keeps a short line
            // from being read past its last field.
            if (fields.size() == 7)
                lines[fields[0]] = {fields[1], fields[2], fields[3], fields[4], fields[5], fields[6]};
        }
        return lines;
    }

    QByteArray log() const { return folder.read(QStringLiteral("TaskRuns.log")); }

    TestFolder folder{TestFolder::Bare};
    // Held by the fixture, so the devices go on listening until the test is over.
    std::vector<std::unique_ptr<Device>> devices;
};

struct FleetCase {
    const char *name;
    std::vector<std::pair<const char *, QByteArray>> files;  // in the order of their names
    int status;
    // One outcome for each entry of files, at the same index.
    QStringList outcomes;
};

void PrintTo(const FleetCase &c, std::ostream *out)
{
    *out << c.name;
}

class RunTasksFleet : public RunTasksCliTest, public ::testing::WithParamInterface<FleetCase> {};

TEST_P(RunTasksFleet, RunsEveryTaskFileOfTheFolderAndSaysHowEachWent)
{
    const FleetCase &c = GetParam();
    for (const char *address : {"127.0.0.1", "127.0.0.2", "127.0.0.3"})
        devices.push_back(std::make_unique<Device>(Router(), 23, address));
    QStringList paths;
    for (const auto &[name, text] : c.files)
        paths += writeTask(QString::fromLatin1(name), text);

    const CliRun run = runTasks();

    EXPECT_EQ(run.status, c.status) << run.err.constData();
    const std::map<QString, TaskLine> lines = Lines(run.out);
    // Compared before the loop, so a lost or surplus line stops the test with the whole output
    // shown.
    ASSERT_EQ(lines.size(), paths.size()) << run.out.constData();
    for (qsizetype i = 0; i < paths.size(); ++i) {
        const QString &path = paths[i];
        ASSERT_TRUE(lines.contains(path)) << path.toStdString();
        const TaskLine &line = lines.at(path);
        EXPECT_EQ(line.outcome, c.outcomes[i]) << path.toStdString();
        if (line.outcome == QLatin1String("stored")) {
            EXPECT_EQ(line.database, QStringLiteral("CoreBackups"));
            EXPECT_TRUE(line.record.contains(QRegularExpression(QStringLiteral("^Backup_\\d{4}-"))));
            const CliRun shown = RunCli({"show", "--folder", folder.path(), "CoreBackups", line.record});
            // The printed size must be that of the text that show gives back for the same record.
            EXPECT_EQ(line.bytes, QString::number(shown.out.size()));
            EXPECT_TRUE(shown.out.contains("hostname core")) << shown.out.constData();
        }
        // The log entry looked for names Telnet and the target, which a file that could not be
        // read as a task does not supply.
        if (line.outcome != QLatin1String("bad task file")) {
            EXPECT_TRUE(log().contains("\ttask file " + path.toUtf8() + "\tTelnet\t" + line.target.toUtf8() + '\t'
                                       + line.outcome.toUtf8()))
                << log().constData();
        }
    }
    // The total counts each file found, those with a bad text included.
    EXPECT_TRUE(run.err.contains("run-tasks: " + QByteArray::number(paths.size()) + " task files: "))
        << run.err.constData();
}

// One run that fails or one file that cannot be read makes the status 1 while the others are still
// stored. Status 3 means that the backups are stored but an alarm mail was not sent; the outcome
// of that task stays "stored".
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RunTasksFleet,
    ::testing::Values(
        FleetCase{"AllStored",
                  {{"a.task", TaskText("127.0.0.1")}, {"b.task", TaskText("127.0.0.2")}, {"c.task", TaskText("127.0.0.3")}},
                  0,
                  {"stored", "stored", "stored"}},
        FleetCase{"OneUnreachable",
                  {{"a.task", TaskText("127.0.0.1")}, {"b.task", TaskText("127.0.0.9")}, {"c.task", TaskText("127.0.0.3")}},
                  1,
                  {"stored", "failed", "stored"}},
        FleetCase{"OneUnreadable",
                  {{"a.task", TaskText("127.0.0.1")}, {"b.task", "[Task]\nMethod=Rlogin\n"}, {"c.task", TaskText("127.0.0.3")}},
                  1,
                  {"stored", "bad task file", "stored"}},
        FleetCase{"AlarmMailFails",
                  {{"a.task", TaskText("127.0.0.1", FailingAlarm)}, {"b.task", TaskText("127.0.0.2")}},
                  3,
                  {"stored", "stored"}}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunTasksCliTest, WhyAFileOrARunFailedIsSaidOnStandardErrorWithItsName)
{
    const QString unreachable = writeTask(QStringLiteral("edge.task"), TaskText("127.0.0.9"));
    const QString wrong = writeTask(QStringLiteral("wrong.task"), "[Task]\nMethod=Rlogin\n");

    const CliRun run = runTasks();

    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.contains(unreachable.toUtf8() + ": Telnet run of 127.0.0.9 failed: ")) << run.err.constData();
    EXPECT_TRUE(run.err.contains(wrong.toUtf8() + ": [Task] Method must be Telnet or SSH")) << run.err.constData();
    // The summary is the last line and gives the bad files ahead of the failed runs.
    EXPECT_TRUE(run.err.endsWith("run-tasks: 2 task files: 1 bad task file, 1 failed\n")) << run.err.constData();
}

TEST_F(RunTasksCliTest, TaskFilesAndFoldersNamedRunInsteadOfTheTasksFolder)
{
    devices.push_back(std::make_unique<Device>(Router(), 23, "127.0.0.1"));
    // A decoy: if the Tasks folder were read as well, this file would fail on its address and turn
    // the status into 1.
    writeTask(QStringLiteral("not-named.task"), TaskText("127.0.0.9"));
    const QString named = folder.write(QStringLiteral("elsewhere/core.ini"), TaskText("127.0.0.1"));
    QFile::setPermissions(named, QFile::ReadOwner | QFile::WriteOwner);
    const QString inFolder = folder.write(QStringLiteral("fleet/edge.task"), TaskText("127.0.0.1"));
    QFile::setPermissions(inFolder, QFile::ReadOwner | QFile::WriteOwner);
    // Within a named folder this text file is passed over; if it were taken for a task it would
    // add a third line and an error.
    folder.write(QStringLiteral("fleet/notes.txt"), "not a task file\n");

    const CliRun run = runTasks({"--jobs", "1", named, folder.filePath(QStringLiteral("fleet"))});

    EXPECT_EQ(run.status, 0) << run.err.constData();
    const std::map<QString, TaskLine> lines = Lines(run.out);
    EXPECT_EQ(lines.size(), 2u) << run.out.constData();
    EXPECT_TRUE(lines.contains(named) && lines.contains(inFolder)) << run.out.constData();
}

struct UsageCase {
    const char *name;
    QStringList arguments;
    int status;
    // Without the program's name in front, which the test adds; left empty for the cases that
    // succeed.
    QByteArray problem;  // the usage error's first line, for status 2
};

QByteArray JobsProblem(const char *given)
{
    return QByteArray("--jobs needs a number from 1 to 256, not \"") + given + '"';
}

void PrintTo(const UsageCase &c, std::ostream *out)
{
    *out << c.name;
}

class RunTasksUsage : public RunTasksCliTest, public ::testing::WithParamInterface<UsageCase> {};

TEST_P(RunTasksUsage, JobsMustBeFrom1To256)
{
    // An empty Tasks folder lets an accepted number end in "0 task files". Without the folder the
    // command would fail with status 2 for that reason, the same status as a usage error.
    ASSERT_TRUE(QDir().mkpath(folder.filePath(QStringLiteral("Tasks"))));

    const CliRun run = runTasks(GetParam().arguments);

    EXPECT_EQ(run.status, GetParam().status) << run.err.constData();
    EXPECT_TRUE(run.out.isEmpty());
    if (GetParam().status == 2) {
        // Only the start of the usage line is compared, so its list of options can change without
        // touching these cases.
        EXPECT_TRUE(run.err.startsWith("tessaly-cli: " + GetParam().problem + "\nusage: tessaly-cli run-tasks "))
            << run.err.constData();
    } else {
        EXPECT_EQ(run.err, "tessaly-cli: run-tasks: 0 task files: none\n");
    }
}

// Both ends of the range are tried from each side: 1 and 256 pass, 0 and 257 do not. The value may
// follow as a word of its own or after an equals sign. "Missing" works because runTasks() puts
// these arguments last, so no other word can be taken for the value.
INSTANTIATE_TEST_SUITE_P(Jobs, RunTasksUsage,
                         ::testing::Values(UsageCase{"One", {"--jobs", "1"}, 0, {}},
                                           UsageCase{"TheMost", {"--jobs=256"}, 0, {}},
                                           UsageCase{"Zero", {"--jobs", "0"}, 2, JobsProblem("0")},
                                           UsageCase{"TooMany", {"--jobs", "257"}, 2, JobsProblem("257")},
                                           UsageCase{"NotANumber", {"--jobs", "many"}, 2, JobsProblem("many")},
                                           UsageCase{"Missing", {"--jobs"}, 2, "option \"--jobs\" needs a value"},
                                           UsageCase{"UnknownOption", {"--parallel", "4"}, 2,
                                                     "unknown option \"--parallel\""}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(RunTasksCliTest, NoTasksFolderRunsNothing)
{
    // Nothing in this test has written a task, so the Tasks folder does not exist.
    const CliRun run = runTasks();

    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "tessaly-cli: " + folder.filePath(QStringLiteral("Tasks")).toUtf8() + ": no such folder\n");
}

// The lock the window's scheduler would hold for its run of the file.
TEST_F(RunTasksCliTest, TaskFileWhoseRunIsUnderWayIsNotStartedAndTheLogSaysSo)
{
    devices.push_back(std::make_unique<Device>(Router(), 23, "127.0.0.1"));
    const QString busy = writeTask(QStringLiteral("busy.task"), TaskText("127.0.0.1"));
    const QString free = writeTask(QStringLiteral("free.task"), TaskText("127.0.0.1"));
    // The lock is held until the end of the test and so covers both commands below. The ASSERT
    // matters, because without the lock the busy file would simply run.
    const TaskFileLock held(busy);
    ASSERT_TRUE(held.held()) << held.failure().toStdString();

    const CliRun fleet = runTasks();
    const CliRun single = RunCli({"run-task", "--folder", folder.path(), busy});

    // One file that was not started is enough for status 1, although the other is stored.
    EXPECT_EQ(fleet.status, 1) << fleet.err.constData();
    const std::map<QString, TaskLine> lines = Lines(fleet.out);
    EXPECT_EQ(lines.at(busy).outcome, QStringLiteral("not started"));
    // With no run there is no record, so the field for the bytes is present but empty.
    EXPECT_EQ(lines.at(busy).bytes, QString());
    EXPECT_EQ(lines.at(free).outcome, QStringLiteral("stored"));
    EXPECT_EQ(single.status, 1);
    EXPECT_EQ(single.err, "tessaly-cli: Telnet run of 127.0.0.1 not started: another run of the task file is under way\n");
    // Two lines, one from run-tasks and one from run-task; both commands log the refusal in the
    // same words.
    EXPECT_EQ(log().count("\ttask file " + busy.toUtf8()
                          + "\tTelnet\t127.0.0.1\tnot started\tanother run of the task file is under way\n"),
              2)
        << log().constData();
    EXPECT_EQ(devices[0]->connectionCount(), 1) << "only the free task file ran";
}

}  // namespace
