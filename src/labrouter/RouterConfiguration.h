#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QDateTime>

#include <optional>

// The running configuration of the lab router: IOS-like text that a few
// configuration commands change. Lines are kept without their line ends.
class RouterConfiguration {
public:
    // The lab router as it starts: hostname lab-r1, three interfaces, OSPF.
    RouterConfiguration();

    QByteArray hostname() const;
    // "show running-config" as IOS prints it, lines ended by CR LF, with the
    // byte count and the moment and user of the last change.
    QByteArray runningConfig() const;

    bool hasInterface(const QByteArray &name) const;
    // These return false for a name or a value the router does not take.
    bool setHostname(const QByteArray &name, const QByteArray &user, const QDateTime &at);
    // Adds the interface when it is new: a subinterface of an existing one
    // ("GigabitEthernet0/1.30") or one of the router's own.
    bool enterInterface(const QByteArray &name, const QByteArray &user, const QDateTime &at);
    // A line under the interface: "description ...", "ip address A M",
    // "encapsulation dot1Q N", "shutdown" or "no shutdown"; it replaces the
    // line of the same kind.
    bool setInterfaceLine(const QByteArray &name, const QByteArray &line, const QByteArray &user, const QDateTime &at);

private:
    // The index of "interface NAME" and of the line after its block.
    std::optional<std::pair<int, int>> interfaceBlock(const QByteArray &name) const;
    void changed(const QByteArray &user, const QDateTime &at);

    QByteArrayList lines_;
    QByteArray lastChange_;
};
