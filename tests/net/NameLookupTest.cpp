// The bounded name lookup against a name server that never answers: in the
// test's private network namespace, a silent UDP socket takes the address of
// the system's first name server.
#include "net/DeviceTarget.h"
#include "net/NameLookup.h"
#include "SilentPeers.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(NameLookup, ANameServerThatNeverAnswersIsGivenUpAtTheLimit)
{
    const SilentNameServer server;
    if (!server.whyNot().isEmpty())
        GTEST_SKIP() << server.whyNot().constData();

    const auto result = ResolveDeviceTarget("core-7.lab.example:2001", std::chrono::milliseconds(200));

    ASSERT_TRUE(std::holds_alternative<QString>(result));
    EXPECT_EQ(std::get<QString>(result),
              "no answer from the name service for \"core-7.lab.example\" within 0.2 s");
    // The lookup goes on after it was given up; its query arrives, if late.
    EXPECT_TRUE(server.queried(10'000)) << "the lookup never asked the name server";
}

TEST(NameLookup, AnAnswerTurnsItsDescriptorReadable)
{
    const NameLookup lookup("localhost");
    pollfd answered{lookup.readyFd(), POLLIN, 0};
    ASSERT_EQ(::poll(&answered, 1, 10'000), 1) << "no answer for localhost";
    const auto result = lookup.result();
    ASSERT_TRUE(result.has_value());
    ASSERT_TRUE(std::holds_alternative<Ipv4Address>(*result));
    EXPECT_EQ(std::get<Ipv4Address>(*result).dotted(), "127.0.0.1");
}

TEST(NameLookup, OneGivenUpWhileItRunsEndsByItself)
{
    const SilentNameServer server;
    if (!server.whyNot().isEmpty())
        GTEST_SKIP() << server.whyNot().constData();
    {
        const NameLookup lookup("core-8.lab.example");
        EXPECT_FALSE(lookup.result().has_value());
    }
    // Its thread still asks, holding nothing of the caller's.
    EXPECT_TRUE(server.queried(10'000));
}

}  // namespace
