// An SSH session answering the questions a command asks, passwords, paste,
// and the ways a session ends at the user's wish, against OpenSSH's sshd.
#include "SshWindows.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>

namespace {

class SshPrompts : public SshWindowsTest {
protected:
    bool endsEventually(const QString &text)
    {
        return eventually([&] { return pane().configurationText().endsWith(text); });
    }
    // Counts the lines sshd logs when a client takes its leave, which shows that the device was
    // told and not just cut off.
    qsizetype receivedDisconnects() const { return server.log().count("Received disconnect from 127.0.0.1"); }

    OpensshServer server;
    QuestionAnswers questions;
};

TEST_F(SshPrompts, AnAnswerTypedAtAQuestionReachesIt)
{
    // A failed assertion inside connectToShell() returns only from that helper; the wrapper makes
    // it stop the test as well.
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    enter("printf 'Really delete? [y/n] '; read -r ans; echo \"ANSWER=[$ans]\"");
    // After a line break: the echo of the command holds the question too.
    ASSERT_TRUE(endsEventually("\nReally delete? [y/n] ")) << pane().configurationText().toStdString();
    // Marks the end of the question, so that the text after it can be compared exactly, without
    // the echoed command.
    const qsizetype asked = pane().configurationText().size();

    enter("y");

    ASSERT_TRUE(endsEventually("$ ")) << pane().configurationText().toStdString();
    // The line shows once, as the device echoes it, and one prompt follows.
    EXPECT_EQ(pane().configurationText().mid(asked), "y\nANSWER=[y]\n$ ");
}

TEST_F(SshPrompts, APasswordAtAPromptIsNeitherShownNorRunAsACommand)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    // -s turns off the echo and -p prints the prompt; both are options of bash's read, hence bash
    // -c whatever the login shell is. The command prints only the length, so LENGTH=8 shows that
    // all of "lab-pass" arrived without revealing it.
    enter("bash -c 'read -r -s -p \"Password: \" pw; echo; echo \"LENGTH=${#pw}\"'");
    ASSERT_TRUE(endsEventually("\nPassword: ")) << pane().configurationText().toStdString();

    type("lab-pass");
    EXPECT_EQ(pane().inputLine(), "********");
    press(Qt::Key_Return);

    ASSERT_TRUE(endsEventually("LENGTH=8\n$ ")) << pane().configurationText().toStdString();
    EXPECT_FALSE(pane().configurationText().contains("lab-pass"));
    // The shell would answer "not found" if the password had reached it as a command.
    EXPECT_FALSE(pane().configurationText().contains("not found"));
    EXPECT_EQ(pane().inputLine(), "");
}

TEST_F(SshPrompts, PastedLinesRunOneAfterTheOther)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    // The echoed command still reads $((6*7)) and only its output reads 42, so the echo can't
    // satisfy the checks below. Both lines end in a line break, so neither needs an Enter.
    QGuiApplication::clipboard()->setText("echo first-$((6*7))\necho second-$((6*7))\n");
    questions.answers.push_back([](const QStringList &) { return 1; });

    QTest::keyClick(&pane(), Qt::Key_V, Qt::ControlModifier);

    EXPECT_EQ(questions.asked, QStringList{"Send 2 lines to 127.0.0.1?"});
    ASSERT_TRUE(endsEventually("second-42\n$ ")) << pane().configurationText().toStdString();
    EXPECT_TRUE(pane().configurationText().contains("first-42\n"));
}

TEST_F(SshPrompts, DisconnectEndsTheSessionWithALine)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    ASSERT_TRUE(windows.MainForm->Disconnect->isEnabled());

    windows.MainForm->Disconnect->trigger();

    EXPECT_FALSE(terminal().isActive());
    EXPECT_FALSE(windows.MainForm->Disconnect->isEnabled());
    EXPECT_TRUE(pane().configurationText().endsWith("$ \nThe SSH session to 127.0.0.1 was disconnected.\n"))
        << pane().configurationText().toStdString();
    // sshd is a separate process, so its log line may come later than the local state checked
    // above.
    EXPECT_TRUE(eventually([&] { return receivedDisconnects() == 1; })) << server.log().toStdString();
}

TEST_F(SshPrompts, CloseAllAsksAndYesDisconnectsFirst)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    // Yes to the disconnect, then Yes to dropping the session's text, which was never saved.
    questions.answers.push_back([](const QStringList &) { return 1; });
    questions.answers.push_back([](const QStringList &) { return 1; });

    windows.MainForm->CloseAll->trigger();

    EXPECT_EQ(questions.asked, (QStringList{"Disconnect the SSH session to 127.0.0.1?",
                                            "The configuration in the pane has changed: discard the changes?"}));
    EXPECT_FALSE(terminal().isActive());
    EXPECT_EQ(pane().configurationText(), "");
    EXPECT_TRUE(eventually([&] { return receivedDisconnects() == 1; })) << server.log().toStdString();
    EXPECT_FALSE(pane().isTerminalScreen());
    // With no session left, a typed letter goes into the text itself; a live session would collect
    // it for the device.
    type("x");
    EXPECT_EQ(pane().configurationText(), "x") << "the pane is an editor again";
}

}  // namespace
