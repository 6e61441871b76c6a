#pragma once

#include "app/ProgramWindows.h"
#include "terminal/TelnetDevForm.h"
#include "terminal/TelnetTerminal.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"
#include "UiCapture.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The program's windows with the Telnet terminal wired in, messages and modal
// showings captured. Peers listen on 127.0.0.1:23 in the test's private network.
class TelnetWindowsTest : public ::testing::Test {
protected:
    TelnetWindowsTest() : windows(programFolder.path()) { windows.MainForm->show(); }

    TTelnetDevForm &dialog() { return *windows.TelnetDevForm; }
    TelnetTerminal &terminal() { return dialog().Terminal(); }
    ConfigPane &pane() { return *windows.MainForm->MyConf; }

    // As the user does: types the address and presses Ok.
    void connectTo(const QString &address)
    {
        dialog().TelnetIpIpt->setText(address);
        dialog().TelnetOkClick();
    }
    void type(const QString &text)
    {
        for (const QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(&pane(), character.toLatin1());
            else  // QTest knows no key for it; the text is what the pane and the terminal read
                QTest::sendKeyEvent(QTest::Click, &pane(), Qt::Key_unknown, QString(character), Qt::NoModifier);
        }
    }
    void press(Qt::Key key) { QTest::keyClick(&pane(), key); }
    // Runs the event loop until `condition` holds, at most ten seconds: a bound, not a measure.
    static bool eventually(const std::function<bool()> &condition) { return QTest::qWaitFor(condition, 10'000); }

    QTemporaryDir programFolder;
    MessageCapture captured;
    ModalAnswers modal;
    ProgramWindows windows;
};
