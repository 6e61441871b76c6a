// The Telnet runner against the scripted device on 127.0.0.1:23, the SMTP
// server on 127.0.0.1:25 and real SQLite files; each test runs in a private
// network namespace of its own.
#include "TelnetTaskRunFixture.h"

#include "Eventually.h"
#include "ScriptedTelnetDevice.h"
#include "SilentListener.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"
#include "TelnetBytes.h"

#include "tasks/model/DateTimeText.h"

#include <QDateTime>

#include <chrono>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace telnet;
using Device = ScriptedTelnetDevice;

// The device negotiates first, so the client types CR alone after each line.
const QByteArray WillEcho = Bytes({Iac, Will, OptionEcho});
// The client's reply to WillEcho. It goes out before any typed line and so stands first in what
// the device receives.
const QByteArray DoEcho = Bytes({Iac, Do, OptionEcho});

// The parts as the device sends them: each ends with an end-of-record, so
// the client hands each on as a chunk of its own however TCP carries them.
QByteArray Chunked(const QList<QByteArray> &parts)
{
    // A part must not contain the byte 255: Telnet reads it as the start of a command, and nothing
    // doubles it here.
    QByteArray wire;
    for (const QByteArray &part : parts)
        wire += part + Bytes({Iac, Eor});
    return wire;
}

// The counterpart of Chunked(): the same parts without the end-of-record marks, which is the text
// that the capture and the stored record have to hold.
QByteArray Joined(const QList<QByteArray> &parts)
{
    return parts.join();
}

// About `size` bytes of a switch's configuration, in parts of `partSize`.
QList<QByteArray> ConfigurationParts(qsizetype size, qsizetype partSize)
{
    // Whole interface blocks are added until the size is reached, so the text may run past it by
    // less than one block. The cuts ignore line ends, and the last part holds whatever is left.
    QByteArray configuration;
    for (int port = 1; configuration.size() < size; ++port) {
        configuration += "interface GigabitEthernet1/0/" + QByteArray::number(port) + "\r\n description access port "
                         + QByteArray::number(port) + "\r\n switchport mode access\r\n!\r\n";
    }
    QList<QByteArray> parts;
    for (qsizetype at = 0; at < configuration.size(); at += partSize)
        parts.append(configuration.mid(at, partSize));
    return parts;
}

// Ports 1 to 9 give blocks of 88 bytes and two-digit ports blocks of 90, so 23 ports make 792 +
// 1260 = 2052 bytes, cut into parts of 700, 700 and 652.
const QList<QByteArray> ShortConfiguration = ConfigurationParts(2000, 700);
// Some 600 parts, enough to show a chunk that gets lost or is put in the wrong place.
const QList<QByteArray> LargeConfiguration = ConfigurationParts(300 * 1024, 512);

const std::vector<DialogueLine> LoginAndShowRun{
    {"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show running-config"}, {"Router#", "exit"}};

// A dialogue the run completes. Reply 0 is what the device sends on
// connecting, reply i what it sends once line i has been typed; each reply is
// a list of chunks.
struct CompletedDialogue {
    const char *name;
    std::vector<DialogueLine> lines;
    std::vector<QList<QByteArray>> replies;
    bool deviceClosesAtTheEnd;  // otherwise its prompt, or its silence, ends the capture
    bool endedBySilence;        // no close and no prompt to wait for
};

void PrintTo(const CompletedDialogue &c, std::ostream *out)
{
    *out << c.name;
}

// Turns the table row into the device's side of the talk. With n lines there can be n + 1 replies,
// since reply 0 comes before anything is typed. Each line is awaited with a CR alone, the form the
// client uses once the device has negotiated. Without the closing step the device leaves the
// connection open, and the client has to end it.
std::vector<Device::Step> DeviceScript(const CompletedDialogue &c)
{
    std::vector<Device::Step> script{Device::Send(WillEcho + Chunked(c.replies[0]))};
    for (size_t line = 0; line < c.lines.size(); ++line) {
        script.push_back(Device::Await(c.lines[line].send + "\r"));
        // A row may have fewer replies than lines; the device then takes the line and says nothing
        // to it.
        if (line + 1 < c.replies.size())
            script.push_back(Device::Send(Chunked(c.replies[line + 1])));
    }
    if (c.deviceClosesAtTheEnd)
        script.push_back(Device::Close());
    return script;
}

class CompletedDialogues : public TelnetTaskRunFixture, public ::testing::WithParamInterface<CompletedDialogue> {};

TEST_P(CompletedDialogues, TypeEachLineAndStoreEverythingTheDeviceSent)
{
    const CompletedDialogue &c = GetParam();
    Device device(DeviceScript(c));
    const int index = Confirm(c.lines);

    const TaskRunReport report = Run(index);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    // The 1 is the QuietSeconds of BackupTask(); 0 says that a prompt or the device's close ended
    // the capture.
    EXPECT_EQ(report.endedBySilenceSeconds, c.endedBySilence ? 1 : 0);
    // Comparing all received bytes also catches a line typed twice, one typed too many, or a line
    // feed after the CR.
    QByteArray typed = DoEcho;
    for (const DialogueLine &line : c.lines)
        typed += line.send + "\r";
    EXPECT_EQ(device.received(0), typed);
    QByteArray sent;
    for (const QList<QByteArray> &reply : c.replies)
        sent += Joined(reply);
    // EXPECT_TRUE with only the sizes as its message, because EXPECT_EQ would print some 300 KiB
    // twice on a failure.
    EXPECT_TRUE(report.capture == sent) << "captured " << report.capture.size() << " of " << sent.size() << " bytes";
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, report.recordName);
    EXPECT_TRUE(records[0].text == sent) << "stored " << records[0].text.size() << " of " << sent.size() << " bytes";
    EXPECT_TRUE(records[0].withoutPicture);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(report.endsSchedule);
    EXPECT_FALSE(runSlots.Held(index + 1)) << "the slot was given back";
    // Here the device never hangs up, so the client must. The device may notice this a little
    // after Run() has returned, hence the wait.
    if (!c.deviceClosesAtTheEnd) {
        EXPECT_TRUE(Eventually([&] { return device.closedByClient(0); }));
    }
}

// The two flags tell three endings apart. With "exit" the device closes; in "DefaultParameters"
// silence has to end the capture; where both flags are false, the "Router#" that comes back after
// the last line ends it. In "PromptsSplitOverTwoChunks" no chunk holds a whole prompt, as with
// "Userna" and "me: ", so matching has to work across chunks.
INSTANTIATE_TEST_SUITE_P(
    Devices, CompletedDialogues,
    ::testing::Values(
        // No reply to an awaited line holds a blank, so only the wildcard can
        // match them; the configuration after the last line comes in chunks.
        CompletedDialogue{"DefaultParameters",
                          {{" ", "admin"}, {" ", "secret"}, {" ", "terminal length 0"}, {" ", "show running-config"}},
                          {{"Username:"}, {"Password:"}, {"\r\nRouter#"}, {"\r\nRouter#"}, ShortConfiguration},
                          false,
                          true},
        CompletedDialogue{"RecordedDialogueEndingWithExit",
                          LoginAndShowRun,
                          {{"\r\nUser Access Verification\r\n\r\nUsername: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           {"show running-config\r\n" + Joined(ShortConfiguration) + "\r\nRouter#"},
                           {"exit\r\n"}},
                          true,
                          false},
        CompletedDialogue{"PromptsSplitOverTwoChunks",
                          {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show version"}},
                          {{"Userna", "me: "},
                           {"admin\r\nPass", "word: "},
                           {"\r\nRou", "ter#"},
                           {"show version\r\n", "Version 15.2\r\n", "Router#"}},
                          false,
                          false},
        CompletedDialogue{"BannerChunksBeforeTheLoginPrompt",
                          {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show version"}},
                          {{"*** Authorised access only ***\r\n", "Contact noc@example.com\r\n", "\r\n",
                            "Welcome to core-sw-1\r\n", "Username: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           {"show version\r\nVersion 15.2\r\nRouter#"}},
                          false,
                          false},
        CompletedDialogue{"LargeConfigurationInSmallChunksBeforeTheAwaitedPrompt",
                          LoginAndShowRun,
                          {{"Username: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           QList<QByteArray>{"show running-config\r\n"} + LargeConfiguration
                               + QList<QByteArray>{"\r\nRouter#"},
                           {"exit\r\n"}},
                          true,
                          false}),
    [](const auto &info) { return std::string(info.param.name); });

// A run that fails: nothing stored, the message handed over, the schedule stopped.
struct FailedRun {
    // Names the case in the test's output, so it may hold only letters, digits and underscores.
    const char *name;
    std::optional<std::vector<Device::Step>> script;  // none: nothing listens
    std::vector<DialogueLine> lines;
    TelnetRunLimits limits;
    QString failure;
};

void PrintTo(const FailedRun &c, std::ostream *out)
{
    *out << c.name;
}


// Three lines, of which the last waits for a "Router#" that no device in the table below ever
// sends.
const std::vector<DialogueLine> LoginAndShowVersion{
    {"Username:", "admin"}, {"Password:", "wrong"}, {"Router#", "show version"}};

class FailedRuns : public TelnetTaskRunFixture, public ::testing::WithParamInterface<FailedRun> {};

// The report and the user get different texts: report.failure gives the exact reason, while the
// message handed over is the same fixed sentence for each of these failures.
TEST_P(FailedRuns, StoreNothingTellTheUserAndStopTheSchedule)
{
    const FailedRun &c = GetParam();
    // Left empty for the case without a script, so that nothing listens on the port and the
    // connection is refused. Otherwise the device has to exist before Run() and stay until the
    // test ends.
    std::optional<Device> device;
    if (c.script)
        device.emplace(*c.script);
    const int index = Confirm(c.lines);

    const TaskRunReport report = Run(index, c.limits);

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_TRUE(StoredRecords().empty());
    EXPECT_EQ(messages, QStringList{FailedRunText});
    EXPECT_TRUE(report.endsSchedule);
    EXPECT_FALSE(runSlots.Held(index + 1)) << "the slot was given back";
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FailedRuns,
    ::testing::Values(
        FailedRun{"WrongPassword",
                  std::vector{Device::Send(WillEcho + "Username: "), Device::Await("admin\r"),
                              Device::Send("admin\r\nPassword: "), Device::Await("wrong\r"),
                              Device::Send("\r\n% Authentication failed\r\n\r\nUsername: ")},
                  LoginAndShowVersion, TestLimits(), "dialogue line 3 got no answer within 2 s"},
        // The banner's "Password:" came before the user name was typed, so it
        // does not answer the password line.
        FailedRun{"ExpectStringOnlyBeforeThePreviousLine",
                  std::vector{Device::Send(WillEcho + "Forgot your Password: call the NOC\r\nUsername: "),
                              Device::Await("admin\r"), Device::Send(Chunked({"admin\r\n"}))},
                  LoginAndShowVersion, TestLimits(), "dialogue line 2 got no answer within 2 s"},
        FailedRun{"DeviceClosesBeforeTheLastLine",
                  std::vector{Device::Send(WillEcho + "Username: "), Device::Await("admin\r"),
                              Device::Send("admin\r\nPassword: "), Device::Await("wrong\r"),
                              Device::Send("\r\n% Login invalid\r\n"), Device::Close()},
                  LoginAndShowVersion, TestLimits(), "the device closed the connection at dialogue line 3"},
        FailedRun{"NothingListening", std::nullopt, LoginAndShowVersion, TestLimits(),
                  "not reachable: Connection refused"}),
    [](const auto &info) { return std::string(info.param.name); });

// The task still talks to the device in full, as the received bytes show, but it leaves no record
// and its report names no database. It counts as a success all the same, so there is no message
// and the schedule goes on.
TEST_F(TelnetTaskRunFixture, RunOnlyPlaysTheWholeDialogueAndStoresNothing)
{
    Device device({Device::Send(WillEcho + "Username: "), Device::Await("admin\r"), Device::Send("Password: "),
                   Device::Await("secret\r"), Device::Send("\r\nRouter#"), Device::Await("copy running tftp\r"),
                   Device::Send("Copied.\r\nRouter#"), Device::Await("exit\r"), Device::Close()});
    ATTask task = BackupTask();
    task.RunOnly = true;  // the database stays named, so only RunOnly can keep the record out
    const int index = Confirm(
        {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "copy running tftp"}, {"Router#", "exit"}},
        task);

    const TaskRunReport report = Run(index);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_EQ(device.received(0), DoEcho + "admin\rsecret\rcopy running tftp\rexit\r");
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_TRUE(report.database.isEmpty());
    EXPECT_TRUE(StoredRecords().empty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(report.endsSchedule);
}

// Cuts the milliseconds off, so 12:00:05.730 becomes 12:00:05.000. Record names carry whole
// seconds; against a time with milliseconds, a record named in that same second would look too
// early.
QDateTime NowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

TEST_F(TelnetTaskRunFixture, RecordIsNamedAfterTheMomentTheDialogueEnded)
{
    // The device ends the dialogue only when the test lets it; a final
    // silence longer than the test, and no prompt to wait for, keep the run
    // from ending otherwise.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show clock\r"),
                   Device::Send("show clock\r\n12:00:00.000 UTC\r\n"), Device::Hold(), Device::Close()});
    ATTask task = BackupTask();
    task.QuietSeconds = 3600;
    const int index = Confirm({{" ", "show clock"}}, task);
    TelnetRunLimits limits = TestLimits();
    // Bounds the run even if the silence of 3600 s never ends it, so that join() cannot wait
    // without end.
    limits.overall = 30s;
    TaskRunReport report;
    // Needs a thread of its own, as the test has to watch the device and release it while the run
    // is still waiting. Calling RunTelnetTask directly means that no slot has to be claimed.
    std::thread run([&] { report = RunTelnetTask(model.Spec(index), env, limits); });

    // The run started before its line was typed; once the clock has passed
    // that second, the start and the end can no longer share a name.
    ASSERT_TRUE(Eventually([&] { return device.received(0).contains("show clock\r"); }));
    const QDateTime lineTyped = NowToTheSecond();
    // With the line typed at 12:00:05, the release comes at 12:00:06 or later. A record named
    // after the start would then read 12:00:05 at the latest and fail the lower bound below.
    ASSERT_TRUE(Eventually([&] { return NowToTheSecond() > lineTyped; }));
    const QDateTime released = NowToTheSecond();
    device.release();
    // The thread writes the report, so it must not be read before the join.
    run.join();
    const QDateTime finished = NowToTheSecond();

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    ASSERT_TRUE(report.recordName.startsWith("Backup_"));
    // Skips the seven characters of "Backup_" and splits the rest at its blank into date and time.
    const QList<QByteArray> moment = report.recordName.mid(7).split(' ');
    ASSERT_EQ(moment.size(), 2);
    const std::optional<QDateTime> named = ParseDateTimeText(moment[0], moment[1]);
    ASSERT_TRUE(named.has_value()) << report.recordName.toStdString();
    // Both bounds include equality, because the release, the end of the run and the join may all
    // fall within one second.
    EXPECT_GE(*named, released);
    EXPECT_LE(*named, finished);
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, report.recordName);
    EXPECT_EQ(records[0].text, "Router#show clock\r\n12:00:00.000 UTC\r\n");
    EXPECT_TRUE(records[0].withoutPicture);
}

// A device that never stops talking, wherever in the dialogue it starts.
struct EndlessTalk {
    const char *name;
    std::vector<Device::Step> script;
    std::vector<DialogueLine> lines;
    QByteArray start;  // what the capture begins with
    QByteArray talk;   // then again and again
};

void PrintTo(const EndlessTalk &c, std::ostream *out)
{
    *out << c.name;
}

class EndlessTalkers : public TelnetTaskRunFixture, public ::testing::WithParamInterface<EndlessTalk> {};

// New data must not put off the overall limit. Of the three waits in play, two are set to an hour,
// which leaves the limit of 3 s as the only one that can end the run.
TEST_P(EndlessTalkers, FailAtTheOverallLimitAndStoreNothing)
{
    const EndlessTalk &c = GetParam();
    Device device(c.script);
    // The waits for a line and for the final silence outlast the run.
    ATTask task = BackupTask();
    task.LineSeconds = 3600;
    task.QuietSeconds = 3600;
    const int index = Confirm(c.lines, task);
    TelnetRunLimits limits = TestLimits();
    // Quoted in the failure text below, so the two have to agree.
    limits.overall = 3s;

    const TaskRunReport report = Run(index, limits);

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, "the run reached its limit of 3 s");
    // How much arrives in 3 s depends on the machine, so only the start and the first repetition
    // are compared. The report keeps this text although none of it is stored.
    ASSERT_TRUE(report.capture.startsWith(c.start + c.talk));
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_TRUE(StoredRecords().empty());
    EXPECT_EQ(messages, QStringList{FailedRunText});
    EXPECT_TRUE(report.endsSchedule);
}

// Contains neither "Password:" nor "Router#", so however often it is repeated, it can neither
// answer an awaited line nor pass for the prompt.
const QByteArray LogLine = "%LINK-3-UPDOWN: Interface GigabitEthernet1/0/1, changed state to up\r\n";

// In the first case the dialogue is complete and the capture never falls silent; in the second the
// run is still waiting for "Password:" when the limit is reached.
INSTANTIATE_TEST_SUITE_P(
    Devices, EndlessTalkers,
    ::testing::Values(EndlessTalk{"AfterTheLastLine",
                                  {Device::Send(WillEcho + "Router#"), Device::Await("terminal monitor\r"),
                                   Device::SendUntilClosed(LogLine)},
                                  {{"Router#", "terminal monitor"}},
                                  "Router#",
                                  LogLine},
                      // While data keeps coming the awaited line waits, however long.
                      EndlessTalk{"BeforeTheAwaitedPrompt",
                                  {Device::Send(WillEcho + "Username: "), Device::Await("admin\r"),
                                   Device::SendUntilClosed(LogLine)},
                                  {{"Username:", "admin"}, {"Password:", "secret"}},
                                  "Username: ",
                                  LogLine}),
    [](const auto &info) { return std::string(info.param.name); });

// Keyword alarms: one mail per run whose capture holds the keyword, however
// often and however split it came, sent once the backup is stored.
struct AlarmCase {
    const char *name;
    QList<QByteArray> chunks;
    // Either 0 or 1: the test takes 1 to mean that the report holds an alarm, and a run sends no
    // more than one.
    int mails;
};

void PrintTo(const AlarmCase &c, std::ostream *out)
{
    *out << c.name;
}

class Alarms : public TelnetTaskRunFixture, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(Alarms, MailOncePerRunThatBringsTheKeyword)
{
    const AlarmCase &c = GetParam();
    // Up before the run, as the alarm is mailed within it.
    SmtpTestServer server;
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show logging\r"),
                   Device::Send(Chunked(c.chunks)), Device::Close()});
    ATTask task = MailingThroughTestServer(BackupTask());
    task.SendAlarm = true;
    task.AlarmKeyword = "%LINK-3-UPDOWN";
    const int index = Confirm({{"Router#", "show logging"}}, task);

    const TaskRunReport report = Run(index);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    // Without the keyword the report has no alarm at all, which differs from an alarm whose mail
    // could not be sent.
    EXPECT_EQ(report.alarm.has_value(), c.mails == 1);
    if (report.alarm) {
        EXPECT_TRUE(report.alarm->outcome.sent) << report.alarm->outcome.failure.toStdString();
        EXPECT_GE(report.alarm->moment, report.started);
    }
    // Waits until the expected mail has arrived; for 0 mails it is true at once. The exact
    // comparison after it is what catches a mail too many.
    ASSERT_TRUE(Eventually([&] { return server.received().size() >= c.mails; }));
    EXPECT_EQ(server.received().size(), c.mails);
    ASSERT_EQ(StoredRecords().size(), 1u);
    // The alarm must leave the backup as it is: the prompt and every chunk are stored, with the
    // keyword in place.
    EXPECT_EQ(StoredRecords()[0].text, "Router#" + Joined(c.chunks));
}

// In "SplitOverThreeChunks" the pieces "%LINK", "-3-UP" and "DOWN" only make up the keyword once
// they are joined, so looking at each chunk alone would miss it. The rows with several matches
// still expect one mail. The row in small letters expects none, because the comparison heeds case.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Alarms,
    ::testing::Values(
        AlarmCase{"InOneChunkFollowedByAnother",
                  {"Jan 1 00:00:01: %LINK-3-UPDOWN: Interface Gi1/0/1, changed state to down\r\n", "Router#"},
                  1},
        AlarmCase{"TwiceInOneChunk",
                  {"%LINK-3-UPDOWN: Interface Gi1/0/1, changed state to down\r\n"
                   "%LINK-3-UPDOWN: Interface Gi1/0/1, changed state to up\r\n"},
                  1},
        AlarmCase{"SplitOverThreeChunks", {"%LINK", "-3-UP", "DOWN: Interface Gi1/0/1\r\n"}, 1},
        AlarmCase{"InManyChunks",
                  {"%LINK-3-UPDOWN: Gi1/0/1 down\r\n", "%LINK-3-UPDOWN: Gi1/0/1 up\r\n",
                   "%LINK-3-UPDOWN: Gi1/0/2 down\r\n", "%LINK-3-UPDOWN: Gi1/0/2 up\r\n"},
                  1},
        AlarmCase{"InSmallLetters", {"%link-3-updown: Interface Gi1/0/1\r\n"}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetTaskRunFixture, SilentMailServerNeitherHoldsNorCutsTheBackup)
{
    SilentListener server;
    const QByteArray configuration = Joined(LargeConfiguration);
    // The keyword comes before the large configuration. A run that mailed as soon as it saw the
    // keyword would stand waiting for the mail server with most of the backup still to be read.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show running-config\r"),
                   Device::Send("show running-config\r\n%SYS-5-CONFIG_I: Configured from console\r\n"),
                   Device::Send(configuration + "Router#")});
    ATTask task = MailingThroughTestServer(BackupTask());
    task.SendAlarm = true;
    task.AlarmKeyword = "%SYS-5-CONFIG_I";
    const int index = Confirm({{"Router#", "show running-config"}}, task);
    // Keeps the test short: the attempt to mail is given up after 2 s instead of the usual limit.
    env.smtpLimits.overall = 2s;

    const TaskRunReport report = Run(index);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    // The end of the text is what would be missing if the alarm had cut the capture short.
    EXPECT_TRUE(records[0].text.endsWith(configuration + "Router#")) << "stored " << records[0].text.size() << " bytes";
    ASSERT_TRUE(report.alarm.has_value());
    // A failed alarm is noted in the report, yet the run itself still counts as a success.
    EXPECT_FALSE(report.alarm->outcome.sent);
    EXPECT_FALSE(report.alarm->outcome.failure.isEmpty());
}

// What a run stores of a device that misbehaves after the last line: the
// whole configuration, or nothing and a failure that says why.
struct Misbehaviour {
    const char *name;
    // The test puts the prompt and the awaited command in front, so a row starts with the echo of
    // the command.
    std::vector<Device::Step> afterTheCommand;  // once "show running-config" is typed
    QByteArray stored;                          // empty: the run fails
    QString failure;
    // How many NUL bytes the run has to leave out of the capture and count in its report.
    qsizetype nulBytes;
};

void PrintTo(const Misbehaviour &c, std::ostream *out)
{
    *out << c.name;
}

const QByteArray Echo = "show running-config\r\n";
// Half and WithNul are worked out from this while the program starts. Such constants are set in
// the order in which they are written, so they must stay below it.
const QByteArray Configuration = Joined(ConfigurationParts(300 * 1024, 300 * 1024));
const qsizetype Half = Configuration.size() / 2;
// The NUL is built as a QByteArray of its own, because a string literal would end at it. It lands
// at index Half + 2, right after the inserted line break.
const QByteArray WithNul =
    Configuration.left(Half) + "\r\n" + QByteArray(1, '\0') + "interface Loopback0\r\n" + Configuration.mid(Half);

class Misbehaving : public TelnetTaskRunFixture, public ::testing::WithParamInterface<Misbehaviour> {};

// There is no third outcome, such as a shortened backup stored as if it were whole: either the
// complete text is in the database or no record is.
TEST_P(Misbehaving, StoreTheWholeConfigurationOrFailAndStoreNothing)
{
    const Misbehaviour &c = GetParam();
    std::vector<Device::Step> script{Device::Send(WillEcho + "Router#"), Device::Await("show running-config\r")};
    script.insert(script.end(), c.afterTheCommand.begin(), c.afterTheCommand.end());
    Device device(script);
    ATTask task = BackupTask();
    task.QuietSeconds = 30;  // as in the program: longer than any pause here
    const int index = Confirm({{"Router#", "show running-config"}}, task);

    const TaskRunReport report = Run(index);

    // Checked before the branch, so it holds for both outcomes; a run that succeeds must leave the
    // failure text empty.
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_EQ(report.nulBytesDropped, c.nulBytes);
    const std::vector<StoredRecord> records = StoredRecords();
    // An empty expected text marks the rows whose run has to fail.
    if (c.stored.isEmpty()) {
        EXPECT_FALSE(report.succeeded);
        EXPECT_TRUE(records.empty());
        EXPECT_EQ(messages, QStringList{FailedRunText});
        return;
    }
    ASSERT_TRUE(report.succeeded);
    EXPECT_EQ(report.endedBySilenceSeconds, 0) << "the prompt or the close ends the capture";
    ASSERT_EQ(records.size(), 1u);
    // Compared as a bool for the same reason as above: on a failure only the sizes are printed,
    // not the configurations.
    EXPECT_TRUE(records[0].text == "Router#" + c.stored)
        << "stored " << records[0].text.size() << " of " << ("Router#" + c.stored).size() << " bytes";
}

// The pauses of 10 s and 3 s stay below the 30 s of quiet that the test allows, so the capture has
// to go on after them. For the NUL, left(Half + 2) and mid(Half + 3) leave out just the byte at
// Half + 2. The reset is reported with all bytes up to it: 7 for the prompt, 21 for the echo and
// Half of the configuration. The pause before it gives the client time to read them, since a TCP
// reset can throw away data not yet read.
INSTANTIATE_TEST_SUITE_P(
    Devices, Misbehaving,
    ::testing::Values(
        Misbehaviour{"PausesTenSecondsBeforeTheConfiguration",
                     {Device::Send(Echo), Device::Pause(10s), Device::Send(Configuration + "Router#")},
                     Echo + Configuration + "Router#",
                     {},
                     0},
        Misbehaviour{"PausesHalfWayThroughAndCloses",
                     {Device::Send(Echo + Configuration.left(Half)), Device::Pause(3s),
                      Device::Send(Configuration.mid(Half)), Device::Close()},
                     Echo + Configuration,
                     {},
                     0},
        Misbehaviour{"SendsANulAtALineStart",
                     {Device::Send(Echo + WithNul + "Router#")},
                     Echo + WithNul.left(Half + 2) + WithNul.mid(Half + 3) + "Router#",
                     {},
                     1},
        Misbehaviour{"ResetsHalfWayThrough",
                     {Device::Send(Echo + Configuration.left(Half)), Device::Pause(300ms), Device::Reset()},
                     {},
                     QStringLiteral("connection broken after %1 bytes: Connection reset by peer")
                         .arg(QByteArray("Router#").size() + Echo.size() + Half),
                     0}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(TelnetTaskRunFixture, FloodFailsAtTheCaptureBoundAndStoresNothing)
{
    // Sends without line ends or a prompt and never pauses, so neither a match nor silence can end
    // the capture first.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show logging\r"),
                   Device::SendUntilClosed(QByteArray(64 * 1024, 'x'))});
    const int index = Confirm({{"Router#", "show logging"}});
    TelnetRunLimits limits = TestLimits();
    // Given in bytes but reported as "4 MiB". It is small enough for the flood to reach it well
    // before the overall limit of 60 s.
    limits.captureBytes = 4 * 1024 * 1024;

    const TaskRunReport report = Run(index, limits);

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, "the device sent more than 4 MiB");
    // The chunk that would pass the bound must not be kept in full, so the capture never grows
    // beyond it.
    EXPECT_LE(report.capture.size(), limits.captureBytes);
    EXPECT_TRUE(StoredRecords().empty());
}

TEST_F(TelnetTaskRunFixture, StopAtProgramExitEndsTheRunAtOnceWithoutAMessage)
{
    // After the first 1000 bytes the device stays connected and silent, so the run is in the midst
    // of its capture when the stop comes.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show running-config\r"),
                   Device::Send(Echo + Configuration.left(1000)), Device::Hold()});
    ATTask task = BackupTask();
    // An hour of quiet rules out that the silence ends the run before the stop does.
    task.QuietSeconds = 3600;
    const int index = Confirm({{"Router#", "show running-config"}}, task);
    std::stop_source programExit;
    // Set before the thread starts, because the run reads env from there on.
    env.stop = programExit.get_token();
    TaskRunReport report;
    std::thread run([&] { report = Run(index); });

    // Makes the stop hit a run that has already typed its line, not one that has yet to connect.
    ASSERT_TRUE(Eventually([&] { return device.received(0).contains("show running-config\r"); }));
    programExit.request_stop();
    // Returns soon only if the run heeds the stop; afterwards the report may be read.
    run.join();

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, "interrupted by program exit");
    EXPECT_TRUE(StoredRecords().empty());
    // Unlike the other failed runs, this one hands over no message, as the user is closing the
    // program.
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_FALSE(report.endsSchedule) << "the program ends the schedule itself";
    // The run log does get its entry, so an interrupted backup can still be found later.
    EXPECT_TRUE(folder.read(QStringLiteral("TaskRuns.log")).contains("\tfailed\tinterrupted by program exit\n"));
}

}  // namespace
