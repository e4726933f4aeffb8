#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Capture/ZentrixViewNib.h"
#include "src/Classes/Keys.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/HeldPhotoPictures.h"
#include "tests/zentrix_core/Capture/LaunchedCaptureScreen.h"
#include "tests/zentrix_core/Capture/Shooting/HeldPhotoLibrary.h"

namespace captureautosavetests {

namespace {

namespace fs = std::filesystem;

// The auto-save as the capture screen runs it: resumed when the screen is made at start, stopped at a quit.
class CaptureAutoSaveTest : public LaunchedCaptureScreenTest {
protected:
    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        library().setAuthorizationStatus(photos::AuthorizationStatus::Authorized);
        defaults().setInteger(1, keys::resolutionChanged);
        defaults().setInteger(0, keys::resolutionScale);
    }
    void TearDown() override
    {
        endProcess();
        CaptureScreenTest::TearDown();
    }

    // The application ends; what it wrote stays for the next start.
    void endProcess()
    {
        endApplication();
        advance(1);
        dispatch::RunLoop::main().drain();
        PhotoManager::destroyInstance();
    }

    static photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }
    static fs::path pendingLog() { return paths::library() / "PendingAutoSave.log"; }

    // The application starts as a person's does, with the real capture screen, and its camera is then stopped:
    // the tests need no frames.
    void launch()
    {
        ASSERT_TRUE(startApplication());
        ASSERT_TRUE(waitFor([&] { return screen && screen->isCaptureSessionRunning(); }));
        screen->stopCaptureSessionRunning();
    }

    // A photo as an earlier run of the application stored it.
    static std::shared_ptr<PhotoItem> storePhoto(double time)
    {
        const plist::Data jpeg = imageJPEGRepresentation(Image(BitmapContext({64, 48}).makeImage()), 0.9).value();
        return PhotoManager::instance().addPhoto(jpeg, capturemetadata::metadata(time, std::nullopt)).value();
    }
    static void leavePendingLog(const std::string& text)
    {
        ASSERT_TRUE(files::writeAtomically(pendingLog(), plist::Data(text.begin(), text.end())));
    }
    bool savedAll(size_t count)
    {
        return waitFor(
            [&] { return library().fetchAssets().size() == count && !screen->shooting().autoSaver().isSaving(); });
    }
};

// What an earlier process left unsaved is saved by the screen of the next start, however little it is: one photo
// it had queued, or the photos of a run killed before any of them was queued (all of the run's, none of before).
TEST_F(CaptureAutoSaveTest, TheScreenOfTheNextStartSavesWhatTheLastProcessLeftUnsaved)
{
    struct Case {
        const char* what;
        bool queued;   // else the run was killed before the screen queued its photos
        int photos;
    };
    for (const Case& c : {Case{"one queued photo", true, 1}, Case{"a run killed before queueing", false, 2}}) {
        SCOPED_TRACE(c.what);
        const size_t before = library().fetchAssets().size();
        storePhoto(1);   // a run whose photos were saved long ago
        PhotoManager::instance().setAddGroupFlag(true);
        std::string log =
            c.queued ? "" : "run " + std::to_string(PhotoManager::instance().groups().back()->iden()) + "\n";
        for (int i = 0; i < c.photos; ++i) {
            const auto item = storePhoto(1700000000 + i);
            if (c.queued)
                log += "+ " + item->photoFullPath().string() + "\n";
        }
        leavePendingLog(log);
        PhotoManager::destroyInstance();

        launch();
        ASSERT_TRUE(savedAll(before + size_t(c.photos)));
        EXPECT_EQ(screen->nib().lblTSTitle->text(), PhotoAutoSaver::panelTitle(size_t(c.photos)));
        EXPECT_FALSE(fs::exists(pendingLog()));
        endProcess();
    }
}

// The saving panel stays only while a photo waits to be handed over: once the library has the last one, the
// capture screen's controls take touches again without waiting for its answer.
TEST_F(CaptureAutoSaveTest, TheControlsAreBackOnceTheLastPhotoIsWithTheLibrary)
{
    launch();
    PhotoAutoSaver& saver = screen->shooting().autoSaver();
    for (int i = 0; i < 2; ++i)
        saver.enqueue(storePhoto(1700000000 + i));
    HeldPhotoLibrary held;
    saver.start();
    ASSERT_TRUE(held.waitUntilHeld());
    EXPECT_FALSE(screen->nib().viewTSClone->isHidden()) << "one photo still waits";
    EXPECT_FALSE(screen->controls().captureButton()->isUserInteractionEnabled());
    held.release();
    ASSERT_TRUE(waitFor([&] { return !saver.isSaving(); }));
    EXPECT_TRUE(screen->nib().viewTSClone->isHidden());
    EXPECT_TRUE(screen->controls().captureButton()->isUserInteractionEnabled());

    HeldPhotoLibrary heldAgain;
    saver.enqueue(storePhoto(1700000002));
    saver.start();
    ASSERT_TRUE(heldAgain.waitUntilHeld());
    EXPECT_TRUE(saver.isSaving());
    EXPECT_TRUE(screen->nib().viewTSClone->isHidden());
    EXPECT_TRUE(screen->controls().captureButton()->isUserInteractionEnabled());
    EXPECT_TRUE(ui::EventInjector::reaches(*screen->controls().captureButton()));
}

// A quit while photos still wait for the library, its wait used up: no photo is handed to the library after the
// quit (the one on its way completes), and the rest are saved by the next start, each once.
TEST_F(CaptureAutoSaveTest, AQuitWithPhotosStillQueuedLeavesThemToTheNextStart)
{
    launch();
    PhotoAutoSaver& saver = screen->shooting().autoSaver();
    for (int i = 0; i < 3; ++i)
        saver.enqueue(storePhoto(1700000000 + i));
    {
        HeldPhotoLibrary held;
        saver.start();
        ASSERT_TRUE(held.waitUntilHeld());
        screen->finishShootingBeforeQuit(0);
    }
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(saver.isSaving());
    EXPECT_EQ(library().fetchAssets().size(), 1u);

    endProcess();
    launch();
    ASSERT_TRUE(savedAll(3));
    EXPECT_EQ(screen->nib().lblTSTitle->text(), PhotoAutoSaver::panelTitle(2));
}

// A run started by the screen with auto-save on is recorded as it starts: killed before any of its photos was
// queued, it is saved by the next start all the same.
TEST_F(CaptureAutoSaveTest, ARunStartedByTheScreenAndKilledBeforeQueueingIsSavedAtTheNextStart)
{
    launch();
    storePhoto(1);   // an earlier run, not to be saved
    defaults().setBool(true, keys::autoSave);
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    screen->shooting().run().Stop();   // the shutter: the camera is stopped, so the first shot waits for it
    ASSERT_TRUE(screen->shooting().run().sessionRunning());
    // The run's photos reach the store, and the process is killed before the screen queues them.
    storePhoto(1700000000);
    storePhoto(1700000001);
    endProcess();

    launch();
    ASSERT_TRUE(savedAll(2));
    for (const photos::Asset& asset : library().fetchAssets())
        EXPECT_GE(asset.creationDate, 1700000000);
}

// Capture at Launch's run joins the newest group rather than opening one: killed before any of its photos was
// queued, it is saved by the next start all the same, and the photos the group held before it are not.
TEST_F(CaptureAutoSaveTest, AShortcutRunKilledBeforeQueueingIsSavedAtTheNextStartWithoutTheGroupsEarlierPhotos)
{
    launch();
    storePhoto(1);   // the newest group's photo, shot with auto-save off
    defaults().setBool(true, keys::autoSave);
    defaults().setInteger(ShootingRun::modeBurst, keys::shootingMode);
    defaults().setInteger(0, keys::timer);
    // As the shortcut starts it, the camera left stopped: the first shot waits for it.
    screen->joinNewestPhotoGroup();
    screen->startCapturingPhotos();
    ASSERT_TRUE(screen->shooting().run().sessionRunning());
    storePhoto(1700000000);
    storePhoto(1700000001);
    ASSERT_EQ(PhotoManager::instance().groups().size(), 1u);
    endProcess();

    launch();
    // Settled once nothing is queued or being saved: a save that found nothing to take ends at once.
    ASSERT_TRUE(waitFor([&] {
        const PhotoAutoSaver& saver = screen->shooting().autoSaver();
        return !saver.isSaving() && saver.queuedCount() == 0;
    }));
    const std::vector<photos::Asset> saved = library().fetchAssets();
    EXPECT_EQ(saved.size(), 2u);
    for (const photos::Asset& asset : saved)
        EXPECT_GE(asset.creationDate, 1700000000);
}

// A full disk that stops a run fails its auto-save too: the person is told the one cause once, with what the
// run lost and what the save kept for later, and the photos the library refused are saved at the next start.
TEST_F(CaptureAutoSaveTest, AFullDiskGivesTheRunAndItsAutoSaveOneAlertAndTheNextStartSavesThePhotos)
{
    launch();
    CaptureShooting& shooting = screen->shooting();
    PhotoAutoSaver& saver = shooting.autoSaver();
    saver.enqueue(storePhoto(1700000000));
    saver.enqueue(storePhoto(1700000001));
    library().setWriteCheckForTesting([](const fs::path& to) -> Result<void> {
        if (to.extension() == ".plist")
            return {};
        return makeError("No space left on device", ENOSPC);
    });
    saver.start();
    ASSERT_TRUE(saver.isSaving());
    shooting.showStoreFailureAlert(storefailure::kDiskFullTitle,
                                   std::string(storefailure::kDiskFullMessage) + "\n\n"
                                       + storefailure::lostShotsText(3, 0));
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
    ASSERT_TRUE(waitFor([&] { return !saver.isSaving(); }));
    advance(1);
    const auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    auto* alert = dynamic_cast<ui::AlertView*>(alerts.back().get());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), storefailure::kDiskFullTitle);
    EXPECT_NE(alert->message().find("3 photos just taken could not be written"), std::string::npos);
    EXPECT_NE(alert->message().find("2 photos could not be saved to the camera roll: there is not enough space"),
              std::string::npos)
        << alert->message();
    alert->dismissWithClickedButtonIndex(0, false);
    advance(1);
    EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
    library().setWriteCheckForTesting({});
    EXPECT_TRUE(library().fetchAssets().empty());

    endProcess();
    launch();
    ASSERT_TRUE(savedAll(2));
}

// A run stopped while a camera switch waits for its photo in flight (the Front Camera shortcut during a run, the
// camera slow to hand the photo back) is saved as it ends, not put off to the next start.
TEST_F(CaptureAutoSaveTest, ARunStoppedWhileACameraSwitchWaitsForItsPhotoIsSavedAtItsEnd)
{
    defaults().setBool(true, keys::autoSave);
    defaults().setInteger(ShootingRun::modeContinuousWithDelay, keys::shootingMode);
    defaults().setString("1/2 seconds", keys::delayString);
    launch();
    screen->startCaptureSessionRunning();
    ASSERT_TRUE(waitFor([&] { return screen->isCaptureSessionRunning(); }));
    HeldPhotoPictures camera;
    camera.hold(screen->session().stillPhotoOutput()->maxPhotoDimensions());
    screen->Stop();
    ASSERT_TRUE(runClockUntil([&] { return camera.holdsAPhoto(); }));
    screen->camSwitch();
    ASSERT_TRUE(screen->cameraSwitch().switchingCamFlag());
    screen->Stop();
    camera.release();
    // Until the photo is stored, the switch done and the save, if any, over.
    ASSERT_TRUE(runClockUntil([&] {
        return screen->shooting().isIdle() && !screen->cameraSwitch().switchingCam()
            && !screen->cameraSwitch().switchingCamFlag() && !screen->isBackCamera();
    }));
    EXPECT_EQ(PhotoManager::instance().allPhotos().size(), 1u);
    EXPECT_EQ(library().fetchAssets().size(), 1u);
}

}

}
