/*
 * Keeps a router's configuration as a plain list of text lines and edits it in place. There is no
 * parsed model: a block is found by its header line and the leading blanks of the lines under it,
 * and a setting by the kind of its line. Each setter checks its input before it touches the list
 * and returns false with nothing changed when it refuses; an accepted edit also renews the change
 * note that runningConfig prints.
 */
#include "labrouter/RouterConfiguration.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

// The layout carries meaning: lines under an interface begin with one blank, and a "!" stands
// between blocks. interfaceBlock and enterInterface rely on both. The last line has no line end,
// so the split leaves no empty entry behind it.
const char InitialConfiguration[] = "version 15.7\n"
                                    "service timestamps log datetime msec\n"
                                    "service password-encryption\n"
                                    "!\n"
                                    "hostname lab-r1\n"
                                    "!\n"
                                    "enable secret 9 $9$2MJB1mQx0jE0n.$Hn3cM0xWfP0lS7rZuE9\n"
                                    "!\n"
                                    "username admin privilege 15 secret 9 $9$Gk3q1mQx0jE0n.$8s1kJ2aQ\n"
                                    "!\n"
                                    "interface GigabitEthernet0/0\n"
                                    " description uplink to ISP (circuit 4711)\n"
                                    " ip address 192.0.2.1 255.255.255.252\n"
                                    " no shutdown\n"
                                    "!\n"
                                    "interface GigabitEthernet0/1\n"
                                    " description LAN users\n"
                                    " ip address 10.10.20.1 255.255.255.0\n"
                                    " no shutdown\n"
                                    "!\n"
                                    "interface GigabitEthernet0/2\n"
                                    " no ip address\n"
                                    " shutdown\n"
                                    "!\n"
                                    "router ospf 1\n"
                                    " network 10.10.0.0 0.0.255.255 area 0\n"
                                    "!\n"
                                    "ip route 0.0.0.0 0.0.0.0 192.0.2.2\n"
                                    "!\n"
                                    "snmp-server community n0c-r3ad RO\n"
                                    "ntp server 192.0.2.123\n"
                                    "!\n"
                                    "line vty 0 4\n"
                                    " login local\n"
                                    " transport input telnet ssh\n"
                                    "!\n"
                                    "end";

const QByteArray InterfacePrefix = "interface ";

QByteArray ChangeMoment(const QDateTime &at)
{
    // The C locale keeps day and month names English on any system. The moment is turned to UTC
    // first: 15:30:00 at UTC+2 prints as 13:30:00 UTC.
    return QLocale::c().toString(at.toUTC(), QStringLiteral("HH:mm:ss 'UTC' ddd MMM d yyyy")).toLatin1();
}

// The kind of an interface line: the words a later line of the same kind replaces it by.
QByteArray LineKind(const QByteArray &line)
{
    static const QRegularExpression kinds(QStringLiteral(
        "^(?:(description) .+|(ip address) \\d+\\.\\d+\\.\\d+\\.\\d+ \\d+\\.\\d+\\.\\d+\\.\\d+|(no ip address)|"
        "(encapsulation dot1Q) \\d{1,4}|(?:no )?(shutdown))$"));
    // The pattern is anchored at both ends, so a line with extra words after a known command has
    // no kind and is refused.
    const QRegularExpressionMatch match = kinds.match(QString::fromLatin1(line));
    if (!match.hasMatch())
        return {};
    // Each alternative has one group, and those before the matching one stay empty. "no shutdown"
    // captures "shutdown" in group 5, as "shutdown" does, so the two replace each other.
    for (int group = 1; group <= match.lastCapturedIndex(); ++group)
        if (!match.captured(group).isEmpty()) {
            const QByteArray kind = match.captured(group).toLatin1();
            // "ip address ..." and "no ip address" replace each other.
            return kind == "no ip address" ? QByteArray("ip address") : kind;
        }
    return {};
}

}  // namespace

RouterConfiguration::RouterConfiguration()
    : lines_(QByteArray(InitialConfiguration).split('\n')),
      lastChange_(ChangeMoment(QDateTime::currentDateTimeUtc()) + " by admin")
{
}

QByteArray RouterConfiguration::hostname() const
{
    for (const QByteArray &line : lines_)
        if (line.startsWith("hostname "))
            return line.mid(9);
    // Used only if no hostname line exists.
    return "Router";
}

QByteArray RouterConfiguration::runningConfig() const
{
    const QByteArray body = lines_.join("\r\n") + "\r\n";
    const QByteArray head = "!\r\n! Last configuration change at " + lastChange_ + "\r\n!\r\n";
    // The byte count covers the head and the body, not the two lines printed before them: a head
    // of 70 bytes and a body of 900 give 970.
    return "Building configuration...\r\n\r\nCurrent configuration : " + QByteArray::number(head.size() + body.size())
           + " bytes\r\n" + head + body;
}

std::optional<std::pair<int, int>> RouterConfiguration::interfaceBlock(const QByteArray &name) const
{
    // Compares whole lines, so "GigabitEthernet0/1" does not find "GigabitEthernet0/1.30".
    const int start = static_cast<int>(lines_.indexOf(InterfacePrefix + name));
    if (start < 0)
        return std::nullopt;
    // `end` is exclusive. In the initial text the first interface header is at index 10 with three
    // lines under it, which gives {10, 14}, and 14 is the "!" after the block.
    int end = start + 1;
    while (end < lines_.size() && lines_[end].startsWith(' '))
        ++end;
    return std::pair{start, end};
}

bool RouterConfiguration::hasInterface(const QByteArray &name) const
{
    return interfaceBlock(name).has_value();
}

void RouterConfiguration::changed(const QByteArray &user, const QDateTime &at)
{
    lastChange_ = ChangeMoment(at) + " by " + user;
}

bool RouterConfiguration::setHostname(const QByteArray &name, const QByteArray &user, const QDateTime &at)
{
    // One letter and up to 62 more characters, 63 at most. Blanks are excluded, so the name stays
    // a single word on its line.
    static const QRegularExpression valid(QStringLiteral("^[A-Za-z][A-Za-z0-9-]{0,62}$"));
    if (!valid.match(QString::fromLatin1(name)).hasMatch())
        return false;
    for (QByteArray &line : lines_)
        if (line.startsWith("hostname "))
            line = "hostname " + name;
    changed(user, at);
    return true;
}

bool RouterConfiguration::enterInterface(const QByteArray &name, const QByteArray &user, const QDateTime &at)
{
    // Entering an existing interface is no change, so the note of the last change stays as it is.
    if (hasInterface(name))
        return true;
    // Only a subinterface can be new: "PARENT.NUMBER", after the parent's
    // block and those of its subinterfaces that sort before it.
    static const QRegularExpression subinterface(QStringLiteral("^(.+)\\.([1-9]\\d{0,3})$"));
    // The first group is greedy and takes all up to the last dot: "GigabitEthernet0/1.30" gives
    // the parent "GigabitEthernet0/1" and the number 30. The number runs from 1 to 9999 without a
    // leading zero.
    const QRegularExpressionMatch match = subinterface.match(QString::fromLatin1(name));
    if (!match.hasMatch())
        return false;
    const QByteArray parent = match.captured(1).toLatin1();
    const auto parentBlock = interfaceBlock(parent);
    if (!parentBlock)
        return false;
    int position = parentBlock->second;
    if (position < lines_.size() && lines_[position] == "!")
        ++position;
    // The dot in the prefix ends the walk at any line that is not a subinterface of this parent,
    // such as "GigabitEthernet0/10". With .10 and .30 present, a new .20 steps over .10 and stops
    // at .30.
    while (position < lines_.size() && lines_[position].startsWith(InterfacePrefix + parent + '.')) {
        const int number = static_cast<int>(lines_[position].mid(InterfacePrefix.size() + parent.size() + 1).toInt());
        if (number > match.captured(2).toInt())
            break;
        // The block surely exists, as its header is the line just looked at. The next pass starts
        // behind its "!".
        position = interfaceBlock(lines_[position].mid(InterfacePrefix.size()))->second;
        if (position < lines_.size() && lines_[position] == "!")
            ++position;
    }
    // Both inserts use the same index, so the header put in second lands before the "!". The new
    // block is empty until setInterfaceLine adds to it.
    lines_.insert(position, "!");
    lines_.insert(position, InterfacePrefix + name);
    changed(user, at);
    return true;
}

bool RouterConfiguration::setInterfaceLine(const QByteArray &name, const QByteArray &line, const QByteArray &user,
                                           const QDateTime &at)
{
    const QByteArray kind = LineKind(line);
    const auto block = interfaceBlock(name);
    // A line of unknown kind or an unknown interface is refused here, before anything is changed.
    if (kind.isEmpty() || !block)
        return false;
    for (int index = block->first + 1; index < block->second; ++index) {
        // mid(1) drops the leading blank, which the anchored pattern would not match. A replaced
        // line keeps its place: "shutdown" goes where "no shutdown" stood.
        if (LineKind(lines_[index].mid(1)) == kind) {
            lines_[index] = ' ' + line;
            changed(user, at);
            return true;
        }
    }
    // A new kind goes where IOS shows it: the description first, the rest in order given.
    lines_.insert(kind == "description" ? block->first + 1 : block->second, ' ' + line);
    changed(user, at);
    return true;
}
