#pragma once

#include "terminal/SSHForm.h"
#include "terminal/SshTerminal.h"
#include "OpensshServer.h"
#include "TerminalWindows.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>

// The program's windows with the SSH terminal wired in. Servers listen on
// 127.0.0.1:22 in the test's private network, with the throwaway account of
// in_private_ssh_host.sh.
class SshWindowsTest : public TerminalWindowsTest {
protected:
    TSSHForm &dialog() { return *windows.SSHForm; }
    SshTerminal &terminal() { return dialog().Terminal(); }
    QByteArray knownHosts() const
    {
        QFile file(programFolder.filePath(QStringLiteral("known_hosts")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The user's answer to the question about a new host key.
    void answerNewHostKey(QMessageBox::StandardButton answer)
    {
        modal.answers.push_back([this, answer](QDialog &question) {
            askedAbout = static_cast<QMessageBox &>(question).text();
            return static_cast<int>(answer);
        });
    }
    // As the user does: fills the fields, presses Ok and waits, the window
    // going on, until the connect has ended one way or the other.
    void connectAs(const QString &address, const QByteArray &user, const QByteArray &password)
    {
        dialog().SshIpIpt->setText(address);
        dialog().UserNameIpt->setText(QString::fromUtf8(user));
        dialog().PwdIpt->setText(QString::fromUtf8(password));
        dialog().SshOkClick();
        ASSERT_TRUE(eventually([&] { return !dialog().Connecting(); })) << "the connect never ended";
    }
    void connectToTestAccount() { connectAs("127.0.0.1", OpensshServer::user(), OpensshServer::password()); }
    // Logged in to the test account, its shell's prompt shown.
    void connectToShell()
    {
        answerNewHostKey(QMessageBox::Yes);
        connectToTestAccount();
        ASSERT_TRUE(terminal().isActive()) << captured.messages.join(" | ").toStdString();
        ASSERT_TRUE(eventually([&] { return pane().configurationText().endsWith("$ "); }))
            << pane().configurationText().toStdString();
    }
    // A line typed and sent, as the user does.
    void enter(const QString &line)
    {
        type(line);
        press(Qt::Key_Return);
    }

    QString askedAbout;
};
