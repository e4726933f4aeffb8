#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/device/CaptureAuthorization.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/Composition.h"
#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/av/simulation/CaptureSystem.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageCodec.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "src/Classes/Export/ExportSynchronouslyWithProgress.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/LogCapture.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestFiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>
#include <thread>

namespace ztcapturemanagertests {

namespace {

// The recorder's messages, in order, from any thread.
class RecordingDelegate : public ZTCaptureManagerDelegate {
public:
    void captureManagerDidCaptureOneImage() override { ++frames; }
    void captureManagerDidStartMergingVideos() override { add("start merging"); }
    void captureManagerDidFinishMergingVideos() override { add("finish merging"); }
    void captureManagerDidFinishRecordingAtPath(const std::string&) override { add("finished"); }
    void captureManagerDidFailWriting(const Error& error) override { add("not written " + std::to_string(error.code)); }
    void captureManagerDidCorrectFramesCount(int64_t kept) override { keptFrames = kept; }
    void captureManagerDidLoseFrames(int64_t lost) override { lostFrames = lost; }
    void captureManagerDidLoseCameraFormat() override { add("camera format lost"); }
    void captureManagerDidRefuseSubSession(uint64_t take) override
    {
        refusedTake = take;
        add("refused");
    }

    void add(const std::string& call)
    {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex);
        return std::exchange(calls, {});
    }
    size_t finishedCount()
    {
        std::lock_guard lock(mutex);
        return size_t(std::count(calls.begin(), calls.end(), "finished"));
    }

    std::atomic<int> frames{0};
    std::atomic<int64_t> keptFrames{-1};   // the count the recorder last corrected the frames to
    std::atomic<int64_t> lostFrames{-1};   // the frames the recorder last said a failed write cost
    std::atomic<uint64_t> refusedTake{0};
    std::mutex mutex;
    std::vector<std::string> calls;
};

class ZTCaptureManagerTest : public TempHome {
protected:
    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock(100);
        makeRecorder();
    }

    void TearDown() override
    {
        settle();
        recorder.reset();
        av::CaptureSystem::instance().usePhoneModel(machineIdentifier());
        // The recorder's alerts come on the main queue: shown first, then closed, none is left for the next case.
        dispatch::RunLoop::main().drain();
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(0, false);
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }

    // A new process's recorder over the files on disk.
    void makeRecorder()
    {
        if (recorder)
            settle();
        recorder = ZTCaptureManager::create();
        recorder->setVideoDataOutput(output);
        recorder->setDelegate(delegate);
    }

    // Waits for every queued step of the recorder and the thumbnails it started.
    void settle()
    {
        std::atomic<bool> done{false};
        recorder->afterQueuedSteps([&] { done = true; });
        ASSERT_TRUE(
            dispatch::RunLoop::main().runUntil([&] { return done.load() && !recorder->isGeneratingThumbnails(); }));
    }

    void start()
    {
        recorder->startNewRecording();
        settle();
        ASSERT_TRUE(recorder->isRecording());
    }

    // Frames 0.1 s apart, so that a few make several one-second fragments.
    void deliver(int count, const std::shared_ptr<av::VideoDataOutput>& from = nullptr)
    {
        av::CaptureConnection connection(nullptr, (from ? from : output).get(), nullptr,
                                         av::VideoOrientation::Portrait);
        deliverThrough(connection, count, from);
    }

    // As deliver, through this connection (and the camera it carries), in frames of this size and duration.
    void deliverThrough(av::CaptureConnection& connection, int count,
                        const std::shared_ptr<av::VideoDataOutput>& from = nullptr, Size size = {36, 64},
                        MediaTime duration = MediaTime::invalid())
    {
        for (int i = 0; i < count; ++i) {
            waitAsACameraWould();
            auto frame = av::PixelBuffer::create(int(size.width), int(size.height), av::PixelFormat::BGRA32);
            frame->fill(uint8_t(i * 20), 100, 200, 255);
            recorder->captureOutputDidOutputSampleBuffer(
                *(from ? from : output),
                av::SampleBuffer::makeVideo(frame, MediaTime::make(m_nextFrame++, 10), duration), connection);
            if (!from)
                m_writingInput = recorder->writerVideoInput();
        }
    }

    // A camera delivers its next frame a frame's time later, when a writer coding several frames at once has
    // room again; an input the test finished stays not ready.
    void waitAsACameraWould()
    {
        auto input = recorder->writerVideoInput();
        // A writer that has failed is never ready again: the camera goes on delivering.
        if (input && input == m_writingInput && input != m_finishedInput) {
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
                [&] { return input->isReadyForMoreMediaData() || !input->isCodingPictures(); }));
        }
    }

    // Frames until the first fragment is on disk, then more with the disk full just past it, until the writer
    // has met the full disk; `whileFull` runs before the disk has room again. Answers the frames delivered.
    int deliverUntilTheDiskFills(const std::function<void()>& whileFull = {})
    {
        deliver(12);
        int delivered = 12;
        for (; delivered < 60 && std::filesystem::file_size(recorder->filePath()) == 0; ++delivered)
            deliver(1);
        waitForCoding();
        const auto onDisk = std::filesystem::file_size(recorder->filePath());
        EXPECT_GT(onDisk, 0u);
        const FileSizeLimit full(onDisk + 16);
        deliver(30);
        waitForCoding();   // the writer has met the full disk
        deliver(1);
        if (whileFull)
            whileFull();
        return delivered + 31;
    }

    void finishInput()
    {
        m_finishedInput = recorder->writerVideoInput();
        m_finishedInput->markAsFinished();
    }

    // Stops and waits for the end of the sub-session (both finishing messages, or the failed join).
    void stop()
    {
        const size_t finished = delegate->finishedCount();
        recorder->stopRecording();
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
            [&] { return delegate->finishedCount() > finished || recorder->isLastExportFailed(); }));
        settle();
    }

    void record(int frames)
    {
        start();
        deliver(frames);
        stop();
    }

    int64_t framesIn(const std::filesystem::path& movie)
    {
        Result<int64_t> frames = av::countVideoFrames(movie);
        return frames ? *frames : -1;
    }

    // Makes the next join fail by hiding the previous movie's frames; gives them back.
    void breakPreviousMovie()
    {
        std::filesystem::rename(recorder->lastFilePath(), home() / "kept.mov");
        ASSERT_TRUE(files::writeAtomically(recorder->lastFilePath(), std::vector<uint8_t>{'n', 'o', 'p', 'e'}).ok());
    }
    void repairPreviousMovie() { std::filesystem::rename(home() / "kept.mov", recorder->lastFilePath()); }

    bool alertShown(const std::string& title)
    {
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            if (alert->title() == title)
                return true;
        return false;
    }

    // The pictures handed to the writer are coded and written.
    void waitForCoding()
    {
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return !m_writingInput->isCodingPictures(); }));
    }

    // The simulated phone, its cameras allowed.
    static void usePhone(const std::string& machine)
    {
        av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
        av::CaptureSystem::instance().usePhoneModel(machine);
    }

    // A portrait connection of this output to the phone's camera of this type and side, or none.
    std::unique_ptr<av::CaptureConnection> connectionOf(av::DeviceType type, av::DevicePosition position)
    {
        auto device = av::CaptureDevice::defaultDevice(type, av::MediaType::Video, position);
        EXPECT_TRUE(device);
        auto input = av::CaptureDeviceInput::deviceInputWithDevice(device);
        EXPECT_TRUE(input.ok());
        if (!input)
            return nullptr;
        m_inputs.push_back(*input);
        return std::make_unique<av::CaptureConnection>(
            std::make_shared<av::CaptureInputPort>(**input, av::MediaType::Video), output.get(), nullptr,
            av::VideoOrientation::Portrait);
    }

    // Frames of the format the connection's camera gives now.
    void deliverOfItsCamera(av::CaptureConnection& connection, int count)
    {
        const auto format = TurboFrameFormat::ofCamera(*connection.inputPorts().front()->device());
        ASSERT_TRUE(format);
        deliverThrough(connection, count, nullptr, {double(format->size.width), double(format->size.height)},
                       format->duration);
    }

    std::shared_ptr<av::VideoDataOutput> output = av::VideoDataOutput::create();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<ZTCaptureManager> recorder;

private:
    std::vector<std::shared_ptr<av::CaptureDeviceInput>> m_inputs;
    int64_t m_nextFrame = 1000;
    std::shared_ptr<av::AssetWriterInput> m_writingInput;
    std::shared_ptr<av::AssetWriterInput> m_finishedInput;
};

using Records = std::vector<ZTSubSessionInfo>;

}

TEST_F(ZTCaptureManagerTest, TheFirstFrameStartsTheMovieAndOnlyAppendedFramesCount)
{
    start();
    EXPECT_FALSE(std::filesystem::exists(recorder->filePath()));

    deliver(3, av::VideoDataOutput::create());   // another output's frames are never recorded
    EXPECT_EQ(recorder->framesCount(), 0);
    deliver(5);
    EXPECT_EQ(recorder->framesCount(), 5);
    EXPECT_EQ(delegate->frames.load(), 5);

    // An input that is not ready drops the frame: not written, but counted as dropped, as are the frames the
    // output dropped as late (of this output only).
    EXPECT_EQ(recorder->droppedFramesCount(), 0);
    finishInput();
    deliver(2);
    EXPECT_EQ(recorder->framesCount(), 5);
    EXPECT_EQ(recorder->droppedFramesCount(), 2);
    {
        av::CaptureConnection connection(nullptr, output.get(), nullptr, av::VideoOrientation::Portrait);
        for (auto reason : {av::DroppedFrameReason::FrameWasLate, av::DroppedFrameReason::OutOfBuffers,
                            av::DroppedFrameReason::Discontinuity, av::DroppedFrameReason::Discontinuity}) {
            const auto dropped = av::SampleBuffer::makeVideo(nullptr, MediaTime::make(1, 10));
            dropped->setDroppedFrameReason(reason);
            recorder->captureOutputDidDropSampleBuffer(*output, dropped, connection);
            recorder->captureOutputDidDropSampleBuffer(*av::VideoDataOutput::create(), dropped, connection);
        }
    }
    EXPECT_EQ(recorder->droppedFramesCount(), 6);
    EXPECT_EQ(recorder->droppedFrames().description(),
              "1 late, 1 out of buffers, 2 not read out, 2 refused by the writer, 0 not written, 0 of the other "
              "camera, 0 of another format");

    stop();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"start merging", "finish merging", "finished"}));
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 5}}));
    EXPECT_EQ(subsessionlist::read(recorder->subSessionListPath(), 5), (Records{{1, 0, 0, 5}}));
    EXPECT_EQ(UserDefaults::standardUserDefaults().integerForKey(keys::lastRecordingFramesCount), 5);
    EXPECT_EQ(framesIn(recorder->filePath()), 5);
    EXPECT_TRUE(recorder->shouldResumeExistingRecording());
    EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));

    // Eight thumbnails, each 150 pixels high.
    for (int i = 0; i < 8; ++i) {
        auto data = files::readFile(recorder->thumbsFolderPath() / (std::to_string(i) + ".jpg"), kTestFileBytes);
        ASSERT_TRUE(data.ok()) << i;
        auto image = imagecodec::decode(*data);
        ASSERT_TRUE(image.ok()) << i;
        EXPECT_EQ(image->bitmap.height, 150) << i;
    }
}

TEST_F(ZTCaptureManagerTest, AStopBeforeTheFirstFrameLeavesTheRecordingAsItWas)
{
    record(4);
    delegate->take();

    // Stopped before the start has even set up its writer, and stopped with the writer waiting for a frame.
    for (bool waitForWriter : {false, true}) {
        SCOPED_TRACE(waitForWriter ? "writer ready" : "start still queued");
        if (waitForWriter)
            start();
        else
            recorder->startNewRecording();
        stop();
        EXPECT_EQ(delegate->take(), (std::vector<std::string>{"finish merging", "finished"}));
        EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 4}}));
        EXPECT_EQ(recorder->framesCount(), 4);
        EXPECT_EQ(framesIn(recorder->filePath()), 4);
        EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));
    }

    // The next sub-session still continues the recording with index 1.
    record(2);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 4}, {1, 1, 4, 2}}));
}

TEST_F(ZTCaptureManagerTest, AStartRightAfterAStopWaitsUntilTheStoppedMovieIsFinished)
{
    // The shutter pressed again at once, on a new recording and on a continued one.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "new recording" : "continued recording");
        start();
        deliver(5);
        recorder->stopRecording();
        EXPECT_TRUE(recorder->isFinishingRecording());
        recorder->startNewRecording();
        settle();
        ASSERT_TRUE(recorder->isRecording());
        // The stopped movie's thumbnails were made before the new sub-session took its place.
        for (int i = 0; i < 8; ++i)
            EXPECT_TRUE(std::filesystem::exists(recorder->thumbsFolderPath() / (std::to_string(i) + ".jpg"))) << i;
        deliver(3);
        stop();
        EXPECT_FALSE(recorder->isFinishingRecording());
        EXPECT_FALSE(recorder->isLastExportFailed());
        EXPECT_EQ(framesIn(recorder->filePath()), 8 * (round + 1));
    }
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 5}, {1, 1, 5, 3}, {1, 2, 8, 5}, {1, 3, 13, 3}}));
}

TEST_F(ZTCaptureManagerTest, AWriterThatCannotStartTakesNoFrame)
{
    start();
    // The movie's folder has gone, so the writer cannot create its file.
    std::filesystem::remove_all(paths::documents());
    deliver(3);
    EXPECT_EQ(recorder->framesCount(), 0);
    EXPECT_EQ(delegate->frames.load(), 0);
    EXPECT_FALSE(recorder->isRecording());
    settle();
    EXPECT_TRUE(recorder->getSubSessionsInfos().empty());
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return alertShown("Error"); }));
    // The take is refused, so that its run ends; the refusal names it until the run's stop.
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"refused", "finish merging", "finished"}));
    EXPECT_TRUE(recorder->isTakeAsked(delegate->refusedTake));
    recorder->stopRecording();
    EXPECT_FALSE(recorder->isTakeAsked(delegate->refusedTake));
}

// A disk that fills up while a sub-session records: the owner hears it at once, with the system's reason, and the
// recording stays as it was before the sub-session, its count too.
TEST_F(ZTCaptureManagerTest, AMovieThatCannotBeWrittenIsReportedOnceAndTheRecordingStaysAsItWas)
{
    record(3);
    delegate->take();
    start();
    {
        const FileSizeLimit full(1);
        deliver(40);
        stop();
    }
    const std::vector<std::string> told = delegate->take();
    EXPECT_EQ(std::count(told.begin(), told.end(), "not written " + std::to_string(EFBIG)), 1);
    EXPECT_EQ(delegate->keptFrames.load(), 3);
    EXPECT_EQ(recorder->framesCount(), 3);
    EXPECT_EQ(framesIn(recorder->filePath()), 3);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}}));
}

// The disk fills once a fragment is on it: the owner hears it with the next frame the writer refuses, while the
// sub-session still records, and the frames written before are kept as the sub-session and joined on. Every frame
// the camera delivered is either kept or lost to the failure, and the owner hears the count lost, which the
// recorder's own count of dropped frames agrees with (before, that count left out the frames cut off with the
// movie's last fragment, and the owner counted one refused frame however many were).
TEST_F(ZTCaptureManagerTest, ADiskThatFillsMidRecordingKeepsTheFramesWrittenBefore)
{
    record(3);
    delegate->take();
    start();
    const int delivered = deliverUntilTheDiskFills([&] {
        EXPECT_EQ(delegate->take(), std::vector<std::string>{"not written " + std::to_string(EFBIG)});
        EXPECT_TRUE(recorder->isRecording());   // the owner stops it
    });
    stop();
    const int64_t kept = recorder->framesCount() - 3;
    EXPECT_GE(kept, 10);   // at least the first whole fragment
    EXPECT_LT(kept, delivered - 10);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, uint64_t(kept)}}));
    EXPECT_EQ(framesIn(recorder->filePath()), 3 + kept);
    EXPECT_EQ(delegate->keptFrames.load(), 3 + kept);   // the screen counts what the movie holds
    EXPECT_EQ(delegate->lostFrames.load(), delivered - kept);
    EXPECT_EQ(recorder->droppedFrames().total(), delivered - kept) << recorder->droppedFrames().description();
    EXPECT_EQ(recorder->droppedFrames().notWritten, delivered - kept);
    EXPECT_FALSE(recorder->isLastExportFailed());
    EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));
}

// The disk is still full when the kept frames are joined on: the join fails for the cause already told, and
// is kept for the retry without a second alert.
TEST_F(ZTCaptureManagerTest, ADiskTooFullToJoinTheKeptFramesIsToldOnce)
{
    record(3);
    delegate->take();
    start();
    deliver(12);
    for (int delivered = 12; delivered < 60 && std::filesystem::file_size(recorder->filePath()) == 0; ++delivered)
        deliver(1);
    waitForCoding();
    {
        const FileSizeLimit full(std::filesystem::file_size(recorder->filePath()) + 16);
        deliver(30);
        waitForCoding();
        deliver(1);
        stop();
    }
    EXPECT_TRUE(recorder->isLastExportFailed());
    EXPECT_EQ(delegate->take(),
              (std::vector<std::string>{"not written " + std::to_string(EFBIG), "start merging", "finish merging"}));
    dispatch::RunLoop::main().drain();
    EXPECT_FALSE(alertShown("Error"));
    EXPECT_EQ(delegate->keptFrames.load(), recorder->framesCount());

    // Asked for again, a failing join says so.
    const FileSizeLimit stillFull(1);
    recorder->retryLastSubSessionExport();
    settle();
    dispatch::RunLoop::main().drain();
    EXPECT_TRUE(alertShown("Error"));
}

// The top-level boxes of a QuickTime file, in order; "<cut>" last when the file ends inside a box.
std::vector<std::string> topLevelBoxes(const std::filesystem::path& movie)
{
    const plist::Data bytes = files::readFile(movie, kTestFileBytes).valueOr({});
    std::vector<std::string> boxes;
    auto be = [&](size_t at, int count) {
        uint64_t value = 0;
        for (int i = 0; i < count; ++i)
            value = value << 8 | bytes[at + size_t(i)];
        return value;
    };
    size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 8) {
            boxes.push_back("<cut>");
            break;
        }
        uint64_t size = be(at, 4);
        if (size == 1 && bytes.size() - at >= 16)
            size = be(at + 8, 8);
        else if (size == 0)
            size = bytes.size() - at;
        boxes.emplace_back(reinterpret_cast<const char*>(&bytes[at + 4]), 4);
        if (size < 8 || size > bytes.size() - at) {
            boxes.back() += "<cut>";
            break;
        }
        at += size;
    }
    return boxes;
}

// A first sub-session whose disk fills mid-recording: the movie kept ends exactly where its last whole fragment
// ends, nothing of the fragment the disk refused after it, and holds the frames the recording counts.
TEST_F(ZTCaptureManagerTest, AMovieKeptAfterAFailedWriteEndsAtItsLastWholeFragment)
{
    start();
    deliverUntilTheDiskFills();
    stop();
    const std::vector<std::string> boxes = topLevelBoxes(recorder->filePath());
    ASSERT_GE(boxes.size(), 4u);
    EXPECT_EQ(boxes.back(), "mdat") << testing::PrintToString(boxes);
    EXPECT_EQ(boxes[boxes.size() - 2], "moof");
    EXPECT_GT(recorder->framesCount(), 0);
    EXPECT_EQ(framesIn(recorder->filePath()), recorder->framesCount());
}

TEST_F(ZTCaptureManagerTest, LaterSubSessionsAreJoinedAfterTheEarlierOnes)
{
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::LandscapeRight);
    record(3);
    ui::Application::shared().setStatusBarOrientation(ui::InterfaceOrientation::Portrait);
    delegate->take();
    start();
    // The recording so far is set aside while the new stretch is written alone.
    EXPECT_EQ(framesIn(recorder->lastFilePath()), 3);
    deliver(4);
    stop();
    EXPECT_EQ(delegate->take(), (std::vector<std::string>{"start merging", "finish merging", "finished"}));
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{3, 0, 0, 3}, {1, 1, 3, 4}}));
    EXPECT_EQ(framesIn(recorder->filePath()), 7);
    EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));
    EXPECT_FALSE(recorder->isLastExportFailed());

    // Forgetting the recording: the next run begins a new one.
    recorder->deleteCurrentSessionData();
    settle();
    EXPECT_EQ(recorder->framesCount(), 0);
    EXPECT_FALSE(std::filesystem::exists(recorder->filePath()));
    EXPECT_FALSE(std::filesystem::exists(recorder->subSessionListPath()));
    EXPECT_TRUE(std::filesystem::is_directory(recorder->thumbsFolderPath()));
    EXPECT_TRUE(std::filesystem::is_empty(recorder->thumbsFolderPath()));
    record(2);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 2}}));
    EXPECT_EQ(framesIn(recorder->filePath()), 2);
}

TEST_F(ZTCaptureManagerTest, AFailedJoinIsKeptAcrossARestartAndRetriedWithoutASecondRecord)
{
    record(3);
    start();
    deliver(4);
    breakPreviousMovie();
    stop();
    EXPECT_TRUE(recorder->isLastExportFailed());
    EXPECT_FALSE(recorder->isFinishingRecording());   // the review may ask to process it again
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return alertShown("Error"); }));
    // The merge ends without the finishing message: the activity it showed stops, the recording is not complete.
    EXPECT_EQ(
        delegate->take(),
        (std::vector<std::string>{"start merging", "finish merging", "finished", "start merging", "finish merging"}));
    repairPreviousMovie();

    // A new process sees the un-joined pair and the whole count.
    makeRecorder();
    EXPECT_TRUE(recorder->isLastExportFailed());
    EXPECT_TRUE(recorder->shouldResumeExistingRecording());
    EXPECT_EQ(recorder->framesCount(), 7);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, 4}}));

    // The retry runs off the main thread and only joins.
    recorder->retryLastSubSessionExport();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return delegate->finishedCount() == 1; }));
    settle();
    EXPECT_FALSE(recorder->isLastExportFailed());
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, 4}}));
    EXPECT_EQ(framesIn(recorder->filePath()), 7);
    EXPECT_FALSE(std::filesystem::exists(recorder->lastFilePath()));

    // Indices go on from the list after the restart.
    record(1);
    ASSERT_FALSE(recorder->getSubSessionsInfos().empty());
    EXPECT_EQ(recorder->getSubSessionsInfos().back(), (ZTSubSessionInfo{1, 2, 7, 1}));
    EXPECT_EQ(framesIn(recorder->filePath()), 8);
}

TEST_F(ZTCaptureManagerTest, ANewSubSessionJoinsAFailedJoinFirstSoNoFrameIsLost)
{
    record(3);
    start();
    deliver(4);
    breakPreviousMovie();
    stop();
    ASSERT_TRUE(recorder->isLastExportFailed());
    repairPreviousMovie();

    record(5);
    EXPECT_FALSE(recorder->isLastExportFailed());
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, 4}, {1, 2, 7, 5}}));
    EXPECT_EQ(framesIn(recorder->filePath()), 12);

    // While the earlier frames still cannot be joined, no new sub-session replaces them.
    start();
    deliver(2);
    breakPreviousMovie();
    stop();
    ASSERT_TRUE(recorder->isLastExportFailed());
    delegate->take();
    recorder->startNewRecording();
    settle();
    EXPECT_FALSE(recorder->isRecording());
    // Refused, so that the run that asked for it ends.
    const std::vector<std::string> told = delegate->take();
    EXPECT_EQ(std::count(told.begin(), told.end(), "refused"), 1);
    EXPECT_TRUE(recorder->isTakeAsked(delegate->refusedTake));
    repairPreviousMovie();
    EXPECT_EQ(framesIn(recorder->lastFilePath()), 12);
    EXPECT_EQ(framesIn(recorder->filePath()), 2);
}

TEST_F(ZTCaptureManagerTest, AProcessThatEndsMidRecordingKeepsItsFramesUpToTheLastFragment)
{
    record(3);
    start();
    deliver(25);   // 2.5 s of frames: two whole fragments and a part
    // Frames are coded behind the camera and reach the file as later ones come: the process ends once the first
    // fragment is on disk.
    int delivered = 25;
    for (; delivered < 60 && std::filesystem::file_size(recorder->filePath()) == 0; ++delivered)
        deliver(1);
    // The process ends: the writer is dropped unfinished, and nothing else runs (the pictures being coded are
    // let finish first, so that nothing reaches the file after it is read again).
    waitForCoding();
    recorder.reset();
    EXPECT_TRUE(std::filesystem::exists(paths::documents() / "HighResRecordedFile_Previous.mov"));

    recorder = ZTCaptureManager::create();
    recorder->setDelegate(delegate);
    // At least the first whole fragment; how many more depends on how far the encoder had got.
    const int64_t kept = recorder->framesCount() - 3;
    EXPECT_GE(kept, 10);
    EXPECT_LE(kept, delivered);
    EXPECT_EQ(framesIn(recorder->filePath()), kept);
    EXPECT_TRUE(recorder->isLastExportFailed());   // the pair still waits for its join
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, uint64_t(kept)}}));

    recorder->retryLastSubSessionExport();
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return delegate->finishedCount() == 1; }));
    settle();
    EXPECT_EQ(framesIn(recorder->filePath()), 3 + kept);
}

// A take killed in its first second, before its first fragment reached the disk, leaves its movie empty: the next
// start removes it, says so once, and picks up the recording before it (before, every start kept the empty movie,
// whose join with the recording failed for good, so no later take could be added).
TEST_F(ZTCaptureManagerTest, AnEmptyMovieLeftByATakeCutShortIsRemovedAndSaidOnce)
{
    const TurboRecordingFiles files = TurboRecordingFiles::inHome();
    record(3);
    start();   // the recording moved aside, the new take's movie not yet on disk
    recorder.reset();
    ASSERT_TRUE(files::writeAtomically(files.current, std::vector<uint8_t>{}).ok());
    ASSERT_EQ(framesIn(files.previous), 3);

    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        LogCapture log;
        makeRecorder();
        EXPECT_EQ(log.containsPart("which holds no frame"), start == 1);
        EXPECT_EQ(recorder->framesCount(), 3);
        EXPECT_FALSE(recorder->isLastExportFailed());
        EXPECT_EQ(framesIn(files.current), 3);
        EXPECT_FALSE(std::filesystem::exists(files.previous));
    }
    record(2);
    EXPECT_EQ(framesIn(files.current), 5);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, 2}}));

    // The first take of a recording cut short so: nothing is left of it, its record of saved frames included.
    recorder->deleteCurrentSessionData();
    settle();
    start();
    recorder.reset();
    ASSERT_TRUE(files::writeAtomically(files.current, std::vector<uint8_t>{}).ok());
    ASSERT_TRUE(files::writeAtomically(files.savedToLibrary, std::vector<uint8_t>{'x'}).ok());
    makeRecorder();
    EXPECT_FALSE(recorder->shouldResumeExistingRecording());
    EXPECT_FALSE(std::filesystem::exists(files.current));
    EXPECT_FALSE(std::filesystem::exists(files.savedToLibrary));
}

// A take being recorded holds no frame until its first fragment reaches the disk: a start meanwhile (a second copy of
// the application on a home whose lock cannot be had) leaves the movie to its writer, whose take ends whole.
TEST_F(ZTCaptureManagerTest, AMovieBeingRecordedIsLeftToItsWriterByAStartMeanwhile)
{
    const TurboRecordingFiles files = TurboRecordingFiles::inHome();
    start();
    deliver(2);
    settle();
    ASSERT_TRUE(std::filesystem::exists(files.current));
    ASSERT_LE(framesIn(files.current), 0);
    {
        LogCapture log;
        const std::shared_ptr<ZTCaptureManager> another = ZTCaptureManager::create();
        EXPECT_FALSE(log.containsPart("which holds no frame"));
        EXPECT_TRUE(std::filesystem::exists(files.current));
    }
    deliver(3);
    stop();
    EXPECT_EQ(framesIn(files.current), 5);
}

// What the photo library was handed of a recording is recorded as long as the recording lives: it goes when the
// recording is erased, and when a new recording starts; a take added to the recording keeps it.
TEST_F(ZTCaptureManagerTest, TheRecordOfFramesSavedToTheLibraryGoesWithTheRecording)
{
    const std::filesystem::path saved = TurboRecordingFiles::inHome().savedToLibrary;
    auto savedOnce = [&] { ASSERT_TRUE(files::writeAtomically(saved, std::vector<uint8_t>{'x'}).ok()); };
    record(3);
    savedOnce();
    record(2);
    EXPECT_TRUE(std::filesystem::exists(saved));
    recorder->deleteCurrentSessionData();
    settle();
    EXPECT_FALSE(std::filesystem::exists(saved));

    savedOnce();   // left by a process that ended before it was removed
    record(2);
    EXPECT_FALSE(std::filesystem::exists(saved));
}

TEST_F(ZTCaptureManagerTest, AHostileOrMalformedListReadsAsNoList)
{
    const auto file = home() / "list";
    const Records good{{1, 0, 0, 3}, {4, 1, 3, 4}};
    ASSERT_TRUE(subsessionlist::write(good, file).ok());
    EXPECT_EQ(subsessionlist::read(file, 7), good);

    auto object = [](std::string className, ArchiveValue::Dict fields) {
        auto o = std::make_shared<ArchiveObject>();
        o->className = std::move(className);
        for (auto& [key, value] : fields)
            o->fields[key] = value;
        return ArchiveValue(o);
    };
    const ArchiveValue valid =
        object("ZTSubSessionInfo", {{"Index", 0}, {"Orientation", 1}, {"Range", ArchiveRange{0, 3}}});
    struct Case {
        const char* name;
        ArchiveValue root;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"a foreign class", ArchiveValue::Array{valid, object("NSURL", {{"NS.relative", "file:///etc/passwd"}})}},
             {"a dictionary as root", ArchiveValue::Dict{{"a", valid}}},
             {"a range past the frame count",
              ArchiveValue::Array{
                  object("ZTSubSessionInfo", {{"Index", 0}, {"Orientation", 1}, {"Range", ArchiveRange{5, 3}}})}},
             {"no range", ArchiveValue::Array{object("ZTSubSessionInfo", {{"Index", 0}, {"Orientation", 1}})}},
             {"a string as index",
              ArchiveValue::Array{
                  object("ZTSubSessionInfo", {{"Index", "0"}, {"Orientation", 1}, {"Range", ArchiveRange{0, 3}}})}},
             {"an empty list", ArchiveValue::Array{}},
         }) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(KeyedArchiver::archiveRootObject(c.root, file).ok());
        EXPECT_EQ(subsessionlist::read(file, 7), std::nullopt);
    }
    for (std::vector<uint8_t> bytes :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'b', 'p', 'l', 'i', 's', 't', '0', '0', 0xff}}) {
        ASSERT_TRUE(files::writeAtomically(file, bytes).ok());
        EXPECT_EQ(subsessionlist::read(file, 7), std::nullopt);
    }

    // A recording whose list is refused opens with no list.
    record(2);
    ASSERT_TRUE(files::writeAtomically(recorder->subSessionListPath(), std::vector<uint8_t>{1, 2, 3}).ok());
    makeRecorder();
    EXPECT_TRUE(recorder->shouldResumeExistingRecording());
    EXPECT_EQ(recorder->framesCount(), 2);
    EXPECT_TRUE(recorder->getSubSessionsInfos().empty());
}

// A sub-session's movie holds only frames of the camera side its first frame came from, whatever path brings the
// other side's under it (a camera switched during the recording): those are left out and counted apart, and the
// recording goes on, taking its side's frames again once they come back. Another lens of the same side is still its
// camera.
TEST_F(ZTCaptureManagerTest, ASubSessionsMovieTakesOnlyTheCameraSideItBeganWith)
{
    usePhone("iPhone16,1");
    const auto back = connectionOf(av::DeviceType::BuiltInWideAngleCamera, av::DevicePosition::Back);
    const auto ultraWide = connectionOf(av::DeviceType::BuiltInUltraWideCamera, av::DevicePosition::Back);
    const auto front = connectionOf(av::DeviceType::BuiltInWideAngleCamera, av::DevicePosition::Front);
    ASSERT_TRUE(back && ultraWide && front);

    start();
    deliverThrough(*back, 5);
    deliverThrough(*front, 4);
    deliverThrough(*ultraWide, 2);
    deliverThrough(*back, 1);
    // The output's drops count for the recording's camera only.
    const auto dropped = av::SampleBuffer::makeVideo(nullptr, MediaTime::make(1, 10));
    dropped->setDroppedFrameReason(av::DroppedFrameReason::FrameWasLate);
    recorder->captureOutputDidDropSampleBuffer(*output, dropped, *front);
    recorder->captureOutputDidDropSampleBuffer(*output, dropped, *back);
    EXPECT_EQ(recorder->droppedFrames().otherCamera, 4);
    EXPECT_EQ(recorder->droppedFramesCount(), 1);
    stop();

    EXPECT_EQ(recorder->framesCount(), 8);
    EXPECT_EQ(delegate->frames.load(), 8);
    EXPECT_EQ(framesIn(recorder->filePath()), 8);
    EXPECT_EQ(recorder->getSubSessionsInfos().back().length, 8u);

    // The next sub-session begins with whichever camera its first frame comes from.
    start();
    deliverThrough(*front, 2);
    deliverThrough(*back, 1);
    EXPECT_EQ(recorder->droppedFrames().otherCamera, 1);
    stop();
    EXPECT_EQ(recorder->framesCount(), 10);
}

// A sub-session writes only frames of the format its camera was set up for (1280 x 720 at 240 a second, turned
// portrait), never squeezing another into its movie: frames still on their way from before the set-up are left out,
// and so are those of another size or rate once another user of the camera sets its own format, which is told once
// so that the run ends.
TEST_F(ZTCaptureManagerTest, ASubSessionWritesOnlyFramesOfTheFormatItsCameraWasSetUpFor)
{
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::CaptureSystem::instance().usePhoneModel("iPhone16,1");
    auto camera = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    ASSERT_TRUE(camera);
    auto input = av::CaptureDeviceInput::deviceInputWithDevice(camera);
    ASSERT_TRUE(input.ok());
    av::CaptureConnection connection(std::make_shared<av::CaptureInputPort>(**input, av::MediaType::Video),
                                     output.get(), nullptr, av::VideoOrientation::Portrait);
    const auto photoFormat = camera->activeFormat();
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(camera);
    const Size turbo{720, 1280};
    const MediaTime fast = MediaTime::make(1, 240), slow = MediaTime::make(1, 30);
    start();
    deliverThrough(connection, 2, nullptr, {1512, 2016}, slow);   // from before the set-up
    deliverThrough(connection, 1, nullptr, turbo, slow);          // the size, not the rate
    deliverThrough(connection, 1, nullptr, {1280, 720}, fast);    // not turned
    deliverThrough(connection, 3, nullptr, turbo, fast);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});

    // Another user's format: told once, however many of its frames come.
    {
        auto configuration = av::DeviceConfiguration::lock(*camera);
        ASSERT_TRUE(configuration.ok());
        camera->setActiveFormat(photoFormat);
    }
    deliverThrough(connection, 2, nullptr, {1512, 2016}, slow);
    deliverThrough(connection, 1, nullptr, turbo, fast);   // of its format, still on its way: written
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(camera);
    deliverThrough(connection, 2, nullptr, turbo, fast);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{"camera format lost"});
    // Those before its first frame leave no hole in its movie; the others are dropped frames.
    EXPECT_EQ(recorder->droppedFrames().otherFormat, 2);
    EXPECT_EQ(recorder->droppedFramesCount(), 2);
    stop();
    EXPECT_EQ(recorder->framesCount(), 6);
    EXPECT_EQ(framesIn(recorder->filePath()), 6);
}

// A lens stepped to while a sub-session records, whose format has another size and rate (the iPad Pro's ultra-wide
// camera has none of 1280 x 720 at 240 a second), goes on into the same movie: its frames, at their own rate, fill
// the movie's size, and the frames of the lens before still on their way are left out as a hole, none of them taken
// for the camera changed under the recording; its pace is told at the lens's rate.
TEST_F(ZTCaptureManagerTest, ALensSteppedToGoesOnIntoTheSameMovieInItsOwnFormat)
{
    usePhone("iPad13,4");
    const auto wide = connectionOf(av::DeviceType::BuiltInWideAngleCamera, av::DevicePosition::Back);
    const auto ultraWide = connectionOf(av::DeviceType::BuiltInUltraWideCamera, av::DevicePosition::Back);
    ASSERT_TRUE(wide && ultraWide);
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(wide->inputPorts().front()->device());
    start();
    deliverOfItsCamera(*wide, 3);
    const auto wideFormat = TurboFrameFormat::ofCamera(*wide->inputPorts().front()->device());

    recorder->continueSubSessionOnCamera(ultraWide->inputPorts().front()->device());
    EXPECT_EQ(recorder->selectedFps(), 30);
    deliverThrough(*wide, 2, nullptr, {720, 1280}, wideFormat->duration);
    deliverOfItsCamera(*ultraWide, 4);
    EXPECT_EQ(delegate->take(), std::vector<std::string>{});
    EXPECT_EQ(recorder->droppedFrames().otherFormat, 2);
    EXPECT_EQ(recorder->droppedFramesCount(), 2);
    // Its pace is the lens's, from the step on.
    const ZTCaptureManager::Pace pace = recorder->paceAtCurrentRate();
    EXPECT_EQ(pace.fps, 30);
    EXPECT_EQ(pace.written, 4);
    EXPECT_EQ(pace.dropped, 2);
    stop();
    EXPECT_EQ(recorder->framesCount(), 7);
    EXPECT_EQ(framesIn(recorder->filePath()), 7);
    const auto tracks = av::Asset::create(recorder->filePath())->tracksWithMediaType(av::MediaType::Video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.front()->naturalSize(), (Size{720, 1280}));
}

// A recording continued after the resolution setting changed keeps its size, whatever the setting's: the takes join
// into one movie (one of another size would never join, and no later take could be added).
TEST_F(ZTCaptureManagerTest, ATakeContinuingARecordingHasTheRecordingsSize)
{
    record(3);
    UserDefaults::standardUserDefaults().setInteger(1, keys::resolutionScale);   // 1920 x 1080, not 1280 x 720
    record(2);
    EXPECT_FALSE(recorder->isLastExportFailed());
    EXPECT_EQ(framesIn(recorder->filePath()), 5);
    const auto tracks = av::Asset::create(recorder->filePath())->tracksWithMediaType(av::MediaType::Video);
    ASSERT_EQ(tracks.size(), 1u);
    EXPECT_EQ(tracks.front()->naturalSize(), (Size{720, 1280}));

    // A new recording has the setting's size.
    recorder->deleteCurrentSessionData();
    record(1);
    EXPECT_EQ(av::Asset::create(recorder->filePath())->tracksWithMediaType(av::MediaType::Video).front()->naturalSize(),
              (Size{1080, 1920}));
}

// A sub-session writes no frame past the count its run allows nor past the photo limit over the whole recording,
// whatever the camera delivers before the run's stop reaches the recorder.
TEST_F(ZTCaptureManagerTest, ASubSessionWritesNoFramePastItsCountOrTheRecordingsLimit)
{
    recorder->startNewRecording({.inTake = 3});
    settle();
    deliver(6);
    stop();
    EXPECT_EQ(recorder->framesCount(), 3);
    EXPECT_EQ(delegate->frames.load(), 3);

    recorder->startNewRecording({.inTake = 10, .inRecording = 5});
    settle();
    deliver(6);
    stop();
    EXPECT_EQ(recorder->framesCount(), 5);
    EXPECT_EQ(framesIn(recorder->filePath()), 5);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 3}, {1, 1, 3, 2}}));
}

// A start while a sub-session records (a run begun again over its own recording) finishes that one first: its movie
// keeps every frame, and the new sub-session is joined after it.
TEST_F(ZTCaptureManagerTest, AStartOverASubSessionThatRecordsFinishesItAndContinuesTheRecording)
{
    start();
    deliver(4);
    start();
    deliver(3);
    stop();
    EXPECT_EQ(recorder->framesCount(), 7);
    EXPECT_EQ(framesIn(recorder->filePath()), 7);
    EXPECT_EQ(recorder->getSubSessionsInfos(), (Records{{1, 0, 0, 4}, {1, 1, 4, 3}}));
}

TEST_F(ZTCaptureManagerTest, TheCameraGetsTheFormatAndFrameDurationOnlyWhenItCanBeLocked)
{
    av::CaptureSystem::instance().usePhoneModel("iPhone16,1");
    auto device = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    ASSERT_TRUE(device);
    const auto before = device->activeFormat();
    device->simulateLockFailure(makeError("busy"));
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
    EXPECT_EQ(device->activeFormat(), before);

    device->simulateLockFailure(std::nullopt);
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
    EXPECT_EQ(device->activeFormat()->dimensions().width, 1280);
    EXPECT_EQ(device->activeVideoMinFrameDuration(), MediaTime::make(1, 240));
    EXPECT_EQ(device->activeVideoMaxFrameDuration(), MediaTime::make(1, 240));
    EXPECT_EQ(recorder->selectedFps(), 240);
    EXPECT_EQ(recorder->currentFps(), 240);
}

TEST_F(ZTCaptureManagerTest, NotchedScreensAndTheLastRecordingsFrameCountAreReadAsStored)
{
    const char* kept = std::getenv("ZENTRIX_MACHINE");
    const std::string before = kept ? kept : "";
    // Class 31 is the last phone with a home button, 32 the iPhone X, 58 the newest.
    for (auto [machine, notched] :
         {std::pair{"iPhone10,2", false}, {"iPhone10,3", true}, {"iPhone17,2", true}, {"iPad8,1", false}}) {
        setenv("ZENTRIX_MACHINE", machine, 1);
        EXPECT_EQ(ZTCaptureManager::isOfIPhoneXScreenDeviceType(), notched) << machine;
    }
    if (kept)
        setenv("ZENTRIX_MACHINE", before.c_str(), 1);
    else
        unsetenv("ZENTRIX_MACHINE");

    EXPECT_EQ(ZTCaptureManager::lastRecordingFramesCount(), 0);
    UserDefaults::standardUserDefaults().setInteger(1234, keys::lastRecordingFramesCount);
    EXPECT_EQ(ZTCaptureManager::lastRecordingFramesCount(), 1234);
}

TEST_F(ZTCaptureManagerTest, TheSimulatedCameraRecordsAPortraitMotionJpegMovieThatFfprobeReads)
{
    av::CaptureAuthorization::setStatus(av::MediaType::Video, av::AuthorizationStatus::Authorized);
    av::CaptureSystem::instance().usePhoneModel("iPhone16,1");
    auto device = av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInWideAngleCamera, av::MediaType::Video,
                                                   av::DevicePosition::Back);
    auto input = av::CaptureDeviceInput::deviceInputWithDevice(device);
    ASSERT_TRUE(input.ok());
    auto session = av::CaptureSession::create();
    session->beginConfiguration();
    session->addInput(*input);
    session->addOutput(output);
    session->commitConfiguration();
    output->setSampleBufferDelegate(recorder, dispatch::globalQueue(dispatch::Priority::Background));
    output->connectionWithMediaType(av::MediaType::Video)->setVideoOrientation(av::VideoOrientation::Portrait);
    recorder->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
    session->startRunning();
    start();

    // One frame at a time, each handled before the next comes, so none is late or refused.
    const int64_t first = session->frameCount();
    while (session->frameCount() - first < 16) {
        // The first frame starts the movie; later ones come once the writer has room.
        if (auto input = recorder->writerVideoInput(); input && session->frameCount() > first) {
            ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return input->isReadyForMoreMediaData(); }));
        }
        dispatch::RunLoop::main().advance(1.0 / 240);
        const int64_t made = session->frameCount() - first;
        ASSERT_TRUE(dispatch::RunLoop::main().runUntil([&] { return delegate->frames.load() == made; }));
    }
    stop();
    session->stopRunning();
    EXPECT_EQ(recorder->framesCount(), 16);

    const std::string command = "ffprobe -v error -select_streams v:0 -count_frames -show_entries "
                                "stream=codec_name,width,height,nb_read_frames -of csv=p=0 '"
        + recorder->filePath().string() + "' 2>&1";
    std::string probed;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe))
            probed += buffer;
        pclose(pipe);
    }
    EXPECT_EQ(probed, "mjpeg,720,1280,16\n");
}

namespace {

class ExportResult : public ExportSynchronouslyWithProgressDelegate {
public:
    void exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress&, int64_t s, const Error&) override
    {
        status = s;
    }
    std::atomic<int64_t> status{-1};
};

}

TEST_F(ZTCaptureManagerTest, ASynchronousExportHasTheResultAndItsProgressTimerOnlyWhileItRuns)
{
    record(3);
    auto movie = av::Asset::create(recorder->filePath());
    auto composition = av::MutableComposition::create();
    auto track = composition->addMutableTrack(av::MediaType::Video, 1001);
    const auto source = movie->tracksWithMediaType(av::MediaType::Video).front();
    ASSERT_TRUE(track->insertTimeRange({MediaTime::zero(), movie->duration()}, *source, MediaTime::invalid()).ok());

    ExportSynchronouslyWithProgress exporter(composition, av::AssetExportSession::presetPassthrough);
    auto result = std::make_shared<ExportResult>();
    exporter.setDelegate(result);
    std::atomic<int> reports{0};
    exporter.setNotifyProgress([&](float) { ++reports; });
    exporter.session().setOutputPath(home() / "copy.mov");
    std::atomic<bool> returned{false};
    int64_t statusOnReturn = -1;
    std::thread caller([&] {
        exporter.exportSynchronously();
        statusOnReturn = result->status;
        returned = true;
    });
    while (!returned)
        dispatch::RunLoop::main().advance(0.1);
    caller.join();
    EXPECT_EQ(statusOnReturn, 3);
    EXPECT_EQ(framesIn(home() / "copy.mov"), 3);
    EXPECT_FALSE(exporter.hasProgressTimer());
    const int afterExport = reports;
    dispatch::RunLoop::main().advance(1.0);
    EXPECT_EQ(reports.load(), afterExport);
}

}
