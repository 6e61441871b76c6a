/*
 * Joins a text pane to device sessions it does not own and moves between Editor, Live and Ended.
 * The pane is Live while at least one session is open: typed and pasted characters then go through
 * type() to the open ones, and the first open one supplies the line shown after the text. When the
 * last one closes the pane is Ended, where keys only bring a note, until a session opens or
 * replacingText() returns it to Editor.
 */
#include "terminal/PaneTerminal.h"

#include "terminal/PasswordPrompt.h"
#include "terminal/TypedLine.h"
#include "uikit/Messages.h"
#include "workspace/pane/ConfigPane.h"

#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

#include <exception>

namespace {

// The lines of a paste; a final line break ends the last line, it adds none.
QStringList PastedLines(QString text)
{
    // CRLF goes first, or its CR would become a second line break. "a\r\n\r\nb\r\n" gives "a", ""
    // and "b": the inner empty line stays, the one after the final break is dropped.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.back().isEmpty())
        lines.removeLast();
    return lines;
}

}  // namespace

PaneTerminal::PaneTerminal(ConfigPane &pane, std::vector<DeviceSession *> sessions, StatusLine showStatus)
    : pane_(pane), sessions_(std::move(sessions)), showStatus_(std::move(showStatus)), localEcho_(pane)
{
    for (DeviceSession *session : sessions_)
        session->onStateChanged([this] { sessionStateChanged(); });
    connect(&pane_, &ConfigPane::replacingText, this, &PaneTerminal::replacingText);
    // What the device sends may be a password prompt, or the end the line follows.
    connect(pane_.document(), &QTextDocument::contentsChange, this, [this] {
        if (state_ == State::Live)
            showInputLine();
    });
}

PaneTerminal::~PaneTerminal()
{
    // The sessions are not owned here and may live on, so the callbacks that capture this object
    // are taken back.
    for (DeviceSession *session : sessions_)
        session->onStateChanged({});
    pane_.setTerminalKeys(nullptr);
    pane_.setInputLine({});
}

const DeviceSession *PaneTerminal::firstOpen() const
{
    for (const DeviceSession *session : sessions_) {
        if (session->isOpen())
            return session;
    }
    return nullptr;
}

bool PaneTerminal::AskToDisconnect()
{
    // Sessions are ended one by one as the answers come: Yes for the first and No for the second
    // leaves the first disconnected and the second open.
    for (DeviceSession *session : sessions_) {
        if (!session->isOpen())
            continue;
        const QString question =
            QStringLiteral("Disconnect the %1 session to %2?").arg(session->kind(), session->deviceName());
        // Closing the box keeps the session.
        if (AskQuestion(question, {QStringLiteral("&No"), QStringLiteral("&Yes")}) != 1)
            return false;
        session->Disconnect();
    }
    return true;
}

void PaneTerminal::Disconnect()
{
    for (DeviceSession *session : sessions_)
        session->Disconnect();
}

void PaneTerminal::sessionStateChanged()
{
    const DeviceSession *open = firstOpen();
    if (open) {
        // Kept as copies because the note in refuse() needs them after the session has ended, when
        // firstOpen() no longer finds it.
        lastKind_ = open->kind();
        lastDevice_ = open->deviceName();
        if (state_ != State::Live) {
            state_ = State::Live;
            pane_.setTerminalKeys(this);
        }
    } else if (state_ == State::Live) {
        // The pane keeps its terminal keys here, so typing still arrives at typed() and is refused
        // instead of editing the record.
        state_ = State::Ended;
    }
    showInputLine();
    // Tells listeners only when the answer to "is any session open" flips: closing one of two open
    // sessions emits nothing.
    if (wasOpen_ != (open != nullptr)) {
        wasOpen_ = open != nullptr;
        emit openChanged(wasOpen_);
    }
}

void PaneTerminal::replacingText()
{
    if (state_ == State::Editor)
        return;
    // A session goes with the text that shows it, what it sent last included:
    // no key typed into the new text may reach it.
    for (DeviceSession *session : sessions_)
        session->Close();
    // Set after the loop, because closing one of two open sessions calls sessionStateChanged(),
    // which would turn Editor back into Live for the other.
    state_ = State::Editor;
    pane_.setTerminalKeys(nullptr);
    pane_.setInputLine({});
}

void PaneTerminal::refuse()
{
    if (state_ == State::Ended) {
        showStatus_(QStringLiteral("The %1 session to %2 has ended: nothing typed goes to the device.")
                        .arg(lastKind_, lastDevice_));
    }
}

void PaneTerminal::typed(QChar character)
{
    if (state_ != State::Live) {
        refuse();
        return;
    }
    type(character);
    showInputLine();
}

void PaneTerminal::pasted(const QString &text)
{
    if (state_ != State::Live) {
        refuse();
        return;
    }
    const QStringList lines = PastedLines(text);
    if (lines.size() > 1) {
        const QString question = QStringLiteral("Send %1 lines to %2?").arg(lines.size()).arg(lastDevice_);
        if (AskQuestion(question, {QStringLiteral("&Cancel"), QStringLiteral("&Send")}) != 1)
            return;
    }
    for (const QString &line : lines) {
        for (const QChar character : line)
            type(character);
        // The last line gets its Enter even when the paste has no final line break, so pasting
        // "show" sends it at once and without a question.
        type(QChar(TypedKey::Enter));
    }
    showInputLine();
}

void PaneTerminal::type(QChar character)
{
    // Looked up for each character, since the sessions may end in the middle of a paste or while
    // its question is shown.
    const DeviceSession *shown = firstOpen();
    if (!shown)
        return;
    // The line is copied and the prompt checked before the key goes out: Enter empties the pending
    // line, and new text in the pane may push the prompt off the last line.
    const QString line = shown->pendingLine();
    const bool secret = secretAsked();
    bool echoed = false;
    for (DeviceSession *session : sessions_) {
        if (!session->isOpen())
            continue;
        echoed = echoed || session->deviceEchoes();
        try {
            session->MyConfKeyPress(character);
        } catch (const std::exception &) {
            // Each session deals with its own failures; the next one still gets the key.
        }
    }
    // A device that echoes shows the line itself; for one that does not,
    // the pane keeps it, except a secret.
    if (character == QChar(TypedKey::Enter) && !echoed)
        localEcho_.append((secret ? QString() : line) + u'\n');
}

bool PaneTerminal::secretAsked() const
{
    // Only the document's last line counts, so the masking stops once a line break follows the
    // prompt.
    return EndsLikePasswordPrompt(pane_.document()->lastBlock().text());
}

QString PaneTerminal::shownLine() const
{
    const DeviceSession *shown = firstOpen();
    if (state_ != State::Live || !shown)
        return {};
    const QString &line = shown->pendingLine();
    return secretAsked() ? QString(line.size(), u'*') : line;
}

void PaneTerminal::showInputLine()
{
    pane_.setInputLine(shownLine());
}
