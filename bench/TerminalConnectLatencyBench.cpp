// How long the GUI thread is held while the terminals connect to peers that
// never answer: an SSH and a Telnet connect to a port whose SYNs are dropped,
// and to a host name whose name server never answers, each made from its
// connect dialog as the user makes it and left to run to its limit (10 s),
// while a 5 ms timer on the GUI thread measures the gaps between its ticks.
// Aim: no gap over 50 ms (a blocking connect holds the window for the whole
// limit). Needs a private network namespace for the silent name server; run
// it as
//   bash tests/net/in_private_network.sh build/bench_terminal_connect_latency
#include "SilentPeers.h"

#include "terminal/SSHForm.h"
#include "terminal/TelnetDevForm.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int ProbeMs = 5;
constexpr double AimMs = 50;

struct Figures {
    double maxGapMs = 0;
    double wallSeconds = 0;
    QString message;
};

QString LastMessage;

// Starts a connect with `start`, then runs the event loop with the probe
// until `connecting` turns false.
Figures Measure(const std::function<void()> &start, const std::function<bool()> &connecting)
{
    Figures figures;
    LastMessage.clear();
    QElapsedTimer sinceTick;
    QElapsedTimer wall;
    QEventLoop loop;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(ProbeMs);
    QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
        figures.maxGapMs = std::max(figures.maxGapMs, sinceTick.nsecsElapsed() / 1e6);
        sinceTick.start();
        if (!connecting())
            loop.quit();
    });
    wall.start();
    sinceTick.start();
    // The click itself is part of what the window waits for.
    start();
    figures.maxGapMs = std::max(figures.maxGapMs, sinceTick.nsecsElapsed() / 1e6);
    sinceTick.start();
    probe.start();
    if (connecting())
        loop.exec();
    probe.stop();
    figures.wallSeconds = wall.nsecsElapsed() / 1e9;
    figures.message = LastMessage;
    return figures;
}

void Print(const char *scenario, const Figures &figures)
{
    std::printf("| %-36s | %8.1f ms | %6.2f s | %s\n", scenario, figures.maxGapMs, figures.wallSeconds,
                qPrintable(QString(figures.message).replace('\n', ' ').left(70)));
}

}  // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    SetMessageSink([](MessageKind, const QString &text) { LastMessage = text; });

    const UnansweredConnects unanswered;
    const SilentNameServer silentNames;
    if (!unanswered.ok() || !silentNames.whyNot().isEmpty()) {
        std::fprintf(stderr, "bench_terminal_connect_latency: no silent peers: %s\n",
                     silentNames.whyNot().isEmpty() ? "cannot listen on 127.0.0.1" : silentNames.whyNot().constData());
        return 2;
    }
    QTemporaryDir programFolder;
    ConfigPane pane;
    pane.resize(500, 575);
    pane.show();
    TSSHForm ssh(pane, programFolder.path());
    TTelnetDevForm telnet(pane);

    const auto sshTo = [&](const QByteArray &target) {
        return Measure(
            [&] {
                ssh.SshIpIpt->setText(QString::fromUtf8(target));
                ssh.UserNameIpt->setText(QStringLiteral("admin"));
                ssh.PwdIpt->setText(QStringLiteral("secret"));
                ssh.SshOkClick();
            },
            [&] { return ssh.Connecting(); });
    };
    const auto telnetTo = [&](const QByteArray &target) {
        return Measure(
            [&] {
                telnet.TelnetIpIpt->setText(QString::fromUtf8(target));
                telnet.TelnetOkClick();
            },
            [&] { return telnet.Connecting(); });
    };

    std::printf("Connects that are never answered, each to its limit; GUI probe every %d ms\n", ProbeMs);
    std::printf("| %-36s | %11s | %8s | %s\n", "scenario", "max gap", "wall", "message shown");
    std::vector<Figures> all;
    all.push_back(sshTo(unanswered.target()));
    Print("SSH, connect never answered", all.back());
    all.push_back(sshTo("core-1.lab.example"));
    Print("SSH, name lookup never answered", all.back());
    all.push_back(telnetTo(unanswered.target()));
    Print("Telnet, connect never answered", all.back());
    all.push_back(telnetTo("core-2.lab.example"));
    Print("Telnet, name lookup never answered", all.back());

    double largest = 0;
    for (const Figures &figures : all)
        largest = std::max(largest, figures.maxGapMs);
    const bool met = largest <= AimMs;
    std::printf("largest GUI gap while connecting: %.1f ms (aim: at most %.0f ms) %s\n", largest, AimMs,
                met ? "met" : "NOT MET");
    return met ? 0 : 1;
}
