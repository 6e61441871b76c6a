// The bounded name lookup against a name server that never answers: in the
// test's private network namespace, a silent UDP socket takes the address of
// the system's first name server.
#include "net/DeviceTarget.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace {

// As the resolver reads it: the first "nameserver", else 127.0.0.1.
QByteArray FirstNameServer()
{
    QFile file(QStringLiteral("/etc/resolv.conf"));
    if (file.open(QIODevice::ReadOnly)) {
        const QRegularExpression line(QStringLiteral("^\\s*nameserver\\s+(\\S+)"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = line.match(QString::fromLatin1(file.readAll()));
        if (match.hasMatch())
            return match.captured(1).toLatin1();
    }
    return "127.0.0.1";
}

TEST(NameLookup, ANameServerThatNeverAnswersIsGivenUpAtTheLimit)
{
    const QByteArray server = FirstNameServer();
    in_addr address{};
    if (::inet_pton(AF_INET, server.constData(), &address) != 1)
        GTEST_SKIP() << "the first name server is no IPv4 address: " << server.constData();
    // Every 127.x.y.z is loopback already; any other address joins it here only.
    if (!server.startsWith("127.")) {
        const QStringList joinLoopback{"addr", "add", QString::fromLatin1(server + "/32"), "dev", "lo"};
        ASSERT_EQ(QProcess::execute(QStringLiteral("ip"), joinLoopback), 0);
    }
    const int silent = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(53);
    where.sin_addr = address;
    ASSERT_EQ(::bind(silent, reinterpret_cast<const sockaddr *>(&where), sizeof where), 0);

    const auto result = ResolveDeviceTarget("core-7.lab.example:2001", std::chrono::milliseconds(200));

    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(std::get<QString>(result),
              "no answer from the name service for \"core-7.lab.example\" within 0.2 s");
    // The lookup goes on after it was given up; its query arrives, if late.
    pollfd waiting{silent, POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 10'000), 1) << "the lookup never asked the name server";
    ::close(silent);
}

}  // namespace
