// The Telnet runner logging in to a real Telnet server: busybox telnetd on
// 127.0.0.1:23 running the system's login, for the throwaway account that
// in_private_ssh_host.sh makes in private namespaces.
#include "TelnetTaskRunFixture.h"

#include "BusyboxTelnetd.h"

#include <QtGlobal>

#include <string>

namespace {

// A task logs in through the system's own login program and runs a shell command, once with the
// right password and once with a wrong one. The account comes from environment variables, so the
// test has to be started through the script that sets them. With the right password the captured
// session is stored as the one record; with the wrong one nothing is stored and the user gets the
// message.
struct LoginCase {
    const char *name;
    bool rightPassword;
    bool succeeds;
    QString failure;
};

void PrintTo(const LoginCase &c, std::ostream *out)
{
    *out << c.name;
}

class RealLogin : public TelnetTaskRunFixture, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(RealLogin, RunsTheShellCommandOnlyWithTheRightPassword)
{
    const LoginCase &c = GetParam();
    const QByteArray user = qgetenv("TESSALY_TEST_SSH_USER");
    const QByteArray password = qgetenv("TESSALY_TEST_SSH_PASSWORD");
    ASSERT_FALSE(user.isEmpty()) << "run the test through in_private_ssh_host.sh";
    BusyboxTelnetd server(QStringLiteral("/bin/login"));
    // The system's login takes its time, seconds after a wrong password.
    ATTask task = BackupTask();
    // The failure text of the wrong password quotes this number, so the two have to change
    // together.
    task.LineSeconds = 10;
    // The shell works out 6*7, while the echo of the typed line still shows the formula.
    // "tessaly-42" can therefore only come from a command that really ran.
    const int index = Confirm({{"login: ", user},
                               {"Password: ", c.rightPassword ? password : QByteArray("not-the-password")},
                               {"$ ", "echo tessaly-$((6*7))"},
                               {"$ ", "exit"}},
                              task);

    const TaskRunReport report = Run(index);

    EXPECT_EQ(report.succeeded, c.succeeds) << report.capture.toStdString();
    EXPECT_EQ(report.failure, c.failure);
    const std::vector<StoredRecord> records = StoredRecords();
    if (c.succeeds) {
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].text, report.capture);
        EXPECT_TRUE(report.capture.contains("\ntessaly-42\r\n")) << report.capture.toStdString();
        EXPECT_TRUE(messages.isEmpty());
    } else {
        EXPECT_TRUE(records.empty());
        EXPECT_FALSE(report.capture.contains("tessaly-42"));
        EXPECT_EQ(messages, QStringList{FailedRunText});
    }
}

INSTANTIATE_TEST_SUITE_P(Busybox, RealLogin,
                         ::testing::Values(LoginCase{"RightPassword", true, true, {}},
                                           LoginCase{"WrongPassword", false, false,
                                                     "dialogue line 3 got no answer within 10 s"}),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
