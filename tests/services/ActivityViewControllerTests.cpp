#include "platform/services/ActivityViewController.h"

#include "platform/foundation/FileUtil.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageFormat.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/ShareExtensions.h"
#include "platform/services/SystemActivities.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/events/EventInjector.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/support/UiTest.h"

namespace activityviewcontrollertests {

namespace {

// An application's own activity that records what the sheet asked of it.
class RecordingActivity : public Activity {
public:
    RecordingActivity(std::string type, std::string title, bool canPerform = true)
        : m_type(std::move(type)), m_title(std::move(title)), m_canPerform(canPerform)
    {
    }
    std::string activityType() const override { return m_type; }
    std::string activityTitle() const override { return m_title; }
    bool canPerformWithActivityItems(const std::vector<ActivityItem>&) override { return m_canPerform; }
    void prepareWithActivityItems(const std::vector<ActivityItem>& items) override { prepared = items.size(); }
    void performActivity() override
    {
        ++performed;
        if (!finishesAtOnce)
            return;
        activityDidFinish(true);
        activityDidFinish(false);   // a second report changes nothing
    }
    size_t prepared = 0;
    int performed = 0;
    bool finishesAtOnce = true;   // else it runs until the test finishes it, as a save or an upload does

private:
    std::string m_type, m_title;
    bool m_canPerform;
};

// An application's activity shown among the services, as its sharing paths are.
class SharingActivity : public RecordingActivity {
public:
    using RecordingActivity::RecordingActivity;
    ActivityCategory category() const override { return ActivityCategory::Share; }
};

struct Outcome {
    std::optional<std::string> type;
    bool completed = false;
    int calls = 0;
};

class ActivityViewControllerTest : public UiTest {
protected:
    void SetUp() override
    {
        home.SetUp();
        UiTest::SetUp();
        root = std::make_shared<ui::ViewController>();
        window->setRootViewController(root);
        photos::PhotoLibrary::sharedPhotoLibrary().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
    }
    void TearDown() override
    {
        shareextensions::removeAllForTesting();
        UiTest::TearDown();
        home.TearDown();
    }
    std::shared_ptr<ActivityViewController> present(std::vector<ActivityItem> items,
                                                    std::vector<std::shared_ptr<Activity>> own = {},
                                                    std::vector<std::string> excluded = {})
    {
        auto sheet = std::make_shared<ActivityViewController>(std::move(items), std::move(own));
        sheet->setExcludedActivityTypes(std::move(excluded));
        sheet->setCompletionWithItemsHandler([this](const std::optional<std::string>& type, bool completed) {
            outcome.type = type;
            outcome.completed = completed;
            ++outcome.calls;
        });
        root->presentViewController(sheet, true);
        advance(1);
        return sheet;
    }
    static plist::Data jpegBytes()
    {
        return imageJPEGRepresentation(Image(testimages::photoLikeBitmap(40, 30)), 0.9).value();
    }
    static Image picture() { return Image(testimages::photoLikeBitmap(20, 10)); }

    struct Home : TempHome {
        void TestBody() override {}
        using TempHome::home;
        using TempHome::SetUp;
        using TempHome::TearDown;
    } home;
    std::shared_ptr<ui::ViewController> root;
    Outcome outcome;
};

}

// The share row (Mail, then the installed applications' extensions), then the application's activities, then the
// system's actions; excluded types and activities that cannot act on the items are left out.
TEST_F(ActivityViewControllerTest, OffersTheSystemsAndTheApplicationsActivitiesInOrder)
{
    shareextensions::install({"com.example.photoapp.share", "photoapp", [] {
                                  return std::make_shared<RecordingActivity>("com.example.photoapp.share", "PhotoApp");
                              }});
    struct Case {
        const char* name;
        std::vector<std::string> installed;
        std::vector<std::string> excluded;
        std::vector<std::string> titles;
    };
    const Case cases[] = {
        {"everything", {"photoapp"}, {}, {"Mail", "Own", "Copy", "Save to Files", "Save Images"}},
        {"excluded",
         {},
         {activitytype::copyToPasteboard, activitytype::saveToCameraRoll, "own.type"},
         {"Mail", "Save to Files"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::Application::shared().setInstalledSchemes({c.installed.begin(), c.installed.end()});
        auto own = std::make_shared<RecordingActivity>("own.type", "Own");
        auto never = std::make_shared<RecordingActivity>("never.type", "Never", false);
        ActivityViewController sheet({picture(), jpegBytes()}, {own, never});
        sheet.setExcludedActivityTypes(c.excluded);
        std::vector<std::string> expected = c.titles;
        if (!c.installed.empty())
            expected.insert(expected.begin() + 2, "PhotoApp");
        EXPECT_EQ(sheet.offeredTitles(), expected);
    }
}

// The chosen activity gets the items, performs once the sheet is picked, and the sheet closes and tells its
// completion the type and the outcome once.
TEST_F(ActivityViewControllerTest, AnOwnActivityPerformsAndTheSheetClosesWithItsOutcome)
{
    auto own = std::make_shared<RecordingActivity>("own.type", "Own");
    auto sheet = present({picture(), picture(), jpegBytes()}, {own});
    ASSERT_TRUE(ui::EventInjector::pressButton("Own").ok());
    EXPECT_EQ(own->prepared, 3u);
    EXPECT_EQ(own->performed, 1);
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.type, "own.type");
    EXPECT_TRUE(outcome.completed);
    EXPECT_FALSE(sheet->chooseActivity("Missing").ok());
}

// A second tap while the chosen activity runs (on its row or on Close) starts nothing: one save, not two.
TEST_F(ActivityViewControllerTest, TapsWhileAnActivityRunsStartNothingMore)
{
    auto own = std::make_shared<RecordingActivity>("own.type", "Own");
    own->finishesAtOnce = false;
    auto other = std::make_shared<RecordingActivity>("other.type", "Other");
    auto sheet = present({picture()}, {own, other});
    ASSERT_TRUE(ui::EventInjector::pressButton("Own").ok());
    ASSERT_TRUE(ui::EventInjector::pressButton("Own").ok());
    ASSERT_TRUE(ui::EventInjector::pressButton("Other").ok());
    ASSERT_TRUE(ui::EventInjector::pressButton("Close").ok());
    advance(1);
    EXPECT_EQ(own->performed, 1);
    EXPECT_EQ(other->performed, 0);
    EXPECT_EQ(outcome.calls, 0);
    own->activityDidFinish(true);
    advance(1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.type, "own.type");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ActivityViewControllerTest, ClosingTellsNoActivity)
{
    present({picture()});
    ASSERT_TRUE(ui::EventInjector::pressButton("Close").ok());
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.type, std::nullopt);
    EXPECT_FALSE(outcome.completed);
}

// Copy puts each item on the pasteboard: bytes as they are, a picture as a PNG.
TEST_F(ActivityViewControllerTest, CopyPutsTheItemsOnThePasteboard)
{
    const plist::Data bytes = jpegBytes();
    auto sheet = present({bytes, picture()});
    ASSERT_TRUE(sheet->chooseActivity("Copy").ok());
    const auto items = Pasteboard::general().items();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].type, "public.jpeg");
    EXPECT_EQ(items[0].data, bytes);
    EXPECT_EQ(items[1].type, "public.png");
    EXPECT_EQ(Image::decode(items[1].data).value().size().width, 20);
    advance(1);
    EXPECT_EQ(outcome.type, activitytype::copyToPasteboard);
    EXPECT_TRUE(outcome.completed);
}

// Save to Files writes a new file per item and never replaces one that is there.
TEST_F(ActivityViewControllerTest, SaveToFilesWritesNewFilesBesideOldOnes)
{
    const std::filesystem::path folder = systemactivities::filesFolder();
    std::filesystem::create_directories(folder);
    const plist::Data old{1, 2, 3};
    ASSERT_TRUE(files::writeAtomically(folder / "Photo 1.jpeg", old).ok());
    const plist::Data bytes = jpegBytes();
    auto sheet = present({bytes, picture()});
    ASSERT_TRUE(sheet->chooseActivity("Save to Files").ok());
    EXPECT_EQ(files::readFile(folder / "Photo 1.jpeg", kTestFileBytes).value(), old);
    EXPECT_EQ(files::readFile(folder / "Photo 2.jpeg", kTestFileBytes).value(), bytes);
    EXPECT_EQ(imageFormatOfData(files::readFile(folder / "Photo 3.jpeg", kTestFileBytes).value()), ImageFormat::Jpeg);
    advance(1);
    EXPECT_TRUE(outcome.completed);
}

// A folder that cannot be written ends the activity as not completed.
TEST_F(ActivityViewControllerTest, SaveToFilesThatCannotWriteDoesNotComplete)
{
    ASSERT_TRUE(
        files::writeAtomically(systemactivities::filesFolder(), plist::Data{0}).ok());   // a file where the folder goes
    auto sheet = present({picture()});
    ASSERT_TRUE(sheet->chooseActivity("Save to Files").ok());
    advance(1);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.completed);
}

// An item that cannot be made into a file (bytes of no picture, or of a JPEG whose header is whole but whose picture
// is cut short) is left out, the others saved; the activity does not complete and tells how many items Files holds,
// those it found there already counted apart, and how many were unreadable. Saving again writes nothing twice.
TEST_F(ActivityViewControllerTest, SaveToFilesLeavesOutWhatItCannotWriteAndCountsWhatFilesHolds)
{
    const plist::Data bytes = jpegBytes();
    plist::Data cut = bytes;
    cut.resize(bytes.size() * 3 / 4);
    auto sheet = present({bytes, plist::Data{1, 2, 3}, cut, picture()});
    ASSERT_TRUE(sheet->chooseActivity("Save to Files").ok());
    advance(1);
    EXPECT_FALSE(outcome.completed);
    EXPECT_EQ(sheet->activityItemsDone(), (ActivityItemsDone{4, 2, 0, 2}));
    sheet = present({bytes, bytes, picture()});
    ASSERT_TRUE(sheet->chooseActivity("Save to Files").ok());
    advance(1);
    EXPECT_TRUE(outcome.completed);
    std::error_code error;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(systemactivities::filesFolder(), error),
                            std::filesystem::directory_iterator()),
              3);
}

// A save to Files killed mid-write leaves its file under the hidden temporary name it is written as; the next start
// removes those, and nothing else of the folder.
TEST_F(ActivityViewControllerTest, AStartClearsTheFilesASaveToFilesCutShortLeft)
{
    const std::filesystem::path folder = systemactivities::filesFolder();
    std::filesystem::create_directories(folder / ".Photo 4.jpeg.tmp-Qw12Er");   // a folder: not a write of ours
    struct Case {
        const char* name;
        bool left;
    };
    const std::initializer_list<Case> cases = {
        {".Photo 3.jpeg.tmp-Ab12Cd", false}, {".Photo 12.png.tmp-000000", false}, {"Photo 3.jpeg", true},
        {".Photo 3.jpeg.tmp-Ab12", true},    {".notes.txt.tmp-Ab12Cd", true},     {"Photo 3.jpeg.tmp-Ab12Cd", true},
    };
    for (const Case& each : cases)
        ASSERT_TRUE(files::writeAtomically(folder / each.name, plist::Data{1, 2, 3}).ok());
    systemactivities::clearInterruptedSaves();
    for (const Case& each : cases)
        EXPECT_EQ(std::filesystem::exists(folder / each.name), each.left) << each.name;
    EXPECT_TRUE(std::filesystem::is_directory(folder / ".Photo 4.jpeg.tmp-Qw12Er"));
}

// Mail opens a composer over the sheet with the items attached; sending closes both.
TEST_F(ActivityViewControllerTest, MailAttachesTheItemsAndSendingClosesTheSheet)
{
    auto sheet = present({jpegBytes(), picture()});
    ASSERT_TRUE(sheet->chooseActivity("Mail").ok());
    advance(1);
    auto* composer = dynamic_cast<MailComposeViewController*>(sheet->presentedViewController());
    ASSERT_NE(composer, nullptr);
    ASSERT_EQ(composer->composer().attachments().size(), 2u);
    EXPECT_EQ(composer->composer().attachments()[0].fileName, "Photo 1.jpeg");
    EXPECT_EQ(composer->composer().attachments()[1].mimeType, "image/jpeg");
    composer->composer().send();
    advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(outcome.type, activitytype::mail);
    EXPECT_TRUE(outcome.completed);
}

// A RAW photo's bytes stay its DNG wherever a file goes (Files, the pasteboard, the photo library); a mail, whose
// readers need a picture, attaches the picture it develops into, and counts a DNG that does not develop.
TEST_F(ActivityViewControllerTest, ARawPhotosBytesStayItsDngButAMailAttachesItsPicture)
{
    const plist::Data dng = testrawphotos::dng(64, 48, 6);
    const std::filesystem::path files = systemactivities::filesFolder();
    struct Case {
        const char* entry;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"Save to Files",
         [&] {
             EXPECT_EQ(files::readFile(files / "Photo 1.dng", kTestFileBytes).valueOr({}), dng);
             EXPECT_EQ(std::system(("raw-identify '" + (files / "Photo 1.dng").string() + "' > /dev/null").c_str()), 0);
         }},
        {"Copy",
         [&] {
             const auto items = Pasteboard::general().items();
             ASSERT_EQ(items.size(), 1u);
             EXPECT_EQ(items[0].type, "com.adobe.raw-image");
             EXPECT_EQ(items[0].data, dng);
         }},
        {"Save Image",
         [&] {
             ASSERT_TRUE(runClockUntil([&] { return outcome.calls > 0; }));
             const auto assets = photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets();
             ASSERT_EQ(assets.size(), 1u);
             EXPECT_EQ(files::readFile(assets[0].resources[0].fileURL, kTestFileBytes).valueOr({}), dng);
         }},
        {"Mail",
         [&] {
             auto* composer = dynamic_cast<MailComposeViewController*>(
                 root->presentedViewController() ? root->presentedViewController()->presentedViewController()
                                                 : nullptr);
             ASSERT_NE(composer, nullptr);
             const auto& attached = composer->composer().attachments();
             ASSERT_EQ(attached.size(), 1u);
             EXPECT_EQ(attached[0].fileName, "Photo 1.jpeg");
             EXPECT_EQ(attached[0].mimeType, "image/jpeg");
             // Upright as the file says: the sensor's 64 x 48 shown turned.
             EXPECT_EQ(Image::decode(attached[0].data).valueOr(Image()).size(), (Size{48, 64}));
             composer->composer().send();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        outcome = {};
        auto sheet = present({dng});
        ASSERT_TRUE(sheet->chooseActivity(c.entry).ok());
        advance(1);
        c.check();
        advance(1);
        EXPECT_TRUE(outcome.completed);
    }

    plist::Data damaged = dng;
    damaged.resize(dng.size() / 2);
    auto sheet = present({damaged, dng});
    ASSERT_TRUE(sheet->chooseActivity("Mail").ok());
    advance(1);
    auto* composer = dynamic_cast<MailComposeViewController*>(sheet->presentedViewController());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->composer().attachments().size(), 1u);
    composer->composer().send();
    advance(1);
    EXPECT_EQ(sheet->activityItemsDone(), (ActivityItemsDone{2, 1, 0, 1}));
}

TEST_F(ActivityViewControllerTest, SaveImageAddsTheItemsToThePhotoLibrary)
{
    auto sheet = present({jpegBytes(), picture()});
    ASSERT_TRUE(sheet->chooseActivity("Save Images").ok());
    ASSERT_TRUE(runClockUntil([&] { return outcome.calls > 0; }));
    EXPECT_TRUE(outcome.completed);
    EXPECT_EQ(photos::PhotoLibrary::sharedPhotoLibrary().fetchAssets().size(), 2u);
}

// On a pad the sheet is a popover: with no arrow it is centred on its source rectangle.
// On the smallest phone and on a large one, upright and on its side, every entry shows its whole title beside
// its icon, inside the sheet, in a row a finger can hit.
TEST_F(ActivityViewControllerTest, EveryEntryShowsItsTitleBesideItsIconOnEveryPhoneEitherWay)
{
    struct Case {
        const char* phone;
        bool sideways;
        bool everyService = false;   // each service the application hands photos to is installed
    };
    auto inside = [](const Rect& inner, const Rect& outer) {
        return inner.minX() >= outer.minX() - 0.5 && inner.maxX() <= outer.maxX() + 0.5
            && inner.minY() >= outer.minY() - 0.5 && inner.maxY() <= outer.maxY() + 0.5;
    };
    for (const Case& c : {Case{"iPhone4,1", false}, Case{"iPhone4,1", true}, Case{"iPhone15,2", true},
                          Case{"iPhone4,1", false, true}, Case{"iPhone4,1", true, true}}) {
        SCOPED_TRACE(std::string(c.phone) + (c.sideways ? " on its side" : " upright")
                     + (c.everyService ? ", every service" : ""));
        ui::DeviceModel::apply(*ui::DeviceModel::find(c.phone));
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        window->makeKeyAndVisible();
        window->setRootViewController(root);
        std::vector<std::shared_ptr<Activity>> own;
        std::vector<std::string> excluded;
        if (c.everyService) {
            // As the review offers them: the services in the share group, then its own two actions and Save to
            // Files.
            for (const char* title : {"Facebook", "Flickr", "Instagram", "Instagram Video", "Open in Moviary!",
                                      "Open in Clipora", "Share on Reelcast"})
                own.push_back(std::make_shared<SharingActivity>(std::string("own.") + title, title));
            excluded = {activitytype::copyToPasteboard, activitytype::saveToCameraRoll};
        } else {
            for (const char* title : {"Facebook", "Flickr", "Instagram", "Instagram Video"})
                own.push_back(std::make_shared<RecordingActivity>(std::string("own.") + title, title));
        }
        for (const char* title : {"Save to Camera Roll", "Export as Video"})
            own.push_back(std::make_shared<RecordingActivity>(std::string("own.") + title, title));
        auto sheet = present({picture(), jpegBytes()}, own, excluded);
        const Size screen = ui::Screen::main().bounds().size;
        sheet->view().setFrame(
            {0, 0, c.sideways ? screen.height : screen.width, c.sideways ? screen.width : screen.height});
        sheet->view().layoutIfNeeded();
        ui::View& panel = *sheet->panel();
        EXPECT_TRUE(inside(panel.frame(), sheet->view().bounds()));
        for (const auto& view : panel.subviews()) {
            auto* row = dynamic_cast<ui::Button*>(view.get());
            if (!row || row->accessibilityIdentifier() == "activity.close")
                continue;
            SCOPED_TRACE(row->currentTitle());
            row->layoutIfNeeded();
            EXPECT_TRUE(inside(row->frame(), panel.bounds()));
            EXPECT_GE(row->frame().height(), 31.0);
            const Rect title = row->titleLabel().frame();
            EXPECT_LE(row->subviews().back()->frame().maxX(), title.minX()) << "the icon covers the title";
            EXPECT_GE(title.width() + 0.5, ui::measureText(row->currentTitle(), row->titleLabel().font()).width)
                << "the title is cut short";
        }
        root->dismissViewController(false);
        advance(1);
    }
}

TEST_F(ActivityViewControllerTest, OnAPadThePopoverIsCentredOnItsSourceWithoutAnArrow)
{
    ui::DeviceModel::apply(*ui::DeviceModel::find("iPad13,4"));
    window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    window->makeKeyAndVisible();
    window->setRootViewController(root);
    auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{picture()},
                                                          std::vector<std::shared_ptr<Activity>>{});
    PopoverPresentationController* popover = sheet->popoverPresentationController();
    ASSERT_NE(popover, nullptr);
    const Rect bounds = root->view().bounds();
    popover->sourceView = root->viewPointer();
    popover->sourceRect = {bounds.width() / 2, bounds.height() / 2, 0, 0};
    popover->permittedArrowDirections = 0;
    root->presentViewController(sheet, true);
    advance(1);
    ASSERT_EQ(root->presentedViewController(), sheet.get());
    window->layoutIfNeeded();
    const Rect panel = sheet->panel()->convertRectTo(sheet->panel()->bounds(), nullptr);
    EXPECT_NEAR(panel.midX(), bounds.width() / 2, 1);
    EXPECT_NEAR(panel.midY(), bounds.height() / 2, 1);
    EXPECT_EQ(panel.width(), ActivityViewController::popoverWidth);
}

}
