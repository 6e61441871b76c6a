#pragma once

#include "ScriptedTelnetDevice.h"

#include <QByteArray>

#include <memory>
#include <vector>

// The lab router of the manual's Quick start, played by the scripted Telnet
// device on 127.0.0.1:23: a login, "show version" for the interactive
// session, and "show running-config" for the backup task, whose answer can be
// changed between two backups.
class DemoRouter {
public:
    static const QByteArray Username;
    static const QByteArray Password;
    static const QByteArray Prompt;

    // The device answers one session at a time; each call replaces it, so
    // the next connection meets the new script.
    void answerSessions();
    void answerBackups(const QByteArray &runningConfig);

    // Two configurations of the router: the second has a changed description,
    // a new voice subinterface and timestamps of its own, which the comparison
    // leaves out.
    static QByteArray FirstConfiguration();
    static QByteArray ChangedConfiguration();

private:
    void play(std::vector<ScriptedTelnetDevice::Step> script);

    std::unique_ptr<ScriptedTelnetDevice> device_;
};
