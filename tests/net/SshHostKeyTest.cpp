// Host key names and fingerprints, checked against what OpenSSH prints for real keys.
#include "net/SshHostKey.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What ssh-keygen printed, or nullopt when it failed.
std::optional<QByteArray> SshKeygen(const QStringList &arguments)
{
    // waitForFinished() also returns false when the program could not be started, so a missing
    // ssh-keygen ends as nullopt and the caller's assertion fails.
    QProcess process;
    process.start(QStringLiteral("ssh-keygen"), arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0)
        return std::nullopt;
    return process.readAllStandardOutput();
}

class SshHostKeyOfOpenSsh : public ::testing::TestWithParam<const char *> {};

TEST_P(SshHostKeyOfOpenSsh, NameAndFingerprintAreOpenSshs)
{
    QTemporaryDir folder;
    const QString keyFile = folder.filePath("key");
    ASSERT_TRUE(SshKeygen({"-q", "-t", GetParam(), "-N", "", "-f", keyFile}));
    QFile publicKey(keyFile + ".pub");
    ASSERT_TRUE(publicKey.open(QIODevice::ReadOnly));
    // A .pub file holds one line, "type base64-blob comment": fields[0] is the name to expect and
    // fields[1] the blob that the key is built from.
    const QList<QByteArray> fields = publicKey.readAll().trimmed().split(' ');
    ASSERT_GE(fields.size(), 2);

    const SshHostKey key{QByteArray::fromBase64(fields[1])};
    EXPECT_EQ(key.typeName(), fields[0]);
    // "256 SHA256:... comment (ED25519)"
    const QList<QByteArray> printed = SshKeygen({"-l", "-E", "sha256", "-f", keyFile + ".pub"}).value_or("").split(' ');
    // A failed ssh-keygen becomes an empty output with fewer than two fields, so the test stops
    // here before it reads printed[1].
    ASSERT_GE(printed.size(), 2);
    EXPECT_EQ(key.fingerprint(), printed[1]);
}

INSTANTIATE_TEST_SUITE_P(KeyTypes, SshHostKeyOfOpenSsh, ::testing::Values("ed25519", "rsa", "ecdsa"));

TEST(SshHostKey, AMalformedBlobHasNoTypeName)
{
    // In order: no bytes, a length field cut short, a length of 0, a length of 11 with six bytes
    // behind it, and the largest 32-bit length with three. The sizes are given because a plain C
    // string would end at its first zero byte.
    for (const QByteArray &blob : {QByteArray(), QByteArray("\x00\x00\x00", 3), QByteArray("\x00\x00\x00\x00", 4),
                                   QByteArray("\x00\x00\x00\x0bssh-ed", 10), QByteArray("\xff\xff\xff\xff" "abc", 7)})
        EXPECT_EQ(SshHostKey{blob}.typeName(), QByteArray()) << blob.toHex().toStdString();
}

}  // namespace
