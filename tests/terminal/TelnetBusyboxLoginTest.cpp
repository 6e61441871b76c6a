// A login through busybox telnetd and /bin/login with the throwaway account:
// the user name shows once, the password never.
#include "BusyboxTelnetd.h"
#include "OpensshServer.h"
#include "TelnetWindows.h"

namespace {

TEST_F(TelnetWindowsTest, ALoginToARealTelnetdShowsTheUserOnceAndThePasswordNever)
{
    BusyboxTelnetd server(QStringLiteral("/bin/login"));
    connectTo("127.0.0.1");
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("login: "); }))
        << pane().configurationText().toStdString();
    const QString user = QString::fromUtf8(OpensshServer::user());
    const QString password = QString::fromUtf8(OpensshServer::password());

    type(user);
    press(Qt::Key_Return);
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("Password: "); }))
        << pane().configurationText().toStdString();
    type(password);
    // One asterisk for each character, so the length shows but not the text.
    EXPECT_EQ(pane().inputLine(), QString(password.size(), u'*'));
    press(Qt::Key_Return);
    // The shell prompt comes after the login has finished, so the text read below holds all that
    // the login printed.
    ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("$ "); }))
        << pane().configurationText().toStdString();

    const QString text = pane().configurationText();
    // Only a name followed by a line break is counted, so its use in a prompt does not matter; a
    // local copy beside the device's echo would make two.
    EXPECT_EQ(text.count(user + "\n"), 1) << text.toStdString();
    EXPECT_FALSE(text.contains(password)) << text.toStdString();
}

}  // namespace
