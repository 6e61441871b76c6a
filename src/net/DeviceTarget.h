#pragma once

#include "net/Ipv4Address.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>

// How long a host name may take to resolve.
constexpr std::chrono::seconds TargetLookupLimit{10};

constexpr uint16_t TelnetDefaultPort = 23;
constexpr uint16_t SshDefaultPort = 22;

// A device as a user names it: ADDRESS, ADDRESS:PORT, NAME or NAME:PORT, with
// the name resolved to its first IPv4 address.
struct DeviceTarget {
    Ipv4Address address;
    // Empty: the protocol's default port.
    std::optional<uint16_t> port;

    uint16_t portOr(uint16_t defaultPort) const { return port.value_or(defaultPort); }
    // The one form a target is kept, compared, logged and mailed in: the
    // dotted address, with ":PORT" unless the port is the protocol's default.
    QByteArray text(uint16_t defaultPort) const;
};

// A target as typed, checked but not yet looked up: its address, or the
// host name still to resolve.
struct TypedTarget {
    std::optional<Ipv4Address> address;
    QByteArray hostName;
    std::optional<uint16_t> port;
};

// The checks of ResolveDeviceTarget that need no name service.
std::variant<TypedTarget, QString> ParseDeviceTarget(const QByteArray &text);
// Why a target is refused whose name got no answer within `limit`.
QString NameLookupGivenUp(const QByteArray &name, std::chrono::milliseconds limit);

// A target, or why the text names none, in words that finish the sentence
// "The target is refused: ...". A text that is an address as inet_addr reads
// it, and nothing else, is that address; any other text must be a host name
// (letters, digits, '-', '_' and '.') and is resolved. The lookup is given up
// after `limit` (the system's resolver has no limit of its own); a given-up
// lookup finishes on a thread of its own and its answer is dropped (see NameLookup).
std::variant<DeviceTarget, QString> ResolveDeviceTarget(const QByteArray &text,
                                                        std::chrono::milliseconds limit = TargetLookupLimit);

// A window's message for a refused target: its own short message, then, for
// any text but an empty one, why.
QString TargetRefusalMessage(const QString &message, const QByteArray &text, const QString &refusal);
