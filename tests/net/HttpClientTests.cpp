#include "platform/net/HttpClient.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/net/URLCache.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LoopbackHttpServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace httpclienttests {

using net::HttpClient;
using net::HttpRequest;

namespace {

// Echoes the request as "method target body", with the method also in an X-Method header; a GET
// with no body gives a trailing space, as in "GET /a ".
LoopbackHttpServer::Reply echo(const LoopbackHttpServer::Request& request)
{
    return {200, {{"X-Method", request.method}}, request.method + " " + request.target + " " + request.body};
}

}

TEST(HttpClient, SendsTheMethodBodyAndHeadersAndReadsTheAnswer)
{
    LoopbackHttpServer server(echo);
    HttpRequest post(server.url("/push/a.php?uid=1"));
    post.method = "POST";
    post.headers = {{"Content-Type", "text/plain"}};
    post.body = "payload";
    auto response = HttpClient::shared().send(post);
    ASSERT_TRUE(response) << response.error().message;
    EXPECT_EQ(response->status, 200);
    EXPECT_EQ(response->bodyText(), "POST /push/a.php?uid=1 payload");
    // The header was sent as "X-Method", so this lookup shows names match without regard to case.
    EXPECT_EQ(response->header("x-method"), "POST");
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    bool sawType = false;
    for (const auto& [name, value] : requests[0].headers)
        sawType |= name == "Content-Type" && value == "text/plain";
    EXPECT_TRUE(sawType);
}

// An answer with status 404 still counts as a success carrying that status, while a port with no
// listener yields an error whose message names the host.
TEST(HttpClient, AnErrorStatusIsAnAnswerButNoServerIsAnError)
{
    LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::Reply{404, {}, "missing"}; });
    auto missing = HttpClient::shared().send(server.url("/promo/"));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
    EXPECT_EQ(missing->bodyText(), "missing");

    // The inner server is destroyed at the end of the block, which closes its listening socket and
    // leaves the port without a listener.
    int closedPort = 0;
    {
        LoopbackHttpServer gone(echo);
        closedPort = gone.port();
    }
    auto refused = HttpClient::shared().send("http://127.0.0.1:" + std::to_string(closedPort) + "/");
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().message.find("127.0.0.1"), std::string::npos);
}

TEST(HttpClient, FollowsRedirectionsAndKeepsTheLastAnswersHeaders)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        if (request.target == "/old")
            return LoopbackHttpServer::Reply{302, {{"Location", "/new"}, {"X-Old", "1"}}, ""};
        return LoopbackHttpServer::Reply{200, {}, "moved here"};
    });
    auto response = HttpClient::shared().send(server.url("/old"));
    ASSERT_TRUE(response);
    EXPECT_EQ(response->bodyText(), "moved here");
    // The response reports the final address, and headers of the 302 answer, such as X-Old, are
    // not carried over.
    EXPECT_EQ(response->url, server.url("/new"));
    EXPECT_EQ(response->header("X-Old"), "");
}

TEST(HttpClient, OtherSchemesAreRefused)
{
    EXPECT_FALSE(HttpClient::shared().send(HttpRequest("file:///etc/hostname")));
}

TEST(HttpClient, ASilentServerTimesOut)
{
    dispatch::Semaphore release;
    LoopbackHttpServer server([&](const auto&) {
        // The handler blocks the server thread; signalling once send has returned lets it finish,
        // so the server's destructor does not wait out hangLimit when joining that thread.
        release.wait(hangLimit);
        return LoopbackHttpServer::Reply{};
    });
    HttpRequest request(server.url("/slow"));
    request.timeout = 0.2;
    auto response = HttpClient::shared().send(request);
    release.signal();
    ASSERT_FALSE(response);
    EXPECT_EQ(response.error().code, net::httpErrorTimedOut);
}

TEST(HttpClient, AsyncAnswersOnTheMainQueue)
{
    LoopbackHttpServer server(echo);
    std::optional<Result<net::HttpResponse>> answer;
    bool onMain = false;
    HttpClient::shared().sendAsync(server.url("/a"), [&](Result<net::HttpResponse> response) {
        onMain = dispatch::isMainThread();
        answer = std::move(response);
    });
    // runUntil pumps the main run loop until the callback has stored an answer; the test fails if
    // it returns false.
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return answer.has_value(); }));
    EXPECT_TRUE(onMain);
    ASSERT_TRUE(*answer);
    EXPECT_EQ((*answer)->bodyText(), "GET /a ");
}

TEST(HttpClient, ReturnCacheElseLoadServesTheCachedAnswerWhileTheCacheHasRoom)
{
    int served = 0;
    LoopbackHttpServer server([&](const auto&) {
        return LoopbackHttpServer::Reply{200, {}, "answer " + std::to_string(++served)};
    });
    auto& cache = net::URLCache::shared();
    const uint64_t capacity = cache.memoryCapacity();
    HttpRequest request(server.url("/promo/"));
    request.cachePolicy = net::CachePolicy::ReturnCacheDataElseLoad;

    // 1 << 20 bytes is 1 MiB, room for the short answer, so the second send is served from the
    // cache and the server's counter stays at 1.
    cache.setMemoryCapacity(1 << 20);
    auto first = HttpClient::shared().send(request);
    auto second = HttpClient::shared().send(request);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->bodyText(), "answer 1");
    EXPECT_TRUE(second->fromCache);

    // The application sets the capacity to 0: every request reaches the server.
    cache.setMemoryCapacity(0);
    EXPECT_EQ(HttpClient::shared().send(request)->bodyText(), "answer 2");
    EXPECT_EQ(HttpClient::shared().send(request)->bodyText(), "answer 3");
    cache.setMemoryCapacity(capacity);
}

TEST(HttpClient, HttpsChecksTheCertificateAndAnHttpsOnlyRequestRefusesPlainHttp)
{
    LoopbackHttpServer secure(echo, LoopbackHttpServer::Transport::Tls);
    HttpRequest trusted(secure.url("/push/zentrix.php"));
    trusted.httpsOnly = true;
    auto answered = HttpClient::shared().send(trusted);
    ASSERT_TRUE(answered) << answered.error().message;
    EXPECT_EQ(answered->bodyText(), "GET /push/zentrix.php ");

    // Without the test authority the self-signed certificate is refused.
    HttpClient::shared().setCertificateAuthorityFile({});
    EXPECT_FALSE(HttpClient::shared().send(secure.url("/")));

    LoopbackHttpServer plain(echo);
    HttpRequest downgraded(plain.url("/push/zentrix.php"));
    downgraded.httpsOnly = true;
    auto refused = HttpClient::shared().send(downgraded);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().code, net::httpErrorNotHttps);
    // The HTTPS-only check refuses before connecting, so the plain server records no request.
    EXPECT_TRUE(plain.requests().empty());
}

TEST(HttpClient, AnAnswerLongerThanTheCapIsAnError)
{
    LoopbackHttpServer server([](const auto&) { return LoopbackHttpServer::Reply{200, {}, std::string(5000, 'x')}; });
    HttpRequest capped(server.url("/promo/"));
    capped.maxBodyBytes = 4096;
    auto tooLarge = HttpClient::shared().send(capped);
    ASSERT_FALSE(tooLarge);
    EXPECT_EQ(tooLarge.error().code, net::httpErrorTooLarge);
    // A cap equal to the body's 5000 bytes is accepted; only a longer body is an error.
    capped.maxBodyBytes = 5000;
    EXPECT_TRUE(HttpClient::shared().send(capped));
}

// A large body goes at once (no wait for a "100 Continue" the server never sends), arrives whole, and its progress
// climbs to the body's size.
TEST(HttpClient, ALargeBodyArrivesWholeWithItsProgressClimbingToItsSize)
{
    LoopbackHttpServer server([](const LoopbackHttpServer::Request& request) {
        return LoopbackHttpServer::Reply{200, {}, std::to_string(request.body.size()) + " " + request.header("Expect")};
    });
    HttpRequest post(server.url("/services/upload/"));
    post.method = "POST";
    // 3 * 1024 * 1024 + 17 is 3145745 bytes; the last progress report must show that count as both
    // sent and total, and each earlier report must show fewer bytes sent.
    post.body.assign(3 * 1024 * 1024 + 17, 'x');
    std::vector<std::pair<uint64_t, uint64_t>> progress;   // only the worker running the exchange touches it
    post.uploadProgress = [&](uint64_t sent, uint64_t total) { progress.emplace_back(sent, total); };
    auto response = HttpClient::shared().send(post);
    ASSERT_TRUE(response) << response.error().message;
    // No "Expect" header: the answer would otherwise wait a second for the server's go-ahead.
    EXPECT_EQ(response->bodyText(), std::to_string(post.body.size()) + " ");
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.back(), std::make_pair(uint64_t(post.body.size()), uint64_t(post.body.size())));
    for (size_t i = 1; i < progress.size(); ++i)
        EXPECT_GT(progress[i].first, progress[i - 1].first);
}

}
