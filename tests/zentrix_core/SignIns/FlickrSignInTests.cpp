/*
 * Drives FlickrSignIn against a fixture whose loopback server stands in for Flickr. flickrAnswer
 * serves the request-token, access-token and REST paths, checks each request's OAuth signature
 * against the token secret that path expects, and records failing checks in badSignatures. Tests
 * reach the sign-in the way a fresh process would: makeSignIn rebuilds it, callbacks arrive
 * through the app's URL entry, and waitForUpdates waits on the update notifications counted in
 * updates. requestTokenReply, accessTokenReply and restReply replace the usual answers, and
 * holdRest stalls the REST answer until release() clears it, so all of them are touched only under
 * m_flickrMutex.
 */
#include "src/Classes/SignIns/FlickrSignIn.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/OAuth1.h"
#include "platform/services/FlickrResponse.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SignIns/SignIns.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TestFiles.h"
#include "tests/zentrix_core/MakerServer/MakerServerFixture.h"
#include "tests/zentrix_core/SignIns/FakeFlickr.h"

#include <atomic>
#include <condition_variable>
#include <sys/stat.h>

namespace flickrsignintests {

namespace {

// Short aliases for the fake's fixed credentials, so the tests and the answers this fixture builds
// use the same values.
constexpr auto& apiKey = FakeFlickr::apiKey;
constexpr auto& sharedSecret = FakeFlickr::sharedSecret;
constexpr auto& requestToken = FakeFlickr::requestToken;
constexpr auto& requestSecret = FakeFlickr::requestSecret;
constexpr auto& verifier = FakeFlickr::verifier;
constexpr auto& accessToken = FakeFlickr::accessToken;
constexpr auto& accessSecret = FakeFlickr::accessSecret;

std::string callback(const std::string& token, const std::string& verifierValue)
{
    return "zentrix://auth?oauth_token=" + token + "&oauth_verifier=" + verifierValue;
}

// Flickr on the loopback: it checks every request's OAuth signature with the secrets it handed out.
class FlickrSignInTest : public MakerServerTest {
protected:
    // The objects under test, replaced by each makeSignIn, so tests must read them after a rebuild
    // and not keep older pointers.
    std::shared_ptr<FlickrSignIn> flickr;
    std::shared_ptr<SignIns> signIns;
    std::shared_ptr<ZentrixAppDelegate> shell;
    // Counts updateAuthInfoNotification posts; waitForUpdates compares it to an absolute total, so
    // tests take a snapshot before acting and wait for snapshot + 1.
    std::atomic<int> updates{0};
    NotificationCenter::Token observer = 0;
    std::vector<std::string> badSignatures;   // guarded by m_flickrMutex

    // Overrides of what the fake Flickr answers, by path.
    std::optional<Reply> requestTokenReply, accessTokenReply, restReply;
    // While set, the REST answer waits until it is cleared (at most a few seconds).
    bool holdRest = false;

    void SetUp() override
    {
        // The answer and the observer are installed before makeSignIn, so anything the first
        // sign-in sends or posts is served and counted.
        MakerServerTest::SetUp();
        setAnswer([this](const Request& request) { return flickrAnswer(request); });
        observer = NotificationCenter::defaultCenter().addObserver(FlickrSignIn::updateAuthInfoNotification, nullptr,
                                                                   [this](const auto&) { ++updates; });
        makeSignIn();
    }

    void TearDown() override
    {
        // release() comes first so a REST answer still held on the server's thread wakes at once
        // instead of waiting out the hang limit during teardown.
        release();
        NotificationCenter::defaultCenter().removeObserver(observer);
        app.setDelegate(nullptr);
        MakerServerTest::TearDown();
    }

    FlickrSignIn::Settings settings() const
    {
        // Every endpoint points at the loopback server under the paths flickrAnswer tells apart.
        return {apiKey,
                sharedSecret,
                {server->url("/services/rest"), server->url("/services/oauth/request_token"),
                 server->url("/services/oauth/authorize"), server->url("/services/oauth/access_token"),
                 server->url("/services/upload/")}};
    }

    // A new process's sign-in, reached through the shell's URL handling.
    void makeSignIn(std::optional<FlickrSignIn::Settings> chosen = {})
    {
        // The sign-in reads the shared SecretStore and UserDefaults, so a rebuild sees what an
        // earlier build stored, like a relaunch; the shell then routes openURLFromSystem to it
        // through SignIns.
        flickr = FlickrSignIn::create(chosen ? *chosen : settings(), SecretStore::standard(),
                                      UserDefaults::standardUserDefaults());
        signIns = std::make_shared<SignIns>(
            std::make_shared<SocialNetworkSignIn>(std::make_shared<SimulatedSocialNetwork>()), flickr);
        ZentrixAppDelegate::Neighbours neighbours;
        neighbours.signIns = signIns;
        shell = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
        app.setDelegate(shell);
    }

    void release()
    {
        {
            // holdRest is cleared under the lock before notifying, so the waiting answer cannot
            // check the flag, miss the change and then sleep through the notification.
            std::lock_guard lock(m_flickrMutex);
            holdRest = false;
        }
        m_released.notify_all();
    }

    Reply flickrAnswer(const Request& request)
    {
        // Runs on the server's thread. Each path picks the token secret its signature must use:
        // none for the request token, the request secret for the access token, whatever the store
        // holds for REST. An override reply is returned only after the signature check, so a
        // signing fault is recorded even when the answer is replaced.
        std::unique_lock lock(m_flickrMutex);
        auto [path, query] = split(request.target);
        std::string tokenSecret;
        std::optional<Reply> reply;
        net::QueryItems oauth = FakeFlickr::authorizationParameters(request.header("Authorization"));
        if (path == "/services/oauth/request_token") {
            reply = requestTokenReply;
            // The request-token call must carry the application's callback address in its OAuth
            // header; a missing or different one is recorded as "callback".
            if (::flickr::valueOf(oauth, "oauth_callback") != "zentrix://auth")
                badSignatures.push_back("callback");
        } else if (path == "/services/oauth/access_token") {
            tokenSecret = requestSecret;
            reply = accessTokenReply;
            // A wrong token or verifier is refused as Flickr would, before any signature check, so
            // nothing reaches badSignatures for it.
            if (::flickr::valueOf(oauth, "oauth_token") != requestToken
                || ::flickr::valueOf(oauth, "oauth_verifier") != verifier)
                return Reply{401, {}, "oauth_problem=token_rejected"};
        } else if (path == "/services/rest") {
            // The secret is read before the wait, so a token stored while the answer is held does
            // not change the check.
            tokenSecret = storedSecret();
            // wait_for releases the lock while waiting, letting release() and the test thread take
            // it; after hangLimitDuration the answer proceeds even if still held.
            m_released.wait_for(lock, hangLimitDuration, [this] { return !holdRest; });
            reply = restReply;
        }
        // Requests to any path not listed above are checked against an empty token secret.
        if (!verify(request, oauth, tokenSecret))
            badSignatures.push_back(path);
        if (reply)
            return *reply;
        if (path == "/services/oauth/request_token")
            return Reply{200,
                         {},
                         std::string("oauth_callback_confirmed=true&oauth_token=") + requestToken
                             + "&oauth_token_secret=" + requestSecret};
        if (path == "/services/oauth/access_token")
            return Reply{200,
                         {},
                         std::string("fullname=Ann%20Example&oauth_token=") + accessToken
                             + "&oauth_token_secret=" + accessSecret + "&user_nsid=1%40N00&username=ann"};
        // Any other path, REST included, gets Flickr's "ok" answer for a user named ann.
        return Reply{200,
                     {},
                     R"(<?xml version="1.0" encoding="utf-8" ?>)"
                     R"(<rsp stat="ok"><user id="1@N00"><username>ann</username></user></rsp>)"};
    }

    std::string storedSecret() const
    {
        // Empty when nothing is stored, so a forgotten token compares equal to "".
        return SecretStore::standard().secretForKey(FlickrSignIn::kStoredAuthTokenSecretKeyName).value_or("");
    }
    std::string storedToken() const
    {
        return SecretStore::standard().secretForKey(FlickrSignIn::kStoredAuthTokenKeyName).value_or("");
    }

    bool verify(const Request& request, const net::QueryItems& oauth, const std::string& tokenSecret) const
    {
        // The full URL is rebuilt from the request target so it matches what the client signed; no
        // form fields are passed, so request bodies take no part in the check.
        return FakeFlickr::signatureHolds(request.method, server->url(request.target), oauth, {}, tokenSecret);
    }

    bool waitForUpdates(int count)
    {
        // Spins the main run loop, where the notification is delivered, until at least count
        // updates have been posted in all; callers assert on the result.
        return dispatch::RunLoop::main().runUntil([&] { return updates >= count; });
    }

    // Starts a sign-in and waits until the authorisation page is opened.
    void begin()
    {
        app.resetForTesting();
        // The shell is set again after the reset so callbacks reach the current shell, which
        // makeSignIn may have replaced, and openedURLs holds only this sign-in's page.
        app.setDelegate(shell);
        flickr->beginAuthorization();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return flickr->isAuthorizationPending(); }));
    }

    void storeToken()
    {
        // Stores both halves of the access token as a finished sign-in would; the secret must
        // equal the fake's so REST signatures verify.
        ASSERT_TRUE(SecretStore::standard().setSecrets({{FlickrSignIn::kStoredAuthTokenKeyName, accessToken},
                                                        {FlickrSignIn::kStoredAuthTokenSecretKeyName, accessSecret}}));
    }

    // No token, secret, verifier or signature in any line logged.
    void expectNoSecretsLogged()
    {
        // "oauth_" also catches any logged OAuth parameter name, so a header or signature in the
        // log fails the test even where its values differ from the known ones.
        for (const std::string& line : logLines())
            for (const char* secret : {requestToken, requestSecret, verifier, accessToken, accessSecret, "oauth_"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    std::mutex m_flickrMutex;   // guards the fake's state above: the server answers on its own thread
    std::condition_variable m_released;
};

}

TEST_F(FlickrSignInTest, ASignInGoesFromTheRequestTokenThroughTheCallbackToAStoredToken)
{
    begin();
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs()[0],
              server->url("/services/oauth/authorize") + "?oauth_token=" + requestToken + "&perms=write");
    // The request-token step leaves the session marker empty, so a later start-up test or callback
    // is not blocked by it.
    EXPECT_TRUE(flickr->flickrRequest()->sessionInfo().empty());

    // The browser comes back through the application's URL entry.
    EXPECT_TRUE(app.openURLFromSystem(callback(requestToken, verifier)));
    // One update: the access-token exchange stored the token and posted the notification.
    ASSERT_TRUE(waitForUpdates(1));
    EXPECT_EQ(storedToken(), accessToken);
    EXPECT_EQ(storedSecret(), accessSecret);
    EXPECT_EQ(flickr->flickrContext()->OAuthToken(), accessToken);
    EXPECT_TRUE(flickr->flickrRequest()->sessionInfo().empty());
    EXPECT_FALSE(flickr->isAuthorizationPending());
    EXPECT_TRUE(logged("flickr name ann"));

    // The next launch tests the stored token, signed with it.
    makeSignIn();
    flickr->authorizeFlickr();
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(storedToken(), accessToken);
    {
        std::lock_guard lock(m_flickrMutex);
        EXPECT_TRUE(badSignatures.empty());
    }
    // Three requests in all: request token, access token and the REST test of the stored token,
    // each checked against its expected secret above.
    EXPECT_EQ(server->requests().size(), 3u);
    expectNoSecretsLogged();
}

TEST_F(FlickrSignInTest, TheTokenLivesInAPrivateFileAndNeverInTheSettings)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setString("legacy-token", keys::flickrOAuthToken);
    defaults.setString("legacy-secret", keys::flickrOAuthTokenSecret);
    ASSERT_TRUE(defaults.synchronize());

    makeSignIn();   // a new version's first launch moves them
    EXPECT_EQ(flickr->flickrContext()->OAuthToken(), "legacy-token");
    EXPECT_EQ(storedSecret(), "legacy-secret");
    EXPECT_FALSE(defaults.hasKey(keys::flickrOAuthToken));
    EXPECT_FALSE(defaults.hasKey(keys::flickrOAuthTokenSecret));
    // The settings file itself is read back, so the check covers what reached disk and not only
    // the in-memory defaults.
    auto onDisk = plist::readFile(defaults.file(), kTestFileBytes);
    ASSERT_TRUE(onDisk);
    EXPECT_FALSE(onDisk->dictPtr()->contains(keys::flickrOAuthToken));

    struct stat file {
    }, folder{};
    const auto path = SecretStore::standard().file();
    ASSERT_EQ(stat(path.c_str(), &file), 0);
    ASSERT_EQ(stat(path.parent_path().c_str(), &folder), 0);
    // Only the owner may read or write the secret file, and only the owner may enter its folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_TRUE(path.string().starts_with(home().string()));

    flickr->setAndStoreFlickrAuthToken("", "a-secret");   // sign-out: both go
    EXPECT_EQ(storedToken(), "");
    EXPECT_EQ(storedSecret(), "");
    EXPECT_EQ(flickr->flickrContext()->OAuthToken(), "");
}

TEST_F(FlickrSignInTest, CallbacksAreRefusedUnlessTheyAnswerASignInStartedHere)
{
    // Nothing pending.
    EXPECT_FALSE(app.openURLFromSystem(callback(requestToken, verifier)));
    EXPECT_TRUE(logged("no sign-in of this application is pending"));

    begin();
    // Each is refused while a sign-in is pending: a token other than the one handed out, an empty
    // or missing verifier, a bad percent escape, a fragment, a host or path other than auth, and
    // another scheme.
    for (const std::string& url :
         {callback("72157-FOREIGN", verifier), callback(requestToken, ""),
          "zentrix://auth?oauth_token=" + std::string(requestToken), callback(requestToken, "%zz"),
          callback(requestToken, verifier) + "#x",
          "zentrix://authx?oauth_token=" + std::string(requestToken) + "&oauth_verifier=" + verifier,
          "zentrix://auth/more?oauth_token=" + std::string(requestToken) + "&oauth_verifier=" + verifier,
          "other://auth?oauth_token=" + std::string(requestToken) + "&oauth_verifier=" + verifier})
        EXPECT_FALSE(app.openURLFromSystem(url)) << url;
    EXPECT_TRUE(flickr->isAuthorizationPending());

    // While the start-up test runs, even the right callback waits its turn.
    storeToken();
    // With a token stored, authorizeFlickr will start the REST test, which holdRest keeps waiting
    // on the server until release().
    makeSignIn();
    begin();
    {
        std::lock_guard lock(m_flickrMutex);
        holdRest = true;
    }
    flickr->authorizeFlickr();
    ASSERT_TRUE(waitForRequests(server->requests().size()));
    // Taken, not acted on: the sign-in stays pending for the callback that comes once the test is over.
    EXPECT_TRUE(app.openURLFromSystem(callback(requestToken, verifier)));
    EXPECT_TRUE(logged("Already running some other request"));
    EXPECT_TRUE(flickr->isAuthorizationPending());
    // The held test answers first and posts update 1; the callback sent again afterwards completes
    // the sign-in with update 2.
    release();
    ASSERT_TRUE(waitForUpdates(1));

    EXPECT_TRUE(app.openURLFromSystem(callback(requestToken, verifier)));
    ASSERT_TRUE(waitForUpdates(2));
    EXPECT_EQ(storedToken(), accessToken);
    expectNoSecretsLogged();
}

TEST_F(FlickrSignInTest, TheStartUpTestForgetsTheTokenOnlyWhenFlickrRefusesIt)
{
    struct Case {
        const char* name;
        std::optional<Reply> rest;   // nullopt: no server at all
        // kept: whether the stored token survives; alert: whether an "API Failed" alert is shown.
        bool kept;
        bool alert;
    };
    // Only refusals of the token itself, the "Invalid auth token" failure and a 401, drop it;
    // network and server failures keep it quietly, while other failures and unreadable answers
    // keep it but alert.
    const std::vector<Case> cases{
        {"accepted", Reply{200, {}, R"(<rsp stat="ok"><user><username>ann</username></user></rsp>)"}, true, false},
        {"no network", std::nullopt, true, false},
        {"server unavailable", Reply{503, {}, "busy"}, true, false},
        {"token refused", Reply{200, {}, R"(<rsp stat="fail"><err code="98" msg="Invalid auth token" /></rsp>)"}, false,
         true},
        {"signature refused", Reply{401, {}, "oauth_problem=signature_invalid"}, false, true},
        {"another refusal", Reply{200, {}, R"(<rsp stat="fail"><err code="105" msg="Service unavailable" /></rsp>)"},
         true, true},
        {"unreadable", Reply{200, {}, "<rsp stat="}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Stored again in each case, since an earlier case may have forgotten it.
        storeToken();
        FlickrSignIn::Settings chosen = settings();
        // For the no-network case the REST address points at port 1 instead of the fixture's
        // server.
        if (!c.rest)
            chosen.endpoints.restURL = "https://127.0.0.1:1/services/rest";
        {
            std::lock_guard lock(m_flickrMutex);
            restReply = c.rest;
        }
        makeSignIn(chosen);
        const int before = updates;
        flickr->authorizeFlickr();
        ASSERT_TRUE(waitForUpdates(before + 1));
        EXPECT_EQ(storedToken(), c.kept ? accessToken : "");
        EXPECT_EQ(bool(frontAlert()), c.alert);
        if (c.alert) {
            EXPECT_EQ(frontAlert()->title(), "API Failed");
        }
        // The marker is cleared whatever happened, so a sign-in can follow.
        EXPECT_TRUE(flickr->flickrRequest()->sessionInfo().empty());
        // Alerts are dismissed and the run loop advanced, so the next case starts with none in
        // front and frontAlert reflects only its own outcome.
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        dispatch::RunLoop::main().advance(1);
    }
    expectNoSecretsLogged();
}

TEST_F(FlickrSignInTest, MalformedTokenAnswersAreRefusedAndChangeNothing)
{
    // Each answer breaks something the sign-in requires: callback confirmation, exactly the token
    // and secret fields, ASCII text without spaces, a success status, or the size limit; "huge" is
    // maxAnswerBytes plus the 12 characters of "oauth_token=".
    const std::vector<std::pair<const char*, Reply>> cases{
        {"empty", Reply{200, {}, ""}},
        {"truncated", Reply{200, {}, "oauth_callback_confirmed=true&oauth_token=72157-RT1&oauth_tok"}},
        {"no secret", Reply{200, {}, "oauth_callback_confirmed=true&oauth_token=72157-RT1"}},
        {"a field too many",
         Reply{200, {}, "oauth_callback_confirmed=true&oauth_token=72157-RT1&oauth_token_secret=S&x"}},
        {"not ASCII", Reply{200, {}, "oauth_callback_confirmed=true&oauth_token=RT\xc3\xa9&oauth_token_secret=S"}},
        {"a token with spaces", Reply{200, {}, "oauth_callback_confirmed=true&oauth_token=R%20T&oauth_token_secret=S"}},
        {"callback not confirmed", Reply{200, {}, "oauth_token=72157-RT1&oauth_token_secret=S"}},
        {"huge", Reply{200, {}, "oauth_token=" + std::string(FlickrAPIRequest::maxAnswerBytes, 'a')}},
        {"refused", Reply{401, {}, "oauth_problem=consumer_key_unknown"}},
    };
    for (const auto& [name, reply] : cases) {
        SCOPED_TRACE(name);
        {
            std::lock_guard lock(m_flickrMutex);
            requestTokenReply = reply;
        }
        app.resetForTesting();
        app.setDelegate(shell);
        // The log is cleared so the wait below matches this case's failure and not an earlier one.
        clearLog();
        const int before = updates;
        flickr->beginAuthorization();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return logged("Flickr request failed"); }));
        EXPECT_FALSE(flickr->isAuthorizationPending());
        EXPECT_TRUE(app.openedURLs().empty());
        EXPECT_TRUE(flickr->flickrRequest()->sessionInfo().empty());
        // The one who asked is told; observers hear nothing, or they would start the next failing sign-in.
        ASSERT_TRUE(frontAlert());
        EXPECT_EQ(frontAlert()->title(), "API Failed");
        EXPECT_EQ(updates, before);
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        dispatch::RunLoop::main().advance(1);
    }

    // A bad access-token answer stores nothing either.
    {
        std::lock_guard lock(m_flickrMutex);
        requestTokenReply.reset();
        // Lacks oauth_token_secret, so the exchange must fail; unlike the request-token failures,
        // an update is still expected here.
        accessTokenReply = Reply{200, {}, "oauth_token=72157-AT1&fullname=Ann"};
    }
    begin();
    const int before = updates;
    EXPECT_TRUE(app.openURLFromSystem(callback(requestToken, verifier)));
    ASSERT_TRUE(waitForUpdates(before + 1));
    EXPECT_EQ(storedToken(), "");
    // Not even an empty secret file is created.
    EXPECT_FALSE(std::filesystem::exists(SecretStore::standard().file()));
    expectNoSecretsLogged();
}

}
