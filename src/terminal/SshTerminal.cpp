#include "terminal/SshTerminal.h"

#include "net/Deadline.h"
#include "net/NetworkError.h"
#include "terminal/TypedLine.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

#include <libssh2.h>

namespace {

// `entry` is the name the store keeps the key under, "[address]:port" for a port other than 22.
QString HostKeyChangedWarning(const QByteArray &target, const QByteArray &entry, const SshHostKey &kept,
                              const SshHostKey &offered, const QString &storePath)
{
    return QStringLiteral("WARNING: the host key of %1 has changed!\n\n"
                          "Kept key: %2\n%3\n\n"
                          "Offered key: %4\n%5\n\n"
                          "The connection was stopped before logging in; nothing was sent to the device. "
                          "Someone may be intercepting the connection, or the device's key was replaced. "
                          "If the change is expected, remove the line of %7 from \"%6\" and connect again.")
        .arg(QString::fromLatin1(target), QString::fromLatin1(kept.typeName()), QString::fromLatin1(kept.fingerprint()),
             QString::fromLatin1(offered.typeName()), QString::fromLatin1(offered.fingerprint()), storePath,
             QString::fromLatin1(entry));
}

}  // namespace

SshTerminal::SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey)
    : pane_(pane),
      output_(pane),
      knownHosts_(std::move(knownHosts)),
      acceptNewHostKey_(std::move(acceptNewHostKey))
{
}

bool SshTerminal::Connect(Ipv4Address address, const QByteArray &user, const QByteArray &password, uint16_t port)
{
    if (!InitSshLibrary()) {
        ShowMessage(QStringLiteral("SSH connection initialization failed!"));
        return false;
    }
    Close();
    // What a failed attempt made goes with it, channel first.
    SocketHandle SshSocket;
    SshSessionHandle SshSession(limits_.wait);
    SshChannelHandle SshChannel;
    const bool connected = connectSteps(address, port, user, password, SshSocket, SshSession, SshChannel);
    if (connected) {
        stream_ = std::make_unique<SshShellStream>(
            std::move(SshSocket), std::move(SshSession), std::move(SshChannel),
            [this](const QByteArray &batch) { showInPane(decoder_.decode(batch)); },
            [this](const QString &failure) { sessionEnded(failure); });
    }
    stateChanged();
    return connected;
}

bool SshTerminal::connectSteps(Ipv4Address address, uint16_t port, const QByteArray &user, const QByteArray &password,
                               SocketHandle &SshSocket, SshSessionHandle &SshSession, SshChannelHandle &SshChannel)
{
    try {
        SshSocket = ConnectTcp(address, port, limits_.wait);
    } catch (const NetworkError &) {
        ShowMessage(QStringLiteral("Fail to connect!"));
        return false;
    }
    if (SshSession.isNull() || !SshSession.handshake(SshSocket.fd())) {
        ShowMessage(QStringLiteral("Fail to establish SSH session!"));
        return false;
    }
    if (!hostKeyAccepted(SshSession, address, port))
        return false;
    if (libssh2_userauth_password_ex(SshSession.get(), user.constData(), static_cast<unsigned>(user.size()),
                                     password.constData(), static_cast<unsigned>(password.size()), nullptr)
        != 0) {
        ShowMessage(QStringLiteral("Authentication by password failed!"));
        return false;
    }
    SshChannel.reset(libssh2_channel_open_session(SshSession.get()));
    if (!SshChannel) {
        ShowMessage(QStringLiteral("Unable to open a session!"));
        return false;
    }
    // Most servers refuse environment requests; the answer does not matter.
    libssh2_channel_setenv(SshChannel.get(), "F00", "bar");
    if (libssh2_channel_request_pty_ex(SshChannel.get(), "vanilla", 7, nullptr, 0, 80, 24, 0, 0) != 0) {
        ShowMessage(QStringLiteral("Failed requesting pty"));
        return false;
    }
    if (libssh2_channel_shell(SshChannel.get()) != 0) {
        ShowMessage(QStringLiteral("Unable to request shell on allocated pty"));
        return false;
    }
    return true;
}

bool SshTerminal::hostKeyAccepted(const SshSessionHandle &SshSession, Ipv4Address address, uint16_t port)
{
    const SshHostKey offered = SshSession.hostKey();
    const QByteArray dotted = address.dotted();
    const QByteArray target = DeviceTarget{address, port}.text(SshDefaultPort);
    try {
        const HostKeyLookup lookup = knownHosts_.check(dotted, offered, port);
        switch (lookup.status) {
        case HostKeyStatus::Known:
            return true;
        case HostKeyStatus::Changed:
            ShowMessage(HostKeyChangedWarning(target, KnownHosts::EntryName(dotted, port), lookup.kept, offered,
                                              knownHosts_.path()));
            return false;
        case HostKeyStatus::New:
            if (!acceptNewHostKey_(target, offered))
                return false;
            knownHosts_.keep(dotted, offered, port);
            return true;
        }
    } catch (const KnownHostsError &error) {
        ShowMessage(QString::fromStdString(error.what()));
    }
    return false;
}

void SshTerminal::MyConfKeyPress(QChar typed)
{
    if (!isActive())
        return;
    switch (typed.unicode()) {
    case TypedKey::Enter:
        if (!line_.isEmpty()) {
            // Characters beyond ASCII go out as their UTF-8 bytes. A LF after
            // the CR would answer the next question the device asks.
            stream_->send(line_.toUtf8() + "\r");
            line_.clear();
        }
        break;
    case TypedKey::Backspace:
        DropLastCharacter(line_);
        break;
    default:
        line_.append(typed);
        break;
    }
    // The typed character's line is at the end wherever the user had clicked.
    pane_.moveCaretToEnd();
}

void SshTerminal::showInPane(const QString &text)
{
    if (!text.isEmpty())
        output_.append(text);
}

void SshTerminal::sessionEnded(const QString &failure)
{
    // The ended session's last, unfinished character still shows; the next starts afresh.
    showInPane(decoder_.finish());
    AppendSessionLine(pane_, output_,
                      failure.isEmpty() ? QStringLiteral("The device closed the SSH session.")
                                        : QStringLiteral("The SSH session broke off: %1").arg(failure));
    stateChanged();
}

void SshTerminal::Close()
{
    if (!stream_)
        return;
    const bool wasOpen = stream_->isOpen();
    stream_.reset();
    if (wasOpen) {
        showInPane(decoder_.finish());
        stateChanged();
    }
}

void SshTerminal::Disconnect()
{
    if (!isActive())
        return;
    Close();
    AppendSessionLine(pane_, output_, QStringLiteral("The SSH session to %1 was disconnected.").arg(deviceName()));
}
