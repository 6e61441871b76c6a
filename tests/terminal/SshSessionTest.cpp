// A shell session in the pane against OpenSSH's sshd: what the device sends
// shows as it arrives, whatever the user types or does not, until the session
// ends.
#include "SshWindows.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <memory>
#include <string>

namespace {

class SshShell : public SshWindowsTest {
protected:
    bool paneShowsEventually(const QString &text)
    {
        return eventually([&] { return pane().configurationText().contains(text); });
    }
    // The last lines of the pane, cheap however long it is.
    QString lastLines(int count) const
    {
        QString text;
        QTextBlock block = windows.MainForm->MyConf->document()->lastBlock();
        for (int i = 0; i < count && block.isValid(); ++i, block = block.previous())
            text.prepend(block.text() + u'\n');
        return text;
    }
    qsizetype receivedDisconnects() const { return server.log().count("Received disconnect from 127.0.0.1"); }

    OpensshServer server;
};

struct UnpromptedCase {
    const char *name;
    const char *command;
    bool thenEnterOnAnEmptyLine;
    const char *output;  // only the output holds it, never the echo of the command
};

void PrintTo(const UnpromptedCase &c, std::ostream *out)
{
    *out << c.name;
}

class SshOutputByItself : public SshShell, public ::testing::WithParamInterface<UnpromptedCase> {};

TEST_P(SshOutputByItself, ShowsWithoutAnotherKey)
{
    const UnpromptedCase &c = GetParam();
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    enter(QString::fromUtf8(c.command));
    if (c.thenEnterOnAnEmptyLine)
        press(Qt::Key_Return);
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    EXPECT_TRUE(paneShowsEventually(QString::fromUtf8(c.output))) << pane().configurationText().toStdString();
    EXPECT_EQ(pane().textCursor().position(), pane().configurationText().size());
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SshOutputByItself,
    ::testing::Values(UnpromptedCase{"AnAnswerRightAway", "echo tessaly-$((6*7))", false, "tessaly-42\n"},
                      UnpromptedCase{"AnAnswerStartingTwoSecondsLate", "sleep 2; echo late-$((6*7))", false,
                                     "late-42\n"},
                      UnpromptedCase{"AfterAnEnterOnAnEmptyLine", "sleep 1; echo after-$((6*7))", true,
                                     "after-42\n"},
                      UnpromptedCase{"SentUnaskedFromTheBackground", "(sleep 1; echo unasked-$((6*7))) &", false,
                                     "unasked-42\n"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(SshShell, AFourThousandLineFileShowsWholeAndInOrder)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    enter("seq -f 'line %g of the file' 4000 >lines.txt; echo made-$((6*7))");
    ASSERT_TRUE(paneShowsEventually("made-42\n"));
    const qsizetype before = pane().configurationText().size();
    enter("cat lines.txt");
    ASSERT_TRUE(paneShowsEventually("line 4000 of the file\n")) << lastLines(5).toStdString();

    QStringList shown;
    const QRegularExpression fileLine(QStringLiteral("^line \\d+ of the file$"), QRegularExpression::MultilineOption);
    for (auto match = fileLine.globalMatch(pane().configurationText().sliced(before)); match.hasNext();)
        shown << match.next().captured();
    QStringList expected;
    for (int number = 1; number <= 4000; ++number)
        expected << QStringLiteral("line %1 of the file").arg(number);
    EXPECT_EQ(shown, expected);
}

TEST_F(SshShell, ExitEndsTheSessionWithALineAndTheTerminalGoesInactive)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    enter("exit");
    ASSERT_TRUE(eventually([&] { return !terminal().isActive(); }));
    EXPECT_TRUE(pane().configurationText().endsWith("\nThe device closed the SSH session.\n"))
        << lastLines(3).toStdString();
    EXPECT_EQ(pane().configurationText().count("The device closed"), 1);
    EXPECT_TRUE(captured.messages.isEmpty());
    EXPECT_TRUE(eventually([&] { return server.runningCommands() == 0; }));

    // Typing afterwards changes nothing and says why.
    const QString ended = pane().configurationText();
    enter("show version");
    EXPECT_TRUE(terminal().SshLine().isEmpty());
    EXPECT_EQ(pane().configurationText(), ended);
    EXPECT_EQ(windows.MainForm->statusBar()->currentMessage(),
              "The SSH session to 127.0.0.1 has ended: nothing typed goes to the device.");
}

TEST_F(SshWindowsTest, ADeviceEndingRightAfterItsPromptLeavesThePromptThenTheLine)
{
    OpensshServer server(OpensshServer::ForcedScript{"printf 'Router$ '\n"});
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();
    ASSERT_TRUE(captured.messages.isEmpty()) << captured.messages.join(" | ").toStdString();
    EXPECT_TRUE(eventually([&] { return !terminal().isActive(); }));
    EXPECT_EQ(pane().configurationText(), "Router$ \nThe device closed the SSH session.\n");
}

// Silent for longer than sshd waits for an answer to its keepalive questions:
// a terminal that stopped reading while no data comes would be cut off.
TEST_F(SshWindowsTest, OutputAfterASilenceLongerThanTheDevicesKeepaliveLimitShows)
{
    OpensshServer server(OpensshServer::ForcedScript{"stty -echo\nprintf 'Router>'\nsleep 4\nprintf late\n"
                                                     "exec sleep 600\n",
                                                     "ClientAliveInterval 1\nClientAliveCountMax 2\n"});
    answerNewHostKey(QMessageBox::Yes);
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    EXPECT_TRUE(eventually([&] { return pane().configurationText() == "Router>late"; }))
        << pane().configurationText().toStdString();
    EXPECT_TRUE(terminal().isActive());
}

TEST_F(SshShell, AReconnectAndCloseEachEndTheSessionBeforeThemTellingTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    ASSERT_EQ(receivedDisconnects(), 0);
    connectToTestAccount();
    ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
    EXPECT_TRUE(eventually([&] { return receivedDisconnects() == 1; })) << server.log().toStdString();
    EXPECT_TRUE(eventually([&] { return server.runningCommands() == 1; }));

    enter("echo second-$((6*7))");
    EXPECT_TRUE(paneShowsEventually("second-42\n"));

    terminal().Close();
    EXPECT_FALSE(terminal().isActive());
    EXPECT_TRUE(eventually([&] { return receivedDisconnects() == 2; })) << server.log().toStdString();
    EXPECT_TRUE(eventually([&] { return server.runningCommands() == 0; }));
    EXPECT_FALSE(pane().configurationText().contains("The device closed")) << "the user closed it";
}

TEST_F(SshShell, TheProgramsEndEndsTheSessionTellingTheDevice)
{
    // The program's own windows, made and ended as main does.
    auto program = std::make_unique<ProgramWindows>(programFolder.path());
    program->SSHForm->SshIpIpt->setText("127.0.0.1");
    program->SSHForm->UserNameIpt->setText(QString::fromUtf8(OpensshServer::user()));
    program->SSHForm->PwdIpt->setText(QString::fromUtf8(OpensshServer::password()));
    answerNewHostKey(QMessageBox::Yes);
    program->SSHForm->SshOkClick();
    ASSERT_TRUE(eventually([&] { return !program->SSHForm->Connecting(); }));
    ASSERT_TRUE(program->SSHForm->Terminal().isActive()) << captured.messages.join(" | ").toStdString();
    ASSERT_TRUE(eventually([&] { return server.runningCommands() == 1; }));

    // Output the device sent by now is text worth keeping, so closing may ask first.
    QuestionAnswers discard;
    discard.answers.push_back([](const QStringList &) { return 1; });  // Yes
    EXPECT_TRUE(program->MainForm->close());
    program.reset();
    EXPECT_TRUE(eventually([&] { return receivedDisconnects() == 1; })) << server.log().toStdString();
    EXPECT_TRUE(eventually([&] { return server.runningCommands() == 0; }));
}

// Twenty megabytes as fast as the shell makes them, then a mark; a line typed
// meanwhile waits in the pty until the flood is over. Lines of some seventy
// characters, as a device's are: a pane of ten million one-letter lines
// would test the pane's size, not the terminal.
TEST_F(SshShell, AFloodLeavesTheWindowAnsweringAndTypedKeysReachTheDevice)
{
    ASSERT_NO_FATAL_FAILURE(connectToShell());
    enter("yes 'interface GigabitEthernet0/1 description a device that talks faster than anyone reads' "
          "| head -c 20000000; echo flood-$((6*7))-over");
    ASSERT_TRUE(eventually([&] { return lastLines(3).contains("reads\ninterface"); })) << lastLines(3).toStdString();

    // How long the event loop goes without a turn while the pane fills: reported, not judged.
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer ticks;
    QObject::connect(&ticks, &QTimer::timeout, [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticks.start(10);

    bool queuedRan = false;
    bool floodWasOverWhenItRan = false;
    QMetaObject::invokeMethod(
        &pane(),
        [&] {
            queuedRan = true;
            floodWasOverWhenItRan = lastLines(3).contains("flood-42-over");
        },
        Qt::QueuedConnection);
    enter("echo typed-$((6*7))");

    const bool over = QTest::qWaitFor([&] { return lastLines(4).contains("typed-42\n"); }, 60'000);
    ticks.stop();
    RecordProperty("longest_event_loop_gap_ms", std::to_string(longestGap));
    std::printf("longest event loop gap during the flood: %lld ms\n", static_cast<long long>(longestGap));
    EXPECT_TRUE(over) << lastLines(6).toStdString();
    EXPECT_TRUE(queuedRan);
    EXPECT_FALSE(floodWasOverWhenItRan);
    EXPECT_TRUE(pane().configurationText().contains("flood-42-over"));
    EXPECT_TRUE(terminal().isActive());
}

}  // namespace
