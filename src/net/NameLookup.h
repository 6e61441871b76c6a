#pragma once

#include "net/Ipv4Address.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <variant>

// The lookup of a host name's first IPv4 address on a thread of its own, so
// that no caller ever waits for the name service: a descriptor turns readable
// when the answer is in, for poll or a socket notifier. The thread is
// detached and shares nothing with its starter but the lookup's own state, so
// a lookup given up (the object gone, the program ending) finishes by itself
// and its answer is dropped.
class NameLookup {
public:
    explicit NameLookup(const QByteArray &name);
    ~NameLookup();
    NameLookup(const NameLookup &) = delete;
    NameLookup &operator=(const NameLookup &) = delete;

    const QByteArray &name() const { return name_; }
    // Readable once the answer is in.
    int readyFd() const;
    // The address, or why there is none in words that finish "The target is
    // refused: ..."; empty while the lookup runs.
    std::optional<std::variant<Ipv4Address, QString>> result() const;

    struct Shared;

private:
    QByteArray name_;
    std::shared_ptr<Shared> shared_;
};
