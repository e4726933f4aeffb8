/*
 * Records a multi-part high-frame-rate movie and keeps it on disk between launches. Each start
 * opens a JPEG-compressed QuickTime writer on the current movie. The capture callback appends
 * frames under m_mutex. Each stop finishes the movie on the serial queue and appends a sub-session
 * entry (orientation, index, first frame, length). It saves the frame count to user defaults and
 * the list to a file, then joins the previous movie and the current one with a passthrough export.
 * A generation counter lets a stop cancel a start still waiting on the queue, and thumbnail jobs
 * on a background queue must finish before a start moves or replaces the movie they read.
 */
#include "src/Classes/ZTCaptureManager.h"

#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/DeviceConfiguration.h"
#include "platform/av/media/Asset.h"
#include "platform/av/media/AssetImageGenerator.h"
#include "platform/av/media/AssetWriter.h"
#include "platform/av/media/AssetWriterInput.h"
#include "platform/av/media/Composition.h"
#include "platform/av/media/MovieFrameCount.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "src/Classes/DeviceClass.h"
#include "src/Classes/Keys.h"
#include "src/Classes/TurboThumbnails.h"
#include "src/Classes/VideoPreviewLayer.h"

#include <numeric>

namespace {

// The movie being written, or the whole recording once joined; it lives in the documents folder.
constexpr const char* currentMovieName = "HighResRecordedFile.mov";
// Holds the earlier frames while a resumed recording writes new ones into the current movie; it
// exists from such a start until a join succeeds.
constexpr const char* previousMovieName = "HighResRecordedFile_Previous.mov";
constexpr const char* thumbnailsFolderName = "thumbnails_folder";
// File name of the sub-session list, kept next to the movies so a later launch can read it back.
constexpr const char* subSessionListName = "LastSubSessionInfosFileName";
constexpr const char* combinedMovieName = "combinedFile.mov";
// Passed as the writer's JPEG quality for every sub-session movie.
constexpr double movieQuality = 0.6;
// Track ID of the single video track in the composition that joins the two movies.
constexpr int joinedTrackID = 1001;

// The slot holds a shared_ptr inside a unique_ptr so destroyInstance can drop the manager's own
// reference while callers that still hold one keep it alive; the function-local static is built on
// first use.
std::unique_ptr<std::shared_ptr<ZTCaptureManager>>& sharedSlot()
{
    static std::unique_ptr<std::shared_ptr<ZTCaptureManager>> slot;
    return slot;
}

std::mutex& sharedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Uses the error_code overload, so a check that cannot be made reads as false instead of throwing.
bool fileExists(const std::filesystem::path& path)
{
    std::error_code error;
    return std::filesystem::exists(path, error);
}

// Removing a file that does not exist sets no error, so only real failures are logged.
void removeFile(const std::filesystem::path& path)
{
    std::error_code error;
    std::filesystem::remove(path, error);
    if (error)
        zlog::warning("Turbo: cannot remove ", path.string(), ": ", error.message());
}

// Returns whether the rename worked; callers use that to decide whether the previous movie may be
// deleted. A rename onto an existing file replaces it.
bool moveFile(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::error_code error;
    std::filesystem::rename(from, to, error);
    if (error)
        zlog::error("Turbo: cannot move ", from.string(), " to ", to.string(), ": ", error.message());
    return !error;
}

void showAlertOnMain(const std::string& title, const std::string& message)
{
    // The strings are copied into the block because it runs later on the main queue; the alert has
    // no delegate and one OK button.
    dispatch::mainQueue().async([title, message] {
        std::make_shared<ui::AlertView>(localized(title), localized(message), std::weak_ptr<ui::AlertViewDelegate>(),
                                        localized("OK"))
            ->show();
    });
}

void showJoinFailedAlert()
{
    showAlertOnMain("Error",
                    "There was a problem processing photos. Please make sure you have enough disk space or "
                    "hit Review button to retry.");
}

// Lengths are cast to int64 before adding, so the sum compares directly with m_framesCount;
// lengths 120 and 80 give 200.
int64_t sumOfLengths(const std::vector<ZTSubSessionInfo>& list)
{
    return std::accumulate(list.begin(), list.end(), int64_t(0),
                           [](int64_t sum, const ZTSubSessionInfo& info) { return sum + int64_t(info.length); });
}

}

std::shared_ptr<ZTCaptureManager> ZTCaptureManager::sharedManager()
{
    // The lock makes the first creation happen once even when several threads ask at the same
    // time.
    std::lock_guard lock(sharedMutex());
    auto& slot = sharedSlot();
    // After destroyInstance the next call builds a new manager, which restores the kept recording
    // from disk again.
    if (!slot)
        slot = std::make_unique<std::shared_ptr<ZTCaptureManager>>(create());
    return *slot;
}

void ZTCaptureManager::destroyInstance()
{
    std::lock_guard lock(sharedMutex());
    sharedSlot().reset();
}

std::shared_ptr<ZTCaptureManager> ZTCaptureManager::create()
{
    // make_shared is needed because methods use shared_from_this. restoreKeptRecording runs only
    // after construction because it can queue thumbnail work that calls shared_from_this, which is
    // unusable inside the constructor.
    auto manager = std::make_shared<ZTCaptureManager>(Token{});
    manager->restoreKeptRecording();
    return manager;
}

// Movies and thumbnails live in documents and survive launches; the joined output goes to tmp and
// only passes through there.
ZTCaptureManager::ZTCaptureManager(Token)
    : m_filePath(paths::documents() / currentMovieName),
      m_lastFilePath(paths::documents() / previousMovieName),
      m_thumbsFolderPath(paths::documents() / thumbnailsFolderName),
      m_combinedPath(paths::tmp() / combinedMovieName),
      m_queue(dispatch::SerialQueue::create("com.zentrix.turboRecorder"))
{
    // A failure to create the folder is ignored; thumbnail generation removes and recreates it
    // anyway.
    std::error_code error;
    if (!std::filesystem::exists(m_thumbsFolderPath, error))
        std::filesystem::create_directory(m_thumbsFolderPath, error);
}

ZTCaptureManager::~ZTCaptureManager() = default;

std::filesystem::path ZTCaptureManager::subSessionListPath() const { return paths::documents() / subSessionListName; }

// Settings -------------------------------------------------------------------------------------------------

int ZTCaptureManager::getDeviceType() { return deviceClassForMachine(machineIdentifier()); }

// Derived only from the machine identifier, through the same device class as getDeviceType.
bool ZTCaptureManager::isOfIPhoneXScreenDeviceType() { return deviceclass::hasNotchedScreen(getDeviceType()); }

// Written after every finished sub-session and after a recovery; read back on launch.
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
    // The size comes from the device class and the user's resolution setting. Storing its fps here
    // is a side effect that setupCaptureDevice… later overwrites with the fps of the format it
    // picks.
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
    const TurboExportSize size = getExportSizeForCurrentDeviceAndResolutionSetting();
    // The chosen format's fps is stored even when no format was found, so selectedFps reflects the
    // attempt.
    const TurboFormatChoice choice = chooseTurboFormat(device->formats(), device->activeFormat(), size.width, size.fps);
    {
        std::lock_guard lock(m_mutex);
        m_selectedFps = choice.fps;
    }
    if (!choice.format) {
        zlog::error("Turbo: the camera has no format to record with");
        return;
    }
    // The format and frame durations change only while the device's configuration could be locked;
    // on failure the device keeps its old settings.
    auto configuration = av::DeviceConfiguration::lock(*device);
    if (!configuration) {
        zlog::error(configuration.error().message);
        return;
    }
    device->setActiveFormat(choice.format);
    // Min and max durations both set to 1/fps pin the rate. For 240 fps every frame lasts 1/240 s.
    const MediaTime frameDuration = MediaTime::make(1, int32_t(choice.fps));
    device->setActiveVideoMinFrameDuration(frameDuration);
    device->setActiveVideoMaxFrameDuration(frameDuration);
}

// The delegate is held weakly; delegate() hands out a strong reference for the length of one
// callback.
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

// Only frames from this output are written; the sample callback compares against it.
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

std::shared_ptr<av::AssetWriterInput> ZTCaptureManager::writerVideoInput() const
{
    std::lock_guard lock(m_mutex);
    return m_writerVideoInput;
}

// The block runs after every step already queued on the serial queue, such as a stop's finish or a
// join.
void ZTCaptureManager::afterQueuedSteps(std::function<void()> block) { m_queue->async(std::move(block)); }

// A kept recording ------------------------------------------------------------------------------------------

void ZTCaptureManager::restoreKeptRecording()
{
    // A start that moved the recording aside and then died leaves it as the previous movie alone.
    if (!fileExists(m_filePath) && fileExists(m_lastFilePath))
        moveFile(m_lastFilePath, m_filePath);
    // No current movie after the step above means there is nothing to resume, and the state stays
    // fresh.
    if (!fileExists(m_filePath))
        return;
    const int64_t frames = UserDefaults::standardUserDefaults().integerForKey(keys::lastRecordingFramesCount);
    // A list that is missing or unreadable becomes empty; recovery below then adds frames only if
    // the count is zero as well.
    std::vector<ZTSubSessionInfo> list =
        subsessionlist::read(subSessionListPath(), frames).value_or(std::vector<ZTSubSessionInfo>{});
    {
        std::lock_guard lock(m_mutex);
        // Resuming makes the next start keep the list and move the current movie aside instead of
        // clearing both.
        m_shouldResumLastRecording = true;
        m_framesCount = frames;
        m_subSessionInfos = std::move(list);
        m_subSessionCount = int64_t(m_subSessionInfos.size());
        // The previous movie outlives only a join that has not succeeded: it still holds earlier frames.
        m_isLastExportFailed = fileExists(m_lastFilePath);
    }
    // Runs after the saved count is loaded, since it compares the frames on disk against it.
    recoverUnrecordedFrames();
    std::error_code error;
    // If the folder cannot be read, the error forces the thumbnails to be rebuilt below.
    const auto entries = std::distance(std::filesystem::directory_iterator(m_thumbsFolderPath, error),
                                       std::filesystem::directory_iterator());
    // Fewer files than expected, for example after a process ended during generation, rebuilds
    // them all; nothing waits on this rebuild.
    if (error || entries < turbothumbnails::count)
        generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler(nullptr);
}

// A process that ended while recording leaves a sub-session without its record: the movies hold more frames
// than the count. Those frames (up to the writer's last fragment) become one more sub-session.
void ZTCaptureManager::recoverUnrecordedFrames()
{
    // Both movies are counted because, before a join, the previous one holds the earlier frames.
    int64_t onDisk = 0;
    for (const auto& movie : {m_lastFilePath, m_filePath}) {
        if (!fileExists(movie))
            continue;
        if (Result<int64_t> frames = av::countVideoFrames(movie); frames)
            onDisk += *frames;
        else
            zlog::warning("Turbo: ", frames.error().message);
    }
    std::vector<ZTSubSessionInfo> list;
    int64_t frames = 0;
    {
        std::lock_guard lock(m_mutex);
        // Recovery adds an entry only when the list already accounts for every counted frame;
        // otherwise the new entry's first frame would be wrong. Example: count 500, list sums to
        // 500, 620 frames on disk gives an entry starting at 500 with length 120, and the count
        // becomes 620.
        if (onDisk <= m_framesCount || sumOfLengths(m_subSessionInfos) != m_framesCount)
            return;
        // Orientation 1 is used because the real orientation of the lost sub-session was never
        // stored.
        m_subSessionInfos.push_back(
            ZTSubSessionInfo{1, m_subSessionCount, uint64_t(m_framesCount), uint64_t(onDisk - m_framesCount)});
        ++m_subSessionCount;
        m_framesCount = onDisk;
        // Copies are taken under the lock so saving to defaults and to the file happens outside
        // it.
        list = m_subSessionInfos;
        frames = m_framesCount;
    }
    zlog::info("Turbo: recovered ", list.back().length, " frames of a sub-session that was never finished");
    // Saving the new count stops the next launch from recovering the same frames again.
    UserDefaults::standardUserDefaults().setInteger(frames, keys::lastRecordingFramesCount);
    (void)UserDefaults::standardUserDefaults().synchronize();
    if (Result<void> written = subsessionlist::write(list, subSessionListPath()); !written)
        zlog::error("Turbo: sub-session list not written: ", written.error().message);
}

void ZTCaptureManager::deleteCurrentSessionData()
{
    {
        std::lock_guard lock(m_mutex);
        m_isLastExportFailed = false;
        m_shouldResumLastRecording = false;
        m_framesCount = 0;
    }
    UserDefaults::standardUserDefaults().setInteger(0, keys::lastRecordingFramesCount);
    (void)UserDefaults::standardUserDefaults().synchronize();
    // File removal waits on the queue so it comes after any queued finish or join that still
    // writes these files.
    m_queue->async([self = shared_from_this()] {
        removeFile(self->m_filePath);
        removeFile(self->m_lastFilePath);
        // The finished recording's list and thumbnails go too: nothing reads them once the movie is gone, and the
        // next recording writes its own.
        removeFile(self->subSessionListPath());
        std::error_code error;
        // With the error_code overload, a missing folder gives an empty loop instead of an
        // exception.
        for (const auto& entry : std::filesystem::directory_iterator(self->m_thumbsFolderPath, error))
            removeFile(entry.path());
    });
}

// Recording --------------------------------------------------------------------------------------------------

void ZTCaptureManager::startNewRecording()
{
    // Read on the caller's thread before queuing; the value is stored later as the new
    // sub-session's orientation.
    const auto orientation = int64_t(ui::Application::shared().statusBarOrientation());
    uint64_t generation;
    {
        std::lock_guard lock(m_mutex);
        // A stop that comes after this bumps the generation again, so the queued begin sees a
        // mismatch and does nothing.
        generation = ++m_generation;
    }
    m_queue->async(
        [self = shared_from_this(), orientation, generation] { self->beginSubSession(orientation, generation); });
}

void ZTCaptureManager::beginSubSession(int64_t orientation, uint64_t generation)
{
    bool resume;
    {
        std::lock_guard lock(m_mutex);
        // A stop was asked for before this queued step ran; no writer is made and no entry
        // recorded.
        if (generation != m_generation) {
            zlog::info("Turbo: stopped before it started; no sub-session");
            return;
        }
        resume = m_shouldResumLastRecording;
        // A stop that overtakes the steps below discards this sub-session, which has no frame yet.
        m_subSessionFrameCount = 0;
    }
    // Thumbnails still being made read the movie that this start moves aside or replaces.
    m_thumbnailJobs.wait();
    if (resume) {
        // A join that has not succeeded leaves the earlier frames in the previous movie: they are joined first,
        // and without that nothing may replace the previous movie.
        if (fileExists(m_lastFilePath) && fileExists(m_filePath)) {
            zlog::info("Turbo: joining the last sub-session before a new one starts");
            // Without a join the previous movie cannot be replaced, so the start ends and the
            // delegate gets the finish messages.
            if (!joinPreviousAndCurrent()) {
                endWithoutSubSession("the last sub-session could not be joined");
                return;
            }
        }
        // A previous movie still present here would keep the current movie from taking its name,
        // so it is dropped.
        if (fileExists(m_lastFilePath)) {
            removeFile(m_lastFilePath);
            zlog::info("Older Old File Removed.");
        }
        // The finished movie becomes the previous one; the writer below creates a new current
        // movie, and the stop joins the two.
        if (fileExists(m_filePath) && moveFile(m_filePath, m_lastFilePath))
            zlog::info("Current File Moved to Last Path.");
    } else {
        std::lock_guard lock(m_mutex);
        // A new recording starts the list from scratch; makeAssetWriter removes the old movie.
        m_subSessionInfos.clear();
        m_subSessionCount = 0;
    }
    auto writer = makeAssetWriter();
    if (!writer) {
        // With no writer, the previous movie goes back to being the current one so the recording
        // stays as it was.
        restorePreviousAsCurrent();
        showAlertOnMain("Error",
                        "The Turbo recording could not be started. Please make sure you have enough disk space.");
        zlog::error("Turbo: ", writer.error().message);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // Checked again because a stop may have come during the join or while the writer was made.
        if (generation == m_generation) {
            m_assetWriter = writer->first;
            m_writerVideoInput = writer->second;
            m_subSessionOrientaiton = orientation;
            m_subSessionFrameCount = 0;
            // The count includes the open sub-session; checkAndCombine uses count − 1 as this
            // entry's index.
            ++m_subSessionCount;
            m_isRecording = true;
            // Tells the sample callback to start writing and open the session at the first frame
            // it gets.
            m_startRecording = true;
            return;
        }
    }
    // A stop came while the writer was being made; it tells the delegate once this step is over.
    writer->first->cancelWriting();
    discardSubSession("stopped before the first frame");
}

Result<ZTCaptureManager::Writer> ZTCaptureManager::makeAssetWriter()
{
    // When resuming, the current movie was already moved aside; otherwise this drops the old
    // recording, since the writer needs a path with no file on it.
    removeFile(m_filePath);
    const TurboExportSize size = getExportSizeForCurrentDeviceAndResolutionSetting();
    av::VideoSettings settings;
    settings.codec = av::VideoCodec::JPEG;
    // The connection delivers portrait frames, so the movie is the export size turned.
    settings.width = size.height;
    settings.height = size.width;
    settings.quality = movieQuality;
    settings.expectedSourceFrameRate = double(size.fps);
    auto input = av::AssetWriterInput::createVideo(settings);
    // Real-time mode matches a live camera feed; the callback appends only while the input reports
    // it is ready.
    input->setExpectsMediaDataInRealTime(true);
    auto writer = av::AssetWriter::create(m_filePath, av::FileType::QuickTimeMovie);
    if (!writer)
        return writer.error();
    // Fragments keep what was recorded up to the last one when the process ends mid-recording.
    (*writer)->setMovieFragmentInterval(MediaTime::make(1, 1));
    (*writer)->addInput(input);
    return Writer{*writer, input};
}

void ZTCaptureManager::captureOutputDidOutputSampleBuffer(av::VideoDataOutput& output,
                                                          const std::shared_ptr<av::SampleBuffer>& sample,
                                                          av::CaptureConnection&)
{
    std::shared_ptr<av::AssetWriter> failedWriter;
    bool appended = false;
    {
        std::lock_guard lock(m_mutex);
        // Frames from another output, or frames that arrive when no writer is open, are dropped
        // without counting.
        if (!m_isRecording || &output != m_videoDataOutput.get() || !m_assetWriter)
            return;
        if (m_startRecording) {
            if (m_assetWriter->status() == av::AssetWriter::Status::Unknown)
                m_assetWriter->startWriting();
            if (m_assetWriter->status() == av::AssetWriter::Status::Writing) {
                // The session opens at this frame's presentation time, so the movie's timeline
                // starts with the first captured frame.
                m_assetWriter->startSessionAtSourceTime(sample->presentationTime());
                m_startRecording = false;
            } else {
                // A writer that cannot start takes no frame; the sub-session ends here.
                m_isRecording = false;
                m_startRecording = false;
                // The writer is taken out under the lock, and the generation bump makes any step
                // tied to the old generation act as stopped; logging, the alert and queuing happen
                // after the lock is released.
                failedWriter = std::exchange(m_assetWriter, nullptr);
                m_writerVideoInput.reset();
                ++m_generation;
            }
        }
        if (!failedWriter) {
            try {
                // A frame counts only if the input was ready and the append worked, so the total
                // matches the frames in the movie.
                if (m_writerVideoInput->isReadyForMoreMediaData() && m_writerVideoInput->appendSampleBuffer(*sample)) {
                    ++m_framesCount;
                    ++m_subSessionFrameCount;
                    appended = true;
                }
            } catch (const std::exception& exception) {
                // An exception during an append is logged and the frame is skipped, so the capture
                // callback keeps running.
                zlog::error("Exception: ", exception.what());
            }
        }
    }
    if (failedWriter) {
        zlog::error("Turbo: the movie writer did not start: ", failedWriter->error().message);
        showAlertOnMain("Error",
                        "The Turbo recording could not be started. Please make sure you have enough disk space.");
        // Ending goes through the queue so it runs after any step still queued, in the same order
        // as a stop.
        m_queue->async([self = shared_from_this()] { self->endWithoutSubSession("the movie writer did not start"); });
        return;
    }
    // The delegate is called outside the lock and only for a frame that was written.
    if (appended)
        if (auto target = delegate())
            target->captureManagerDidCaptureOneImage();
}

void ZTCaptureManager::stopRecording()
{
    std::shared_ptr<av::AssetWriter> writer;
    std::shared_ptr<av::AssetWriterInput> input;
    bool started;
    {
        std::lock_guard lock(m_mutex);
        // A sub-session counts as started only once the first frame has opened the writer session.
        started = m_isRecording && !m_startRecording;
        m_isRecording = false;
        m_startRecording = false;
        // Cancels a begin that is still queued, and makes a begin that is making its writer cancel
        // it.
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
        // No frame was written, so the writer is cancelled and no entry is recorded.
        writer->cancelWriting();
        finishOnQueue([this] { endWithoutSubSession("stopped before the first frame"); });
        return;
    }
    // The input must be marked finished before finishWriting runs on the queue.
    input->markAsFinished();
    // The queue waits for the movie to be complete, so a start asked for right after this stop neither deletes
    // nor moves a movie that is still being written.
    finishOnQueue([this, writer] {
        // The group holds the queue thread until the writer's completion handler runs. Capturing
        // it by reference works because wait keeps this frame alive until then.
        dispatch::Group finished;
        finished.enter();
        writer->finishWriting([&finished] { finished.leave(); });
        finished.wait();
        // A movie that did not complete is discarded, and the previous movie comes back as the
        // current one.
        if (writer->status() != av::AssetWriter::Status::Completed) {
            zlog::error("Turbo: the movie was not finished: ", writer->error().message);
            endWithoutSubSession("the movie could not be finished");
            return;
        }
        checkAndCombineVideoWithLastRecording();
    });
}

void ZTCaptureManager::finishOnQueue(std::function<void()> step)
{
    // Raised before queuing and lowered after the step runs, so a nonzero value means a finish is
    // still waiting or running.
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

// A sub-session that recorded nothing gets no record, and the recording stays as it was before it.
void ZTCaptureManager::discardSubSession(const std::string& why)
{
    zlog::info("Turbo: no sub-session: ", why);
    {
        std::lock_guard lock(m_mutex);
        // Frames from the discarded sub-session leave the total: a total of 700 with 50 in this
        // sub-session becomes 650.
        m_framesCount -= m_subSessionFrameCount;
        m_subSessionFrameCount = 0;
        // Undoes the increment in beginSubSession, so the count again matches the recorded
        // entries.
        if (m_subSessionCount > int64_t(m_subSessionInfos.size()))
            m_subSessionCount = int64_t(m_subSessionInfos.size());
    }
    restorePreviousAsCurrent();
}

void ZTCaptureManager::restorePreviousAsCurrent()
{
    if (!fileExists(m_lastFilePath))
        return;
    std::lock_guard lock(m_mutex);
    // After a failed join, both movies together make up the recording, and the retry needs them
    // both.
    if (m_isLastExportFailed && fileExists(m_filePath))
        return;   // both are the un-joined recording: they stay for the retry
    // Otherwise the previous movie takes back the current name, replacing any partial movie there.
    removeFile(m_filePath);
    moveFile(m_lastFilePath, m_filePath);
}

void ZTCaptureManager::sendFinishMessages()
{
    // Both messages go out in this order, with the current movie's path, on whatever thread calls
    // this.
    if (auto target = delegate()) {
        target->captureManagerDidFinishMergingVideos();
        target->captureManagerDidFinishRecordingAtPath(m_filePath.string());
    }
}

// End of a sub-session -----------------------------------------------------------------------------------------

void ZTCaptureManager::checkAndCombineVideoWithLastRecording()
{
    std::vector<ZTSubSessionInfo> list;
    int64_t frames;
    {
        std::lock_guard lock(m_mutex);
        frames = m_framesCount;
        // Index is count − 1 and the first frame is the total minus this sub-session's frames.
        // With a total of 900, 300 new frames and a count of 3, the entry is index 2, starting at
        // 600, length 300.
        m_subSessionInfos.push_back(ZTSubSessionInfo{m_subSessionOrientaiton, m_subSessionCount - 1,
                                                     uint64_t(m_framesCount - m_subSessionFrameCount),
                                                     uint64_t(m_subSessionFrameCount)});
        list = m_subSessionInfos;
    }
    // The list and count are saved before the join, so a process that ends during the join still
    // restores them.
    UserDefaults::standardUserDefaults().setInteger(frames, keys::lastRecordingFramesCount);
    (void)UserDefaults::standardUserDefaults().synchronize();
    if (Result<void> written = subsessionlist::write(list, subSessionListPath()); !written)
        zlog::error("Turbo: sub-session list not written: ", written.error().message);

    // A previous movie exists only when this recording was resumed; the export callback sends the
    // finish messages if the join succeeds.
    if (fileExists(m_lastFilePath)) {
        if (auto target = delegate())
            target->captureManagerDidStartMergingVideos();
        zlog::info("Did Begin Joining FILES.");
        joinPreviousAndCurrent();
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        // The first sub-session of a recording needs no join; the flag makes the next start resume
        // it.
        m_shouldResumLastRecording = true;
    }
    if (auto target = delegate())
        target->captureManagerDidStartMergingVideos();
    std::weak_ptr<ZTCaptureManager> weak = weak_from_this();
    // A weak reference keeps the background job from holding on to a manager that has been
    // destroyed.
    generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler([weak] {
        if (auto self = weak.lock())
            self->sendFinishMessages();
    });
}

void ZTCaptureManager::retryLastSubSessionExport()
{
    // Runs on the queue after any pending stop, so it sees the files that stop left behind.
    finishOnQueue([this] {
        // With one movie missing there is nothing to join; clearing the flag lets later starts
        // replace the previous movie again.
        if (!fileExists(m_lastFilePath) || !fileExists(m_filePath)) {
            zlog::info("Turbo: nothing left to join");
            {
                std::lock_guard lock(m_mutex);
                m_isLastExportFailed = false;
            }
            sendFinishMessages();
            return;
        }
        if (auto target = delegate())
            target->captureManagerDidStartMergingVideos();
        joinPreviousAndCurrent();
    });
}

// The previous movie, then the current one, copied into one movie that replaces the current one. On the
// recorder's queue, which waits for the export.
bool ZTCaptureManager::joinPreviousAndCurrent()
{
    {
        std::lock_guard lock(m_mutex);
        // Only the export callback's success path sets this to true; every other path leaves it
        // false.
        m_joinSucceeded = false;
    }
    auto previous = av::Asset::create(m_lastFilePath);
    auto current = av::Asset::create(m_filePath);
    const auto previousTracks = previous->tracksWithMediaType(av::MediaType::Video);
    const auto currentTracks = current->tracksWithMediaType(av::MediaType::Video);
    // Only the first video track of each movie is used; a movie with none fails the join and keeps
    // both files.
    if (previousTracks.empty() || currentTracks.empty()) {
        joinFailed(previousTracks.empty() ? "the previous movie has no video track"
                                          : "the current movie has no video track");
        return false;
    }
    auto composition = av::MutableComposition::create();
    auto track = composition->addMutableTrack(av::MediaType::Video, joinedTrackID);
    for (const auto& source : {previousTracks.front(), currentTracks.front()}) {
        // Each whole movie goes in, the previous one first, so frames stay in recording order.
        const MediaTimeRange whole{MediaTime::zero(), source->asset()->duration()};
        if (Result<void> inserted = track->insertTimeRange(whole, *source, MediaTime::invalid()); !inserted) {
            joinFailed(inserted.error().message);
            return false;
        }
    }
    // Passthrough copies the samples without encoding them again.
    ExportSynchronouslyWithProgress exporter(composition, av::AssetExportSession::presetPassthrough);
    exporter.setDelegate(std::static_pointer_cast<ExportSynchronouslyWithProgressDelegate>(shared_from_this()));
    exporter.session().setOutputFileType(exporter.session().supportedFileTypes().front());
    // A stale output from an earlier attempt is removed first, since the export writes to this
    // exact path.
    removeFile(m_combinedPath);
    exporter.session().setOutputPath(m_combinedPath);
    zlog::info("Export started");
    // Blocks this thread; the result below is read after the export's callback has set it.
    exporter.exportSynchronously();
    std::lock_guard lock(m_mutex);
    return m_joinSucceeded;
}

void ZTCaptureManager::exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress& exporter, int64_t status,
                                                      const Error& error)
{
    // Success needs both a completed status and an output file on disk.
    const bool completed =
        status == int64_t(av::AssetExportSession::Status::Completed) && fileExists(exporter.session().outputPath());
    if (!completed) {
        joinFailed(error.message.empty() ? "the export did not complete" : error.message);
        return;
    }
    // The joined movie replaces the current one in one step; only then is the previous one no longer needed.
    if (!moveFile(m_combinedPath, m_filePath)) {
        joinFailed("the joined movie could not be put in place");
        return;
    }
    removeFile(m_lastFilePath);
    {
        std::lock_guard lock(m_mutex);
        m_isLastExportFailed = false;
        m_joinSucceeded = true;
    }
    std::weak_ptr<ZTCaptureManager> weak = weak_from_this();
    // Thumbnails are rebuilt from the joined movie, and the finish messages go out only after
    // that.
    generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler([weak] {
        zlog::info("Moved Joined file to Current Path..");
        if (auto self = weak.lock())
            self->sendFinishMessages();
    });
}

void ZTCaptureManager::joinFailed(const std::string& why)
{
    zlog::error("Turbo: joining the recording failed: ", why);
    removeFile(m_combinedPath);
    {
        std::lock_guard lock(m_mutex);
        // Keeping the flag set protects both movies from restorePreviousAsCurrent and makes the
        // next start try the join first.
        m_isLastExportFailed = true;
        m_joinSucceeded = false;
    }
    showJoinFailedAlert();
}

// Thumbnails ---------------------------------------------------------------------------------------------------

void ZTCaptureManager::generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler(
    std::function<void()> completion)
{
    // Entered before queuing, so a start that waits on the group also waits for this job.
    m_thumbnailJobs.enter();
    dispatch::globalQueue(dispatch::Priority::Background).async([self = shared_from_this(), completion] {
        {
            // The folder lock runs one generation at a time, so two jobs never clear the folder
            // under each other.
            std::lock_guard folderLock(self->m_thumbnailMutex);
            std::error_code error;
            // Old thumbnails are removed first, so the folder never mixes pictures from two
            // movies.
            std::filesystem::remove_all(self->m_thumbsFolderPath, error);
            std::filesystem::create_directory(self->m_thumbsFolderPath, error);
            int64_t orientation;
            {
                std::lock_guard lock(self->m_mutex);
                // Uses the first sub-session's orientation, or 1 when the list is empty.
                orientation = self->m_subSessionInfos.empty() ? 1 : self->m_subSessionInfos.front().orientation;
            }
            auto asset = av::Asset::create(self->m_filePath);
            const double duration = asset->duration().seconds();
            auto generator = av::AssetImageGenerator::create(asset);
            // Zero tolerance asks for the picture at exactly the requested time, not a nearby
            // keyframe.
            generator->setRequestedTimeToleranceBefore(MediaTime::zero());
            generator->setRequestedTimeToleranceAfter(MediaTime::zero());
            for (int i = 0; i < turbothumbnails::count; ++i) {
                auto frame = generator->copyImageAtTime(turbothumbnails::timeOf(i, duration));
                if (!frame || !frame->image) {
                    zlog::warning("Turbo: no picture for thumbnail ", i, ": ",
                                  frame ? std::string("none") : frame.error().message);
                    continue;
                }
                const Image image = imageFromFrame(*frame->image);
                const Image thumbnail = turbothumbnails::resizeImage(
                    image, InterpolationQuality::None, turbothumbnails::height / image.pixelHeight(), orientation);
                auto jpeg = imageJPEGRepresentation(thumbnail, turbothumbnails::jpegQuality);
                if (!jpeg) {
                    zlog::warning("Turbo: thumbnail ", i, " not encoded: ", jpeg.error().message);
                    continue;
                }
                // Files are named by index, 0.jpg upward, so a missing picture leaves a gap and
                // the others keep their names.
                const auto path = self->m_thumbsFolderPath / (std::to_string(i) + ".jpg");
                // An atomic write means a reader never sees a half-written JPEG.
                if (Result<void> written = files::writeAtomically(path, *jpeg); !written)
                    zlog::warning("Turbo: thumbnail ", i, " not written: ", written.error().message);
                else
                    zlog::info("thumb Generated ", double(i));
            }
        }
        // The completion runs on the background queue after the folder lock is released.
        if (completion)
            completion();
        // Leaves only after the completion has run, so a waiting start also waits for the finish
        // messages.
        self->m_thumbnailJobs.leave();
    });
}
