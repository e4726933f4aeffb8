/*
 * Checks that a host:port counts as reachable only when a connection to it succeeds, using a live
 * loopback server and the port of one already destroyed, and that unresolvable or malformed names
 * are not reachable.
 */
#include "platform/net/Reachability.h"

#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

namespace reachabilitytests {

using net::NetworkStatus;
using net::Reachability;

TEST(Reachability, AHostIsReachableOnlyWhenItAcceptsAConnection)
{
    LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::Reply{}; });
    const std::string listening = "127.0.0.1:" + std::to_string(server.port());
    // A successful loopback connection is reported as ReachableViaWiFi.
    EXPECT_EQ(Reachability(listening).currentReachabilityStatus(), NetworkStatus::ReachableViaWiFi);

    int closedPort = 0;
    {
        LoopbackHttpServer gone([](const auto&) { return LoopbackHttpServer::Reply{}; });
        closedPort = gone.port();
    }
    EXPECT_EQ(Reachability("127.0.0.1:" + std::to_string(closedPort)).currentReachabilityStatus(),
              NetworkStatus::NotReachable);
}

TEST(Reachability, NamesThatDoNotResolveOrAreNoHostNamesAreNotReachable)
{
    for (const char* name : {"no-such-host.invalid", "", "example.org/path", "user@example.org", "a b"}) {
        Reachability reachability(name);
        // The one-second timeout bounds the wait on each name; the .invalid domain never resolves.
        reachability.setTimeout(1.0);
        EXPECT_EQ(reachability.currentReachabilityStatus(), NetworkStatus::NotReachable) << name;
    }
}

}
