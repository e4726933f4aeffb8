#include "platform/foundation/FileUtil.h"
#include "platform/graphics/Image.h"
#include "src/Classes/TurboPreview/DoughnutProgressView.h"
#include "src/Classes/TurboPreview/TurboFrameSaver.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "tests/support/HangLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/zentrix_core/TurboPreview/TurboPreviewFixture.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <numeric>
#include <thread>

namespace turboframesavertests {

namespace {

class TurboFrameSavingTest : public TurboPreviewFixture {
protected:
    void TearDown() override
    {
        releaseLibrary();   // also when an assertion left early: the library's thread goes on
        EXPECT_TRUE(library().waitForChangesUnderWay(hangLimit));
        library().setWriteCheckForTesting({});
        TurboPreviewFixture::TearDown();
    }

    photos::PhotoLibrary& library() { return photos::PhotoLibrary::sharedPhotoLibrary(); }

    // Every write of the library waits, as under another writer, until releaseLibrary().
    void holdLibrary()
    {
        m_libraryHeld = true;
        library().setWriteCheckForTesting([this](const std::filesystem::path&) -> Result<void> {
            while (m_libraryHeld)
                std::this_thread::yield();
            return {};
        });
    }
    void releaseLibrary() { m_libraryHeld = false; }

    // The frames in the library, in saving order: the index each shows and how it is turned.
    std::vector<std::pair<int, ImageOrientation>> saved()
    {
        std::vector<std::pair<int, ImageOrientation>> frames;
        for (const auto& asset : library().fetchAssets()) {
            auto image = Image::withContentsOfFile(asset.resources.at(0).fileURL);
            EXPECT_TRUE(image.ok());
            if (!image)
                continue;
            auto bitmap = image->bitmap();
            frames.emplace_back(bitmap ? frameIndexShownBy(**bitmap) : -1, image->orientation());
        }
        return frames;
    }

    // The frame index each photo of the library shows, in order.
    std::vector<int> savedIndexes()
    {
        std::vector<int> indexes;
        for (const auto& [index, orientation] : saved())
            indexes.push_back(index);
        std::sort(indexes.begin(), indexes.end());
        return indexes;
    }
    static std::vector<int> upTo(int count)
    {
        std::vector<int> indexes(size_t(count), 0);
        std::iota(indexes.begin(), indexes.end(), 0);
        return indexes;
    }
    static std::string alertMessage()
    {
        const auto alerts = ui::AlertPanelView::visibleAlerts();
        return alerts.empty() ? std::string() : alerts.back()->message();
    }

    std::atomic<bool> m_libraryHeld{false};

    void choose(const std::string& button)
    {
        ASSERT_TRUE(ui::EventInjector::tap(*preview->bars().saveButton()).ok());
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Single or All Selected"});
        answer(button);
    }

    // Waits for the batch to end and for its closing alert.
    void finishBatch()
    {
        ASSERT_TRUE(
            dispatch::RunLoop::main().runUntil([&] { return !preview->saver().isSaving() && !alertTitles().empty(); }));
        settle();
    }
};

}

TEST_F(TurboFrameSavingTest, SingleSaveWritesTheFrameShownUprightAndSaysSoOnceTheLibraryHasIt)
{
    open();
    goTo(16);   // in the landscape stretch
    std::atomic<bool> written{false};
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> {
        written = true;
        return {};
    });
    choose("Single");
    // When the success shows, the library has written the photo.
    bool writtenWhenSaid = false;
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] {
        if (alertTitles() != std::vector<std::string>{"Saved Successfully"})
            return false;
        writtenWhenSaid = written.load();
        return true;
    }));
    EXPECT_TRUE(writtenWhenSaid);
    EXPECT_EQ(saved(), (std::vector<std::pair<int, ImageOrientation>>{{15, ImageOrientation::Left}}));
    answer("OK");

    goTo(frames);   // the last frame too
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    ASSERT_FALSE(saved().empty());
    EXPECT_EQ(saved().back(), std::pair(23, ImageOrientation::Left));
    library().setWriteCheckForTesting({});
}

TEST_F(TurboFrameSavingTest, ABurstOfOneFrameCanBeSavedToo)
{
    open(TurboMovieFixture::write(home() / "one", 1, {{.orientation = 1, .index = 0, .location = 0, .length = 1}}));
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    EXPECT_EQ(saved(), (std::vector<std::pair<int, ImageOrientation>>{{0, ImageOrientation::Up}}));
}

TEST_F(TurboFrameSavingTest, AFailedSingleSaveShowsOnlyTheError)
{
    open();
    library().setWriteCheckForTesting(
        [](const std::filesystem::path&) -> Result<void> { return makeError("disk full"); });
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    settle();
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    EXPECT_TRUE(library().fetchAssets().empty());
    library().setWriteCheckForTesting({});
}

TEST_F(TurboFrameSavingTest, MarkedBatchSavesExactlyTheMarkedFramesTurnedByTheirSubSession)
{
    open();
    for (int64_t number : {1, 14, 15, 24}) {   // both ends of both stretches
        goTo(number);
        preview->selectUnselect();
    }
    choose("All Selected");
    EXPECT_TRUE(preview->saver().isSaving());
    // Nothing, Done and Back included, takes a touch until the batch ends.
    EXPECT_FALSE(navigation->view().isUserInteractionEnabled());
    EXPECT_FALSE(ui::EventInjector::tap(*preview->bars().doneButton()).ok());
    EXPECT_FALSE(ui::EventInjector::tap(*preview->bars().backButton()).ok());
    ASSERT_TRUE(preview->saver().progressView());
    EXPECT_EQ(preview->saver().progressView()->superview(), &navigation->view());
    finishBatch();
    EXPECT_EQ(saved(),
              (std::vector<std::pair<int, ImageOrientation>>{{0, ImageOrientation::Up},
                                                             {13, ImageOrientation::Up},
                                                             {14, ImageOrientation::Left},
                                                             {23, ImageOrientation::Left}}));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    EXPECT_TRUE(navigation->view().isUserInteractionEnabled());
    EXPECT_FALSE(preview->saver().progressView());
}

// A camera stamps frames with its own clock: a slow first frame, a busy moment later on. Spreading times evenly
// over such a movie saved its first frame twelve times over; each marked frame is saved once, and is that frame.
TEST_F(TurboFrameSavingTest, EachMarkedFrameIsSavedAsItselfWhateverThePaceItWasRecordedAt)
{
    constexpr int64_t count = 30;
    std::vector<MediaTime> times;
    for (int64_t i = 0; i < count; ++i)
        times.push_back(MediaTime::make(i == 0 ? 0 : 240 + (i - 1) * 10 + (i >= 20 ? 150 : 0), 600));
    open(TurboMovieFixture::write(home() / "wandering", count,
                                  {{.orientation = 1, .index = 0, .location = 0, .length = count}}, times));
    for (int64_t number = 1; number <= 12; ++number) {
        goTo(number);
        ASSERT_EQ(shownIndex(), number - 1);
        preview->selectUnselect();
    }
    choose("All Selected");
    finishBatch();
    std::vector<std::pair<int, ImageOrientation>> expected;
    for (int index = 0; index < 12; ++index)
        expected.emplace_back(index, ImageOrientation::Up);
    EXPECT_EQ(saved(), expected);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    answer("OK");

    goTo(25);   // after the busy moment
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    ASSERT_FALSE(saved().empty());
    EXPECT_EQ(saved().back().first, 24);
    answer("OK");

    preview->selectAllButtonPressed();
    choose("All Selected");
    finishBatch();
    EXPECT_EQ(savedIndexes(), upTo(count));
}

TEST_F(TurboFrameSavingTest, SelectAllSavesEveryFrameAndTheRingReachesTheEnd)
{
    open();
    preview->selectAllButtonPressed();
    std::vector<double> progress;
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> { return {}; });
    choose("All Selected");
    while (preview->saver().isSaving()) {
        progress.push_back(preview->saver().progressView()->percentage());
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.01);
    }
    finishBatch();
    library().setWriteCheckForTesting({});
    const auto frames = saved();
    ASSERT_EQ(frames.size(), size_t(TurboPreviewFixture::frames));
    for (int i = 0; i < int(frames.size()); ++i)
        EXPECT_EQ(frames[size_t(i)].first, i);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
}

TEST_F(TurboFrameSavingTest, FramesThatCannotBeReadAreSkippedAndTheBatchStillEnds)
{
    open();
    for (int64_t number : {2, 3, 4}) {
        goTo(number);
        preview->selectUnselect();
    }
    std::filesystem::remove(recording.moviePath);   // gone while the preview is open
    choose("Single");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    answer("OK");

    choose("All Selected");
    finishBatch();
    EXPECT_TRUE(library().fetchAssets().empty());
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    ASSERT_FALSE(ui::AlertPanelView::visibleAlerts().empty());
    EXPECT_NE(ui::AlertPanelView::visibleAlerts()[0]->message().find("3 of the selected frames"), std::string::npos);
    EXPECT_TRUE(navigation->view().isUserInteractionEnabled());
    EXPECT_FALSE(preview->saver().progressView());
}

// A record that counts one frame more than its movie holds (a recording cut short): the frame just past the movie's
// last is read from nowhere, alone or in a batch, and the frames before it are saved as themselves.
TEST_F(TurboFrameSavingTest, AFramePastTheMoviesLastIsNotReadAndTheOthersAreSaved)
{
    TurboMovieFixture longer = recording;
    longer.framesCount = frames + 1;
    open(longer);
    LogCapture log;
    goTo(frames + 1);
    choose("Single");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    EXPECT_TRUE(log.containsPart("frame 24 of " + recording.moviePath.string() + " is not in the movie (24 frames)"));
    answer("OK");

    for (int64_t number : {frames, frames + 1}) {
        goTo(number);
        preview->selectUnselect();
    }
    choose("All Selected");
    finishBatch();
    EXPECT_EQ(saved(), (std::vector<std::pair<int, ImageOrientation>>{{23, ImageOrientation::Left}}));
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    ASSERT_FALSE(ui::AlertPanelView::visibleAlerts().empty());
    EXPECT_NE(ui::AlertPanelView::visibleAlerts()[0]->message().find("1 of the selected frames"), std::string::npos);
}

TEST_F(TurboFrameSavingTest, ALibraryFailureStopsTheBatchKeepingWhatWasSaved)
{
    open();
    preview->selectAllButtonPressed();
    // The third photo cannot be written.
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> {
        if (library().fetchAssets().size() == 2)
            return makeError("disk full");
        return {};
    });
    choose("All Selected");
    finishBatch();
    library().setWriteCheckForTesting({});
    EXPECT_EQ(library().fetchAssets().size(), 2u);
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Error"});
    EXPECT_EQ(alertMessage().rfind("2 of 24 photos are saved to your camera roll.\n", 0), 0u) << alertMessage();
    EXPECT_TRUE(navigation->view().isUserInteractionEnabled());
    EXPECT_FALSE(preview->saver().progressView());
}

// A disk that cannot take the photo is told as the review's saves tell it, something a person can act on: not
// enough space. The library's own message, which names its temporary file, goes only to the log.
TEST_F(TurboFrameSavingTest, AFullDiskIsToldAsNotEnoughSpaceWithoutTheLibrarysFiles)
{
    open();
    preview->selectAllButtonPressed();
    library().setWriteCheckForTesting([](const std::filesystem::path& path) -> Result<void> {
        return makeError("cannot write " + (path.parent_path() / ".IMG_0001.JPG.tmp-1").string() + ": File too large",
                         EFBIG);
    });
    for (const char* choice : {"Single", "All Selected"}) {
        SCOPED_TRACE(choice);
        choose(choice);
        finishBatch();
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Error"});
        ASSERT_FALSE(ui::AlertPanelView::visibleAlerts().empty());
        const std::string message = ui::AlertPanelView::visibleAlerts()[0]->message();
        EXPECT_NE(message.find("not enough disk space"), std::string::npos) << message;
        EXPECT_EQ(message.find(".tmp"), std::string::npos) << message;
        // A batch says how many of its photos went, none as well as some.
        EXPECT_EQ(message.starts_with("0 of 24 photos are saved to your camera roll.\n"),
                  std::string(choice) == "All Selected")
            << message;
        answer("OK");
    }
    library().setWriteCheckForTesting({});
    EXPECT_TRUE(library().fetchAssets().empty());
}

// Saved again, marked frames, all frames or the one shown, the library gets only the frames it lacks: each frame
// of the recording is there once (before, every save wrote each frame again).
TEST_F(TurboFrameSavingTest, ASaveDoneAgainSavesOnlyTheFramesTheLibraryLacks)
{
    open();
    for (int64_t number : {2, 5, 16}) {
        goTo(number);
        preview->selectUnselect();
    }
    for (int round = 0; round < 2; ++round) {
        choose("All Selected");
        finishBatch();
        EXPECT_EQ(savedIndexes(), (std::vector<int>{1, 4, 15}));
        ASSERT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
        EXPECT_EQ(alertMessage().find("there already") != std::string::npos, round == 1) << alertMessage();
        answer("OK");
    }

    preview->selectAllButtonPressed();
    choose("All Selected");
    finishBatch();
    EXPECT_EQ(savedIndexes(), upTo(frames));
    EXPECT_NE(alertMessage().find("3 of them were there already"), std::string::npos) << alertMessage();
    answer("OK");

    goTo(16);
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Already Saved"});
    answer("OK");
    EXPECT_EQ(savedIndexes(), upTo(frames));
}

// The recording's record of what it handed to the library lost (by a hand or a damaged disk), the same frames saved
// again are each in the library once: the library is asked for each frame by the frame's own source, the record is a
// cache. Before, the saver asked its record alone and gave the library every frame a second time.
TEST_F(TurboFrameSavingTest, FramesSavedAgainAfterTheirRecordIsLostAreEachInTheLibraryOnce)
{
    open();
    for (int64_t number : {2, 5, 16}) {
        goTo(number);
        preview->selectUnselect();
    }
    choose("All Selected");
    finishBatch();
    ASSERT_EQ(savedIndexes(), (std::vector<int>{1, 4, 15}));
    answer("OK");
    ASSERT_TRUE(std::filesystem::remove(TurboRecordingFiles::savedToLibraryOf(recording.moviePath)));

    choose("All Selected");
    finishBatch();
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    EXPECT_NE(alertMessage().find("3 of them were there already"), std::string::npos) << alertMessage();
    answer("OK");
    goTo(5);
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Already Saved"});
    EXPECT_EQ(savedIndexes(), (std::vector<int>{1, 4, 15}));
}

// Single pressed again, or All Selected, while the frame shown is still with the library (the library busy with
// another writer) starts no second save of it: the frame is in the library once.
TEST_F(TurboFrameSavingTest, ASaveAskedForWhileTheShownFrameIsWithTheLibraryDoesNotSaveItTwice)
{
    open();
    goTo(3);
    preview->selectUnselect();
    holdLibrary();
    choose("Single");
    choose("Single");
    choose("All Selected");
    releaseLibrary();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    ASSERT_TRUE(library().waitForChangesUnderWay(hangLimit));
    settle();
    library().setWriteCheckForTesting({});
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    EXPECT_EQ(savedIndexes(), std::vector<int>{2});
}

// A batch the library stopped part-way (as a kill would: the frame's record written, the library never holding
// it), saved again: the frames written before stay once, and the rest follow, each once.
TEST_F(TurboFrameSavingTest, ABatchCutShortAndDoneAgainSavesEachFrameOnce)
{
    open();
    preview->selectAllButtonPressed();
    library().setWriteCheckForTesting([&](const std::filesystem::path&) -> Result<void> {
        if (library().fetchAssets().size() == 5)
            return makeError("the process ends");
        return {};
    });
    choose("All Selected");
    finishBatch();
    library().setWriteCheckForTesting({});
    ASSERT_EQ(savedIndexes(), upTo(5));
    answer("OK");

    choose("All Selected");
    finishBatch();
    EXPECT_EQ(savedIndexes(), upTo(frames));
    EXPECT_NE(alertMessage().find("5 of them were there already"), std::string::npos) << alertMessage();
}

// While a join is due, the preview may show the last stretch's movie alone, whose frame 1 is frame 15 of the whole
// recording. Saved then, it names nothing of the joined movie: frame 1 of the whole recording is saved on its own.
TEST_F(TurboFrameSavingTest, AFrameSavedFromAnotherMovieAtThatPlaceDoesNotStandForThisOnesFrame)
{
    const std::filesystem::path folder = home() / "recording";
    open(TurboMovieFixture::write(folder, 10, {{.orientation = 1, .index = 1, .location = 0, .length = 10}}, {}, 14));
    goTo(2);
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    ASSERT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    answer("OK");

    std::filesystem::remove(folder / recording.moviePath.filename());
    open(TurboMovieFixture::write(folder, frames, recording.subSessionInfos));   // joined
    goTo(2);
    choose("Single");
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !alertTitles().empty(); }));
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
    EXPECT_EQ(savedIndexes(), (std::vector<int>{1, 15}));
}

// A quit lets a running batch finish before the process goes on to end (before, the batch was dropped mid-way).
TEST_F(TurboFrameSavingTest, AQuitLetsTheRunningBatchFinishFirst)
{
    open();
    preview->selectAllButtonPressed();
    choose("All Selected");
    ASSERT_TRUE(preview->saver().isSaving());
    const double now = dispatch::RunLoop::main().now();
    dispatch::RunLoop::main().useRealClock();   // a quit runs on the real clock, as the process does
    NotificationCenter::defaultCenter().post(ui::ApplicationWillTerminateNotification);
    dispatch::RunLoop::main().useManualClock(now);
    EXPECT_FALSE(preview->saver().isSaving());
    EXPECT_EQ(savedIndexes(), upTo(frames));
}

// The ring of a batch stays centred on the screen when the phone turns while the frames are saved.
TEST_F(TurboFrameSavingTest, TheSaveRingStaysCentredWhenThePhoneTurns)
{
    open();
    preview->selectAllButtonPressed();
    holdLibrary();
    choose("All Selected");
    ASSERT_TRUE(preview->saver().progressView());
    for (auto [turn, screen] : std::initializer_list<std::pair<ui::DeviceOrientation, Size>>{
             {ui::DeviceOrientation::LandscapeLeft, {852, 393}}, {ui::DeviceOrientation::Portrait, {393, 852}}}) {
        ui::EventInjector::rotateDevice(turn);
        settle();
        ASSERT_TRUE(preview->saver().isSaving());
        EXPECT_EQ(navigation->view().bounds().size, screen);
        EXPECT_EQ(preview->saver().progressView()->center(), (Point{screen.width / 2, screen.height / 2}));
    }
    releaseLibrary();
    finishBatch();
    library().setWriteCheckForTesting({});
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"Saved Successfully"});
}

TEST_F(TurboFrameSavingTest, NothingMarkedOrCancelledSavesNothing)
{
    open();
    choose("All Selected");
    EXPECT_EQ(alertTitles(), std::vector<std::string>{"No Images Selected"});
    answer("OK");
    choose("Cancel");
    EXPECT_TRUE(alertTitles().empty());
    EXPECT_FALSE(preview->saver().isSaving());
    EXPECT_TRUE(library().fetchAssets().empty());
}

}
