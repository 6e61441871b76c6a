#pragma once

#include "app/ProgramWindows.h"
#include "terminal/TelnetDevForm.h"
#include "workspace/MainFrm.h"
#include "workspace/pane/ConfigPane.h"
#include "UiCapture.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// The program's windows, shown, with messages and modal showings captured,
// and the user's typing into the pane. Enter in the Telnet terminal does not
// hold the window: no test looks at how long it is held.
class TerminalWindowsTest : public ::testing::Test {
protected:
    TerminalWindowsTest() : windows(programFolder.path())
    {
        windows.TelnetDevForm->Terminal().setHoldAfterLine(std::chrono::milliseconds::zero());
        windows.MainForm->show();
    }

    ConfigPane &pane() { return *windows.MainForm->MyConf; }

    void type(const QString &text)
    {
        for (const QChar character : text) {
            if (character.unicode() < 0x80)
                QTest::keyClick(&pane(), character.toLatin1());
            else  // QTest knows no key for it; the text is what the pane and the terminals read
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
