#pragma once

#include "terminal/TelnetDevForm.h"
#include "terminal/TelnetTerminal.h"
#include "TerminalWindows.h"

#include <QLineEdit>

// The program's windows with the Telnet terminal wired in. Peers listen on
// 127.0.0.1:23 in the test's private network.
class TelnetWindowsTest : public TerminalWindowsTest {
protected:
    TTelnetDevForm &dialog() { return *windows.TelnetDevForm; }
    TelnetTerminal &terminal() { return dialog().Terminal(); }

    // As the user does: types the address, presses Ok and waits, the window
    // going on, until the connect has ended one way or the other.
    void connectTo(const QString &address)
    {
        dialog().TelnetIpIpt->setText(address);
        dialog().TelnetOkClick();
        ASSERT_TRUE(eventually([&] { return !dialog().Connecting(); })) << "the connect never ended";
    }
};
