// tessaly-cli run-task with an SSH task, against OpenSSH's sshd on
// 127.0.0.1:22 in private namespaces with a throwaway account.
#include "CliRun.h"
#include "OpensshServer.h"
#include "TestFolder.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(RunTaskSshCliTest, SshTaskLogsInRunsItsCommandsAndStoresTheirOutput)
{
    // The server must be up before the command runs, and it also supplies the account and host key
    // that the checks below compare with.
    OpensshServer server;
    TestFolder folder(TestFolder::Bare);
    Scratch scratch;
    // The second step waits for "edge-07", which the first echo prints, so the second command is
    // sent only once the first has answered.
    const QString path = scratch.write(QStringLiteral("task.ini"), "[Task]\n"
                                                                   "Method=SSH\n"
                                                                   "Target=127.0.0.1\n"
                                                                   "Database=EdgeBackups\n"
                                                                   "SshUser=" + OpensshServer::user() + "\n"
                                                                   "SshPassword=" + OpensshServer::password() + "\n"
                                                                   "[Dialogue]\n"
                                                                   "size=2\n"
                                                                   "1\\Expect=\" \"\n"
                                                                   "1\\Send=echo hostname edge-07\n"
                                                                   "2\\Expect=edge-07\n"
                                                                   "2\\Send=echo interface Gi0/1\n");
    // The file holds a password and send strings, so it must be private to its owner or run-task
    // refuses it.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));

    const CliRun run = RunCli({"run-task", "--folder", folder.path(), path});

    EXPECT_EQ(run.status, 0) << run.err.constData();
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^EdgeBackups\\t(Backup_[-0-9: ]+)\\n$")).match(QString::fromUtf8(run.out));
    ASSERT_TRUE(match.hasMatch()) << run.out.constData();
    const CliRun shown = RunCli({"show", "--folder", folder.path(), "EdgeBackups", match.captured(1)});
    // Only the commands' output is stored, without a prompt or the typed commands, unlike the
    // Telnet record, which holds the whole session.
    EXPECT_EQ(shown.out, "hostname edge-07\ninterface Gi0/1\n");
    EXPECT_TRUE(folder.read(QStringLiteral("known_hosts")).contains(server.publicKeyLine()))
        << "the new host key is kept in the folder's store";

    const QByteArray log = folder.read(QStringLiteral("TaskRuns.log"));
    // The 33 bytes are the two lines with their line ends: 17 for "hostname edge-07" and 16 for
    // "interface Gi0/1".
    EXPECT_TRUE(log.contains("\tSSH\t127.0.0.1\tstored\t" + match.captured(1).toUtf8()
                             + "\tEdgeBackups.db\t33 bytes\n"))
        << log.constData();
    // The folder is new and knows no key for this host, so the key is accepted and noted. This
    // line comes after the one for the stored backup, as the last of the log.
    EXPECT_TRUE(log.endsWith("\tSSH\t127.0.0.1\thost key\tnew host key kept for 127.0.0.1: " + server.hostKeyType() + ' '
                             + server.hostKeyFingerprint() + '\n'))
        << log.constData();
    EXPECT_FALSE(log.contains(OpensshServer::password()));
}

}  // namespace
