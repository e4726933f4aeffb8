#include "src/Classes/Sharing/FacebookUpload.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/SimulatedSocialNetwork.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "tests/export/ExportFixture.h"

#include <gtest/gtest.h>

namespace facebookuploadtests {

namespace {

class Host : public FacebookUploadHost {
public:
    void showUploading() override
    {
        ++shown;
        touchable = false;
        if (onShow)
            onShow();
    }
    void removeShareIndicator() override
    {
        ++removed;
        touchable = true;
    }
    bool popupUp() const { return shown > removed; }
    int shown = 0;
    int removed = 0;
    bool touchable = true;
    std::function<void()> onShow;
};

std::vector<std::string> alertMessages()
{
    std::vector<std::string> messages;
    for (const auto& alert : ui::AlertPanelView::visibleAlerts())
        messages.push_back(alert->message());
    return messages;
}

}

class FacebookUploadTest : public ExportTest {
protected:
    void answers(const std::function<void(SimulatedSocialNetwork::Answers&)>& change)
    {
        SimulatedSocialNetwork::Answers a = network->answers();
        change(a);
        network->setAnswers(a);
    }
    // A kept login, its session opened.
    void openSession()
    {
        answers([](auto& a) { a.loggedIn = true; });
        ASSERT_TRUE(social->openSessionWithAllowLoginUI(false));
        dispatch::RunLoop::main().drain();
    }
    // Runs until the upload has come and gone when one is expected, then lets every answer arrive.
    void settle(bool uploadExpected = true)
    {
        if (uploadExpected) {
            EXPECT_TRUE(runUntil([&] { return host->shown > 0 && !host->popupUp(); }));
        }
        for (int i = 0; i < 5; ++i) {
            dispatch::RunLoop::main().advance(0.05);
            dispatch::RunLoop::main().drain();
        }
    }
    std::vector<int> uploadedWidths() const
    {
        std::vector<int> widths;
        for (const Image& photo : network->uploads())
            widths.push_back(int(photo.size().width));
        return widths;
    }

    std::shared_ptr<SimulatedSocialNetwork> network = std::make_shared<SimulatedSocialNetwork>();
    std::shared_ptr<SocialNetworkSignIn> social = std::make_shared<SocialNetworkSignIn>(network);
    std::shared_ptr<Host> host = std::make_shared<Host>();
    std::shared_ptr<FacebookUpload> upload = FacebookUpload::create(social, host);
};

TEST_F(FacebookUploadTest, MoreThanTenPhotosAreRefusedBeforeAnythingIsSent)
{
    openSession();
    upload->shareOnFacebook(addPhotos(11));
    settle(false);
    EXPECT_EQ(alertMessages(),
              std::vector<std::string>{"Please select 10 or fewer images before attempting to share on Facebook."});
    EXPECT_EQ(network->uploadCount(), 0u);
    EXPECT_EQ(host->shown, 0);
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Count2"), 0);
    EXPECT_FALSE(UserDefaults::standardUserDefaults().boolForKey("Shared"));
}

// Ten photos of ten widths, each through the filter: ten uploads in selection order, then the popup goes
// without a message and the screen takes touches again.
TEST_F(FacebookUploadTest, TenPhotosGoOneByOneInSelectionOrder)
{
    openSession();
    std::vector<std::shared_ptr<PhotoItem>> photos;
    std::vector<int> widths;
    for (int i = 0; i < 10; ++i) {
        photos.push_back(addPhoto(40 + 2 * i, 30));
        widths.push_back(40 + 2 * i);
    }
    int filtered = 0;
    upload->shareOnFacebook(photos, [&](const PhotoItem&, Image picture, std::function<void(Image)> done) {
        ++filtered;
        done(picture);
    });
    settle();
    EXPECT_EQ(uploadedWidths(), widths);
    EXPECT_EQ(filtered, 10);
    EXPECT_EQ(host->shown, 1);
    EXPECT_FALSE(host->popupUp());
    EXPECT_TRUE(host->touchable);
    EXPECT_TRUE(alertMessages().empty());
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey("Count2"), 4);
    EXPECT_TRUE(UserDefaults::standardUserDefaults().boolForKey("Shared"));
}

// Not logged in: the login interface is shown; once the user has logged in, the session's "SessionOpen" starts
// the upload by itself.
TEST_F(FacebookUploadTest, LoginThenUploadStartsByItself)
{
    upload->shareOnFacebook(addPhotos(2));
    dispatch::RunLoop::main().drain();
    ASSERT_TRUE(network->isShowingLoginInterface());
    EXPECT_EQ(network->uploadCount(), 0u);
    network->handleOpenURL(SimulatedSocialNetwork::loginCallbackURL());
    settle();
    EXPECT_EQ(network->uploadCount(), 2u);
    EXPECT_FALSE(host->popupUp());
}

// Whichever step the network fails at, no popup stays up, the screen takes touches, and the user is told.
TEST_F(FacebookUploadTest, EveryFailingStepLeavesTheScreenUsable)
{
    struct Case {
        const char* name;
        std::function<void(SimulatedSocialNetwork::Answers&)> answer;
        bool logIn;   // no kept login: the user answers the login interface
        bool popup;   // the upload gets as far as its popup
        size_t uploads;
        std::vector<std::string> alerts;
    };
    const std::vector<Case> cases{
        {"unreachable",
         [](auto& a) { a.reachable = false; },
         false,
         false,
         0,
         {"Facebook cannot be reached. Check the network connection and try again."}},
        {"login refused", [](auto& a) { a.userCancels = true; }, true, false, 0, {"The user cancelled"}},
        {"profile fails", [](auto& a) { a.profileFails = true; }, false, false, 0, {"The login has expired"}},
        {"permission refused",
         [](auto& a) { a.permissionGranted = false; },
         false,
         true,
         0,
         {"Unable to get permission to post"}},
        {"uploads fail",
         [](auto& a) { a.uploadFails = true; },
         false,
         true,
         0,
         {"3 of 3 photos could not be uploaded."}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        network = std::make_shared<SimulatedSocialNetwork>();
        social = std::make_shared<SocialNetworkSignIn>(network);
        host = std::make_shared<Host>();
        upload = FacebookUpload::create(social, host);
        if (!each.logIn)
            openSession();
        answers(each.answer);
        upload->shareOnFacebook(addPhotos(3));
        dispatch::RunLoop::main().drain();
        if (each.logIn)
            network->handleOpenURL(SimulatedSocialNetwork::loginCallbackURL());
        settle(each.popup);
        EXPECT_FALSE(host->popupUp());
        EXPECT_TRUE(host->touchable);
        EXPECT_EQ(network->uploadCount(), each.uploads);
        EXPECT_EQ(alertMessages(), each.alerts);
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        dispatch::RunLoop::main().drain();
    }
}

// An upload that ended, here refused its permission, is over: a later login elsewhere in the application does
// not post its photos again unasked.
TEST_F(FacebookUploadTest, ALoginAfterAnEndedUploadPostsNothingAgain)
{
    openSession();
    answers([](auto& a) { a.permissionGranted = false; });
    upload->shareOnFacebook(addPhotos(2));
    settle();
    ASSERT_EQ(alertMessages(), std::vector<std::string>{"Unable to get permission to post"});
    for (auto& alert : ui::AlertPanelView::visibleAlerts())
        alert->dismissWithClickedButtonIndex(0, false);
    answers([](auto& a) { a.permissionGranted = true; });
    const int shown = host->shown;
    NotificationCenter::defaultCenter().post(SocialNetworkSignIn::sessionOpenNotification);
    settle(false);
    EXPECT_EQ(host->shown, shown);
    EXPECT_EQ(network->uploadCount(), 0u);
    EXPECT_TRUE(alertMessages().empty());
}

// The network or the session goes while the popup comes up, before the first photo is taken.
TEST_F(FacebookUploadTest, LostNetworkOrSessionAfterThePopupRemovesIt)
{
    for (bool sessionCloses : {false, true}) {
        SCOPED_TRACE(sessionCloses ? "session closed" : "unreachable");
        answers([](auto& a) { a.reachable = true; });
        openSession();
        host->onShow = [&] {
            if (sessionCloses)
                social->ClearFBCredentials();
            else
                answers([](auto& a) { a.reachable = false; });
        };
        upload->shareOnFacebook(addPhotos(2));
        settle();
        EXPECT_GE(host->shown, 1);
        EXPECT_FALSE(host->popupUp());
        EXPECT_TRUE(host->touchable);
        EXPECT_EQ(network->uploadCount(), 0u);
        EXPECT_EQ(alertMessages().size(), 1u);
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        dispatch::RunLoop::main().drain();
    }
}

// A photo whose file is gone is counted as one that could not be read, never as a failed upload that trying again
// might mend; the others still go.
TEST_F(FacebookUploadTest, UnreadablePhotoIsToldAndTheRestGo)
{
    openSession();
    auto photos = addPhotos(3);
    std::filesystem::remove(photos[1]->photoFullPath());
    upload->shareOnFacebook(photos);
    settle();
    EXPECT_EQ(network->uploadCount(), 2u);
    EXPECT_EQ(alertMessages(), std::vector<std::string>{"1 of 3 photos could not be read."});
    EXPECT_FALSE(host->popupUp());
}

// While photos are uploading, another share or another login report starts nothing more.
TEST_F(FacebookUploadTest, ASecondStartWhileUploadingIsIgnored)
{
    openSession();
    auto later = addPhotos(2);
    host->onShow = [&] {
        upload->shareOnFacebook(later);
        NotificationCenter::defaultCenter().post(SocialNetworkSignIn::sessionOpenNotification);
    };
    upload->shareOnFacebook(addPhotos(3));
    settle();
    EXPECT_EQ(network->uploadCount(), 3u);
    EXPECT_EQ(host->shown, 1);
}

}
