#pragma once

#include "app/ProgramWindows.h"
#include "terminal/SSHForm.h"
#include "terminal/SshTerminal.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"
#include "OpensshServer.h"
#include "UiCapture.h"

#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

// The program's windows with the SSH terminal wired in, messages and modal
// showings captured. Servers listen on 127.0.0.1:22 in the test's private
// network, with the throwaway account of in_private_ssh_host.sh.
class SshWindowsTest : public ::testing::Test {
protected:
    SshWindowsTest() : windows(programFolder.path()) { windows.MainForm->show(); }

    TSSHForm &dialog() { return *windows.SSHForm; }
    SshTerminal &terminal() { return dialog().Terminal(); }
    ConfigPane &pane() { return *windows.MainForm->MyConf; }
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
    // As the user does: fills the fields and presses Ok.
    void connectAs(const QString &address, const QByteArray &user, const QByteArray &password)
    {
        dialog().SshIpIpt->setText(address);
        dialog().UserNameIpt->setText(QString::fromUtf8(user));
        dialog().PwdIpt->setText(QString::fromUtf8(password));
        dialog().SshOkClick();
    }
    void connectToTestAccount() { connectAs("127.0.0.1", OpensshServer::user(), OpensshServer::password()); }
    void type(const QString &text)
    {
        for (const QChar character : text)
            QTest::keyClick(&pane(), character.toLatin1());
    }
    void press(Qt::Key key) { QTest::keyClick(&pane(), key); }

    QTemporaryDir programFolder;
    MessageCapture captured;
    ModalAnswers modal;
    ProgramWindows windows;
    QString askedAbout;
};
