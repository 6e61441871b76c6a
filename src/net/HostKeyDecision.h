#pragma once

#include "net/Ipv4Address.h"
#include "net/KnownHosts.h"
#include "net/SshHostKey.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

// What to do with the host key a device offers, decided once against the
// store of known keys, with the words every caller shows: a window shows
// them, a run writes them to its log. A changed key is refused; a new one
// is asked about in a window and kept by an unattended run.
struct HostKeyDecision {
    enum class Verdict {
        Known,      // the kept key: go on
        New,        // no key kept: ask, or keep it unattended
        Changed,    // another key kept: refuse
        Unchecked,  // the store cannot be read or written: refuse
    };

    Verdict verdict = Verdict::Unchecked;
    // The address, with ":PORT" for a port other than 22.
    QByteArray target;
    // The name the store keeps the key under, "[address]:port" for a port other than 22.
    QByteArray entry;
    SshHostKey offered;
    // The key kept for the target (Changed).
    SshHostKey kept;
    QString storePath;
    // Why the store failed (Unchecked).
    QString storeError;

    // New: the question to the user, with the key's type and fingerprint.
    static QString QuestionTitle() { return QStringLiteral("New host key"); }
    QString question() const;
    // Changed or Unchecked: the window's message.
    QString refusal() const;
    // Changed or Unchecked: the run's failure, one line of its log.
    QString runRefusal() const;
    // New, once kept by a run: the line its log gets.
    QString runKeptNew() const;
};

// Looks the key `offered` by `address`:`port` up in `store`; a key is kept
// and looked up under the address connected to, however the target was
// written, and under "[address]:port" for a port other than 22.
HostKeyDecision DecideHostKey(const KnownHosts &store, Ipv4Address address, uint16_t port, const SshHostKey &offered);
// Keeps a New decision's key; the decision turns Known, or Unchecked when
// the store refuses.
void KeepNewHostKey(KnownHosts &store, Ipv4Address address, uint16_t port, HostKeyDecision &decision);
