/*
 * Tests for the convert queue, which runs its jobs one at a time, each through a converter made by
 * a factory the test can replace, and reports progress and endings to a delegate. The fixture puts
 * the main run loop on a manual clock, so the queue's delayed preparation and start steps run only
 * when a test advances time. Fake converters record the queue's calls and let the test report
 * progress or an ending on the converter's behalf. Pause, resume and cancel arrive as posted
 * notifications; free space comes from a provider lambda. One end-to-end test drives real
 * converters on a photo and a movie.
 */
#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/MVLib/Lumio/Kernels/Colour/LumioColorAdjustFilter.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConvertQueue.h"
#include "tests/av/media/MovieFixtures.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImages.h"

#include <fstream>
#include <unistd.h>

namespace mvconvertqueuetests {

namespace fs = std::filesystem;

namespace {

// A converter the test drives by hand: it records what the queue asks of it.
class FakeConverter : public MVConverter {
public:
    // Each override only counts its call, so a test can check whether the queue started, paused,
    // resumed or cancelled this converter, and how many times.
    void start() override { ++starts; }
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    void cancel() override { ++cancels; }

    // These two report to whatever delegate the queue gave this converter, as a real converter
    // would when it progresses or finishes.
    void progress(float fraction) { delegate()->converterProgress(*this, fraction); }
    void end(int result) { delegate()->converterEnded(*this, result); }

    int starts = 0, pauses = 0, resumes = 0, cancels = 0;
};

// Keeps every delegate callback in arrival order, so a test can compare whole sequences rather
// than only the last value.
class Recorder : public MVConvertQueueDelegate {
public:
    void convertQueueEnded(MVConvertQueue&, int result) override { ended.push_back(result); }
    void convertQueueProgress(MVConvertQueue&, float fraction) override { progress.push_back(fraction); }
    void convertQueueItemProcessStarted(MVConvertQueue&, MVConvertItem& item) override { started.push_back(&item); }
    void convertQueueItemProcessEnded(MVConvertQueue&, MVConvertItem& item, int result) override
    {
        itemEnded.emplace_back(&item, result);
    }

    std::vector<int> ended;
    std::vector<float> progress;
    std::vector<MVConvertItem*> started;
    std::vector<std::pair<MVConvertItem*, int>> itemEnded;
};

// 2^30 bytes, the unit for the free-space and file-size cases.
constexpr uint64_t GB = uint64_t(1) << 30;

// Each test runs in a temporary home, with the run loop's manual clock starting at 0, so no queued
// step fires until the test advances it.
class MVConvertQueueTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(0);
        makeQueue();
    }

    // Builds a fresh recorder and queue and drops the previous test round's converters. The
    // factory appends each converter it makes, so converters[i] belongs to the i-th job begun. The
    // provider reads freeSpace at every call, so a test may change it before starting.
    void makeQueue()
    {
        converters.clear();
        recorder = std::make_shared<Recorder>();
        queue = MVConvertQueue::create();
        queue->setDelegate(recorder);
        queue->setConverterFactory([this](const MVConvertItem&) {
            converters.push_back(std::make_shared<FakeConverter>());
            return converters.back();
        });
        queue->setFreeSpaceProvider([this] { return Result<uint64_t>(freeSpace); });
    }

    // The queue goes first, then any alert it raised is dismissed; advancing one second lets work
    // dispatched by those steps run before the real clock returns.
    void TearDown() override
    {
        queue.reset();
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        dispatch::RunLoop::main().advance(1);
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    // Paths are numbered by the current job count (source0, target0, then source1...), so each
    // job's paths differ. No file is written; a missing source counts as empty. Passing 0 makes a
    // job of another type.
    std::shared_ptr<MVConvertItem> addJob(int itemType = MVConvertItem::photoJob)
    {
        auto item = std::make_shared<MVConvertItem>();
        item->setItemType(itemType);
        item->setSourceURL(home() / ("source" + std::to_string(queue->convertItems().size())));
        item->setTargetURL(home() / ("target" + std::to_string(queue->convertItems().size())));
        queue->convertItems().push_back(item);
        return item;
    }

    // Both steps of a job: its preparation and, 0.01 s later, its start.
    static void step() { dispatch::RunLoop::main().advance(2 * MVConvertQueue::stepDelay); }
    // The queue reacts while the post runs, so tests check the converter's counts right after
    // posting without advancing the clock.
    static void post(const char* name) { NotificationCenter::defaultCenter().post(name); }

    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<MVConvertQueue> queue;
    std::vector<std::shared_ptr<FakeConverter>> converters;
    // Large enough that the empty or missing sources of most tests always fit.
    uint64_t freeSpace = 8 * GB;
};

// With no jobs, start reports 0 at once, but 1 and the ending wait for the next step.
TEST_F(MVConvertQueueTest, NoJobsReportsTheWholeAndEndsDone)
{
    queue->start();
    EXPECT_EQ(recorder->progress, std::vector<float>{0});
    EXPECT_TRUE(recorder->ended.empty());
    step();
    EXPECT_EQ(recorder->progress, (std::vector<float>{0, 1}));
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedAllDone});
    EXPECT_TRUE(converters.empty());
}

TEST_F(MVConvertQueueTest, TwoJobsRunInTurnWithOverallProgress)
{
    // Only the second job carries a filter item, taken from the catalogue's fourth filter with its
    // contrast set to 0.5; the first checks what a job without one gets.
    auto first = addJob(), second = addJob(0);
    auto item = std::make_shared<FilterItem>(*FilterManager::instance().allFilters().at(3));
    item->setAdjustContrast(0.5f);
    second->setFilterItem(item);
    queue->start();
    step();
    ASSERT_EQ(converters.size(), 1u);
    EXPECT_EQ(converters[0]->starts, 1);
    EXPECT_EQ(converters[0]->convertItem(), first);
    auto clear = std::dynamic_pointer_cast<MVFilter>(converters[0]->filter());
    ASSERT_TRUE(clear) << "a job without a filter item runs through the catalogue's pass-through filter";
    EXPECT_EQ(clear->className(), "MVFilter");
    EXPECT_EQ(recorder->started, std::vector<MVConvertItem*>{first.get()});
    converters[0]->progress(0.5f);
    converters[0]->end(0);
    step();
    ASSERT_EQ(converters.size(), 2u);
    EXPECT_EQ(converters[1]->convertItem(), second);
    EXPECT_EQ(converters[1]->starts, 1);
    auto chosen = std::dynamic_pointer_cast<MVFilter>(converters[1]->filter());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->adjustFilter()->contrast(), 0.5);
    converters[1]->progress(0.5f);
    EXPECT_TRUE(recorder->ended.empty());
    converters[1]->end(0);
    // With two jobs each counts for half: 0.5 of the first gives 0.25, its end 0.5, and 0.5 of the
    // second gives 0.5 + 0.25 = 0.75.
    step();

    // The start and the first job's beginning both report 0.
    EXPECT_EQ(recorder->progress, (std::vector<float>{0, 0, 0.25f, 0.5f, 0.75f, 1}));
    EXPECT_EQ(recorder->started, (std::vector<MVConvertItem*>{first.get(), second.get()}));
    EXPECT_EQ(recorder->itemEnded, (std::vector<std::pair<MVConvertItem*, int>>{{first.get(), 0}, {second.get(), 0}}));
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedAllDone});
    // After the last job the queue holds neither waiting nor finished items, nor a converter.
    EXPECT_TRUE(queue->convertItems().empty() && queue->convertedItems().empty() && !queue->converter());

    // Each job has a temporary folder of its own, the same at every reading.
    EXPECT_NE(first->tempURL(), second->tempURL());
    EXPECT_EQ(first->tempURL(), first->tempURL());
    // The target's temporary file lies directly inside the job's temporary folder.
    EXPECT_EQ(first->targetTempURL().parent_path(), first->tempURL());
}

TEST_F(MVConvertQueueTest, AFailedOrCancelledJobEndsTheQueueWithFailure)
{
    // Results 1 and 2 both count as a job that did not succeed; each round starts from a fresh
    // queue.
    for (int result : {1, 2}) {
        SCOPED_TRACE(result);
        makeQueue();
        auto failing = addJob(), fine = addJob();
        queue->start();
        step();
        ASSERT_FALSE(converters.empty());
        converters.back()->end(result);
        step();
        ASSERT_EQ(converters.size(), 2u) << "the queue goes on after a job that did not succeed";
        converters.back()->end(0);
        step();
        EXPECT_EQ(recorder->itemEnded,
                  (std::vector<std::pair<MVConvertItem*, int>>{{failing.get(), result}, {fine.get(), 0}}));
        EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedWithFailedJobs});
    }
}

TEST_F(MVConvertQueueTest, ASourceNotSmallerThanTheFreeSpaceEndsTheQueueUnstarted)
{
    // 1 GB free against a 2 GB source; only the first job gets a real file, and it is checked
    // before it starts.
    freeSpace = GB;
    auto big = addJob(0);
    addJob();
    std::error_code error;
    {
        std::ofstream(big->sourceURL()).put('x');
    }
    fs::resize_file(big->sourceURL(), 2 * GB, error);   // sparse: takes no room
    ASSERT_FALSE(error) << error.message();

    queue->start();
    step();
    ASSERT_EQ(converters.size(), 1u);
    // Its converter is made but never started; the queue ends with no space and shows one
    // single-button alert.
    EXPECT_EQ(converters[0]->starts, 0);
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedNoSpace});
    auto alerts = ui::AlertPanelView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), "Not enough space on device to convert video");
    EXPECT_EQ(alerts[0]->message(), "");
    EXPECT_EQ(alerts[0]->numberOfButtons(), 1);
    step();
    EXPECT_EQ(converters.size(), 1u) << "the waiting job is dropped";
    EXPECT_EQ(recorder->ended.size(), 1u);
}

TEST_F(MVConvertQueueTest, SpaceIsEnoughOnlyWhenFreeSpaceIsGreater)
{
    struct Case {
        std::optional<uint64_t> free;
        uint64_t size;
        bool enough;
    };
    // Space is enough only when free space is strictly greater: GB against GB - 1 passes, GB
    // against GB fails, 0 against 0 fails, and a provider error counts as no space.
    for (auto [free, size, enough] : std::initializer_list<Case>{
             {GB, GB - 1, true}, {GB, GB, false}, {GB, 2 * GB, false}, {0, 0, false}, {std::nullopt, 0, false}}) {
        queue->setFreeSpaceProvider(
            [free] { return free ? Result<uint64_t>(*free) : Result<uint64_t>(makeError("no volume")); });
        EXPECT_EQ(queue->haveSpaceForFileWithSize(size), enough) << size;
    }
    // A source that is missing counts as empty: the job starts and its converter meets the missing file.
    queue->setFreeSpaceProvider([] { return Result<uint64_t>(1); });
    addJob();
    queue->start();
    step();
    ASSERT_EQ(converters.size(), 1u);
    EXPECT_EQ(converters[0]->starts, 1);
}

TEST_F(MVConvertQueueTest, PauseAndResumeBetweenAndDuringJobs)
{
    for (int i = 0; i < 3; ++i)
        addJob();
    queue->start();
    step();
    ASSERT_EQ(converters.size(), 1u);
    post(MVConvertQueue::pauseNotification);
    EXPECT_EQ(converters[0]->pauses, 1);
    converters[0]->end(0);
    // Five seconds is far more than any number of step delays, so a job would have begun here if a
    // pause did not hold it.
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(converters.size(), 1u) << "a paused queue begins no job";

    post(MVConvertQueue::resumeNotification);
    EXPECT_EQ(converters[0]->resumes, 0) << "an ended job is not resumed";
    step();
    ASSERT_EQ(converters.size(), 2u);
    EXPECT_EQ(converters[1]->starts, 1);

    // During a job, the running converter hears it, and no other job begins.
    post(MVConvertQueue::pauseNotification);
    post(MVConvertQueue::resumeNotification);
    EXPECT_EQ(converters[1]->pauses, 1);
    EXPECT_EQ(converters[1]->resumes, 1);
    step();
    EXPECT_EQ(converters.size(), 2u);

    // A quick pause and resume in the gap after a job still begins the next job once.
    converters[1]->end(0);
    post(MVConvertQueue::pauseNotification);
    post(MVConvertQueue::resumeNotification);
    step();
    step();
    ASSERT_EQ(converters.size(), 3u);
    EXPECT_EQ(converters[2]->starts, 1);
    converters[2]->end(0);
    step();
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedAllDone});
    EXPECT_EQ(recorder->started.size(), 3u);
}

// A cancel ends the running job with 2 but not the queue: the two waiting jobs stay, and a resume
// carries on with them.
TEST_F(MVConvertQueueTest, CancelHaltsWithTheWaitingJobsKept)
{
    for (int i = 0; i < 3; ++i)
        addJob();
    queue->start();
    step();
    post(MVConvertQueue::cancelNotification);
    ASSERT_FALSE(converters.empty());
    EXPECT_EQ(converters[0]->cancels, 1);
    converters[0]->end(2);
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(converters.size(), 1u);
    EXPECT_TRUE(recorder->ended.empty());
    EXPECT_EQ(queue->convertItems().size(), 2u);
    // The cancelled job has moved to the finished items.
    EXPECT_EQ(queue->convertedItems().size(), 1u);

    post(MVConvertQueue::resumeNotification);
    step();
    ASSERT_EQ(converters.size(), 2u);
    converters[1]->end(0);
    step();
    converters[2]->end(0);
    step();
    // The queue ends with failed jobs because of the cancelled first job.
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedWithFailedJobs});
}

TEST_F(MVConvertQueueTest, PauseOrCancelBeforeAJobStartsHoldsItsStart)
{
    for (int i = 0; i < 2; ++i)
        addJob();
    queue->start();
    dispatch::RunLoop::main().advance(MVConvertQueue::stepDelay);   // prepared, not yet started
    ASSERT_EQ(converters.size(), 1u);
    post(MVConvertQueue::pauseNotification);
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(converters[0]->starts, 0) << "a paused job does not start behind the pause";
    EXPECT_EQ(converters[0]->pauses, 0);
    post(MVConvertQueue::resumeNotification);
    // A resume starts the held job at once, with no step, and does not call resume on a converter
    // that never ran.
    EXPECT_EQ(converters[0]->starts, 1);
    EXPECT_EQ(converters[0]->resumes, 0);
    converters[0]->end(0);

    // One step delay after the first job ends, the second job is prepared but not started.
    dispatch::RunLoop::main().advance(MVConvertQueue::stepDelay);
    ASSERT_EQ(converters.size(), 2u);
    post(MVConvertQueue::cancelNotification);
    dispatch::RunLoop::main().advance(5);
    EXPECT_EQ(converters[1]->starts, 0) << "a cancelled job never starts";
    EXPECT_EQ(converters[1]->cancels, 0);
    ASSERT_FALSE(recorder->itemEnded.empty());
    // A job cancelled before it starts is still reported as ended, with result 2.
    EXPECT_EQ(recorder->itemEnded.back().second, 2);
    post(MVConvertQueue::resumeNotification);
    step();
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedWithFailedJobs});
}

TEST_F(MVConvertQueueTest, AnEndedOrReleasedQueueIgnoresLaterEvents)
{
    addJob();
    queue->start();
    step();
    ASSERT_FALSE(converters.empty());
    converters[0]->end(0);
    step();
    ASSERT_EQ(recorder->ended.size(), 1u);
    // A resume after the ending begins nothing and reports no second ending.
    post(MVConvertQueue::resumeNotification);
    step();
    EXPECT_EQ(recorder->ended.size(), 1u);
    EXPECT_EQ(converters.size(), 1u);

    // Released while a job runs: its converter no longer reports to it, nor hears the notifications.
    makeQueue();
    addJob();
    queue->start();
    step();
    ASSERT_EQ(converters.size(), 1u);
    queue.reset();
    // Releasing the queue detaches it from the converter, so the converter has no delegate left.
    EXPECT_FALSE(converters[0]->delegate());
    post(MVConvertQueue::cancelNotification);
    EXPECT_EQ(converters[0]->cancels, 0);

    // Released with its first step due: the step finds nothing.
    makeQueue();
    addJob();
    queue->start();
    queue.reset();
    // The step queued by start finds the queue gone and makes no converter.
    step();
    EXPECT_TRUE(converters.empty());
}

TEST_F(MVConvertQueueTest, ALinkIsFollowedOnlyToAFileInsideTheHome)
{
    // The outside file sits in the system temporary folder, named with the process id, so it lies
    // beyond the home.
    const fs::path outside = fs::temp_directory_path() / ("zentrix-outside-" + std::to_string(getpid()) + ".mov");
    ASSERT_TRUE(files::writeAtomically(outside, std::vector<uint8_t>{1}).ok());
    const fs::path inside = home() / "Documents/a.mov";
    fs::create_directories(inside.parent_path());
    ASSERT_TRUE(files::writeAtomically(inside, std::vector<uint8_t>{1}).ok());
    fs::create_directories(home() / "links/deep");

    struct Case {
        const char* link;
        fs::path target;
        std::optional<fs::path> expected;
    };
    // Links that lead, directly or through other links, to the file in the home resolve to its
    // canonical path; a link leaving the home, one that dangles, or one naming the home itself
    // gives no path.
    const std::vector<Case> cases{
        {"relative", "../Documents/a.mov", fs::canonical(inside)},
        {"absolute", inside, fs::canonical(inside)},
        {"deep/chained", "../relative", fs::canonical(inside)},
        {"outside", outside, std::nullopt},
        {"escape", "../../" + outside.filename().string(), std::nullopt},
        {"deep/to-escape", "../escape", std::nullopt},
        {"dangling", "nothing.mov", std::nullopt},
        {"home", "..", std::nullopt},
    };
    for (const Case& c : cases)
        fs::create_symlink(c.target, home() / "links" / c.link);
    // This checks that the escape case really leaves the home, so its empty result comes from the
    // home check and not from a broken path.
    ASSERT_EQ(fs::canonical(home() / "links/../../" / outside.filename()), fs::canonical(outside))
        << "the escape leaves the home";
    for (const Case& c : cases)
        EXPECT_EQ(MVConvertQueue::realFileURLFrom(home() / "links" / c.link), c.expected) << c.link;

    // A path that is not a link is the caller's own and comes back as given.
    EXPECT_EQ(MVConvertQueue::realFileURLFrom(home() / "Documents/../missing.mov"),
              home() / "Documents/../missing.mov");
    fs::remove(outside);
}

}

namespace {

using MVConvertQueueEndToEnd = TempHome;

// Steps the clock until the queue ends, giving the pipeline's threads real time between steps.
bool runUntilEnded(const Recorder& recorder)
{
    return runClockUntil([&] { return !recorder.ended.empty(); }, 0.01, 0.01);
}

// No factory or provider is set here, so the queue uses its own converters and free space.
TEST_F(MVConvertQueueEndToEnd, APhotoAndAMovieAreConvertedToTheirTargets)
{
    dispatch::RunLoop::main().useManualClock(0);
    auto recorder = std::make_shared<Recorder>();
    auto queue = MVConvertQueue::create();
    queue->setDelegate(recorder);
    auto photo = std::make_shared<MVConvertItem>();
    photo->setItemType(MVConvertItem::photoJob);
    photo->setSourceURL(home() / "photo.png");
    photo->setTargetURL(home() / "out/photo.jpg");
    ASSERT_TRUE(files::writeAtomically(
        photo->sourceURL(), imagePNGRepresentation(Image(testimages::solidBitmap(8, 6, 200, 40, 40))).value()));
    auto movie = std::make_shared<MVConvertItem>();
    movie->setEndPos(1);
    movie->setSourceURL(fixtures::writeMovie(home() / "movie.mov", {.frames = 6}));
    movie->setTargetURL(home() / "out/movie.mov");
    queue->convertItems() = {photo, movie};

    queue->start();
    ASSERT_TRUE(runUntilEnded(*recorder));
    EXPECT_EQ(recorder->itemEnded, (std::vector<std::pair<MVConvertItem*, int>>{{photo.get(), 0}, {movie.get(), 0}}));
    EXPECT_EQ(recorder->ended, std::vector<int>{MVConvertQueue::endedAllDone});
    ASSERT_FALSE(recorder->progress.empty());
    EXPECT_EQ(recorder->progress.back(), 1.0f);
    const Image written = Image::decode(files::readFile(photo->targetURL(), kTestFileBytes).value()).value();
    EXPECT_EQ(written.pixelWidth(), 8);
    EXPECT_EQ(written.pixelHeight(), 6);
    // The six frames written to the source movie all come back in the target.
    EXPECT_EQ(fixtures::readVideoFrames(movie->targetURL()).size(), 6u);
    // The queue is released and pending run-loop work drained before the real clock returns, so
    // nothing from this test runs later.
    queue.reset();
    dispatch::RunLoop::main().drain();
    dispatch::RunLoop::main().useRealClock();
}

}

}
