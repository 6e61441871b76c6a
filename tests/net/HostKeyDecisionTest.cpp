// The one host-key decision, on real known_hosts files: its verdict and the
// words the windows show and the runs log, for each kind of key offered.
#include "net/HostKeyDecision.h"

#include "MadeHostKeys.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace {

// An ed25519 key; `seed` makes the key material differ.
SshHostKey Key(int seed)
{
    return MadeHostKey("ssh-ed25519", seed);
}

const Ipv4Address Device{0x0a000001};  // 10.0.0.1
// Both are ed25519 keys and differ only in their material. Kept is what a store may already hold,
// and Other is the key the device offers in these tests.
const SshHostKey Kept = Key(1);
const SshHostKey Other = Key(2);

// One store and port with the outcome expected for them. An empty list or a null runRefusal means
// that the row checks nothing about that text.
struct DecisionCase {
    const char *name;
    // The store's file before: its lines (KEPT and OFFERED stand for the
    // keys), or absent (nullptr).
    const char *store;
    uint16_t port;
    HostKeyDecision::Verdict verdict;
    // What the words must hold; %K, %O and %F stand for the kept and offered
    // keys' fingerprints and the store's path.
    std::vector<const char *> question;
    std::vector<const char *> refusal;
    const char *runRefusal;
};

void PrintTo(const DecisionCase &c, std::ostream *out)
{
    *out << c.name;
}

class Decision : public ::testing::TestWithParam<DecisionCase> {
protected:
    // Fills the placeholders in, one after the other on the same string. The path goes last, so a
    // "%K" or "%O" that happened to be in it would stay as it is.
    QString expand(const char *text) const
    {
        return QString::fromUtf8(text)
            .replace("%K", QString::fromLatin1(Kept.fingerprint()))
            .replace("%O", QString::fromLatin1(Other.fingerprint()))
            .replace("%F", store.path());
    }

    // Must stand before store, which is initialised from its path; members are initialised in the
    // order of their declaration. The folder and the file in it are removed with the fixture.
    QTemporaryDir folder;
    KnownHosts store = KnownHosts::InFolder(folder.path());
};

TEST_P(Decision, IsMadeOnceWithTheWordsEveryCallerShows)
{
    const DecisionCase &c = GetParam();
    // A null store leaves the file absent, which is not the same as an empty file.
    if (c.store) {
        // The scope of this block matters: the file is flushed and closed at its end, before
        // DecideHostKey reads the store.
        QFile file(store.path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(c.store)
                       .replace("KEPT", "ssh-ed25519 " + Kept.blob.toBase64())
                       .replace("OFFERED", "ssh-ed25519 " + Other.blob.toBase64()));
    }

    // The offered key is the same in all rows, so a line with OFFERED leads to Known and a line
    // with KEPT for the same address and port to Changed.
    const HostKeyDecision decision = DecideHostKey(store, Device, c.port, Other);

    EXPECT_EQ(decision.verdict, c.verdict);
    for (const char *part : c.question)
        EXPECT_TRUE(decision.question().contains(expand(part))) << decision.question().toStdString();
    for (const char *part : c.refusal)
        EXPECT_TRUE(decision.refusal().contains(expand(part))) << decision.refusal().toStdString();
    if (c.runRefusal) {
        // Compared as a whole, unlike the question and the refusal above, of which only parts are
        // looked for.
        EXPECT_EQ(decision.runRefusal(), expand(c.runRefusal));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, Decision,
    ::testing::Values(
        DecisionCase{"NoFileIsNew", nullptr, 22, HostKeyDecision::Verdict::New,
                     {"The device 10.0.0.1 has not been connected to before.", "ssh-ed25519\n%O"}, {}, nullptr},
        DecisionCase{"AnotherPortsKeyIsNew", "[10.0.0.1]:2222 KEPT\n", 22, HostKeyDecision::Verdict::New,
                     {"every later connection to 10.0.0.1 must offer it"}, {}, nullptr},
        DecisionCase{"TheSameKeyIsKnown", "10.0.0.1 OFFERED\n", 22, HostKeyDecision::Verdict::Known, {}, {}, nullptr},
        DecisionCase{"ADifferentKeyHasChanged", "10.0.0.1 KEPT\n", 22, HostKeyDecision::Verdict::Changed, {},
                     {"WARNING: the host key of 10.0.0.1 has changed!", "Kept key: ssh-ed25519\n%K",
                      "Offered key: ssh-ed25519\n%O", "remove the line of 10.0.0.1 from \"%F\""},
                     "host key changed: 10.0.0.1 offers ssh-ed25519 %O, but \"%F\" keeps ssh-ed25519 %K for it; "
                     "the run stopped before logging in"},
        DecisionCase{"AnotherPortNamesItsEntry", "[10.0.0.1]:2222 KEPT\n", 2222, HostKeyDecision::Verdict::Changed,
                     {}, {"host key of 10.0.0.1:2222 has changed", "remove the line of [10.0.0.1]:2222 from"},
                     nullptr},
        DecisionCase{"ADamagedFileIsUnchecked", "10.0.0.1 ssh-ed25519\n", 22, HostKeyDecision::Verdict::Unchecked, {},
                     {"damaged at line 1"}, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(HostKeyDecision, ANewKeyKeptTurnsKnownAndIsKnownNextTime)
{
    QTemporaryDir folder;
    KnownHosts store = KnownHosts::InFolder(folder.path());
    HostKeyDecision decision = DecideHostKey(store, Device, 22, Other);
    ASSERT_EQ(decision.verdict, HostKeyDecision::Verdict::New);

    // Writes the key to the store and updates the decision in place, so the same object gives the
    // verdict and the log words afterwards.
    KeepNewHostKey(store, Device, 22, decision);

    EXPECT_EQ(decision.verdict, HostKeyDecision::Verdict::Known);
    EXPECT_EQ(decision.runKeptNew(), "new host key kept for 10.0.0.1: ssh-ed25519 " + Other.fingerprint());
    // A fresh decision has to find the key in the store; the verdict above only shows what the
    // first object was changed to.
    EXPECT_EQ(DecideHostKey(store, Device, 22, Other).verdict, HostKeyDecision::Verdict::Known);
}

TEST(HostKeyDecision, AStoreThatCannotBeWrittenLeavesTheKeyUnchecked)
{
    QTemporaryDir folder;
    // The parent folder does not exist. Deciding still works, as an absent file holds no keys, but
    // keeping the key fails.
    KnownHosts store(folder.filePath("missing-folder/known_hosts"));
    HostKeyDecision decision = DecideHostKey(store, Device, 22, Other);
    ASSERT_EQ(decision.verdict, HostKeyDecision::Verdict::New);

    KeepNewHostKey(store, Device, 22, decision);

    // The verdict must leave New when the write fails, and the store's error then supplies the
    // text of both refusals.
    EXPECT_EQ(decision.verdict, HostKeyDecision::Verdict::Unchecked);
    EXPECT_FALSE(decision.storeError.isEmpty());
    EXPECT_EQ(decision.refusal(), decision.storeError);
    EXPECT_EQ(decision.runRefusal(), "host key not checked: " + decision.storeError);
}

}  // namespace
