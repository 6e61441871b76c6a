/*
 * Checks a device's host key against the store and words the outcome for windows and logs.
 * DecideHostKey fills a HostKeyDecision with all that the messages need, so the text methods read
 * only its fields and never go back to the store. After a New verdict, KeepNewHostKey may write
 * the key and settles the same decision as Known or Unchecked. A KnownHostsError from the store
 * ends here as an Unchecked verdict with its text.
 */
#include "net/HostKeyDecision.h"

#include "net/DeviceTarget.h"

namespace {

QString KeyText(const SshHostKey &key)
{
    // A kept key of a type libssh2 cannot name has its fingerprint alone.
    return QString::fromLatin1((key.typeName() + ' ' + key.fingerprint()).trimmed());
}

}  // namespace

QString HostKeyDecision::question() const
{
    return QStringLiteral("The device %1 has not been connected to before.\n\n"
                          "Its host key: %2\n%3\n\n"
                          "Accept the key only if this fingerprint is the device's own. "
                          "An accepted key is kept, and every later connection to %1 must offer it.")
        .arg(QString::fromLatin1(target), QString::fromLatin1(offered.typeName()),
             QString::fromLatin1(offered.fingerprint()));
}

QString HostKeyDecision::refusal() const
{
    // No comparison took place, so there is no kept key to show. Every other verdict gets the text
    // about a changed key, so ask only for Changed or Unchecked.
    if (verdict == Verdict::Unchecked)
        return storeError;
    // Arguments go by number, not by place in the text: %6 is the store's path and %7 the entry
    // name. One call with all of them replaces them in a single pass, so a path that itself holds
    // "%1" stays as it is.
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

QString HostKeyDecision::runRefusal() const
{
    if (verdict == Verdict::Unchecked)
        return QStringLiteral("host key not checked: %1").arg(storeError);
    return QStringLiteral("host key changed: %1 offers %2, but \"%3\" keeps %4 for it; "
                          "the run stopped before logging in")
        .arg(QString::fromLatin1(target), KeyText(offered), storePath, KeyText(kept));
}

QString HostKeyDecision::runKeptNew() const
{
    return QStringLiteral("new host key kept for %1: %2").arg(QString::fromLatin1(target), KeyText(offered));
}

HostKeyDecision DecideHostKey(const KnownHosts &store, Ipv4Address address, uint16_t port, const SshHostKey &offered)
{
    HostKeyDecision decision;
    const QByteArray dotted = address.dotted();
    decision.target = DeviceTarget{address, port}.text(SshDefaultPort);
    decision.entry = KnownHosts::EntryName(dotted, port);
    decision.offered = offered;
    decision.storePath = store.path();
    // The fields above are set before the store is read, so an Unchecked decision still names its
    // target and the offered key.
    try {
        const HostKeyLookup lookup = store.check(dotted, offered, port);
        decision.kept = lookup.kept;
        switch (lookup.status) {
        case HostKeyStatus::Known:
            decision.verdict = HostKeyDecision::Verdict::Known;
            break;
        case HostKeyStatus::Changed:
            decision.verdict = HostKeyDecision::Verdict::Changed;
            break;
        case HostKeyStatus::New:
            decision.verdict = HostKeyDecision::Verdict::New;
            break;
        }
    } catch (const KnownHostsError &error) {
        decision.verdict = HostKeyDecision::Verdict::Unchecked;
        decision.storeError = QString::fromUtf8(error.what());
    }
    return decision;
}

void KeepNewHostKey(KnownHosts &store, Ipv4Address address, uint16_t port, HostKeyDecision &decision)
{
    try {
        // The store looks the key up again before writing. If a different key was kept since the
        // decision, it throws and the verdict becomes Unchecked; if the same key was, it returns
        // quietly and Known holds. Address and port must be those given to DecideHostKey.
        store.keep(address.dotted(), decision.offered, port);
        decision.verdict = HostKeyDecision::Verdict::Known;
    } catch (const KnownHostsError &error) {
        decision.verdict = HostKeyDecision::Verdict::Unchecked;
        decision.storeError = QString::fromUtf8(error.what());
    }
}
