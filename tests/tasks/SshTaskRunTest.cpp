// The SSH task runner against OpenSSH's sshd on 127.0.0.1:22, into real SQLite
// files; each test runs in private namespaces (in_private_ssh_host.sh).
#include "SshTaskRunFixture.h"

#include "tasks/model/DateTimeText.h"

#include <QFile>
#include <QTemporaryDir>

#include <ostream>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

// As an expect string it lets its line run whatever was printed before, even when that is nothing.
const QByteArray Wildcard = ATCommand::WildcardExpect;

// One dialogue and the exact bytes its run must store: the output of the lines that ran, joined
// with nothing added in between.
struct DialogueCase {
    std::string name;
    QByteArray device;  // the device's script; empty: the account's own shell runs each command
    std::vector<DialogueLine> lines;
    QByteArray capture;  // what the run stores
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// messages instead of the bytes of the struct.
void PrintTo(const DialogueCase &c, std::ostream *out)
{
    *out << c.name;
}

class SshDialogue : public SshTaskRunTest, public ::testing::WithParamInterface<DialogueCase> {};

TEST_P(SshDialogue, RunsTheLinesWhoseExpectStringCameAndStoresTheirOutputInLineOrder)
{
    const DialogueCase &c = GetParam();
    // With a forced script sshd runs that script for every command, and the line sent reaches it
    // only as SSH_ORIGINAL_COMMAND.
    const OpensshServer server =
        c.device.isEmpty() ? OpensshServer() : OpensshServer(OpensshServer::ForcedScript{c.device, {}});

    const TaskRunReport report = run(c.lines);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_EQ(report.capture, c.capture);
    EXPECT_EQ(storedCount(), 1);
    // SQLite's hex() gives upper-case digits and toHex() lower-case ones, hence toUpper();
    // "done\n" is compared as 646F6E650A.
    EXPECT_EQ(stored("select hex(ConfText) from BackupData"), c.capture.toHex().toUpper());
}

// Expect strings are searched for in everything printed so far, not just in the last answer. In
// ExpectStringsFromAnyEarlierOutput the third line is skipped because "never-printed" never came,
// yet the fourth still runs on the "alpha-1" of the first. A skipped line does not end the
// dialogue. The names become part of the test names, so they must be unique and made of letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Dialogues, SshDialogue,
    ::testing::Values(
        // As "Default Parameters" builds it: the login fields are commands too.
        DialogueCase{"DefaultParametersRunEveryFieldAsACommand",
                     NamingDevice,
                     {{Wildcard, "admin"},
                      {Wildcard, "secret"},
                      {Wildcard, "enable"},
                      {Wildcard, "root"},
                      {Wildcard, "enable-secret"},
                      {Wildcard, "terminal length 0"},
                      {Wildcard, "show version"},
                      {Wildcard, "show running-config"}},
                     "<admin>\n<secret>\n<enable>\n<root>\n<enable-secret>\n<terminal length 0>\n<show version>\n"
                     "<show running-config>\n"},
        // Nothing has been printed when the first line is tested.
        DialogueCase{"ARecordedLoginPromptRunsNothing",
                     NamingDevice,
                     {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show running-config"}},
                     ""},
        DialogueCase{"ExpectStringsFromAnyEarlierOutput",
                     {},
                     {{Wildcard, "echo alpha-1"},
                      {"alpha-1", "echo beta-2"},
                      {"never-printed", "echo skipped"},
                      {"alpha-1", "echo gamma-3"},
                      {"beta-2", "printf 'delta-4'"}},
                     "alpha-1\nbeta-2\ngamma-3\ndelta-4"},
        DialogueCase{"TwoWildcardLinesRunEach", NamingDevice, {{Wildcard, "show clock"}, {Wildcard, "show clock"}},
                     "<show clock>\n<show clock>\n"},
        DialogueCase{"LinesWithoutASendStringAreSkipped",
                     NamingDevice,
                     {{Wildcard, "first"}, {Wildcard, ""}, {"<first>", ""}, {Wildcard, "last"}},
                     "<first>\n<last>\n"},
        // Error output is no part of a backup, and plenty of it must not stall the command's output.
        DialogueCase{"ErrorOutputIsLeftOut", {}, {{Wildcard, "seq 1 100000 >&2; echo done"}}, "done\n"}),
    [](const ::testing::TestParamInfo<DialogueCase> &info) { return info.param.name; });

// Bytes 1 to 255 in an order of their own, so a lost, doubled or reordered
// block shows; no zero byte, which ends a stored text.
QByteArray MegabyteOfOutput()
{
    QByteArray bytes(1 << 20, Qt::Uninitialized);
    // The fixed seed makes the bytes the same in each run of the test, so a failure can be
    // repeated.
    uint32_t state = 12345;
    for (char &byte : bytes) {
        // Unsigned 32-bit arithmetic wraps around by definition, so the overflow here is part of
        // the generator.
        state = state * 1103515245u + 12345u;
        // The upper 16 bits modulo 255 give 0 to 254, and adding 1 moves that to 1 to 255. The
        // first state is 3554416254; shifted it is 54236, the remainder is 176 and the byte 177.
        byte = static_cast<char>(1 + (state >> 16) % 255);
    }
    return bytes;
}

// The text is read back from the database rather than from the report, so the whole way from the
// channel to the record is covered.
TEST_F(SshTaskRunTest, AMegabyteOfOutputIsStoredWholeByteForByte)
{
    const OpensshServer server;
    // A folder the account can read.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("running-config"));
    const QByteArray output = MegabyteOfOutput();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(output), output.size());
    file.close();
    // The account needs only the execute bit on the folder to open a file in it by its full path.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ExeOther);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadOther);

    const TaskRunReport report = run({{Wildcard, "cat " + path.toUtf8()}});

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    const QByteArray text = stored("select ConfText from BackupData");
    EXPECT_EQ(text.size(), output.size());
    // EXPECT_EQ on the texts would print both megabytes on a failure; the sizes above already tell
    // whether bytes were lost or doubled.
    EXPECT_TRUE(text == output) << "the stored text differs from the command's output";
}

// Cuts the milliseconds, which record names do not carry: 10:00:05.730 becomes 10:00:05.000.
QDateTime ToTheSecond(const QDateTime &moment)
{
    return moment.addMSecs(-moment.time().msec());
}

TEST_F(SshTaskRunTest, TheRecordIsNamedAfterTheMomentTheRunStartedAndHasNoPicture)
{
    const OpensshServer server;
    const QDateTime before = QDateTime::currentDateTime();
    // The device takes two seconds, so a name taken at the end would be later.
    const TaskRunReport report = run({{Wildcard, "sleep 2; echo hostname R1"}});
    const QDateTime after = QDateTime::currentDateTime();

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    ASSERT_TRUE(report.stored.has_value());
    EXPECT_TRUE(report.stored->status.done()) << report.stored->status.detail.toStdString();
    // All records are joined into one string, so a second one would show as a ";" and fail the
    // comparison. The closing 1 is SQLite's true for a TpMap that is null.
    EXPECT_EQ(stored("select group_concat(id || '|' || RecordName || '|' || ConfText || '|' || (TpMap is null), ';') "
                     "from BackupData"),
              QByteArray::number(report.stored->rowId) + '|' + report.recordName + "|hostname R1\n|1");

    const QByteArray name = report.recordName;
    ASSERT_TRUE(name.startsWith("Backup_")) << name.toStdString();
    // "Backup_" is seven characters long; what follows is the date and the time with one blank
    // between them.
    const QList<QByteArray> dateAndTime = name.mid(7).split(' ');
    ASSERT_EQ(dateAndTime.size(), 2) << name.toStdString();
    const std::optional<QDateTime> named = ParseDateTimeText(dateAndTime[0], dateAndTime[1]);
    ASSERT_TRUE(named.has_value()) << name.toStdString();
    // Without the cut, a run started at 10:00:05.4 and named 10:00:05 would seem to have begun
    // before the test did.
    EXPECT_LE(ToTheSecond(before), *named);
    // A run from 10:00:05.4 to 10:00:07.6 passes, as 05 plus 2 is 07. Named after its end it would
    // need 10:00:09 and fail.
    EXPECT_LE(named->addSecs(2), ToTheSecond(after)) << name.toStdString();
    EXPECT_EQ(name, BackupRecordName(report.started));
}

// The task names no database at all, so the run must succeed without one; the output is still
// handed back in the report.
TEST_F(SshTaskRunTest, RunOnlyRunsTheDialogueAndStoresNothing)
{
    const OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}});
    ATTask task = BackupTask();
    task.RunOnly = true;
    task.DbFileName.clear();

    const TaskRunReport report = run({{Wildcard, "copy running-config tftp://192.0.2.1/r1.cfg"}}, task);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_EQ(report.capture, "<copy running-config tftp://192.0.2.1/r1.cfg>\n");
    EXPECT_FALSE(report.stored.has_value());
    // The fixture created "Backups" anyway, so a record stored by mistake would have a place to
    // show up.
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(SshTaskRunTest, AHostKeySeenForTheFirstTimeIsKeptAndThenKnown)
{
    const OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}});
    const std::vector<DialogueLine> dialogue{{Wildcard, "show version"}};

    const TaskRunReport first = run(dialogue);
    ASSERT_TRUE(first.succeeded) << first.failure.toStdString();
    // The whole file is compared, so it must hold this one entry and nothing else.
    EXPECT_EQ(folder.read("known_hosts"), "127.0.0.1 " + server.publicKeyLine() + "\n");

    const TaskRunReport second = run(dialogue);
    ASSERT_TRUE(second.succeeded) << second.failure.toStdString();
    // A second entry for the same key would make the file differ here.
    EXPECT_EQ(folder.read("known_hosts"), "127.0.0.1 " + server.publicKeyLine() + "\n");
    EXPECT_EQ(storedCount(), 2);

    // The first run says which key it took on trust; the second has nothing to say.
    const QByteArray kept = "\thost key\tnew host key kept for 127.0.0.1: " + server.hostKeyType() + ' '
                            + server.hostKeyFingerprint() + '\n';
    // The log holds both runs by now, so a count of one means that the second run did not report
    // the key as new again.
    EXPECT_EQ(folder.read("TaskRuns.log").count(kept), 1) << folder.read("TaskRuns.log").constData();
}

// A device on another port: the run connects there, keeps its key as OpenSSH
// keeps it, and names the port in its report and the run log.
TEST_F(SshTaskRunTest, APortOtherThan22IsConnectedToKeptAndLogged)
{
    const OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}, "127.0.0.1", 2222});
    ATTask task = BackupTask();
    // The port is part of the target text itself, after a colon.
    task.TargetIp = "127.0.0.1:2222";

    const TaskRunReport report = run({{Wildcard, "show version"}}, task);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_EQ(report.target, "127.0.0.1:2222");
    // OpenSSH writes the address in brackets with its port when the port is not 22; on port 22 the
    // bare address stands alone.
    EXPECT_EQ(folder.read("known_hosts"), "[127.0.0.1]:2222 " + server.publicKeyLine() + "\n");
    const QByteArray log = folder.read("TaskRuns.log");
    EXPECT_EQ(log.count("\tSSH\t127.0.0.1:2222\tstored\t"), 1) << log.constData();
    EXPECT_EQ(log.count("\tSSH\t127.0.0.1:2222\thost key\tnew host key kept for 127.0.0.1:2222: "), 1)
        << log.constData();
}

// However the target of the second run is written, its key is the one kept
// for the address it connects to.
struct TargetSpelling {
    std::string name;
    QByteArray target;
};

void PrintTo(const TargetSpelling &c, std::ostream *out)
{
    *out << c.name;
}

class SshChangedHostKey : public SshTaskRunTest, public ::testing::WithParamInterface<TargetSpelling> {};

// The first run keeps the server's key, then the server comes back with another one. The second
// run must end on that difference before the password is sent.
TEST_P(SshChangedHostKey, EndsTheRunBeforeLoginWithNothingStored)
{
    OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}});
    const std::vector<DialogueLine> dialogue{{Wildcard, "show version"}};
    ASSERT_TRUE(run(dialogue).succeeded);
    // Taken after the first run, so it holds the old key that the second run must leave in place.
    const QByteArray keptKeys = folder.read("known_hosts");
    server.restartWithNewHostKey();
    ATTask task = BackupTask();
    task.TargetIp = GetParam().target;

    const TaskRunReport report = run(dialogue, task);

    EXPECT_FALSE(report.succeeded);
    // A spelling may also fail to lead to any address. Both ends are accepted, since neither gets
    // as far as a login.
    EXPECT_TRUE(report.failure.startsWith("host key changed") || report.failure.startsWith("not reachable: "))
        << report.failure.toStdString();
    EXPECT_FALSE(report.failure.contains("login")) << report.failure.toStdString();
    if (report.failure.startsWith("host key changed")) {
        // The message must show the fingerprint of the new key, as the server has already been
        // restarted with it.
        EXPECT_TRUE(report.failure.contains(QString::fromLatin1(server.hostKeyFingerprint())))
            << report.failure.toStdString();
    }
    EXPECT_TRUE(report.capture.isEmpty());
    EXPECT_FALSE(report.stored.has_value());
    // The one record is that of the first run.
    EXPECT_EQ(storedCount(), 1);
    // This also catches a target whose line break would otherwise write an entry of its own into
    // the file.
    EXPECT_EQ(folder.read("known_hosts"), keptKeys);
}

// Octal 0177 is 64 + 56 + 7 = 127, so "0177.0.0.1" can lead to the same address as the kept entry
// while differing from it as text.
INSTANTIATE_TEST_SUITE_P(Targets, SshChangedHostKey,
                         ::testing::Values(TargetSpelling{"AsKept", "127.0.0.1"},
                                           TargetSpelling{"Octal", "0177.0.0.1"},
                                           TargetSpelling{"TrailingBlank", "127.0.0.1 "},
                                           TargetSpelling{"LineBreakWithAForgedEntry",
                                                          "127.0.0.1\n127.0.0.1 ssh-ed25519 AAAA"}),
                         [](const auto &info) { return info.param.name; });

TEST_F(SshTaskRunTest, ADamagedStoreOfHostKeysEndsTheRunUncheckedAndStaysAsItWas)
{
    const OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}});
    // The entry has a key type but no key after it.
    const QByteArray damaged = "127.0.0.1 ssh-ed25519\n";
    folder.write(QStringLiteral("known_hosts"), damaged);

    const TaskRunReport report = run({{Wildcard, "show version"}});

    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.failure.startsWith("host key not checked")) << report.failure.toStdString();
    // The message has to name the damaged line, so that a user can find it in the file.
    EXPECT_TRUE(report.failure.contains("line 1")) << report.failure.toStdString();
    EXPECT_TRUE(report.capture.isEmpty());
    EXPECT_EQ(storedCount(), 0);
    // The run must not repair the file or add to it, even though the server offered a key.
    EXPECT_EQ(folder.read("known_hosts"), damaged);
}

// The password is a text that occurs nowhere else, so finding it in the failure or the log can
// only mean that it leaked there.
TEST_F(SshTaskRunTest, AWrongPasswordIsALoginRefusedWithNothingStoredAndNoSecretLogged)
{
    const OpensshServer server(OpensshServer::ForcedScript{NamingDevice, {}});
    ATTask task = BackupTask();
    const QByteArray wrongPassword = "not-the-password-4711";
    task.SshPassword = wrongPassword;

    const TaskRunReport report = run({{Wildcard, "show version"}}, task);

    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.failure.startsWith("login refused for user \"" + OpensshServer::user() + "\""))
        << report.failure.toStdString();
    EXPECT_FALSE(report.failure.contains(QString::fromUtf8(wrongPassword))) << report.failure.toStdString();
    const QByteArray log = folder.read("TaskRuns.log");
    // The log must carry the same failure text as the report; the check after it covers the rest
    // of the log too.
    EXPECT_TRUE(log.contains("\tfailed\t" + report.failure.toUtf8())) << log.constData();
    EXPECT_FALSE(log.contains(wrongPassword));
    EXPECT_TRUE(report.capture.isEmpty());
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(SshTaskRunTest, NulBytesInTheOutputAreLeftOutAndCountedNeverCutTheText)
{
    const OpensshServer server;

    // The doubled backslashes leave \n and \000 for the shell's printf to turn into bytes. An
    // octal escape takes at most three digits, so the text after \000 is untouched.
    const TaskRunReport report = run({{Wildcard, "printf 'hostname r1\\n\\000interface Gi0/1\\n\\000\\000end\\n'"}});

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    // One zero byte before "interface" and two before "end" make three. A text cut at the first of
    // them would end after "hostname r1".
    EXPECT_EQ(report.nulBytesDropped, 3);
    EXPECT_EQ(stored("select ConfText from BackupData"), "hostname r1\ninterface Gi0/1\nend\n");
}

TEST_F(SshTaskRunTest, AFloodFailsAtTheCaptureBoundWithNothingStored)
{
    const OpensshServer server;
    // 4194304 bytes, which the failure text gives as 4 MiB. The yes command prints without end, so
    // the output is sure to reach the bound.
    limits.captureBytes = 4 * 1024 * 1024;

    const TaskRunReport report = run({{Wildcard, "echo part-1"}, {Wildcard, "yes"}});

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, "the device sent more than 4 MiB");
    // The report may keep what came before the bound, but never more than that.
    EXPECT_LE(report.capture.size(), limits.captureBytes);
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(SshTaskRunTest, AStopAtProgramExitEndsTheRunAtOnceWithNothingStored)
{
    const OpensshServer server;
    std::stop_source programExit;
    // The token must be in env before the run starts, since the run learns of the stop through it.
    env.stop = programExit.get_token();
    const int index = confirm({{Wildcard, "echo part-1"}, {Wildcard, "sleep 30"}});
    // This test calls RunSshTask directly instead of going through RunTask, so it prepares the
    // library itself before the thread starts.
    ASSERT_TRUE(PrepareSshLibraryForRun());
    TaskRunReport report;
    // The thread writes to the local report, so the test may read it only after join(). The
    // thread's name hides the fixture's run() in this scope.
    std::thread run([&] { report = RunSshTask(model.Spec(index), env, limits); });

    std::this_thread::sleep_for(1s);
    programExit.request_stop();
    run.join();

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, "interrupted by program exit");
    EXPECT_EQ(storedCount(), 0);
}

TEST_F(SshTaskRunTest, ARefusedPortIsNotReachableWithNothingStored)
{
    // No server is started in this test, so nothing listens on port 22 and the connection is
    // refused.
    const TaskRunReport report = run({{Wildcard, "show version"}});

    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.failure.startsWith("not reachable")) << report.failure.toStdString();
    EXPECT_TRUE(report.failure.contains("Connection refused")) << report.failure.toStdString();
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_EQ(storedCount(), 0);
    // No key was ever received, so the file must not even be created.
    EXPECT_FALSE(folder.exists("known_hosts"));
}

TEST_F(SshTaskRunTest, ADeviceThatDropsTheConnectionMidDialogueFailsTheRunWithNothingStored)
{
    const OpensshServer server;
    // The command's parent is the account's sshd process of the connection.
    const TaskRunReport report =
        run({{Wildcard, "echo part-1"}, {Wildcard, "kill -KILL $PPID"}, {Wildcard, "echo part-3"}});

    EXPECT_FALSE(report.succeeded);
    EXPECT_TRUE(report.failure.contains("dialogue line 2")) << report.failure.toStdString();
    EXPECT_EQ(report.capture, "part-1\n");
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_EQ(storedCount(), 0);
}

// A command that prints "part-2" and then does not end in time, with the limits for its run and
// the exact failure expected.
struct StalledDeviceCase {
    std::string name;
    QByteArray command;  // of dialogue line 2
    SshRunLimits limits;
    QString failure;
};

void PrintTo(const StalledDeviceCase &c, std::ostream *out)
{
    *out << c.name;
}

class SshStalledDevice : public SshTaskRunTest, public ::testing::WithParamInterface<StalledDeviceCase> {};

TEST_P(SshStalledDevice, EndsTheRunAtTheLimitWithNothingStored)
{
    const StalledDeviceCase &c = GetParam();
    const OpensshServer server;
    // Replaces the fixture's limits as a whole, so a field the case leaves out has its default
    // value.
    limits = c.limits;

    const TaskRunReport report = run({{Wildcard, "echo part-1"}, {Wildcard, c.command}, {Wildcard, "echo part-3"}});

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_TRUE(report.capture.startsWith("part-1\npart-2\n")) << report.capture.toStdString();
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_EQ(storedCount(), 0);
}

// Each case reaches one limit only. The silent device hits 1 s of silence long before 60 s
// overall. The talking one prints about every 0.1 s, so 20 s of silence never build up and the
// overall 3 s end the run.
INSTANTIATE_TEST_SUITE_P(
    Devices, SshStalledDevice,
    ::testing::Values(
        // Each limit is far below what the device would take to end the command.
        StalledDeviceCase{"SilentMidCommand", "echo part-2; sleep 30", {.wait = 200ms, .silence = 1s, .overall = 60s},
                          "no answer from the device for 1 s during the output of dialogue line 2"},
        StalledDeviceCase{"TalkingWithoutEnd",
                          "echo part-2; while :; do echo tick; sleep 0.1; done",
                          {.wait = 200ms, .silence = 20s, .overall = 3s},
                          "the run reached its limit of 3 s during the output of dialogue line 2"}),
    [](const ::testing::TestParamInfo<StalledDeviceCase> &info) { return info.param.name; });

}  // namespace
