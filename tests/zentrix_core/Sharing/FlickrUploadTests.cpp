#include "src/Classes/Export/ExportShareSide.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/SecretStore.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/Classes/SignIns/SignIns.h"
#include "tests/support/LogCapture.h"
#include "tests/zentrix_core/Review/ReviewScreenFixture.h"
#include "tests/zentrix_core/SignIns/FakeFlickr.h"

namespace flickruploadtests {

namespace {

constexpr char uploaded[] = R"(<?xml version="1.0" encoding="utf-8" ?><rsp stat="ok">)";

}

// The review screen with its share side, the application's Flickr sign-in and Flickr itself on the loopback.
class FlickrUploadTest : public ReviewScreenTest {
protected:
    void SetUp() override
    {
        ReviewScreenTest::SetUp();
        log = std::make_unique<LogCapture>();
        flickr = std::make_unique<FakeFlickr>();
        signIn = FlickrSignIn::create(flickr->settings(), SecretStore::standard(), defaults());
        ZentrixAppDelegate::Neighbours neighbours;
        neighbours.signIns = std::make_shared<SignIns>(
            std::make_shared<SocialNetworkSignIn>(std::make_shared<SimulatedSocialNetwork>()), signIn);
        shell = std::make_shared<ZentrixAppDelegate>(std::move(neighbours));
        ui::Application::shared().setDelegate(shell);
        side = std::make_shared<ExportShareSide>(nullptr, signIn, shell);
    }
    void TearDown() override
    {
        flickr->holdUploads(false);
        ReviewScreenTest::TearDown();
        ui::Application::shared().setDelegate(nullptr);
        side.reset();
        flickr.reset();
        log.reset();
    }

    static void storeLogin()
    {
        ASSERT_TRUE(SecretStore::standard().setSecrets(
            {{FlickrSignIn::kStoredAuthTokenKeyName, FakeFlickr::accessToken},
             {FlickrSignIn::kStoredAuthTokenSecretKeyName, FakeFlickr::accessSecret}}));
    }

    std::vector<std::shared_ptr<PhotoItem>> openWithSelection(size_t count, std::initializer_list<int> selected)
    {
        auto photos = storeRun(count);
        open();
        review->setShareSide(side);
        select(selected);
        return photos;
    }

    // A person taps Share, then Flickr in the sheet.
    void shareToFlickr()
    {
        review->saveWarning(nullptr);
        advance(0.5);
        press("Flickr");
    }

    bool uploading() const { return side->flickrUpload() && side->flickrUpload()->isUploading(); }
    // Either starts at once on the main thread, before anything reaches Flickr.
    bool uploadOrSignInStarted() const { return uploading() || !signIn->flickrRequest()->sessionInfo().empty(); }
    bool popupShown() const
    {
        const auto& popup = shell->objScreenPopup();
        return popup && popup->isViewLoaded() && popup->view().superview();
    }
    bool screenTouchable() const
    {
        return review->view().isUserInteractionEnabled() && navigation->toolbar().isUserInteractionEnabled()
            && navigation->navigationBar().isUserInteractionEnabled();
    }

    // No token, secret, verifier or signature in any line logged.
    void expectNoSecretsLogged() const
    {
        for (const std::string& line : log->lines())
            for (const char* secret : {FakeFlickr::requestToken, FakeFlickr::requestSecret, FakeFlickr::verifier,
                                       FakeFlickr::accessToken, FakeFlickr::accessSecret, "oauth_"})
                EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }

    std::unique_ptr<LogCapture> log;
    std::unique_ptr<FakeFlickr> flickr;
    std::shared_ptr<FlickrSignIn> signIn;
    std::shared_ptr<ZentrixAppDelegate> shell;
    std::shared_ptr<ExportShareSide> side;
};

// Every selected photo goes up in turn as a signed multipart form (private, a JPEG named after the photo) and is
// then named with a signed setMeta POST for the id Flickr answered; the screen is held only meanwhile.
TEST_F(FlickrUploadTest, EachSelectedPhotoIsUploadedPrivatelyThenNamed)
{
    storeLogin();
    auto photos = openWithSelection(3, {0, 2});
    flickr->holdUploads(true);
    shareToFlickr();
    ASSERT_TRUE(runUntil([&] { return flickr->uploads().size() == 1; }));
    EXPECT_TRUE(popupShown());
    EXPECT_EQ(shell->objScreenPopup()->lblMessage().text(), "Uploading to Flickr...");
    EXPECT_FALSE(screenTouchable());
    flickr->holdUploads(false);
    ASSERT_TRUE(runUntil([&] { return flickr->posts().size() == 2 && !uploading(); }));

    EXPECT_EQ(
        flickr->calls(),
        (std::vector<std::string>{"upload", "rest flickr.photos.setMeta", "upload", "rest flickr.photos.setMeta"}));
    EXPECT_TRUE(flickr->faults().empty()) << flickr->faults().front();
    const auto uploads = flickr->uploads();
    const auto posts = flickr->posts();
    const int run = photos[0]->group()->iden();
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const auto& photo = photos[i * 2];
        EXPECT_EQ(uploads[i].fields, (net::QueryItems{{"is_public", "0"}}));
        EXPECT_EQ(uploads[i].fileField, "photo");
        EXPECT_EQ(uploads[i].fileType, "image/jpeg");
        EXPECT_EQ(uploads[i].fileName, "Photo-" + std::to_string(run) + "-" + std::to_string(photo->iden()) + ".jpg");
        auto picture =
            Image::decode({reinterpret_cast<const uint8_t*>(uploads[i].file.data()), uploads[i].file.size()});
        ASSERT_TRUE(picture.ok());
        EXPECT_EQ(picture->size(), photo->photoFull().size());
        EXPECT_EQ(posts[i],
                  (net::QueryItems{{"method", "flickr.photos.setMeta"},
                                   {"photo_id", std::to_string(5551001 + i)},
                                   {"title", "Image"},
                                   {"description", "Uploaded via Zentrix"}}));
    }
    EXPECT_FALSE(popupShown());
    EXPECT_TRUE(screenTouchable());
    EXPECT_FALSE(ui::Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(defaults().integerForKey("Count2"), 4);
    EXPECT_TRUE(defaults().boolForKey("Shared"));
    EXPECT_TRUE(log->containsPart("Waiting for Flickr"));
    expectNoSecretsLogged();
}

// Without a stored login the press signs in (a token the store does not hold is dropped first) and uploads
// nothing; the sign-in's return uploads the photos the sheet named, whatever the grid has selected since.
TEST_F(FlickrUploadTest, WithoutALoginTheSignInComesFirstAndTheUploadFollowsIt)
{
    openWithSelection(3, {});
    shareToFlickr();
    ASSERT_NE(visibleAlert(), nullptr);
    EXPECT_EQ(visibleAlert()->message(), "\n\nPlease Select Images\nto Save");
    advance(1.5);
    EXPECT_TRUE(flickr->calls().empty());

    signIn->flickrContext()->setOAuthToken("72157-STALE", "stale-secret");
    select({1});
    shareToFlickr();
    ASSERT_TRUE(runUntil([&] { return !ui::Application::shared().openedURLs().empty(); }));
    EXPECT_EQ(ui::Application::shared().openedURLs()[0],
              flickr->server().url("/services/oauth/authorize") + "?oauth_token=" + FakeFlickr::requestToken
                  + "&perms=write");
    EXPECT_EQ(signIn->flickrContext()->OAuthToken(), "");
    EXPECT_EQ(flickr->calls(), std::vector<std::string>{"request_token"});
    EXPECT_FALSE(uploading());

    select({2});
    EXPECT_TRUE(ui::Application::shared().openURLFromSystem(std::string(FlickrSignIn::callbackURL)
                                                            + "?oauth_token=" + FakeFlickr::requestToken
                                                            + "&oauth_verifier=" + FakeFlickr::verifier));
    ASSERT_TRUE(runUntil([&] { return !flickr->posts().empty() && !uploading(); }));
    EXPECT_EQ(flickr->posts().size(), 1u);
    EXPECT_EQ(flickr->calls(),
              (std::vector<std::string>{"request_token", "access_token", "upload", "rest flickr.photos.setMeta"}));
    EXPECT_TRUE(flickr->faults().empty()) << flickr->faults().front();
    expectNoSecretsLogged();
}

// Without the application's keys nothing goes to Flickr, signed in or not: the person is told it is not set up.
TEST_F(FlickrUploadTest, WithoutKeysNothingIsSentAndThePersonIsTold)
{
    FlickrSignIn::Settings keyless = flickr->settings();
    keyless.apiKey.clear();
    keyless.sharedSecret.clear();
    signIn = FlickrSignIn::create(keyless, SecretStore::standard(), defaults());
    side = std::make_shared<ExportShareSide>(nullptr, signIn, shell);
    openWithSelection(3, {0, 1});
    for (bool loggedIn : {false, true}) {
        if (loggedIn)
            storeLogin();
        shareToFlickr();
        advance(1);
        ASSERT_NE(visibleAlert(), nullptr) << loggedIn;
        EXPECT_EQ(visibleAlert()->title(), "Flickr Is Not Set Up");
        visibleAlert()->dismissWithClickedButtonIndex(0, false);
        advance(1);
        EXPECT_FALSE(uploading());
        EXPECT_TRUE(screenTouchable());
    }
    signIn->authorizeFlickr();
    advance(1);
    EXPECT_TRUE(flickr->calls().empty());
    EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
}

// A failure at any step stops the batch: the popup goes, the screen takes touches again and the alert tells why.
TEST_F(FlickrUploadTest, AFailedStepEndsTheBatchWithAnAlertAndGivesTheScreenBack)
{
    storeLogin();
    openWithSelection(2, {0, 1});
    struct Case {
        const char* name;
        std::optional<FakeFlickr::Reply> upload, post;
        std::vector<std::string> calls;
        std::string message;
    };
    const std::vector<Case> cases{
        {"upload refused",
         FakeFlickr::Reply{200, {}, R"(<rsp stat="fail"><err code="5" msg="Filetype was not recognised" /></rsp>)"},
         std::nullopt,
         {"upload"},
         "Filetype was not recognised"},
        {"server unavailable",
         FakeFlickr::Reply{503, {}, "busy"},
         std::nullopt,
         {"upload"},
         "Flickr answered with status 503"},
        {"no photo id",
         FakeFlickr::Reply{200, {}, std::string(uploaded) + "</rsp>"},
         std::nullopt,
         {"upload"},
         "Flickr's upload answer has no photo id"},
        {"naming refused",
         std::nullopt,
         FakeFlickr::Reply{200, {}, R"(<rsp stat="fail"><err code="1" msg="Photo not found" /></rsp>)"},
         {"upload", "rest flickr.photos.setMeta"},
         "Photo not found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        flickr->setUploadReply(c.upload);
        flickr->setPostReply(c.post);
        const size_t before = flickr->calls().size();
        shareToFlickr();
        ASSERT_TRUE(runUntil([&] { return visibleAlert() != nullptr && !uploading(); }));
        advance(1);
        const auto calls = flickr->calls();
        EXPECT_EQ(std::vector<std::string>(calls.begin() + long(before), calls.end()), c.calls);
        EXPECT_EQ(visibleAlert()->title(), "API Failed");
        EXPECT_EQ(visibleAlert()->message(), c.message);
        EXPECT_FALSE(popupShown());
        EXPECT_TRUE(screenTouchable());
        press("Dismiss");
        EXPECT_EQ(visibleAlert(), nullptr);
    }
    expectNoSecretsLogged();
}

// While an upload runs, another press and repeated sign-in notifications upload nothing more; nor does a notification
// once it has ended, however often the screen appeared meanwhile: no sign-in of its own was under way.
TEST_F(FlickrUploadTest, StartsDuringAnUploadAreIgnored)
{
    storeLogin();
    openWithSelection(2, {1});
    flickr->holdUploads(true);
    shareToFlickr();
    ASSERT_TRUE(runUntil([&] { return flickr->uploads().size() == 1; }));
    shareToFlickr();
    NotificationCenter::defaultCenter().post(FlickrSignIn::updateAuthInfoNotification);
    NotificationCenter::defaultCenter().post(FlickrSignIn::updateAuthInfoNotification);
    advance(1);
    EXPECT_TRUE(log->containsPart("Flickr upload already running"));
    // The first upload still holds the screen, untroubled.
    EXPECT_EQ(visibleAlert(), nullptr);
    EXPECT_TRUE(popupShown());
    EXPECT_TRUE(uploading());
    flickr->holdUploads(false);
    ASSERT_TRUE(runUntil([&] { return flickr->posts().size() == 1 && !uploading(); }));
    advance(2);
    EXPECT_EQ(flickr->uploads().size(), 1u);

    review->viewWillAppear(false);
    review->viewWillAppear(false);
    select({1});
    NotificationCenter::defaultCenter().post(FlickrSignIn::updateAuthInfoNotification);
    advance(2);
    EXPECT_FALSE(uploading());
    EXPECT_EQ(flickr->uploads().size(), 1u);
    EXPECT_TRUE(flickr->faults().empty()) << flickr->faults().front();
}

// A kept sign-in whose start-up test is answered once the person's upload has ended: the answer uploads nothing
// more, and a refused token, forgotten and told ("API Failed"), opens no sign-in nobody asked for.
TEST_F(FlickrUploadTest, TheStartUpTestsLateAnswerSendsAndOpensNothing)
{
    openWithSelection(2, {1});
    int answers = 0;
    const NotificationCenter::Token observer = NotificationCenter::defaultCenter().addObserver(
        FlickrSignIn::updateAuthInfoNotification, nullptr, [&](const Notification&) { ++answers; });
    struct Case {
        const char* name;
        std::optional<FakeFlickr::Reply> test;   // nullopt: "ok"
        bool kept;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"accepted", std::nullopt, true},
             {"token refused",
              FakeFlickr::Reply{200, {}, R"(<rsp stat="fail"><err code="98" msg="Invalid auth token" /></rsp>)"},
              false}}) {
        SCOPED_TRACE(c.name);
        storeLogin();
        flickr->setGetReply(c.test);
        const size_t calls = flickr->calls().size();
        shareToFlickr();
        ASSERT_TRUE(runUntil([&] { return flickr->calls().size() >= calls + 2 && !uploading(); }));
        const int before = answers;
        signIn->authorizeFlickr();
        ASSERT_TRUE(runUntil([&] { return answers > before; }));
        // What the answer would start, it starts on the main queue: an upload, or a sign-in's request.
        advance(2);
        EXPECT_FALSE(uploadOrSignInStarted());
        EXPECT_TRUE(ui::Application::shared().openedURLs().empty());
        const auto all = flickr->calls();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(calls), all.end()),
                  (std::vector<std::string>{"upload", "rest flickr.photos.setMeta", "rest flickr.test.login"}));
        EXPECT_EQ(signIn->hasStoredLogin(), c.kept);
        EXPECT_EQ(visibleAlert() ? visibleAlert()->title() : "", c.kept ? "" : "API Failed");
        if (visibleAlert())
            press("Dismiss");
    }
    NotificationCenter::defaultCenter().removeObserver(observer);
    EXPECT_TRUE(flickr->faults().empty()) << flickr->faults().front();
}

// A press without a login begins a sign-in. When Flickr refuses its access token, or cannot be reached for it, the
// person is told and the upload is abandoned: nothing goes up and no other sign-in opens. A later press signs in
// again, and its return uploads once; the next word of the sign-in (the token tested) uploads nothing more.
TEST_F(FlickrUploadTest, OnlyTheUploadThatBeganASignInIsContinuedByItAndOnce)
{
    openWithSelection(2, {0});
    const std::string callback = std::string(FlickrSignIn::callbackURL) + "?oauth_token=" + FakeFlickr::requestToken
        + "&oauth_verifier=" + FakeFlickr::verifier;
    auto& app = ui::Application::shared();
    auto signInFromThePress = [&] {
        const size_t opened = app.openedURLs().size();
        shareToFlickr();
        ASSERT_TRUE(runUntil([&] { return app.openedURLs().size() == opened + 1; }));
        EXPECT_TRUE(app.openURLFromSystem(callback));
    };
    struct Case {
        const char* name;
        FakeFlickr::Reply accessToken;
    };
    for (const Case& c : std::initializer_list<Case>{{"refused", {401, {}, "oauth_problem=token_rejected"}},
                                                     {"server unavailable", {503, {}, "busy"}}}) {
        SCOPED_TRACE(c.name);
        flickr->setAccessTokenReply(c.accessToken);
        const size_t calls = flickr->calls().size();
        const size_t opened = app.openedURLs().size();
        signInFromThePress();
        ASSERT_TRUE(runUntil([&] { return signIn->flickrRequest()->sessionInfo().empty(); }));
        advance(2);
        ASSERT_NE(visibleAlert(), nullptr);
        EXPECT_EQ(visibleAlert()->title(), "API Failed");
        EXPECT_FALSE(uploadOrSignInStarted());
        EXPECT_EQ(app.openedURLs().size(), opened + 1);
        const auto all = flickr->calls();
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(calls), all.end()),
                  (std::vector<std::string>{"request_token", "access_token"}));
        press("Dismiss");
    }

    flickr->setAccessTokenReply(std::nullopt);
    signInFromThePress();
    ASSERT_TRUE(runUntil([&] { return flickr->posts().size() == 1 && !uploading(); }));
    signIn->authorizeFlickr();
    ASSERT_TRUE(runUntil([&] { return signIn->flickrRequest()->sessionInfo().empty(); }));
    advance(2);
    EXPECT_FALSE(uploadOrSignInStarted());
    EXPECT_EQ(flickr->calls().back(), "rest flickr.test.login");
    EXPECT_EQ(flickr->uploads().size(), 1u);
    EXPECT_TRUE(flickr->faults().empty()) << flickr->faults().front();
}

}
