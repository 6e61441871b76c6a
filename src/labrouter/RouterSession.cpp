/*
 * Plays the router's side of one telnet connection as a state machine that turns received bytes
 * into bytes to send and does no socket work itself. receive() strips telnet commands, then feeds
 * each remaining character to typed(), which echoes and edits the line and hands a finished one to
 * the handler of the current mode: login, exec, configuration or interface. Long output goes
 * through page(), after which single keys go to more() until the rest is shown or dropped. The
 * configuration is shared with other sessions; the mode, the typed line and the login belong to
 * this one.
 */
#include "labrouter/RouterSession.h"

#include <QDateTime>

#include <initializer_list>

namespace {

// Telnet protocol bytes. Declared as char, they compare equal to the bytes of a QByteArray whether
// char is signed or not.
constexpr char Iac = '\xff';
constexpr char Sb = '\xfa';
constexpr char Se = '\xf0';
constexpr char Will = '\xfb';
constexpr char Wont = '\xfc';
constexpr char Do = '\xfd';
constexpr char Dont = '\xfe';
constexpr char Echo = 1;
constexpr char SuppressGoAhead = 3;

QByteArray Command(char command, char option)
{
    // Starting from a QByteArray makes + append bytes; `command + option` alone would add two
    // numbers.
    return QByteArray(1, Iac) + command + option;
}

// Failures are counted over the whole session: two ask for the name again, the third ends it.
constexpr int MaxLogins = 3;
// Characters beyond this length are dropped without an echo.
constexpr qsizetype MaxLine = 1024;

const QByteArray Invalid = "% Invalid input detected at '^' marker.\r\n\r\n";
// MoreGone overwrites this with as many blanks, so the two must be changed together.
const QByteArray More = " --More-- ";
// Wipes " --More-- " off the line.
const QByteArray MoreGone = "\r          \r";

QByteArray Version(const QByteArray &hostname)
{
    return "Cisco IOS Software, C2900 Software (C2900-UNIVERSALK9-M), Version 15.7(3)M8\r\n"
           "ROM: System Bootstrap, Version 15.0(1r)M16\r\n"
           + hostname
           + " uptime is 12 weeks, 3 days, 4 hours, 17 minutes\r\n"
             "System image file is \"flash0:c2900-universalk9-mz.SPA.157-3.M8.bin\"\r\n"
             "Cisco CISCO2911/K9 (revision 1.0) with 487424K/36864K bytes of memory.\r\n"
             "3 Gigabit Ethernet interfaces\r\n"
             "Configuration register is 0x2102\r\n";
}

const QByteArray Help = "Exec commands:\r\n"
                        "  configure terminal     Change the configuration\r\n"
                        "  exit                   End the session\r\n"
                        "  show running-config    The current configuration\r\n"
                        "  show version           System hardware and software status\r\n"
                        "  terminal length N      Lines on a screen (0: no --More--)\r\n"
                        "Configuration commands: hostname NAME, interface NAME, end, exit;\r\n"
                        "under an interface: description TEXT, ip address A M, no ip address,\r\n"
                        "encapsulation dot1Q N, shutdown, no shutdown.\r\n";

// IOS lets a word be shortened to any start of it (case aside).
bool Abbreviates(const QByteArray &typed, const QByteArray &word)
{
    // An empty word is excluded because every word starts with it. Ambiguity is not checked: when
    // a shortened word fits several commands, the order of the callers' tests decides.
    return !typed.isEmpty() && word.toLower().startsWith(typed.toLower());
}

// The typed words are, word for word, the command's words shortened.
bool Is(const QByteArrayList &typed, std::initializer_list<const char *> command)
{
    // The count must match first; it also keeps typed[index] in range below.
    if (typed.size() != static_cast<qsizetype>(command.size()))
        return false;
    qsizetype index = 0;
    for (const char *word : command)
        if (!Abbreviates(typed[index++], word))
            return false;
    return true;
}

// The words after the first `count` words of `text`, as typed.
QByteArray Rest(const QByteArray &text, int count)
{
    QByteArray rest = text.trimmed();
    for (int skipped = 0; skipped < count; ++skipped) {
        const qsizetype blank = rest.indexOf(' ');
        // Only the blanks around the cut are trimmed: one word off "desc  uplink  to ISP" leaves
        // "uplink  to ISP", the inner blanks kept.
        rest = blank < 0 ? QByteArray() : rest.mid(blank + 1).trimmed();
    }
    return rest;
}

// "gi0/1", "GigabitEthernet 0/1.30", "g0/0" for the router's
// GigabitEthernet interfaces; empty when the text names none.
QByteArray InterfaceName(const QByteArray &typed)
{
    qsizetype digits = 0;
    while (digits < typed.size() && !(typed[digits] >= '0' && typed[digits] <= '9'))
        ++digits;
    const QByteArray type = typed.left(digits);
    // The text splits at its first digit: "gi0/1" gives "gi" and "0/1", hence
    // "GigabitEthernet0/1". "0/1" fails for lack of a type, "gi" for lack of a number.
    if (!Abbreviates(type, "GigabitEthernet") || digits == typed.size())
        return {};
    return "GigabitEthernet" + typed.mid(digits);
}

// An interface line in its full words, or empty when it is none the router takes.
QByteArray InterfaceLine(const QByteArrayList &words, const QByteArray &text)
{
    if (words.isEmpty())
        return {};
    // Taken from the raw text, since `words` comes from text whose runs of blanks were merged.
    if (Abbreviates(words[0], "description") && words.size() > 1)
        return "description " + Rest(text, 1);
    // Only the two keywords may be shortened. The values pass through unchecked; setInterfaceLine
    // tests their form.
    if (Is(words.mid(0, 2), {"ip", "address"}) && words.size() == 4)
        return "ip address " + words[2] + ' ' + words[3];
    if (Is(words, {"no", "ip", "address"}))
        return "no ip address";
    if (Is(words.mid(0, 2), {"encapsulation", "dot1Q"}) && words.size() == 3)
        return "encapsulation dot1Q " + words[2];
    if (Is(words, {"shutdown"}))
        return "shutdown";
    if (Is(words, {"no", "shutdown"}))
        return "no shutdown";
    return {};
}

}  // namespace

const QByteArray RouterSession::Username = "admin";
const QByteArray RouterSession::Password = "lab-pass";

RouterSession::RouterSession(SharedConfiguration &shared) : shared_(shared) {}

QByteArray RouterSession::start()
{
    // The router echoes, as routers do; the password is then never shown.
    return Command(Will, Echo) + Command(Will, SuppressGoAhead)
           + "\r\n\r\nUser Access Verification\r\n\r\nUsername: ";
}

QByteArray RouterSession::receive(const QByteArray &bytes)
{
    QByteArray answer;
    // Answers to telnet commands are put into `answer` first, so they go out before the echoes of
    // the same read.
    const QByteArray data = takeTelnetCommands(bytes, answer);
    for (const char c : data) {
        // What was sent along after the command that ended the session is dropped.
        if (ended_)
            break;
        answer += typed(c);
    }
    return answer;
}

QByteArray RouterSession::takeTelnetCommands(const QByteArray &bytes, QByteArray &answer)
{
    // A command may be split between two reads. If one read ends after Iac Do and the next begins
    // with the option byte, the kept part goes in front and the three bytes are read as one
    // command.
    const QByteArray input = partialCommand_ + bytes;
    partialCommand_.clear();
    QByteArray data;
    for (qsizetype i = 0; i < input.size(); ++i) {
        if (input[i] != Iac) {
            data += input[i];
            continue;
        }
        // Counts from the Iac on, itself included: two bytes are needed to know the command, three
        // when it has an option.
        const qsizetype left = input.size() - i;
        if (left < 2) {
            partialCommand_ = input.mid(i);
            break;
        }
        const char command = input[i + 1];
        // A doubled Iac stands for one data byte of that value.
        if (command == Iac) {
            data += Iac;
            ++i;
        } else if (command == Will || command == Wont || command == Do || command == Dont) {
            if (left < 3) {
                partialCommand_ = input.mid(i);
                break;
            }
            const char option = input[i + 2];
            // Only what was offered is agreed; nothing is answered twice, so no loop.
            if (command == Do && option != Echo && option != SuppressGoAhead)
                answer += Command(Wont, option);
            else if (command == Will)
                answer += Command(Dont, option);
            i += 2;
        } else if (command == Sb) {
            // A subnegotiation is skipped unread up to its closing Iac Se. Without that end, the
            // whole of it waits for the next read.
            const qsizetype end = input.indexOf(QByteArray(1, Iac) + Se, i + 2);
            if (end < 0) {
                partialCommand_ = input.mid(i);
                break;
            }
            i = end + 1;
        } else {
            // The remaining commands are two bytes long and are skipped without an answer.
            ++i;
        }
    }
    return data;
}

QByteArray RouterSession::typed(char c)
{
    // Telnet sends Enter as CR LF or CR NUL. The CR has already ended the line, so its companion
    // is dropped, even when it comes in the next read.
    if (afterCr_ && (c == '\n' || c == '\0')) {
        afterCr_ = false;
        return {};
    }
    // Set before the branch for paging; otherwise the LF of a CR LF at --More-- would count as a
    // second Enter.
    afterCr_ = c == '\r';
    if (mode_ == Mode::More)
        return more(c);
    const bool secret = mode_ == Mode::Password;
    switch (c) {
    case '\r':
    case '\n': {
        const QByteArray text = line_;
        line_.clear();
        // The line break is echoed in password mode too, as it reveals nothing typed.
        return "\r\n" + line(text);
    }
    case '\b':
    case '\x7f':
        if (line_.isEmpty())
            return {};
        line_.chop(1);
        // Steps back, overwrites the character with a blank and steps back again. A password is
        // edited without any sign on the screen.
        return secret ? QByteArray() : QByteArray("\b \b");
    case '\x1a':  // Ctrl+Z leaves the configuration
        if (mode_ == Mode::Config || mode_ == Mode::ConfigInterface) {
            // The line typed so far is discarded, not run.
            line_.clear();
            mode_ = Mode::Exec;
            return "^Z\r\n" + prompt();
        }
        return {};
    default:
        // The cast matters where char is signed: bytes from 0x80 up would be negative there and be
        // refused as control characters.
        if (static_cast<unsigned char>(c) < 0x20 || line_.size() >= MaxLine)
            return {};
        line_ += c;
        return secret ? QByteArray() : QByteArray(1, c);
    }
}

QByteArray RouterSession::line(const QByteArray &text)
{
    // Name and password are taken as typed, so blanks in them count.
    if (mode_ == Mode::Username || mode_ == Mode::Password)
        return login(text);
    const QByteArrayList words = text.simplified().split(' ');
    // Splitting an empty text gives one empty word; the handlers expect an empty list for an empty
    // line.
    const QByteArrayList given = words == QByteArrayList{QByteArray()} ? QByteArrayList() : words;
    switch (mode_) {
    case Mode::Config:
        return config(given, text);
    case Mode::ConfigInterface:
        return configInterface(given, text);
    default:
        return exec(given);
    }
}

QByteArray RouterSession::login(const QByteArray &text)
{
    if (mode_ == Mode::Username) {
        // The name is not judged yet: an unknown one is also asked for a password and gets the
        // same answer. After login it is the name recorded with each change.
        user_ = text;
        mode_ = Mode::Password;
        return "Password: ";
    }
    if (user_ == Username && text == Password) {
        mode_ = Mode::Exec;
        return prompt();
    }
    mode_ = Mode::Username;
    if (++failedLogins_ >= MaxLogins) {
        ended_ = true;
        return "% Login invalid\r\n";
    }
    return "% Login invalid\r\n\r\nUsername: ";
}

QByteArray RouterSession::exec(const QByteArrayList &words)
{
    // Tested before "exit", so "e" alone means enable and only brings a new prompt.
    if (words.isEmpty() || Is(words, {"enable"}))
        return prompt();
    if (Is(words, {"exit"}) || Is(words, {"logout"}) || Is(words, {"quit"})) {
        ended_ = true;
        // No prompt follows; once ended() is true, the serving loop stops and closes the
        // connection.
        return {};
    }
    if (words.size() == 3 && Is(words.mid(0, 2), {"terminal", "length"})) {
        bool isNumber = false;
        const int length = words[2].toInt(&isNumber);
        // A refused number leaves the page length as it was.
        if (!isNumber || length < 0 || length > 512)
            return Invalid + prompt();
        pageLength_ = length;
        return prompt();
    }
    if (Is(words, {"show", "running-config"})) {
        const std::lock_guard lock(shared_.mutex);
        return page(shared_.configuration.runningConfig());
    }
    if (Is(words, {"show", "version"})) {
        const std::lock_guard lock(shared_.mutex);
        return page(Version(shared_.configuration.hostname()));
    }
    if (Is(words, {"configure", "terminal"}) || Is(words, {"configure"})) {
        mode_ = Mode::Config;
        return "Enter configuration commands, one per line.  End with CNTL/Z.\r\n" + prompt();
    }
    if (words == QByteArrayList{"?"} || Is(words, {"help"}))
        return Help + prompt();
    return Invalid + prompt();
}

QByteArray RouterSession::config(const QByteArrayList &words, const QByteArray &text)
{
    if (words.isEmpty())
        return prompt();
    if (Is(words, {"end"}) || Is(words, {"exit"})) {
        mode_ = Mode::Exec;
        return prompt();
    }
    const std::lock_guard lock(shared_.mutex);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    if (words.size() == 2 && Abbreviates(words[0], "hostname")) {
        if (!shared_.configuration.setHostname(words[1], user_, now))
            return Invalid + prompt();
        return prompt();
    }
    if (words.size() >= 2 && Abbreviates(words[0], "interface")) {
        // Blanks are removed, so "interface gi 0/1" gives "gi0/1" and then "GigabitEthernet0/1".
        const QByteArray name = InterfaceName(Rest(text, 1).replace(" ", ""));
        if (name.isEmpty() || !shared_.configuration.enterInterface(name, user_, now))
            return Invalid + prompt();
        // Set only once the name is accepted. A refused one leaves the mode alone, and in
        // interface mode the earlier interface stays selected.
        interface_ = name;
        mode_ = Mode::ConfigInterface;
        return prompt();
    }
    return Invalid + prompt();
}

QByteArray RouterSession::configInterface(const QByteArrayList &words, const QByteArray &text)
{
    // Here "exit" comes before "end", so "e" goes up one level, while "en" leaves the
    // configuration.
    if (Is(words, {"exit"})) {
        mode_ = Mode::Config;
        return prompt();
    }
    // Another interface can be entered without "exit". The test precedes the interface's own
    // lines, so "i" reads as "interface"; "ip" does not fit that word and goes on to
    // InterfaceLine.
    if (words.size() >= 2 && Abbreviates(words[0], "interface"))
        return config(words, text);
    if (Is(words, {"end"})) {
        mode_ = Mode::Exec;
        return prompt();
    }
    if (words.isEmpty())
        return prompt();
    // Shortened words are written out before they are stored, so the configuration holds full
    // commands: "shut" becomes "shutdown".
    const QByteArray interfaceLine = InterfaceLine(words, text);
    const std::lock_guard lock(shared_.mutex);
    if (interfaceLine.isEmpty()
        || !shared_.configuration.setInterfaceLine(interface_, interfaceLine, user_, QDateTime::currentDateTimeUtc()))
        return Invalid + prompt();
    return prompt();
}

QByteArray RouterSession::page(const QByteArray &text)
{
    if (pageLength_ == 0)
        return text + prompt();
    // The split leaves the CR at the end of each line, so adding '\n' back restores CR LF. The
    // text must end with a line end, which makes the last entry empty and fit to remove.
    QByteArrayList lines = text.split('\n');
    lines.removeLast();  // after the last line end
    QByteArray shown;
    // One line of the screen is left for --More--: a length of 24 shows 23 lines. A shorter text
    // is shown whole.
    const qsizetype first = std::min<qsizetype>(pageLength_ - 1, lines.size());
    for (qsizetype index = 0; index < first; ++index)
        shown += lines[index] + '\n';
    pending_ = lines.mid(first);
    if (pending_.isEmpty())
        return shown + prompt();
    // From here on typed() sends each key to more() instead of adding it to the line.
    mode_ = Mode::More;
    return shown + More;
}

QByteArray RouterSession::more(char c)
{
    // Space: the next page; Enter: the next line; any other key: no more.
    const qsizetype count = c == ' ' ? pageLength_ - 1 : (c == '\r' || c == '\n') ? 1 : 0;
    QByteArray shown = MoreGone;
    const qsizetype taken = std::min(count, pending_.size());
    for (qsizetype index = 0; index < taken; ++index)
        shown += pending_[index] + '\n';
    pending_ = pending_.mid(taken);
    // A count of 0 means that the rest was declined, so it falls through and the remaining lines
    // are dropped.
    if (count > 0 && !pending_.isEmpty())
        return shown + More;
    pending_.clear();
    // Only exec commands start paging, so exec is the mode to go back to.
    mode_ = Mode::Exec;
    return shown + prompt();
}

QByteArray RouterSession::prompt() const
{
    // Read anew for each prompt, so a name set in another session shows from the next prompt on.
    const QByteArray hostname = [this] {
        const std::lock_guard lock(shared_.mutex);
        return shared_.configuration.hostname();
    }();
    // Built from the current mode, so callers must change mode_ before they ask for the prompt.
    switch (mode_) {
    case Mode::Config:
        return hostname + "(config)#";
    case Mode::ConfigInterface:
        return hostname + "(config-if)#";
    default:
        return hostname + '#';
    }
}
