// The Telnet runner against the scripted device on 127.0.0.1:23, the SMTP
// server on 127.0.0.1:25 and real SQLite files; each test runs in a private
// network namespace of its own.
#include "TelnetTaskRunFixture.h"

#include "Eventually.h"
#include "ScriptedTelnetDevice.h"
#include "SmtpTestServer.h"
#include "TestMailServerSettings.h"
#include "TelnetBytes.h"

#include "tasks/DateTimeText.h"

#include <QDateTime>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace telnet;
using Device = ScriptedTelnetDevice;

// The device negotiates first, so the client types CR alone after each line.
const QByteArray WillEcho = Bytes({Iac, Will, OptionEcho});
const QByteArray DoEcho = Bytes({Iac, Do, OptionEcho});

// The parts as the device sends them: each ends with an end-of-record, so
// the client hands each on as a chunk of its own however TCP carries them.
QByteArray Chunked(const QList<QByteArray> &parts)
{
    QByteArray wire;
    for (const QByteArray &part : parts)
        wire += part + Bytes({Iac, Eor});
    return wire;
}

QByteArray Joined(const QList<QByteArray> &parts)
{
    return parts.join();
}

// About `size` bytes of a switch's configuration, in parts of `partSize`.
QList<QByteArray> ConfigurationParts(qsizetype size, qsizetype partSize)
{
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

const QList<QByteArray> ShortConfiguration = ConfigurationParts(2000, 700);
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
    bool deviceClosesAtTheEnd;  // otherwise its silence ends the run
};

void PrintTo(const CompletedDialogue &c, std::ostream *out)
{
    *out << c.name;
}

std::vector<Device::Step> DeviceScript(const CompletedDialogue &c)
{
    std::vector<Device::Step> script{Device::Send(WillEcho + Chunked(c.replies[0]))};
    for (size_t line = 0; line < c.lines.size(); ++line) {
        script.push_back(Device::Await(c.lines[line].send + "\r"));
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
    EXPECT_FALSE(report.cutAtLimit);
    QByteArray typed = DoEcho;
    for (const DialogueLine &line : c.lines)
        typed += line.send + "\r";
    EXPECT_EQ(device.received(0), typed);
    QByteArray sent;
    for (const QList<QByteArray> &reply : c.replies)
        sent += Joined(reply);
    EXPECT_TRUE(report.capture == sent) << "captured " << report.capture.size() << " of " << sent.size() << " bytes";
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, report.recordName);
    EXPECT_TRUE(records[0].text == sent) << "stored " << records[0].text.size() << " of " << sent.size() << " bytes";
    EXPECT_TRUE(records[0].withoutPicture);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(model.TaskTimerActive(index));
    EXPECT_EQ(model.TelnetRun(index), nullptr);
    if (!c.deviceClosesAtTheEnd) {
        EXPECT_TRUE(Eventually([&] { return device.closedByClient(0); }));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Devices, CompletedDialogues,
    ::testing::Values(
        // No reply to an awaited line holds a blank, so only the wildcard can
        // match them; the configuration after the last line comes in chunks.
        CompletedDialogue{"DefaultParameters",
                          {{" ", "admin"}, {" ", "secret"}, {" ", "terminal length 0"}, {" ", "show running-config"}},
                          {{"Username:"}, {"Password:"}, {"\r\nRouter#"}, {"\r\nRouter#"}, ShortConfiguration},
                          false},
        CompletedDialogue{"RecordedDialogueEndingWithExit",
                          LoginAndShowRun,
                          {{"\r\nUser Access Verification\r\n\r\nUsername: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           {"show running-config\r\n" + Joined(ShortConfiguration) + "\r\nRouter#"},
                           {"exit\r\n"}},
                          true},
        CompletedDialogue{"PromptsSplitOverTwoChunks",
                          {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show version"}},
                          {{"Userna", "me: "},
                           {"admin\r\nPass", "word: "},
                           {"\r\nRou", "ter#"},
                           {"show version\r\n", "Version 15.2\r\n", "Router#"}},
                          false},
        CompletedDialogue{"BannerChunksBeforeTheLoginPrompt",
                          {{"Username:", "admin"}, {"Password:", "secret"}, {"Router#", "show version"}},
                          {{"*** Authorised access only ***\r\n", "Contact noc@example.com\r\n", "\r\n",
                            "Welcome to core-sw-1\r\n", "Username: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           {"show version\r\nVersion 15.2\r\nRouter#"}},
                          false},
        CompletedDialogue{"LargeConfigurationInSmallChunksBeforeTheAwaitedPrompt",
                          LoginAndShowRun,
                          {{"Username: "},
                           {"admin\r\nPassword: "},
                           {"\r\nRouter#"},
                           QList<QByteArray>{"show running-config\r\n"} + LargeConfiguration
                               + QList<QByteArray>{"\r\nRouter#"},
                           {"exit\r\n"}},
                          true}),
    [](const auto &info) { return std::string(info.param.name); });

// A run that fails: nothing stored, the message handed over, the schedule stopped.
struct FailedRun {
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

// Limits under which only the device's closing can end a line without a cut.
TelnetRunLimits NoLineSilence()
{
    TelnetRunLimits limits = TestLimits();
    limits.lineSilence = 1h;
    limits.overall = 30s;
    return limits;
}

const std::vector<DialogueLine> LoginAndShowVersion{
    {"Username:", "admin"}, {"Password:", "wrong"}, {"Router#", "show version"}};

class FailedRuns : public TelnetTaskRunFixture, public ::testing::WithParamInterface<FailedRun> {};

TEST_P(FailedRuns, StoreNothingTellTheUserAndStopTheSchedule)
{
    const FailedRun &c = GetParam();
    std::optional<Device> device;
    if (c.script)
        device.emplace(*c.script);
    const int index = Confirm(c.lines);

    const TaskRunReport report = Run(index, c.limits);

    EXPECT_FALSE(report.succeeded);
    EXPECT_EQ(report.failure, c.failure);
    EXPECT_FALSE(report.cutAtLimit);
    EXPECT_FALSE(report.stored.has_value());
    EXPECT_TRUE(StoredRecords().empty());
    EXPECT_EQ(messages, QStringList{FailedRunText});
    EXPECT_FALSE(model.TaskTimerActive(index));
    EXPECT_EQ(model.TelnetRun(index), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Devices, FailedRuns,
    ::testing::Values(
        FailedRun{"WrongPassword",
                  std::vector{Device::Send(WillEcho + "Username: "), Device::Await("admin\r"),
                              Device::Send("admin\r\nPassword: "), Device::Await("wrong\r"),
                              Device::Send("\r\n% Authentication failed\r\n\r\nUsername: ")},
                  LoginAndShowVersion, TestLimits(), "dialogue line 3 got no answer"},
        // The banner's "Password:" came before the user name was typed, so it
        // does not answer the password line.
        FailedRun{"ExpectStringOnlyBeforeThePreviousLine",
                  std::vector{Device::Send(WillEcho + "Forgot your Password: call the NOC\r\nUsername: "),
                              Device::Await("admin\r"), Device::Send(Chunked({"admin\r\n"}))},
                  LoginAndShowVersion, TestLimits(), "dialogue line 2 got no answer"},
        FailedRun{"DeviceClosesBeforeTheLastLine",
                  std::vector{Device::Send(WillEcho + "Username: "), Device::Await("admin\r"),
                              Device::Send("admin\r\nPassword: "), Device::Await("wrong\r"),
                              Device::Send("\r\n% Login invalid\r\n"), Device::Close()},
                  LoginAndShowVersion, NoLineSilence(), "the device closed the connection at dialogue line 3"},
        FailedRun{"NothingListening", std::nullopt, LoginAndShowVersion, TestLimits(),
                  "not reachable: Connection refused"}),
    [](const auto &info) { return std::string(info.param.name); });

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
    EXPECT_TRUE(model.TaskTimerActive(index));
}

QDateTime NowToTheSecond()
{
    const QDateTime now = QDateTime::currentDateTime();
    return now.addMSecs(-now.time().msec());
}

TEST_F(TelnetTaskRunFixture, RecordIsNamedAfterTheMomentTheDialogueEnded)
{
    // The device ends the dialogue only when the test lets it; a final
    // silence longer than the test keeps the run from ending otherwise.
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show clock\r"),
                   Device::Send("show clock\r\n12:00:00.000 UTC\r\nRouter#"), Device::Hold(), Device::Close()});
    const int index = Confirm({{"Router#", "show clock"}});
    TelnetRunLimits limits = TestLimits();
    limits.finalSilence = 1h;
    limits.overall = 30s;
    ASSERT_NE(model.StartTelnetRun(index), nullptr);
    TaskRunReport report;
    std::thread run([&] { report = RunTelnetTask(model, index, env, limits); });

    // The run started before its line was typed; once the clock has passed
    // that second, the start and the end can no longer share a name.
    ASSERT_TRUE(Eventually([&] { return device.received(0).contains("show clock\r"); }));
    const QDateTime lineTyped = NowToTheSecond();
    ASSERT_TRUE(Eventually([&] { return NowToTheSecond() > lineTyped; }));
    const QDateTime released = NowToTheSecond();
    device.release();
    run.join();
    const QDateTime finished = NowToTheSecond();

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_FALSE(report.cutAtLimit);
    ASSERT_TRUE(report.recordName.startsWith("Backup_"));
    const QList<QByteArray> moment = report.recordName.mid(7).split(' ');
    ASSERT_EQ(moment.size(), 2);
    const std::optional<QDateTime> named = ParseDateTimeText(moment[0], moment[1]);
    ASSERT_TRUE(named.has_value()) << report.recordName.toStdString();
    EXPECT_GE(*named, released);
    EXPECT_LE(*named, finished);
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, report.recordName);
    EXPECT_EQ(records[0].text, "Router#show clock\r\n12:00:00.000 UTC\r\nRouter#");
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

TEST_P(EndlessTalkers, AreCutAtTheOverallLimitWithTheCaptureStored)
{
    const EndlessTalk &c = GetParam();
    Device device(c.script);
    const int index = Confirm(c.lines);
    // The talk comes many times a line's silence apart; the final silence never comes.
    TelnetRunLimits limits = TestLimits();
    limits.lineSilence = 1s;
    limits.finalSilence = 1h;
    limits.overall = 3s;

    const TaskRunReport report = Run(index, limits);

    EXPECT_TRUE(report.succeeded) << report.failure.toStdString();
    EXPECT_TRUE(report.cutAtLimit);
    ASSERT_TRUE(report.capture.startsWith(c.start + c.talk));
    const QByteArray talked = report.capture.mid(c.start.size());
    EXPECT_TRUE(QByteArray(c.talk).repeated(talked.size() / c.talk.size() + 1).startsWith(talked));
    const std::vector<StoredRecord> records = StoredRecords();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].text, report.capture);
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(model.TaskTimerActive(index));
}

const QByteArray LogLine = "%LINK-3-UPDOWN: Interface GigabitEthernet1/0/1, changed state to up\r\n";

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

// Keyword alarms: one mail per chunk that brings the keyword, looking back
// over the keyword's length minus one bytes.
struct AlarmCase {
    const char *name;
    QList<QByteArray> chunks;
    int mails;
};

void PrintTo(const AlarmCase &c, std::ostream *out)
{
    *out << c.name;
}

class Alarms : public TelnetTaskRunFixture, public ::testing::WithParamInterface<AlarmCase> {};

TEST_P(Alarms, MailOncePerChunkThatBringsTheKeyword)
{
    const AlarmCase &c = GetParam();
    SmtpTestServer server;
    Device device({Device::Send(WillEcho + "Router#"), Device::Await("show logging\r"),
                   Device::Send(Chunked(c.chunks)), Device::Close()});
    ATTask task = MailingThroughTestServer(BackupTask());
    task.SendAlarm = true;
    task.AlarmKeyword = "%LINK-3-UPDOWN";
    const int index = Confirm({{"Router#", "show logging"}}, task);

    const TaskRunReport report = Run(index);

    ASSERT_TRUE(report.succeeded) << report.failure.toStdString();
    ASSERT_EQ(report.alarms.size(), size_t(c.mails));
    for (const MailAttempt &alarm : report.alarms)
        EXPECT_TRUE(alarm.outcome.sent) << alarm.outcome.failure.toStdString();
    ASSERT_TRUE(Eventually([&] { return server.received().size() >= c.mails; }));
    EXPECT_EQ(server.received().size(), c.mails);
    ASSERT_EQ(StoredRecords().size(), 1u);
    EXPECT_EQ(StoredRecords()[0].text, "Router#" + Joined(c.chunks));
}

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
        AlarmCase{"SplitOverTwoChunks", {"Jan 1 00:00:01: %LINK-3-", "UPDOWN: Interface Gi1/0/1\r\n"}, 1},
        AlarmCase{"SplitOverThreeChunks", {"%LINK", "-3-UP", "DOWN: Interface Gi1/0/1\r\n"}, 1},
        AlarmCase{"InTwoChunks", {"%LINK-3-UPDOWN: Gi1/0/1 down\r\n", "%LINK-3-UPDOWN: Gi1/0/1 up\r\n"}, 2},
        AlarmCase{"InSmallLetters", {"%link-3-updown: Interface Gi1/0/1\r\n"}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

}  // namespace
