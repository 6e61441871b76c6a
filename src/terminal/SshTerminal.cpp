/*
 * Makes an SSH connection step by step on the event loop and then runs its shell in the pane.
 * Connect() creates the connection; drive() looks at its stage and either waits, asks about a host
 * key, reports a failure or starts the shell, and the waiter brings control back through
 * stepReady(). At most one of these attempts exists, in connection_; a running shell lives in
 * stream_. Typed characters gather in line_ until Enter, and received bytes pass through decoder_
 * to the pane.
 */
#include "terminal/SshTerminal.h"

#include "terminal/TypedLine.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

SshTerminal::SshTerminal(ConfigPane &pane, KnownHosts knownHosts, NewHostKeyQuestion acceptNewHostKey)
    : pane_(pane),
      output_(pane),
      knownHosts_(std::move(knownHosts)),
      acceptNewHostKey_(std::move(acceptNewHostKey)),
      waiter_([this] { stepReady(); })
{
}

SshTerminal::~SshTerminal()
{
    // The waiter's callback uses this object's members, so it is stopped before they are
    // destroyed.
    waiter_.stop();
}

void SshTerminal::Connect(const TypedTarget &target, const QByteArray &user, const QByteArray &password)
{
    // An attempt still under way is ended and reported as not connected. An open session is left
    // for drive() to close.
    CancelConnect();
    if (!InitSshLibrary()) {
        ShowMessage(QStringLiteral("SSH connection initialization failed!"));
        endConnect(false);
        return;
    }
    SshConnection::Limits limits;
    limits.connect = limits.step = limits_.wait;
    earlierClosed_ = false;
    hostName_ = target.hostName;
    connection_ = std::make_unique<SshConnection>(target, SshDefaultPort, knownHosts_, user, password,
                                                  SshConnection::Purpose::Shell, limits);
    drive();
}

void SshTerminal::stepReady()
{
    // A cancelled attempt leaves nothing to step.
    if (!connection_)
        return;
    // A connection whose time has run out is not advanced; drive() then acts on its stage in both
    // cases.
    if (!connection_->expireIfDue())
        connection_->advance();
    drive();
}

void SshTerminal::drive()
{
    // The earlier session ends when the new one starts to be made.
    if (!earlierClosed_ && connection_->target()) {
        // An attempt that fails before it has a target leaves the earlier session running. The
        // flag limits the closing to once per Connect(), as drive() runs many times.
        earlierClosed_ = true;
        Close();
    }
    switch (connection_->stage()) {
    case SshConnection::Stage::Failed:
        connectFailed(*connection_);
        return;
    case SshConnection::Stage::AwaitingHostKeyAnswer:
        // No wait is set up while the question is open, so drive() must run again to act on the
        // answer. On false the connection has gone or been replaced, and this call must not touch
        // it.
        if (askAboutNewHostKey())
            drive();
        return;
    case SshConnection::Stage::Ready:
        startShell();
        return;
    default:
        // Returns to the event loop; stepReady() carries on when the wait is over, so the window
        // stays responsive.
        waiter_.watch(connection_->wait());
        return;
    }
}

bool SshTerminal::askAboutNewHostKey()
{
    const SshConnection *asking = connection_.get();
    const bool keep = acceptNewHostKey_(*asking->hostKey());
    // The question's own event loop may have seen the connect cancelled.
    if (connection_.get() != asking)
        return false;
    connection_->answerNewHostKey(keep);
    return true;
}

void SshTerminal::connectFailed(const SshConnection &connection)
{
    // This refers into the object that connection_ owns, so the message is put together before the
    // reset below; neither failure nor connection may be used after it.
    const SshConnection::Failure &failure = connection.failure();
    QString message;
    switch (failure.step) {
    case SshStep::Target:
        message = TargetRefusalMessage(QStringLiteral("Input ip null or error!"), hostName_, failure.text);
        break;
    case SshStep::Connect:
        message = QStringLiteral("Fail to connect!");
        break;
    case SshStep::Session:
    case SshStep::Handshake:
        message = QStringLiteral("Fail to establish SSH session!");
        break;
    case SshStep::HostKey:
        // Empty when the user refused a new key.
        message = failure.text;
        break;
    case SshStep::Login:
        message = QStringLiteral("Authentication by password failed!");
        break;
    case SshStep::Channel:
        message = QStringLiteral("Unable to open a session!");
        break;
    case SshStep::Pty:
        message = QStringLiteral("Failed requesting pty");
        break;
    case SshStep::Shell:
        message = QStringLiteral("Unable to request shell on allocated pty");
        break;
    }
    // What the attempt made goes before the message is read.
    connection_.reset();
    if (!message.isEmpty())
        ShowMessage(message);
    endConnect(false);
}

void SshTerminal::startShell()
{
    // Socket, session and channel move into the stream, so dropping the connection afterwards does
    // not end them. stream_ is filled before endConnect(), whose listeners ask whether the session
    // is open.
    SshConnection::Shell shell = connection_->takeShell();
    connection_.reset();
    stream_ = std::make_unique<SshShellStream>(
        std::move(shell.socket), std::move(shell.session), std::move(shell.channel),
        [this](const QByteArray &batch) { showInPane(decoder_.decode(batch)); },
        [this](const QString &failure) { sessionEnded(failure); });
    endConnect(true);
}

void SshTerminal::endConnect(bool connected)
{
    // State listeners come first: PaneTerminal has already taken over the pane's keys when the
    // dialog closes and gives the pane the focus.
    stateChanged();
    if (connectEnded_)
        connectEnded_(connected);
}

void SshTerminal::CancelConnect()
{
    if (!connection_)
        return;
    // Stopped before the connection goes, since it is waiting on that connection's behalf.
    waiter_.stop();
    connection_.reset();
    endConnect(false);
}

void SshTerminal::MyConfKeyPress(QChar typed)
{
    if (!isActive())
        return;
    switch (typed.unicode()) {
    case TypedKey::Enter:
        // Enter on an empty line sends nothing. After "show" it sends "show\r" and empties the
        // line.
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
        // Other characters, Tab included, only join the line; the device sees nothing before
        // Enter.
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
    // stream_ is not reset here, because this runs inside a callback the stream itself holds.
    // Close() or the next shell replaces it.
    AppendSessionLine(pane_, output_,
                      failure.isEmpty() ? QStringLiteral("The device closed the SSH session.")
                                        : QStringLiteral("The SSH session broke off: %1").arg(failure));
    stateChanged();
}

void SshTerminal::Close()
{
    if (!stream_)
        return;
    // Read before the reset, as a session that ended by itself has already shown its last text and
    // reported its end. The stream is gone before stateChanged(), so listeners find the session
    // closed.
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
    // Closing first puts the last decoded text above the line about the disconnect.
    Close();
    AppendSessionLine(pane_, output_, QStringLiteral("The SSH session to %1 was disconnected.").arg(deviceName()));
}
