/*
 * Tests the Turbo hand-off that sits between a ZTCaptureManager recorder and the capture screen.
 * RecordingHost stands in for the screen and logs every host call as a short string. ScreenPreview
 * stands in for the preview the hand-off makes and keeps what it was loaded with. The fixture puts
 * the main run loop on a manual clock, so queued messages reach the host only when a test drains
 * or advances it. Tests hold the recorder's own queue with semaphores through afterQueuedSteps,
 * which fixes the order in which recorder work and main-queue work land.
 */
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Turbo/TurboHandOff.h"
#include "src/Classes/Capture/Turbo/TurboHandOffHost.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/HangLimit.h"
#include "tests/support/TempHome.h"

#include <gtest/gtest.h>

#include <thread>

namespace turbohandofftests {

namespace {

// Each host call is appended to calls in arrival order, so a test compares the whole sequence at
// once. present and dismiss run their completion at once, so whatever the hand-off does after them
// has happened before the call returns.
class RecordingHost : public TurboHandOffHost, public ui::AlertViewDelegate {
public:
    void showActivityIndicator() override { calls.push_back("spinner on"); }
    void hideActivityIndicator() override { calls.push_back("spinner off"); }
    void updateCurrentFramesCountTo(int64_t count) override { calls.push_back("count " + std::to_string(count)); }
    void turboFrameRecorded() override { calls.push_back("frame"); }
    void turboRecordingNotWritten(const Error& error) override { calls.push_back("not written: " + error.message); }
    void turboFramesKept(int64_t count) override { calls.push_back("kept " + std::to_string(count)); }
    void turboFramesLost(int64_t count) override { calls.push_back("lost " + std::to_string(count)); }
    void turboTakeEnded() override { calls.push_back("take ended"); }
    void turboCameraTaken() override { calls.push_back("camera taken"); }
    void turboTakeRefused() override { calls.push_back("take refused"); }
    void updateReviewButtonState() override { calls.push_back("review button"); }
    void setIsVisible(bool visible) override { calls.push_back(visible ? "visible" : "invisible"); }
    void presentTurboPreview(std::shared_ptr<ui::ViewController>, std::function<void()> completion) override
    {
        calls.push_back("present");
        completion();
    }
    void dismissTurboPreview(std::function<void()> completion) override
    {
        calls.push_back("dismiss");
        completion();
    }
    // Hands out self, which the fixture sets after make_shared; if it were never set, this weak
    // pointer would be empty.
    std::weak_ptr<ui::AlertViewDelegate> alertDelegate() override { return self; }

    // Weak, so the host does not keep itself alive through its own field.
    std::weak_ptr<RecordingHost> self;
    std::vector<std::string> calls;
};

// A preview that is a screen of its own and keeps the recording it was handed.
class ScreenPreview : public TurboPreviewScreen {
public:
    // The arguments of the last loadPreviewForFileAtPath call, copied so tests can compare paths
    // and counts after the hand-off.
    struct HandOff {
        std::filesystem::path moviePath;
        std::filesystem::path thumbsFolderPath;
        std::vector<ZTSubSessionInfo> subSessionInfos;
        int64_t framesCount = 0;
    };
    std::shared_ptr<ui::ViewController> viewController() override { return screen; }
    void setDelegate(std::weak_ptr<ZTTurboPreviewControllerDelegate> d) override { delegate = std::move(d); }
    void loadPreviewForFileAtPath(const std::filesystem::path& moviePath, const std::filesystem::path& thumbsFolderPath,
                                  const std::vector<ZTSubSessionInfo>& subSessionInfos, int64_t framesCount) override
    {
        handOff = HandOff{moviePath, thumbsFolderPath, subSessionInfos, framesCount};
    }
    const std::optional<HandOff>& lastHandOff() const { return handOff; }

    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    std::weak_ptr<ZTTurboPreviewControllerDelegate> delegate;
    // Stays empty until the hand-off loads the preview; tests assert it is set before reading it.
    std::optional<HandOff> handOff;
};

class TurboHandOffTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        // Timed work now runs only when a test advances the clock; TearDown switches back to the
        // real clock.
        dispatch::RunLoop::main().useManualClock(100);
        // Must come before setHost, so that alertDelegate already returns a live pointer.
        host->self = host;
        recorder = ZTCaptureManager::create();
        // Every preview the factory makes is kept in made, so tests can count how many previews
        // the hand-off asked for.
        handOff = std::make_shared<TurboHandOff>(recorder, [this] {
            made.push_back(std::make_shared<ScreenPreview>());
            return made.back();
        });
        handOff->setHost(host);
    }

    void TearDown() override
    {
        // Leftover alerts are dismissed and the queue drained, so their handlers run before the
        // real clock returns and the temporary home is removed.
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    // Returns the calls so far and empties the log, so each check sees only the calls made since
    // the previous one.
    std::vector<std::string> take() { return std::exchange(host->calls, {}); }

    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    std::shared_ptr<ZTCaptureManager> recorder;
    std::shared_ptr<TurboHandOff> handOff;
    std::vector<std::shared_ptr<ScreenPreview>> made;
};

}

// Six reports are sent from another thread and become nine host calls on the main queue. Finishing
// the merge gives spinner off and take ended. Finishing the recording gives spinner off, take
// ended and then review button.
TEST_F(TurboHandOffTest, TheRecordersMessagesReachTheScreenOnTheMainQueue)
{
    handOff->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(nullptr);   // gives the recorder its delegate
    TurboRecorderReports* reports = &handOff->recorderReports();
    std::thread([&] {
        reports->captureManagerDidCaptureOneImage();
        reports->captureManagerDidStartMergingVideos();
        reports->captureManagerDidFinishMergingVideos();
        reports->captureManagerDidCorrectFramesCount(1);
        reports->captureManagerDidLoseFrames(2);
        reports->captureManagerDidFinishRecordingAtPath("x");
    }).join();
    // Still empty after join: the reports were only queued for the main queue, which has not run
    // yet.
    EXPECT_TRUE(host->calls.empty());
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(
        take(),
        (std::vector<std::string>{"frame", "spinner on", "spinner off", "take ended", "kept 1", "lost 2", "spinner off",
                                  "take ended", "review button"}));   // the library button shows its thumbnail
}

TEST_F(TurboHandOffTest, OpeningThePreviewWaitsForThumbnailsThenHandsOverTheRecording)
{
    UserDefaults::standardUserDefaults().setInteger(12, keys::lastRecordingFramesCount);
    auto gate = std::make_shared<dispatch::Semaphore>(0);
    // This completion blocks on gate, so isGeneratingThumbnails stays true until the test signals.
    recorder->generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler([gate] { gate->wait(hangLimit); });

    handOff->loadPreviewForTurboMode();
    // While thumbnails are still being made, opening only turns the spinner on and asks the
    // factory for nothing.
    dispatch::RunLoop::main().advance(0.35);
    EXPECT_EQ(take(), (std::vector<std::string>{"spinner on"}));
    EXPECT_TRUE(made.empty());

    gate->signal();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->isGeneratingThumbnails(); }));
    // Lets the queued opening run once the thumbnails are done.
    dispatch::RunLoop::main().advance(0.1);
    EXPECT_EQ(take(), (std::vector<std::string>{"spinner off", "invisible", "present"}));
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0]->lastHandOff());
    EXPECT_EQ(made[0]->lastHandOff()->moviePath, recorder->filePath());
    EXPECT_EQ(made[0]->lastHandOff()->thumbsFolderPath, recorder->thumbsFolderPath());

    // Back closes it; the next opening makes a new one.
    made[0]->delegate.lock()->turboPreviewControllerDidPressBackButton();
    EXPECT_EQ(take(), (std::vector<std::string>{"dismiss", "visible"}));
    // Back clears the controller, so the next loadPreviewForTurboMode calls the factory again.
    EXPECT_FALSE(handOff->turboPreviewController());
    handOff->loadPreviewForTurboMode();
    EXPECT_EQ(made.size(), 2u);
}

TEST_F(TurboHandOffTest, OpeningThePreviewRightAfterAStopWaitsForTheRecordingToBeFinished)
{
    handOff->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(nullptr);   // makes it the recorder's delegate
    // The recorder's queue is held until the preview has been asked for, so the finishing is still under way then
    // however soon the queue would otherwise get to it.
    auto gate = std::make_shared<dispatch::Semaphore>(0);
    // Blocks the recorder's queue, so the finishing that stopRecording queues cannot run before
    // the preview is asked for.
    recorder->afterQueuedSteps([gate] { gate->wait(hangLimit); });
    handOff->stopRecording();   // nothing recorded: the recorder finishes on its queue
    handOff->loadPreviewForTurboMode();
    // No preview yet while the recording's finish is held.
    EXPECT_TRUE(made.empty());
    gate->signal();
    // The recorder's finishing message comes from its queue; the wait polls on the run loop's clock.
    ASSERT_TRUE(runClockUntil([&] { return !made.empty(); }, 0.1, 0.02));
    ASSERT_EQ(made.size(), 1u);
    ASSERT_TRUE(made[0]->lastHandOff());
}

// A take begun while the last join has failed is refused when the join fails again: the screen hears it while that
// take is the one asked for, and not once the run has stopped it (and started another) before the refusal came.
TEST_F(TurboHandOffTest, ATakeRefusedByTheRecorderIsToldOnlyWhileItIsTheOneAsked)
{
    // A one-byte file at both the current and the last path, plus a stored count of 9, make a kept
    // recording whose join failed. The recorder is then created anew so that it reads this state.
    ASSERT_TRUE(files::writeAtomically(recorder->filePath(), std::vector<uint8_t>{1}).ok());
    ASSERT_TRUE(files::writeAtomically(recorder->lastFilePath(), std::vector<uint8_t>{1}).ok());
    UserDefaults::standardUserDefaults().setInteger(9, keys::lastRecordingFramesCount);
    recorder = ZTCaptureManager::create();
    // No factory, because this test never opens a preview.
    handOff = std::make_shared<TurboHandOff>(recorder, nullptr);
    handOff->setHost(host);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->isGeneratingThumbnails(); }));
    ASSERT_TRUE(recorder->isLastExportFailed());
    // Each pass starts a take that the recorder refuses. What happens before the main queue runs
    // decides whether the host hears take refused: once after nothing, never after a stop.
    for (const char* after : {"nothing", "a stop", "a stop and a start"}) {
        SCOPED_TRACE(after);
        take();
        handOff->startRecording(nullptr, {});
        // The refusal is on its way to the main queue, which has not run since.
        auto refused = std::make_shared<dispatch::Semaphore>(0);
        recorder->afterQueuedSteps([refused] { refused->signal(); });
        // Reaching this step on the recorder's queue means the refusal has already been queued for
        // the main queue.
        ASSERT_TRUE(refused->wait(hangLimit));
        // The next start waits on the recorder's queue until the refusal has been handled.
        auto held = std::make_shared<dispatch::Semaphore>(0);
        // Holds the recorder's queue, so a stop or start issued next cannot be processed there
        // before the main queue handles the refusal.
        recorder->afterQueuedSteps([held] { held->wait(hangLimit); });
        if (std::string(after) != "nothing")
            handOff->stopRecording();
        if (std::string(after) == "a stop and a start")
            handOff->startRecording(nullptr, {});
        dispatch::RunLoop::main().drain();
        const std::vector<std::string> calls = take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "take refused"), std::string(after) == "nothing" ? 1 : 0);
        // The queue is released and the take stopped. The loop then waits for the recorder's queue
        // to settle, so every pass starts from the same state. The kept count of 9 must survive
        // each pass.
        held->signal();
        handOff->stopRecording();
        std::atomic<bool> settled{false};
        recorder->afterQueuedSteps([&] { settled = true; });
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return settled.load(); }));
        dispatch::RunLoop::main().drain();
        EXPECT_EQ(recorder->framesCount(), 9);
    }
}

TEST_F(TurboHandOffTest, AFailedJoinAsksBeforeOpeningAndFinishingDeletesTheRecording)
{
    // A kept recording whose last join never completed.
    ASSERT_TRUE(files::writeAtomically(recorder->filePath(), std::vector<uint8_t>{1}).ok());
    ASSERT_TRUE(files::writeAtomically(recorder->lastFilePath(), std::vector<uint8_t>{1}).ok());
    UserDefaults::standardUserDefaults().setInteger(9, keys::lastRecordingFramesCount);
    recorder = ZTCaptureManager::create();
    handOff = std::make_shared<TurboHandOff>(recorder, [this] {
        made.push_back(std::make_shared<ScreenPreview>());
        return made.back();
    });
    handOff->setHost(host);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !recorder->isGeneratingThumbnails(); }));
    ASSERT_TRUE(recorder->isLastExportFailed());

    // Resuming reports the kept recording's count to the host: count 9.
    handOff->checkForResumeAndLoadLastSession();
    EXPECT_EQ(take(), (std::vector<std::string>{"count 9"}));

    handOff->loadPreviewForTurboMode();
    // Because the last join failed, opening shows the retry alert with its tag instead of making a
    // preview.
    const auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Process Last Session ?");
    EXPECT_EQ(alerts[0]->tag(), capturescreen::tagTurboJoinRetry);
    EXPECT_TRUE(made.empty());
    // Under the alert the camera shows, whichever answer comes ("Process" opens nothing).
    EXPECT_EQ(take(), (std::vector<std::string>{"spinner off", "visible"}));

    // "NO" opens the recording as it stands.
    handOff->showTurboPreviewWindow();
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0]->lastHandOff()->framesCount, 9);
    EXPECT_EQ(take(), (std::vector<std::string>{"invisible", "present"}));

    // Finishing with the session sets the count to 0 at once. The review button update arrives
    // only after the main queue drains.
    made[0]->delegate.lock()->turboPreviewControllerDidFinishWithCurrentSession();
    EXPECT_EQ(take(), (std::vector<std::string>{"count 0"}));
    dispatch::RunLoop::main().drain();
    EXPECT_EQ(take(), (std::vector<std::string>{"review button"}));
    EXPECT_FALSE(recorder->shouldResumeExistingRecording());
    EXPECT_FALSE(recorder->isLastExportFailed());
    // The files are removed on the recorder's queue. A step queued after the removal marks that it
    // has run, and only then are the paths checked.
    std::atomic<bool> removed{false};
    recorder->afterQueuedSteps([&] { removed = true; });
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return removed.load(); }));
    EXPECT_FALSE(std::filesystem::exists(recorder->filePath()));
    EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));
}

}
