// The store of known host keys on real files, read back with OpenSSH's own ssh-keygen.
#include "net/KnownHosts.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QProcess>
#include <QTemporaryDir>

#include "ChildProcesses.h"
#include "MadeHostKeys.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The same type and seed must give the same key each time: several tests call this again to get a
// key they kept earlier.
SshHostKey Key(const QByteArray &type, int seed)
{
    return MadeHostKey(type, seed);
}

// A file that cannot be opened reads as empty, so tests that care whether it exists ask
// QFile::exists instead.
QByteArray ReadAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The file is closed on return, so the store sees the whole contents. A failed ASSERT leaves only
// this helper, not the test that called it.
void Write(const QString &path, const QByteArray &contents)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// The exact line expected from the store, line break included, which lets tests compare whole
// files byte for byte.
QByteArray EntryLine(const QByteArray &host, const SshHostKey &key)
{
    return host + ' ' + key.typeName() + ' ' + key.blob.toBase64() + '\n';
}

// An OpenSSH hashed host name (HashKnownHosts): |1|salt|HMAC-SHA1(salt, host).
QByteArray HashedHost(const QByteArray &host)
{
    // A fixed salt keeps the line the same on every run. A SHA-1 digest is 20 bytes long, the salt
    // length OpenSSH uses.
    const QByteArray salt = QCryptographicHash::hash("salt", QCryptographicHash::Sha1);
    // Qt takes the message first and the key second, so the host name is the message and the salt
    // is the key.
    return "|1|" + salt.toBase64() + '|'
           + QMessageAuthenticationCode::hash(host, salt, QCryptographicHash::Sha1).toBase64();
}

class KnownHostsTest : public ::testing::Test {
protected:
    // Must stay above store, whose initialiser reads this folder's path.
    QTemporaryDir folder;
    KnownHosts store = KnownHosts::InFolder(folder.path());
    const SshHostKey edKey = Key("ssh-ed25519", 1);
    const SshHostKey otherEdKey = Key("ssh-ed25519", 2);
};

TEST_F(KnownHostsTest, AKeptKeyIsKnownAndADifferentOneIsChanged)
{
    EXPECT_EQ(store.path(), folder.filePath("known_hosts"));
    EXPECT_EQ(store.check("10.0.0.1", edKey).status, HostKeyStatus::New);
    EXPECT_FALSE(QFile::exists(store.path())) << "checking writes nothing";

    store.keep("10.0.0.1", edKey);
    EXPECT_EQ(ReadAll(store.path()), EntryLine("10.0.0.1", edKey));
    EXPECT_EQ(store.check("10.0.0.1", edKey).status, HostKeyStatus::Known);

    // The lookup also carries the key already kept, which lets a caller show both fingerprints.
    const HostKeyLookup changed = store.check("10.0.0.1", otherEdKey);
    EXPECT_EQ(changed.status, HostKeyStatus::Changed);
    EXPECT_EQ(changed.kept.fingerprint(), edKey.fingerprint());
    EXPECT_EQ(store.check("10.0.0.2", edKey).status, HostKeyStatus::New) << "keys are per address";
}

TEST_F(KnownHostsTest, AKeyOfAnotherTypeForTheAddressCountsAsChanged)
{
    const SshHostKey rsaKey = Key("ssh-rsa", 3);
    store.keep("10.0.0.1", rsaKey);
    // The file has no ed25519 key for this address, yet the answer is Changed and not New: a kept
    // key of one type speaks for the address whatever type is offered.
    const HostKeyLookup lookup = store.check("10.0.0.1", edKey);
    EXPECT_EQ(lookup.status, HostKeyStatus::Changed);
    EXPECT_EQ(lookup.kept.typeName(), "ssh-rsa");
}

TEST_F(KnownHostsTest, KeepingAgainLeavesTheFileAloneAndARivalKeyIsRefused)
{
    store.keep("10.0.0.1", edKey);
    const QByteArray before = ReadAll(store.path());
    store.keep("10.0.0.1", edKey);
    EXPECT_EQ(ReadAll(store.path()), before);
    // keep does not replace an entry. Someone has to remove the old line before another key for
    // the same address can be kept.
    EXPECT_THROW(store.keep("10.0.0.1", otherEdKey), KnownHostsError);
    EXPECT_EQ(ReadAll(store.path()), before);
}

TEST_F(KnownHostsTest, LinesAlreadyThereAreKeptByteForByte)
{
    // Mixes what a hand-edited file may hold: a comment, an empty line, CRLF and LF endings, a
    // hashed name, and a last line with a trailing comment but no line break.
    const QByteArray existing = "# devices of the lab\r\n"
                                "\n"
                                + HashedHost("10.0.0.7") + " ssh-ed25519 " + otherEdKey.blob.toBase64() + "\r\n"
                                + "10.0.0.8 " + edKey.typeName() + ' ' + edKey.blob.toBase64() + " last line, no end";
    Write(store.path(), existing);

    EXPECT_EQ(store.check("10.0.0.7", otherEdKey).status, HostKeyStatus::Known) << "hashed names are matched";
    EXPECT_EQ(store.check("10.0.0.7", edKey).status, HostKeyStatus::Changed);
    EXPECT_EQ(store.check("10.0.0.8", edKey).status, HostKeyStatus::Known);

    store.keep("10.0.0.9", edKey);
    // The store has to add the missing line break first, or the new entry would run on from the
    // comment of the last line.
    EXPECT_EQ(ReadAll(store.path()), existing + '\n' + EntryLine("10.0.0.9", edKey));
}

TEST_F(KnownHostsTest, AnotherPortIsKeptUnderItsOwnName)
{
    // Port 22 is written as the bare address and another port as [address]:port, the form OpenSSH
    // uses, so the two are separate entries.
    store.keep("10.0.0.1", edKey, 2222);
    EXPECT_EQ(ReadAll(store.path()), EntryLine("[10.0.0.1]:2222", edKey));
    EXPECT_EQ(store.check("10.0.0.1", edKey, 2222).status, HostKeyStatus::Known);
    EXPECT_EQ(store.check("10.0.0.1", edKey).status, HostKeyStatus::New);
}

TEST_F(KnownHostsTest, PortsOfOneHostNeverLendEachOtherTheirKeys)
{
    // Port 2001 of a console server is another device than the server itself.
    const SshHostKey lineKey = Key("ssh-ed25519", 5);
    store.keep("10.0.0.2", edKey);
    // New and not Changed, although the bare address already has a different key.
    EXPECT_EQ(store.check("10.0.0.2", lineKey, 2001).status, HostKeyStatus::New);
    store.keep("10.0.0.2", lineKey, 2001);
    EXPECT_EQ(store.check("10.0.0.2", lineKey, 2001).status, HostKeyStatus::Known);
    EXPECT_EQ(store.check("10.0.0.2", edKey).status, HostKeyStatus::Known);
    // The key of the server itself is no better than a stranger's on port 2001, where lineKey is
    // kept.
    EXPECT_EQ(store.check("10.0.0.2", edKey, 2001).status, HostKeyStatus::Changed);
}

TEST_F(KnownHostsTest, OpenSshFindsTheKeptKeys)
{
    // This entry is never looked up; it is there so that a search has something it must leave out.
    store.keep("192.0.2.10", edKey);
    store.keep("192.0.2.11", Key("ssh-ed25519", 4));
    store.keep("192.0.2.11", Key("ssh-ed25519", 6), 2222);
    const struct {
        QByteArray name;
        SshHostKey key;
    } lookups[] = {
        {"192.0.2.11", Key("ssh-ed25519", 4)},
        {"[192.0.2.11]:2222", Key("ssh-ed25519", 6)},
    };
    for (const auto &lookup : lookups) {
        QProcess keygen;
        // -F searches for a host name and -f names the file to search. The exit code is not 0 when
        // nothing is found.
        keygen.start("ssh-keygen", {"-F", QString::fromLatin1(lookup.name), "-f", store.path()});
        ASSERT_TRUE(keygen.waitForFinished(30'000));
        EXPECT_EQ(keygen.exitCode(), 0) << lookup.name.constData() << keygen.readAllStandardError().toStdString();
        const QByteArray found = keygen.readAllStandardOutput();
        EXPECT_TRUE(found.contains(lookup.name + " ssh-ed25519 " + lookup.key.blob.toBase64())) << found.constData();
        EXPECT_EQ(found.count("ssh-ed25519 "), 1) << found.constData();
    }
}

TEST_F(KnownHostsTest, ADamagedFileIsReportedWithItsLineAndNeverRewritten)
{
    const QByteArray damaged = EntryLine("10.0.0.1", edKey) + "10.0.0.2 ssh-ed25519\n";
    Write(store.path(), damaged);
    try {
        store.check("10.0.0.3", edKey);
        // Reached only when check did not throw.
        FAIL() << "a damaged file was accepted";
    } catch (const KnownHostsError &error) {
        EXPECT_NE(std::string(error.what()).find("damaged at line 2"), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find(store.path().toStdString()), std::string::npos) << error.what();
    }
    EXPECT_THROW(store.keep("10.0.0.3", edKey), KnownHostsError);
    EXPECT_EQ(ReadAll(store.path()), damaged);
}

TEST_F(KnownHostsTest, UnusableFilesAndKeysAreErrorsNotCrashes)
{
    // These 11 bytes are a key blob's type field: a four-byte length of 7, then "ssh-foo". The
    // length is passed because the text starts with NULs.
    EXPECT_THROW(store.keep("10.0.0.1", {QByteArray("\x00\x00\x00\x07ssh-foo", 11)}), KnownHostsError) << "unknown key type";
    EXPECT_THROW(store.keep("10.0.0.1", {}), KnownHostsError) << "no key at all";
    // Both keys have to be turned down before the file is created.
    EXPECT_FALSE(QFile::exists(store.path()));

    // A folder of that name cannot be read as a file even by root, so the test does not depend on
    // which user runs it.
    ASSERT_TRUE(QDir(folder.path()).mkdir("known_hosts"));
    EXPECT_THROW(store.check("10.0.0.1", edKey), KnownHostsError) << "a folder in the file's place";
    EXPECT_THROW(store.keep("10.0.0.1", edKey), KnownHostsError);
}

QByteArray WriterHost(int writer, int key)
{
    return "10.1." + QByteArray::number(writer) + '.' + QByteArray::number(key);
}

// Writer 3 and key 7 give seed 307. Seeds are distinct only while a writer has at most 100 keys.
SshHostKey WriterKey(int writer, int key)
{
    return Key("ssh-ed25519", writer * 100 + key);
}

// Each writer keeps keys of its own through a store of its own, as the
// terminal, each task run and each command-line run have.
void KeepWritersKeys(const QString &folder, int writer, int keys)
{
    // With a store per writer, nothing in memory is shared between them, so entries survive only
    // if the stores coordinate through the file system.
    KnownHosts own = KnownHosts::InFolder(folder);
    for (int k = 0; k < keys; ++k)
        own.keep(WriterHost(writer, k), WriterKey(writer, k));
}

void ExpectEveryWritersKeys(const KnownHosts &store, int writers, int keys)
{
    // Each entry ends in one line break, so the count shows lost, doubled or broken lines; the
    // loop then shows that each key stands under its own address.
    EXPECT_EQ(ReadAll(store.path()).count('\n'), writers * keys);
    for (int w = 0; w < writers; ++w)
        for (int k = 0; k < keys; ++k)
            EXPECT_EQ(store.check(WriterHost(w, k), WriterKey(w, k)).status, HostKeyStatus::Known) << w << '/' << k;
}

TEST_F(KnownHostsTest, WritersOnSeveralThreadsLoseNoEntry)
{
    constexpr int Threads = 8;
    constexpr int KeysEach = 20;
    std::vector<std::thread> writers;
    // std::thread copies its arguments, so each writer has its own folder string. All are joined
    // before the file is read, which must then hold 8 * 20 = 160 lines.
    for (int t = 0; t < Threads; ++t)
        writers.emplace_back(KeepWritersKeys, folder.path(), t, KeysEach);
    for (std::thread &writer : writers)
        writer.join();

    ExpectEveryWritersKeys(store, Threads, KeysEach);
}

TEST_F(KnownHostsTest, WritersInSeveralProcessesLoseNoEntry)
{
    constexpr int Processes = 4;
    constexpr int KeysEach = 30;
    // A child gets a copy of this fixture and ends with _exit, so its copy of folder runs no
    // destructor and the directory stays for the others. The file must end up with 4 * 30 = 120
    // lines.
    RunInChildProcesses(Processes, [this](int p) { KeepWritersKeys(folder.path(), p, KeysEach); });

    ExpectEveryWritersKeys(store, Processes, KeysEach);
}

// The permission bits without the file type. A failed stat gives 0, which matches neither mode
// expected below.
mode_t Mode(const QString &path)
{
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST_F(KnownHostsTest, ANewFileIsTheOwnersAloneWhateverTheUmaskAndAnOldOneKeepsItsMode)
{
    // Under this umask a file created with the usual 0666 would come out as 0644, so 0600 has to
    // be the store's doing. The umask belongs to the whole process and is put back at the end.
    const mode_t umaskBefore = ::umask(022);
    store.keep("10.0.0.1", edKey);
    EXPECT_EQ(Mode(store.path()), 0600u);

    // 0640 differs from both 0600 and 0644, so a store that recreated the file with either mode
    // would be noticed.
    ASSERT_EQ(::chmod(QFile::encodeName(store.path()).constData(), 0640), 0);
    store.keep("10.0.0.2", edKey);
    EXPECT_EQ(Mode(store.path()), 0640u);
    ::umask(umaskBefore);
}

}  // namespace
