#include "terminal/SshTerminal.h"

#include "net/Deadline.h"
#include "net/NetworkError.h"
#include "net/ReadBudget.h"
#include "terminal/TypedLine.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

#include <libssh2.h>

#include <algorithm>

namespace {

constexpr uint16_t SshPort = 22;
constexpr qsizetype LoginReadLimit = 50;
constexpr qsizetype AnswerReadLimit = 16384;

bool HasPrompt(const QString &text)
{
    return text.contains(u'$') || text.contains(u'#');
}

QString HostKeyChangedWarning(const QByteArray &address, const SshHostKey &kept, const SshHostKey &offered,
                              const QString &storePath)
{
    return QStringLiteral("WARNING: the host key of %1 has changed!\n\n"
                          "Kept key: %2\n%3\n\n"
                          "Offered key: %4\n%5\n\n"
                          "The connection was stopped before logging in; nothing was sent to the device. "
                          "Someone may be intercepting the connection, or the device's key was replaced. "
                          "If the change is expected, remove the line of %1 from \"%6\" and connect again.")
        .arg(QString::fromLatin1(address), QString::fromLatin1(kept.typeName()), QString::fromLatin1(kept.fingerprint()),
             QString::fromLatin1(offered.typeName()), QString::fromLatin1(offered.fingerprint()), storePath);
}

}  // namespace

SshTerminal::SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey)
    : pane_(pane),
      output_(pane),
      knownHosts_(std::move(knownHosts)),
      acceptNewHostKey_(std::move(acceptNewHostKey))
{
}

bool SshTerminal::Connect(Ipv4Address address, const QByteArray &user, const QByteArray &password)
{
    if (!InitSshLibrary()) {
        ShowMessage(QStringLiteral("SSH connection initialization failed!"));
        return false;
    }
    close();
    if (!connectSteps(address, user, password)) {
        close();
        return false;
    }
    loginRead();
    return true;
}

bool SshTerminal::connectSteps(Ipv4Address address, const QByteArray &user, const QByteArray &password)
{
    try {
        SshSocket = ConnectTcp(address, SshPort, limits_.wait);
    } catch (const NetworkError &) {
        ShowMessage(QStringLiteral("Fail to connect!"));
        return false;
    }
    SshSession = SshSessionHandle(limits_.wait);
    if (SshSession.isNull() || !SshSession.handshake(SshSocket.fd())) {
        ShowMessage(QStringLiteral("Fail to establish SSH session!"));
        return false;
    }
    if (!hostKeyAccepted(address.dotted()))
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

bool SshTerminal::hostKeyAccepted(const QByteArray &address)
{
    const SshHostKey offered = SshSession.hostKey();
    try {
        const HostKeyLookup lookup = knownHosts_.check(address, offered);
        switch (lookup.status) {
        case HostKeyStatus::Known:
            return true;
        case HostKeyStatus::Changed:
            ShowMessage(HostKeyChangedWarning(address, lookup.kept, offered, knownHosts_.path()));
            return false;
        case HostKeyStatus::New:
            if (!acceptNewHostKey_(address, offered))
                return false;
            knownHosts_.keep(address, offered);
            return true;
        }
    } catch (const KnownHostsError &error) {
        ShowMessage(QString::fromStdString(error.what()));
    }
    return false;
}

void SshTerminal::loginRead()
{
    // Each read is bounded, but a device that talks without a prompt would
    // decide how many there are.
    ReadBudget budget(limits_.loginTime, limits_.loginBytes);
    // The whole pane counts: a prompt from before the connect ends the read after one block.
    const bool paneHadPrompt = HasPrompt(pane_.configurationText());
    while (!budget.exhausted()) {
        const QByteArray block =
            read(std::min(LoginReadLimit, budget.bytesLeft()), std::min(limits_.wait, budget.timeLeft()));
        if (block.isEmpty())
            return;
        budget.spend(block.size());
        const QString text = decoder_.decode(block);
        showInPane(text);
        if (paneHadPrompt || HasPrompt(text))
            return;
    }
}

void SshTerminal::MyConfKeyPress(QChar typed)
{
    if (!SshChannel)
        return;
    switch (typed.unicode()) {
    case TypedKey::Enter:
        if (!line_.isEmpty())
            sendLine();
        break;
    case TypedKey::Backspace:
        DropLastCharacter(line_);
        break;
    default:
        line_.append(typed);
        break;
    }
    // The typed character lands at the end wherever the user had clicked.
    pane_.moveCaretToEnd();
}

void SshTerminal::sendLine()
{
    // Characters beyond ASCII go out as their UTF-8 bytes.
    write(line_.toUtf8() + "\r\n");
    const QByteArray answer = read(AnswerReadLimit, limits_.wait);
    if (!answer.isEmpty()) {
        showInPane(decoder_.decode(answer));
        // A device that pages its output shows the next page.
        write(" ");
        showInPane(decoder_.decode(read(AnswerReadLimit, limits_.wait)));
    }
    line_.clear();
}

void SshTerminal::write(const QByteArray &bytes)
{
    // A device that takes a few bytes at a time must not stretch the line's wait.
    const Deadline deadline(limits_.wait);
    qsizetype written = 0;
    while (written < bytes.size() && !deadline.passed()) {
        SshSession.setWaitLimit(deadline.left());
        const ssize_t sent = libssh2_channel_write(SshChannel.get(), bytes.constData() + written,
                                                   static_cast<size_t>(bytes.size() - written));
        if (sent <= 0)
            return;
        written += sent;
    }
}

QByteArray SshTerminal::read(qsizetype limit, std::chrono::milliseconds wait)
{
    SshSession.setWaitLimit(wait);
    QByteArray buffer(limit, Qt::Uninitialized);
    const ssize_t received = libssh2_channel_read(SshChannel.get(), buffer.data(), static_cast<size_t>(limit));
    if (received <= 0)
        return {};
    buffer.truncate(received);
    return buffer;
}

void SshTerminal::showInPane(const QString &text)
{
    if (!text.isEmpty())
        output_.append(text);
}

void SshTerminal::close()
{
    // The last read may have left only what remained of the login read's time.
    SshSession.setWaitLimit(limits_.wait);
    SshChannel.reset();
    SshSession.end();
    SshSocket.close();
    // The ended connection's last, unfinished character still shows; the next starts afresh.
    showInPane(decoder_.finish());
}
