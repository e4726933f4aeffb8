#include "src/Classes/TurboRecorder/ZTCaptureManager.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/MovieFrameCount.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboRecorder/TurboKeptRecording.h"
#include "src/Classes/TurboRecorder/TurboMovieJoiner.h"
#include "src/Classes/TurboRecorder/TurboThumbnailMaker.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

constexpr double movieQuality = 0.6;

void showAlertOnMain(const std::string& title, const std::string& message)
{
    dispatch::mainQueue().async([title, message] {
        std::make_shared<ui::AlertView>(localized(title), localized(message), std::weak_ptr<ui::AlertViewDelegate>(),
                                        localized("OK"))
            ->show();
    });
}

// The size of a movie's frames, as its first video track stores them; none for a movie without one.
std::optional<av::Dimensions> movieSize(const std::filesystem::path& movie)
{
    const auto tracks = av::Asset::create(movie)->tracksWithMediaType(av::MediaType::Video);
    if (tracks.empty())
        return std::nullopt;
    const Size size = tracks.front()->naturalSize();
    if (size.width < 1 || size.height < 1)
        return std::nullopt;
    return av::Dimensions{int(size.width), int(size.height)};
}

void showJoinFailedAlert()
{
    showAlertOnMain("Error",
                    "There was a problem processing photos. Please make sure you have enough disk space or "
                    "hit Review button to retry.");
}

}

std::shared_ptr<ZTCaptureManager> ZTCaptureManager::create()
{
    auto manager = std::make_shared<ZTCaptureManager>(Token{});
    manager->restoreKeptRecording();
    return manager;
}

ZTCaptureManager::ZTCaptureManager(Token)
    : m_files(TurboRecordingFiles::inHome()),
      m_queue(dispatch::SerialQueue::create("com.zentrix.turboRecorder")),
      m_thumbnails(TurboThumbnailMaker::create(m_files.thumbnails)),
      m_joiner(std::make_shared<TurboMovieJoiner>(m_files))
{
}

ZTCaptureManager::~ZTCaptureManager() = default;

// Settings -------------------------------------------------------------------------------------------------

int ZTCaptureManager::getDeviceType() { return deviceClassForMachine(machineIdentifier()); }

bool ZTCaptureManager::isOfIPhoneXScreenDeviceType() { return deviceclass::hasNotchedScreen(getDeviceType()); }

int64_t ZTCaptureManager::lastRecordingFramesCount()
{
    return UserDefaults::standardUserDefaults().integerForKey(keys::lastRecordingFramesCount);
}

bool ZTCaptureManager::shouldStartBufferBasedCapture()
{
    return UserDefaults::standardUserDefaults().boolForKey(keys::isTurboModeOn);
}

TurboExportSize ZTCaptureManager::getExportSizeForCurrentDeviceAndResolutionSetting()
{
    const TurboExportSize size =
        turboExportSize(getDeviceType(), UserDefaults::standardUserDefaults().integerForKey(keys::resolutionScale));
    std::lock_guard lock(m_mutex);
    m_selectedFps = size.fps;
    return size;
}

void ZTCaptureManager::setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(
    const std::shared_ptr<av::CaptureDevice>& device)
{
    if (!device)
        return;
    const int64_t fps = setupTurboFormat(*device, getExportSizeForCurrentDeviceAndResolutionSetting());
    // What the camera gives once set up, even where it kept another format (it could not be locked).
    const std::optional<TurboFrameFormat> format = TurboFrameFormat::ofCamera(*device);
    std::lock_guard lock(m_mutex);
    m_selectedFps = fps;
    m_cameraFormat = format;
    m_cameraID = device->uniqueID();
}

void ZTCaptureManager::continueSubSessionOnCamera(const std::shared_ptr<av::CaptureDevice>& device)
{
    if (!device)
        return;
    setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(device);
    std::lock_guard lock(m_mutex);
    // A sub-session still queued takes the camera's format as it begins.
    if (!m_isRecording)
        return;
    if (m_subSessionFormat && m_cameraFormat && !m_subSessionFormat->matches(*m_cameraFormat))
        zlog::info("Turbo: the recording goes on with the lens stepped to, in its own format");
    if (m_subSessionFormat && m_cameraFormat && m_subSessionFormat->duration != m_cameraFormat->duration) {
        m_framesBeforeRate = m_subSessionFrameCount;
        m_droppedBeforeRate = m_subSessionDroppedFrames.total();
    }
    m_subSessionFormat = m_cameraFormat;
    m_subSessionCameraID = m_cameraID;
}

void ZTCaptureManager::setDelegate(std::weak_ptr<ZTCaptureManagerDelegate> delegate)
{
    std::lock_guard lock(m_mutex);
    m_delegate = std::move(delegate);
}

std::shared_ptr<ZTCaptureManagerDelegate> ZTCaptureManager::delegate() const
{
    std::lock_guard lock(m_mutex);
    return m_delegate.lock();
}

void ZTCaptureManager::setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output)
{
    std::lock_guard lock(m_mutex);
    m_videoDataOutput = std::move(output);
}

// State ----------------------------------------------------------------------------------------------------

bool ZTCaptureManager::shouldResumeExistingRecording() const
{
    std::lock_guard lock(m_mutex);
    return m_shouldResumLastRecording;
}

std::vector<ZTSubSessionInfo> ZTCaptureManager::getSubSessionsInfos() const
{
    std::lock_guard lock(m_mutex);
    return m_subSessionInfos;
}

int64_t ZTCaptureManager::framesCount() const
{
    std::lock_guard lock(m_mutex);
    return m_framesCount;
}

int64_t ZTCaptureManager::droppedFramesCount() const { return droppedFrames().total(); }

TurboDroppedFrames ZTCaptureManager::droppedFrames() const
{
    std::lock_guard lock(m_mutex);
    return m_subSessionDroppedFrames;
}

ZTCaptureManager::Pace ZTCaptureManager::paceAtCurrentRate() const
{
    std::lock_guard lock(m_mutex);
    return Pace{m_selectedFps, std::max<int64_t>(0, m_subSessionFrameCount - m_framesBeforeRate),
                std::max<int64_t>(0, m_subSessionDroppedFrames.total() - m_droppedBeforeRate)};
}

int64_t ZTCaptureManager::selectedFps() const
{
    std::lock_guard lock(m_mutex);
    return m_selectedFps;
}

bool ZTCaptureManager::isRecording() const
{
    std::lock_guard lock(m_mutex);
    return m_isRecording;
}

bool ZTCaptureManager::isLastExportFailed() const
{
    std::lock_guard lock(m_mutex);
    return m_isLastExportFailed;
}

bool ZTCaptureManager::isTakeAsked(uint64_t take) const
{
    std::lock_guard lock(m_mutex);
    return m_subSessionAsked && take == m_generation;
}

std::shared_ptr<av::AssetWriterInput> ZTCaptureManager::writerVideoInput() const
{
    std::lock_guard lock(m_mutex);
    return m_writerVideoInput;
}

bool ZTCaptureManager::isGeneratingThumbnails() const { return m_thumbnails->isGenerating(); }

void ZTCaptureManager::afterQueuedSteps(std::function<void()> block) { m_queue->async(std::move(block)); }

// A kept recording ------------------------------------------------------------------------------------------

void ZTCaptureManager::restoreKeptRecording()
{
    std::optional<turborecord::KeptRecording> kept = turborecord::restore(m_files);
    if (!kept)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_shouldResumLastRecording = true;
        m_framesCount = kept->framesCount;
        m_subSessionInfos = std::move(kept->subSessionInfos);
        m_subSessionCount = int64_t(m_subSessionInfos.size());
        m_isLastExportFailed = kept->lastExportFailed;
    }
    if (!m_thumbnails->isComplete())
        generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler(nullptr);
}

void ZTCaptureManager::deleteCurrentSessionData()
{
    {
        std::lock_guard lock(m_mutex);
        m_isLastExportFailed = false;
        m_shouldResumLastRecording = false;
        m_framesCount = 0;
    }
    turborecord::forget();
    m_queue->async([self = shared_from_this()] {
        // The record of the frames saved to the photo library goes first, so that it never outlives them.
        turbofiles::remove(self->m_files.savedToLibrary);
        turbofiles::remove(self->m_files.current);
        turbofiles::remove(self->m_files.previous);
        // The finished recording's list and thumbnails go too: nothing reads them once the movie is gone, and the
        // next recording writes its own.
        turbofiles::remove(self->m_files.subSessionList);
        self->m_thumbnails->removeAll();
    });
}

// Recording --------------------------------------------------------------------------------------------------

void ZTCaptureManager::startNewRecording(TurboFramesAllowed allowed)
{
    bool asked;
    {
        std::lock_guard lock(m_mutex);
        asked = m_subSessionAsked;
    }
    // Started over a sub-session that records, the new one would replace its movie unfinished: that one is finished
    // first, and the queue joins the new one after it.
    if (asked) {
        zlog::warning("Turbo: a sub-session started while one records; that one is finished first");
        stopRecording();
    }
    const auto orientation = int64_t(ui::Application::shared().statusBarOrientation());
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        generation = ++m_generation;
        m_subSessionAsked = true;
    }
    m_queue->async([self = shared_from_this(), orientation, generation, allowed] {
        self->beginSubSession(orientation, generation, allowed);
    });
}

void ZTCaptureManager::beginSubSession(int64_t orientation, uint64_t generation, TurboFramesAllowed allowed)
{
    bool resume;
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation) {
            zlog::info("Turbo: stopped before it started; no sub-session");
            return;
        }
        resume = m_shouldResumLastRecording;
        // A stop that overtakes the steps below discards this sub-session, which has no frame yet.
        m_subSessionFrameCount = 0;
    }
    std::optional<av::Dimensions> recordingSize;
    // Thumbnails still being made read the movie that this start moves aside or replaces.
    m_thumbnails->waitUntilDone();
    if (resume) {
        // A join that has not succeeded leaves the earlier frames in the previous movie: they are joined first,
        // and without that nothing may replace the previous movie.
        if (turbofiles::exists(m_files.previous) && turbofiles::exists(m_files.current)) {
            zlog::info("Turbo: joining the last sub-session before a new one starts");
            if (!joinPreviousAndCurrent()) {
                refuseSubSession(generation, "the last sub-session could not be joined");
                return;
            }
        }
        if (turbofiles::exists(m_files.previous)) {
            turbofiles::remove(m_files.previous);
            zlog::info("Older Old File Removed.");
        }
        if (turbofiles::exists(m_files.current) && turbofiles::move(m_files.current, m_files.previous))
            zlog::info("Current File Moved to Last Path.");
        recordingSize = movieSize(m_files.previous);
    } else {
        // A new recording: what the photo library was handed of an earlier one names none of its frames.
        turbofiles::remove(m_files.savedToLibrary);
        std::lock_guard lock(m_mutex);
        m_subSessionInfos.clear();
        m_subSessionCount = 0;
    }
    auto writer = makeAssetWriter(recordingSize);
    if (!writer) {
        showAlertOnMain("Error",
                        "The Turbo recording could not be started. Please make sure you have enough disk space.");
        zlog::error("Turbo: ", writer.error().message);
        refuseSubSession(generation, "no movie could be started");
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        if (generation == m_generation) {
            m_assetWriter = writer->first;
            m_writerVideoInput = writer->second;
            m_subSessionOrientaiton = orientation;
            m_subSessionFrameCount = 0;
            m_subSessionDroppedFrames = {};
            m_framesBeforeRate = 0;
            m_droppedBeforeRate = 0;
            m_subSessionWriteFailed = false;
            // The camera as last set up: for this sub-session, or for a lens stepped to since it was asked for.
            m_subSessionFormat = m_cameraFormat;
            m_subSessionCameraID = m_cameraID;
            m_subSessionFormatLost = false;
            m_subSessionFramesAllowed = allowed;
            ++m_subSessionCount;
            m_isRecording = true;
            m_startRecording = true;
            return;
        }
    }
    // A stop came while the writer was being made; it tells the delegate once this step is over.
    writer->first->cancelWriting();
    discardSubSession("stopped before the first frame");
}

Result<ZTCaptureManager::Writer> ZTCaptureManager::makeAssetWriter(std::optional<av::Dimensions> size)
{
    turbofiles::remove(m_files.current);
    // The size alone: selectedFps stays the rate the camera was set up to reach.
    const TurboExportSize exportSize =
        turboExportSize(getDeviceType(), UserDefaults::standardUserDefaults().integerForKey(keys::resolutionScale));
    av::VideoSettings settings;
    settings.codec = av::VideoCodec::JPEG;
    // The connection delivers portrait frames, so the movie is the export size turned.
    settings.width = size ? size->width : exportSize.height;
    settings.height = size ? size->height : exportSize.width;
    // A lens whose format has other proportions keeps them: its frames fill the movie, cut to it.
    settings.scalingMode = av::VideoScalingMode::ResizeAspectFill;
    settings.quality = movieQuality;
    settings.expectedSourceFrameRate = double(selectedFps());
    auto input = av::AssetWriterInput::createVideo(settings);
    input->setExpectsMediaDataInRealTime(true);
    auto writer = av::AssetWriter::create(m_files.current, av::FileType::QuickTimeMovie);
    if (!writer)
        return writer.error();
    // Fragments keep what was recorded up to the last one when the process ends mid-recording, or when the
    // disk refuses the rest.
    (*writer)->setMovieFragmentInterval(MediaTime::make(1, 1));
    (*writer)->setKeepsWrittenFragmentsOnFailure(true);
    (*writer)->addInput(input);
    return Writer{*writer, input};
}

std::shared_ptr<av::CaptureDevice> ZTCaptureManager::camera(const av::CaptureConnection& connection)
{
    const auto& ports = connection.inputPorts();
    return ports.empty() || !ports.front() ? nullptr : ports.front()->device();
}

std::optional<av::DevicePosition> ZTCaptureManager::cameraSide(const av::CaptureConnection& connection)
{
    const std::shared_ptr<av::CaptureDevice> device = camera(connection);
    return device ? std::optional(device->position()) : std::nullopt;
}

void ZTCaptureManager::captureOutputDidOutputSampleBuffer(av::VideoDataOutput& output,
                                                          const std::shared_ptr<av::SampleBuffer>& sample,
                                                          av::CaptureConnection& connection)
{
    FrameOutcome outcome;
    {
        std::lock_guard lock(m_mutex);
        if (!m_isRecording || &output != m_videoDataOutput.get() || !m_assetWriter)
            return;
        outcome = writeFrame(*sample, connection);
    }
    if (outcome.failedWriter) {
        zlog::error("Turbo: the movie writer did not start: ", outcome.failedWriter->error().message);
        showAlertOnMain("Error",
                        "The Turbo recording could not be started. Please make sure you have enough disk space.");
        m_queue->async([self = shared_from_this(), take = outcome.take] {
            self->refuseSubSession(take, "the movie writer did not start");
        });
        return;
    }
    if (outcome.firstOfTheOtherCamera)
        zlog::warning("Turbo: frames of the other camera than the recording's are left out of its movie");
    if (outcome.cameraFormatLost) {
        zlog::warning("Turbo: the camera's format changed under the recording; its frames are left out of the movie");
        if (auto target = delegate())
            target->captureManagerDidLoseCameraFormat();
    }
    if (outcome.writeFailure)
        reportWriteFailure(*outcome.writeFailure);
    if (outcome.appended)
        if (auto target = delegate())
            target->captureManagerDidCaptureOneImage();
}

ZTCaptureManager::FrameOutcome ZTCaptureManager::writeFrame(const av::SampleBuffer& sample,
                                                            const av::CaptureConnection& connection)
{
    FrameOutcome outcome;
    const std::optional<av::DevicePosition> side = cameraSide(connection);
    // A movie of one camera: once the first frame has started it, a frame of the other side's (the camera switched
    // under the recording) is left out, whatever path brought it.
    if (!m_startRecording && side != m_subSessionSide) {
        outcome.firstOfTheOtherCamera = m_subSessionDroppedFrames.otherCamera++ == 0;
        return outcome;
    }
    const TurboFrameFormat format = TurboFrameFormat::of(sample);
    if (!m_subSessionFormat)
        m_subSessionFormat = format;
    if (!format.matches(*m_subSessionFormat)) {
        // A hole in the movie once it has begun.
        if (!m_startRecording)
            ++m_subSessionDroppedFrames.otherFormat;
        // A frame still on its way from before the set-up comes from a camera that gives the sub-session's format now,
        // and one of the lens before a step from another camera than the sub-session's; one from its camera giving
        // another format, changed under the sub-session, is told once.
        const std::shared_ptr<av::CaptureDevice> device = camera(connection);
        const bool itsCamera = device && (m_subSessionCameraID.empty() || device->uniqueID() == m_subSessionCameraID);
        const std::optional<TurboFrameFormat> given = itsCamera ? TurboFrameFormat::ofCamera(*device) : std::nullopt;
        outcome.cameraFormatLost =
            given && !given->matches(*m_subSessionFormat) && !std::exchange(m_subSessionFormatLost, true);
        return outcome;
    }
    // Past the run's count or the photo limit: the run's stop is on its way.
    if (m_subSessionFrameCount >= m_subSessionFramesAllowed.inTake
        || m_framesCount >= m_subSessionFramesAllowed.inRecording)
        return outcome;
    if (m_startRecording) {
        if (m_assetWriter->status() == av::AssetWriter::Status::Unknown)
            m_assetWriter->startWriting();
        if (m_assetWriter->status() != av::AssetWriter::Status::Writing) {
            // A writer that cannot start takes no frame; the sub-session ends here.
            m_isRecording = false;
            m_startRecording = false;
            outcome.failedWriter = std::exchange(m_assetWriter, nullptr);
            m_writerVideoInput.reset();
            outcome.take = ++m_generation;
            return outcome;
        }
        m_assetWriter->startSessionAtSourceTime(sample.presentationTime());
        m_startRecording = false;
        m_subSessionSide = side;
    }
    try {
        if (m_writerVideoInput->isReadyForMoreMediaData() && m_writerVideoInput->appendSampleBuffer(sample)) {
            ++m_framesCount;
            ++m_subSessionFrameCount;
            outcome.appended = true;
        } else if (m_assetWriter->status() == av::AssetWriter::Status::Failed) {
            ++m_subSessionDroppedFrames.notWritten;
            outcome.writeFailure = m_assetWriter->error();
        } else {
            ++m_subSessionDroppedFrames.refusedByWriter;
        }
    } catch (const std::exception& exception) {
        ++m_subSessionDroppedFrames.refusedByWriter;
        zlog::error("Exception: ", exception.what());
    }
    return outcome;
}

void ZTCaptureManager::captureOutputDidDropSampleBuffer(av::VideoDataOutput& output,
                                                        const std::shared_ptr<av::SampleBuffer>& sample,
                                                        av::CaptureConnection& connection)
{
    std::lock_guard lock(m_mutex);
    // The other camera's frames are none of the recording's, dropped or not.
    if (m_isRecording && !m_startRecording && &output == m_videoDataOutput.get()
        && cameraSide(connection) == m_subSessionSide)
        m_subSessionDroppedFrames.countDroppedByOutput(sample->droppedFrameReason());
}

void ZTCaptureManager::stopRecording()
{
    std::shared_ptr<av::AssetWriter> writer;
    std::shared_ptr<av::AssetWriterInput> input;
    bool started;
    {
        std::lock_guard lock(m_mutex);
        started = m_isRecording && !m_startRecording;
        if (started)
            zlog::info("Turbo: ", m_subSessionFrameCount, " frames written, ", m_subSessionDroppedFrames.total(),
                       " dropped (", m_subSessionDroppedFrames.description(), ")");
        m_isRecording = false;
        m_startRecording = false;
        m_subSessionAsked = false;
        ++m_generation;
        writer = std::exchange(m_assetWriter, nullptr);
        input = std::exchange(m_writerVideoInput, nullptr);
    }
    if (!writer) {
        // Nothing was set up yet (the start is still queued, or it failed): the queue ends it in order.
        finishOnQueue([this] { sendFinishMessages(); });
        return;
    }
    if (!started) {
        writer->cancelWriting();
        finishOnQueue([this] { endWithoutSubSession("stopped before the first frame"); });
        return;
    }
    input->markAsFinished();
    // The queue waits for the movie to be complete, so a start asked for right after this stop neither deletes
    // nor moves a movie that is still being written.
    finishOnQueue([this, writer] {
        dispatch::Group finished;
        finished.enter();
        writer->finishWriting([&finished] { finished.leave(); });
        finished.wait();
        if (writer->status() != av::AssetWriter::Status::Completed) {
            reportWriteFailure(writer->error());
            const bool kept = keepFramesOfUnfinishedMovie();
            tellFramesLost();
            if (!kept) {
                endWithoutSubSession("the movie could not be finished");
                return;
            }
        }
        checkAndCombineVideoWithLastRecording();
    });
}

// A movie the disk refused to finish keeps the fragments written before, as a process that died mid-recording
// does: they become the sub-session, with the count the file holds.
bool ZTCaptureManager::keepFramesOfUnfinishedMovie()
{
    const Result<int64_t> kept =
        turbofiles::exists(m_files.current) ? av::countVideoFrames(m_files.current) : Result<int64_t>(int64_t(0));
    if (!kept || *kept <= 0) {
        turbofiles::remove(m_files.current);
        std::lock_guard lock(m_mutex);
        m_subSessionDroppedFrames.notWritten += m_subSessionFrameCount;
        return false;
    }
    int64_t frames;
    {
        std::lock_guard lock(m_mutex);
        zlog::info("Turbo: kept ", *kept, " of the ", m_subSessionFrameCount,
                   " frames written before the movie could not be finished");
        m_framesCount += *kept - m_subSessionFrameCount;
        m_subSessionDroppedFrames.notWritten += m_subSessionFrameCount - *kept;
        m_subSessionFrameCount = *kept;
        frames = m_framesCount;
    }
    // The screen counted every frame the writer took; it shows what the movie holds.
    if (auto target = delegate())
        target->captureManagerDidCorrectFramesCount(frames);
    return true;
}

void ZTCaptureManager::tellFramesLost()
{
    int64_t lost;
    {
        std::lock_guard lock(m_mutex);
        lost = m_subSessionDroppedFrames.notWritten;
    }
    zlog::info("Turbo: ", lost, " frames of the sub-session are lost to the failed write");
    if (auto target = delegate())
        target->captureManagerDidLoseFrames(lost);
}

void ZTCaptureManager::reportWriteFailure(Error error)
{
    {
        std::lock_guard lock(m_mutex);
        if (std::exchange(m_subSessionWriteFailed, true))
            return;
    }
    zlog::error("Turbo: the movie cannot be written: ", error.message);
    // FFmpeg gives the system's error numbers negated.
    error.code = std::abs(error.code);
    if (auto target = delegate())
        target->captureManagerDidFailWriting(error);
}

void ZTCaptureManager::finishOnQueue(std::function<void()> step)
{
    ++m_finishingSteps;
    m_queue->async([self = shared_from_this(), step = std::move(step)] {
        step();
        --self->m_finishingSteps;
    });
}

void ZTCaptureManager::endWithoutSubSession(const std::string& why)
{
    discardSubSession(why);
    sendFinishMessages();
}

void ZTCaptureManager::refuseSubSession(uint64_t take, const std::string& why)
{
    // Told before the finishing messages: the run that asked for the take ends rather than show one recording nothing.
    if (auto target = delegate())
        target->captureManagerDidRefuseSubSession(take);
    endWithoutSubSession(why);
}

// A sub-session that recorded nothing gets no record, and the recording stays as it was before it.
void ZTCaptureManager::discardSubSession(const std::string& why)
{
    zlog::info("Turbo: no sub-session: ", why);
    int64_t kept;
    {
        std::lock_guard lock(m_mutex);
        m_framesCount -= m_subSessionFrameCount;
        m_subSessionFrameCount = 0;
        if (m_subSessionCount > int64_t(m_subSessionInfos.size()))
            m_subSessionCount = int64_t(m_subSessionInfos.size());
        kept = m_framesCount;
    }
    restorePreviousAsCurrent();
    if (auto target = delegate())
        target->captureManagerDidCorrectFramesCount(kept);
}

void ZTCaptureManager::restorePreviousAsCurrent()
{
    if (!turbofiles::exists(m_files.previous))
        return;
    std::lock_guard lock(m_mutex);
    if (m_isLastExportFailed && turbofiles::exists(m_files.current))
        return;   // both are the un-joined recording: they stay for the retry
    turbofiles::remove(m_files.current);
    turbofiles::move(m_files.previous, m_files.current);
}

void ZTCaptureManager::sendFinishMessages()
{
    if (auto target = delegate()) {
        target->captureManagerDidFinishMergingVideos();
        target->captureManagerDidFinishRecordingAtPath(m_files.current.string());
    }
}

// End of a sub-session -----------------------------------------------------------------------------------------

void ZTCaptureManager::checkAndCombineVideoWithLastRecording()
{
    std::vector<ZTSubSessionInfo> list;
    int64_t frames;
    bool writeFailed;
    {
        std::lock_guard lock(m_mutex);
        frames = m_framesCount;
        writeFailed = m_subSessionWriteFailed;
        m_subSessionInfos.push_back(ZTSubSessionInfo{m_subSessionOrientaiton, m_subSessionCount - 1,
                                                     uint64_t(m_framesCount - m_subSessionFrameCount),
                                                     uint64_t(m_subSessionFrameCount)});
        list = m_subSessionInfos;
    }
    turborecord::save(m_files, frames, list);

    if (turbofiles::exists(m_files.previous)) {
        zlog::info("Did Begin Joining FILES.");
        // A disk too full to finish the movie was told already; a join that fails on it has the same cause.
        mergePreviousAndCurrent(!writeFailed);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        m_shouldResumLastRecording = true;
    }
    if (auto target = delegate())
        target->captureManagerDidStartMergingVideos();
    makeThumbnailsThenFinish(nullptr);
}

void ZTCaptureManager::retryLastSubSessionExport()
{
    finishOnQueue([this] {
        if (!turbofiles::exists(m_files.previous) || !turbofiles::exists(m_files.current)) {
            zlog::info("Turbo: nothing left to join");
            {
                std::lock_guard lock(m_mutex);
                m_isLastExportFailed = false;
            }
            sendFinishMessages();
            return;
        }
        mergePreviousAndCurrent(true);
    });
}

void ZTCaptureManager::mergePreviousAndCurrent(bool tellFailure)
{
    if (auto target = delegate())
        target->captureManagerDidStartMergingVideos();
    // A join that fails waits for the retry: the merge has ended all the same, and the screen stops showing it.
    if (!joinPreviousAndCurrent(tellFailure))
        if (auto target = delegate())
            target->captureManagerDidFinishMergingVideos();
}

bool ZTCaptureManager::joinPreviousAndCurrent(bool tellFailure)
{
    if (Result<void> joined = m_joiner->join(); !joined) {
        {
            std::lock_guard lock(m_mutex);
            m_isLastExportFailed = true;
        }
        if (tellFailure)
            showJoinFailedAlert();
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_isLastExportFailed = false;
    }
    makeThumbnailsThenFinish("Moved Joined file to Current Path..");
    return true;
}

// Thumbnails ---------------------------------------------------------------------------------------------------

void ZTCaptureManager::makeThumbnailsThenFinish(const char* note)
{
    generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler([weak = weak_from_this(), note] {
        if (note)
            zlog::info(note);
        if (auto self = weak.lock())
            self->sendFinishMessages();
    });
}

void ZTCaptureManager::generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler(
    std::function<void()> completion)
{
    int64_t orientation;
    {
        std::lock_guard lock(m_mutex);
        orientation = m_subSessionInfos.empty() ? 1 : m_subSessionInfos.front().orientation;
    }
    m_thumbnails->generate(m_files.current, orientation, std::move(completion));
}
