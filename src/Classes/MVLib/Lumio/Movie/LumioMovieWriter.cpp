/*
 * Writes the frames and audio of a processing graph into a QuickTime movie through the platform
 * asset writer. newFrameReadyAtTime reads each frame back into a pool pixel buffer under
 * m_writingMutex, then sends it with a FramePlacement snapshot to the serial encoding queue, where
 * addFrame scales its time by m_rate, subtracts the time spent paused and appends it.
 * m_encodingSlots limits how many frames wait for the encoder. Audio is appended directly when
 * live or at rate 1; otherwise it goes through a ring and is stretched in chunks by the delegate.
 * Pauses are kept as ranges in m_pauses, which recordingOnTime consults, and finish and cancel
 * take the writing and encoding locks so that frames in flight settle first.
 */
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"

#include <algorithm>
#include <cmath>

#include "platform/av/media/asset/AssetWriterInput.h"
#include "platform/av/media/asset/AssetWriterInputPixelBufferAdaptor.h"
#include "platform/av/media/codec/PixelBufferBitmap.h"
#include "platform/av/media/codec/SampleBuffer.h"
#include "platform/av/media/playback/AudioSession.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioOpenGLESContext.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriterDelegate.h"

namespace {

// Only a non-null writer in Writing status counts; Unknown before startWriting, Completed or
// Failed give false, so nothing is appended in those states.
bool isWriting(const std::shared_ptr<av::AssetWriter>& writer)
{
    return writer && writer->status() == av::AssetWriter::Status::Writing;
}

}

// The frame reader is sized like the movie, and the encoding queue is serial, so frames are
// encoded in the order they were read back.
LumioMovieWriter::LumioMovieWriter(std::filesystem::path movieURL, Size size,
                                   std::optional<av::VideoSettings> outputSettings)
    : m_movieURL(std::move(movieURL)),
      m_videoSize(size),
      m_frameReader(size),
      m_encodingQueue(dispatch::SerialQueue::create("LumioMovieWriter encoding"))
{
    initializeMovieWithOutputSettings(std::move(outputSettings));
}

LumioMovieWriter::~LumioMovieWriter() = default;

void LumioMovieWriter::initializeMovieWithOutputSettings(std::optional<av::VideoSettings> settings)
{
    // m_videoFrameAdded starts true so audio is not held back before any resume has happened.
    m_isRecording = false;
    m_isPaused = false;
    m_videoFrameAdded = true;
    m_enabled = true;
    Result<std::shared_ptr<av::AssetWriter>> writer = av::AssetWriter::create(m_movieURL, av::FileType::QuickTimeMovie);
    // On failure the method returns before any input is made; at construction this leaves
    // m_assetWriter null, and the later methods check for that.
    if (!writer.ok()) {
        reportFailure(writer.error());
        return;
    }
    m_assetWriter = *writer;
    // 1000/1000 is a one-second fragment interval.
    m_assetWriter->setMovieFragmentInterval(MediaTime::make(1000, 1000));
    if (settings) {
        // Caller settings must carry a positive width and height; without settings the movie is
        // H.264 at m_videoSize.
        ZASSERT(settings->width > 0 && settings->height > 0, "OutputSettings is missing required parameters.");
    } else {
        settings = av::VideoSettings{
            .codec = av::VideoCodec::H264, .width = int(m_videoSize.width), .height = int(m_videoSize.height)};
    }
    m_assetWriterVideoInput = av::AssetWriterInput::createVideo(*settings);
    // The real-time flag is read from m_encodingLiveVideo now; a later setEncodingLiveVideo
    // reaches this input only when the movie is set up again.
    m_assetWriterVideoInput->setExpectsMediaDataInRealTime(m_encodingLiveVideo);
    // readBackFrame takes its buffers from this adaptor's pool, which holds BGRA buffers of the
    // video size.
    m_assetWriterPixelBufferInput = av::AssetWriterInputPixelBufferAdaptor::create(
        m_assetWriterVideoInput, {av::PixelFormat::BGRA32, int(m_videoSize.width), int(m_videoSize.height)});
    m_assetWriter->addInput(m_assetWriterVideoInput);
}

void LumioMovieWriter::reportFailure(const Error& error)
{
    zlog::error("LumioMovieWriter: ", error.message);
    std::function<void(const Error&)> failure;
    {
        // The block is copied under the lock and called outside it, so the block may set blocks
        // itself without deadlocking; the delegate is told only when no block is set.
        std::lock_guard lock(m_blockMutex);
        failure = m_failureBlock;
    }
    if (failure)
        failure(error);
    else if (auto owner = delegate())
        owner->movieRecordingFailedWithError(*this, error);
}

// Rates above 0.9 are rounded to whole numbers and lower ones kept: 1.4 becomes 1, 2.6 becomes 3,
// and 0.5 stays 0.5.
void LumioMovieWriter::setRate(float rate) { m_rate = rate > 0.9f ? std::round(rate) : rate; }

void LumioMovieWriter::setCompletionBlock(std::function<void()> block)
{
    std::lock_guard lock(m_blockMutex);
    m_completionBlock = std::move(block);
}

void LumioMovieWriter::setHasAudioTrack(bool hasAudioTrack, std::optional<av::AudioSettings> audioSettings)
{
    m_hasAudioTrack = hasAudioTrack;
    // Any previous audio input is dropped first, so calling this again (as updateToSize does)
    // builds a fresh one.
    m_assetWriterAudioInput.reset();
    if (!hasAudioTrack || !m_assetWriter)
        return;
    std::optional<av::AudioSettings> settings;
    // In passthrough the settings stay empty, so the input gets none; otherwise it uses the
    // caller's settings or AAC at the audio session's rate, mono unless m_stereoAudio is set, at
    // 64000 bit/s.
    if (!m_shouldPassthroughAudio) {
        settings = audioSettings
            ? *audioSettings
            : av::AudioSettings{.format = av::AudioFormat::AAC,
                                .sampleRate = double(float(av::AudioSession::sharedInstance().sampleRate())),
                                .channels = m_stereoAudio ? 2 : 1,
                                .bitRate = 64000};
    }
    m_assetWriterAudioInput = av::AssetWriterInput::createAudio(settings);
    // When the writer refuses the input, the movie goes on without audio while m_hasAudioTrack
    // stays set, so audio reaching processAdjustedAudioBuffer is dropped at audioInputReady.
    if (!m_assetWriter->canAddInput(*m_assetWriterAudioInput)) {
        zlog::error("LumioMovieWriter: the movie takes no audio track now");
        m_assetWriterAudioInput.reset();
        return;
    }
    m_assetWriter->addInput(m_assetWriterAudioInput);
    m_assetWriterAudioInput->setExpectsMediaDataInRealTime(m_encodingLiveVideo);
}

void LumioMovieWriter::setTransform(const AffineTransform& transform)
{
    if (m_assetWriterVideoInput)
        m_assetWriterVideoInput->setTransform(transform);
}

bool LumioMovieWriter::videoInputReady() const
{
    return m_assetWriterVideoInput && m_assetWriterVideoInput->isReadyForMoreMediaData();
}

bool LumioMovieWriter::audioInputReady() const
{
    return m_assetWriterAudioInput && m_assetWriterAudioInput->isReadyForMoreMediaData();
}

// Recording

void LumioMovieWriter::startRecording()
{
    m_isPaused = false;
    m_videoFrameAdded = true;
    // An invalid start time makes the next frame or audio buffer start the session; the time in
    // pause restarts at zero.
    m_startTime = MediaTime::invalid();
    m_timeInPause = MediaTime::make(0, 10000);
    m_cancelled = false;
    m_isRecording = true;
}

// The owner pauses and resumes from its own thread while frames are read back on the processing queue and audio
// comes from its source's thread: the pauses, and the frame time they start from, change under the writing lock
// that both of those read them under.
void LumioMovieWriter::pauseRecording()
{
    std::lock_guard lock(m_writingMutex);
    if (m_isPaused)
        return;
    // The pause starts at the last frame read back and stays open-ended until resume sets its
    // length.
    m_timePaused = m_prevFrameTime;
    m_pauses.push_back({m_prevFrameTime, MediaTime::positiveInfinity()});
    m_isPaused = true;
}

void LumioMovieWriter::resumeRecording()
{
    std::lock_guard lock(m_writingMutex);
    if (!m_isPaused)
        return;
    // Frames keep being read back while paused, so m_prevFrameTime moves on: paused at a frame of
    // 5 s and resumed after one of 8 s gives 3 s, the range [5 s, 8 s), and later frames shifted
    // back by 3 s.
    const MediaTime paused = m_prevFrameTime - m_timePaused;
    m_timeInPause = m_timeInPause + paused;
    m_pauses.back().duration = paused;
    m_isPaused = false;
    // Audio is held back until the first frame after this resume is appended.
    m_videoFrameAdded = false;
    // The count lets a frame read back before this resume, but encoded after it, be told apart so
    // it cannot release the audio.
    ++m_resumes;
}

void LumioMovieWriter::cancelRecording()
{
    // scoped_lock takes both mutexes without deadlocking against the frame path; holding them
    // means no frame is half read back or half encoded while the writer is cancelled.
    std::scoped_lock lock(m_writingMutex, m_encodingMutex);
    if (!m_assetWriter || m_assetWriter->status() == av::AssetWriter::Status::Completed)
        return;
    m_isRecording = false;
    // encodeFrame checks this flag, so frames still queued for the encoder are skipped.
    m_cancelled = true;
    m_callbackLock = false;
    m_assetWriter->cancelWriting();
}

void LumioMovieWriter::finishRecordingWithCompletionHandler(std::function<void()> handler)
{
    // An empty handler becomes a no-op so that it can be called unconditionally below.
    if (!handler)
        handler = [] {};
    // Cleared before the drain so newFrameReadyAtTime and the audio path stop handing over new
    // data.
    m_isRecording = false;
    runOnMainQueueWithoutDeadlocking([&] {
        // A frame in flight may be what starts the file: it is written before anything is decided.
        drainEncoding();
        std::lock_guard lock(m_writingMutex);
        // A file already complete (or never started) still answers: owners wait for this call to end their
        // conversion, and one that never came would leave them waiting for ever.
        if (!isWriting(m_assetWriter)) {
            handler();
            return;
        }
        // Each input is marked finished before the writer finishes the file.
        m_assetWriterVideoInput->markAsFinished();
        if (m_assetWriterAudioInput)
            m_assetWriterAudioInput->markAsFinished();
        m_assetWriter->finishWriting(handler);
    });
}

void LumioMovieWriter::finishRecording()
{
    // The delayed call holds only a weak pointer, so it does not keep the writer alive and does
    // nothing once the writer is gone.
    std::weak_ptr<LumioMovieWriter> weak = weak_from_this();
    finishRecordingWithCompletionHandler([weak] {
        dispatch::mainQueue().after(finishedWritingDelay, [weak] {
            auto writer = weak.lock();
            if (!writer)
                return;
            if (auto owner = writer->delegate())
                owner->movieFinishedWriting(*writer);
        });
    });
}

void LumioMovieWriter::startRecordingInOrientation(const AffineTransform& transform)
{
    setTransform(transform);
    startRecording();
}

void LumioMovieWriter::updateToSize(Size size)
{
    // The same size changes nothing; any other size rebuilds the writer with default H.264
    // settings at the new size and then adds the audio track again with default settings.
    if (size == m_videoSize)
        return;
    m_videoSize = size;
    m_frameReader.resize(size);
    initializeMovieWithOutputSettings(std::nullopt);
    setHasAudioTrack(m_hasAudioTrack);
}

std::shared_ptr<av::PixelBuffer> LumioMovieWriter::clearPixelBufferWithSize(Size size)
{
    auto buffer = av::PixelBuffer::create(int(size.width), int(size.height), av::PixelFormat::Gray16);
    ZASSERT(buffer != nullptr, "status == kCVReturnSuccess && pxbuffer != NULL");
    // A buffer that could not be made is returned as null.
    if (buffer)
        buffer->fill(255, 255, 255, 255);
    return buffer;
}

Image LumioMovieWriter::imageFromPixelBuffer(const av::PixelBuffer& buffer)
{
    if (buffer.pixelFormat() != av::PixelFormat::BGRA32) {
        zlog::error("LumioMovieWriter: only a BGRA pixel buffer makes an image");
        return {};
    }
    // The buffer's alpha is dropped.
    return Image(av::opaqueBitmapFromBGRA(buffer));
}

void LumioMovieWriter::endProcessing()
{
    std::function<void()> completion;
    {
        std::lock_guard lock(m_blockMutex);
        // As in reportFailure, the block is copied under the lock and takes precedence over the
        // delegate.
        completion = m_completionBlock;
    }
    if (completion)
        completion();
    else if (auto owner = delegate())
        owner->movieRecordingCompleted(*this);
}

void LumioMovieWriter::startWriting()
{
    // Only a writer in Unknown status is started, so repeated calls from frames, audio and
    // enableSynchronizationCallbacks do nothing.
    if (!m_assetWriter || m_assetWriter->status() != av::AssetWriter::Status::Unknown)
        return;
    if (auto owner = delegate()) {
        if (auto metadata = owner->getMetadata(*this))
            m_assetWriter->setMetadata(std::move(*metadata));
    }
    // A failed start is only logged; the status is then not Writing, so isWriting stays false and
    // nothing is appended.
    if (!m_assetWriter->startWriting())
        zlog::error("LumioMovieWriter: writing cannot start: ", m_assetWriter->error().message);
}

void LumioMovieWriter::startWritingUnlessPulled(std::function<void()> LumioMovieWriter::*readyCallback)
{
    // Once the session has started, writing has started too.
    if (m_startTime.isValid())
        return;
    bool pulled;
    {
        std::lock_guard lock(m_blockMutex);
        // A set ready callback means the source is pulled, and enableSynchronizationCallbacks
        // starts the writing instead.
        pulled = bool(this->*readyCallback);
    }
    if (!pulled)
        startWriting();
}

void LumioMovieWriter::startSessionIfNeeded(const MediaTime& time)
{
    if (m_startTime.isValid() || !isWriting(m_assetWriter))
        return;
    // Live frames come a little ahead of the first one that can be shown.
    m_assetWriter->startSessionAtSourceTime(m_encodingLiveVideo ? time + MediaTime::make(1, 10) : time);
    m_startTime = time;
}

bool LumioMovieWriter::recordingOnTime(const MediaTime& time) const
{
    // With the pause [5 s, 8 s), times of 6 s are off and 8 s is on; an open pause starting at 5 s
    // rules out every time from 5 s on.
    return std::none_of(m_pauses.begin(), m_pauses.end(), [&](const MediaTimeRange& pause) {
        return time >= pause.start && (pause.duration.isPositiveInfinity() || time < pause.start + pause.duration);
    });
}

void LumioMovieWriter::checkCancel()
{
    // Once recording stops, the video holder no longer waits on the image semaphore.
    if (!m_isRecording)
        m_callbackLock = false;
}

// Video

void LumioMovieWriter::newFrameReadyAtTime(const MediaTime& frameTime, int)
{
    // Frames are ignored when not recording, at invalid or indefinite times, or at the same time
    // as the previous frame.
    if (!m_isRecording || !frameTime.isValid() || frameTime.isIndefinite() || frameTime == m_prevFrameTime)
        return;
    // A slot first, outside the lock that the encoder takes: the frame waits here while the encoder is behind.
    m_encodingSlots.wait();
    bool handedOver = false;
    {
        std::lock_guard lock(m_writingMutex);
        // Checked again under the lock, because finish or cancel may have run while this thread
        // waited for a slot.
        if (m_isRecording && m_assetWriter)
            handedOver = readBackFrame(frameTime);
    }
    // A frame that was not handed over returns its slot here; a frame that was handed over returns
    // it in encodeFrame.
    if (!handedOver)
        m_encodingSlots.signal();
}

bool LumioMovieWriter::readBackFrame(const MediaTime& frameTime)
{
    startWritingUnlessPulled(&LumioMovieWriter::m_videoInputReadyCallback);
    if (!videoInputReady()) {
        zlog::warning("Had to drop a video frame");
        return false;
    }
    // When the movie plays faster, the video holder needs an image-update token before it pulls
    // the next frame.
    if (m_rate > 1 && m_startTime.isValid())
        m_callbackLock = true;
    std::shared_ptr<av::PixelBufferPool> pool = m_assetWriterPixelBufferInput->pixelBufferPool();
    std::shared_ptr<av::PixelBuffer> buffer = pool ? pool->createPixelBuffer() : nullptr;
    if (!buffer) {
        zlog::warning("LumioMovieWriter: no pixel buffer for the frame at ", frameTime.description());
        return false;
    }
    m_frameReader.readInto(*buffer);
    startSessionIfNeeded(frameTime);
    m_prevFrameTime = frameTime;
    // The snapshot is taken under the writing lock, so a pause or resume made while the frame
    // waits does not move it.
    const FramePlacement placement{.time = frameTime,
                                   .onTime = recordingOnTime(frameTime),
                                   .firstAfterResume = !m_videoFrameAdded,
                                   .paused = m_isPaused,
                                   .timeInPause = m_timeInPause,
                                   .first = frameTime == m_startTime,
                                   .resumes = m_resumes};
    // The shared pointer keeps the writer alive until the frame is encoded.
    m_encodingQueue->async([self = shared_from_this(), buffer, placement] { self->encodeFrame(buffer, placement); });
    // The frame has reached the writer: the source may read the next one.
    m_imageUpdateSemaphore.signal();
    return true;
}

void LumioMovieWriter::encodeFrame(const std::shared_ptr<av::PixelBuffer>& buffer, const FramePlacement& placement)
{
    bool added = false;
    {
        // Not the writing lock: the next frame is read back while this one is encoded.
        std::lock_guard lock(m_encodingMutex);
        // After a cancel, queued frames are skipped, but their slots are still released below.
        if (!m_cancelled && m_assetWriter) {
            addFrame(*buffer, placement);
            added = true;
        }
    }
    m_encodingSlots.signal();
    if (!added)
        return;
    // Told outside the lock, so that a delegate may finish or cancel from here.
    if (auto owner = delegate()) {
        if (m_isRecording && !placement.paused)
            owner->movieRecordingProcessedFrameAtTime(*this, placement.time - placement.timeInPause);
        if (m_assetWriter->status() == av::AssetWriter::Status::Failed)
            owner->movieFailedToContinue(*this);
    }
}

void LumioMovieWriter::addFrame(av::PixelBuffer& buffer, const FramePlacement& placement)
{
    const MediaTime& frameTime = placement.time;
    // A frame is taken when writing and outside every pause, or when it is the first frame after a
    // resume, regardless of status.
    const bool take = (isWriting(m_assetWriter) && placement.onTime) || placement.firstAfterResume;
    if (!take) {
        m_callbackLock = false;
    } else {
        MediaTime scaled = frameTime;
        scaled.value = int64_t(float(frameTime.value) * m_rate);
        const MediaTime outputTime = scaled - placement.timeInPause;
        // Only when slowed (rate below 1) and not live: a frame closer than half the initial frame
        // duration to the last one appended is dropped; at 1/60 s that half is about 8.3 ms, so
        // 120 fps input at rate 0.5 (about 4.2 ms apart) loses every other frame.
        const bool tooClose = !m_encodingLiveVideo && m_rate < 1 && m_prevAddedFrameTime.isValid() && !placement.first
            && m_initialFPS.seconds() / 2 > (outputTime - m_prevAddedFrameTime).seconds();
        // Output times must rise strictly; a frame at or before the last appended time is skipped.
        const bool notLater = m_prevAddedFrameTime.isValid() && m_prevAddedFrameTime >= outputTime;
        if (!tooClose && !notLater) {
            // Updated before appending, so a failed append still counts as the last time.
            m_prevAddedFrameTime = outputTime;
            if (m_assetWriterPixelBufferInput->appendPixelBuffer(buffer, outputTime) && placement.resumes == m_resumes)
                m_videoFrameAdded = true;
        }
    }
    checkCancel();
}

void LumioMovieWriter::drainEncoding()
{
    // A frame being read back reaches the encoder before the lock is free again.
    {
        // Locking and unlocking waits for a read-back that is in progress to finish queuing its
        // frame.
        std::lock_guard lock(m_writingMutex);
    }
    // An empty block on the serial queue returns only after every frame queued before it is
    // encoded.
    m_encodingQueue->sync([] {});
}

// Audio

void LumioMovieWriter::processAudioBuffer(const std::shared_ptr<av::SampleBuffer>& buffer)
{
    if (m_encodingLiveVideo || m_rate == 1.0f) {
        if (buffer)
            processAdjustedAudioBuffer(*buffer);
        return;
    }
    // The ring collects audioChunkBytes at a time and passes each chunk to
    // processAdjustedAudioBuffer.
    m_audioRing.append(buffer);
}

bool LumioMovieWriter::hasNotWrittenAudio() const { return m_audioRing.hasChunk(); }

void LumioMovieWriter::consumeNotWrittenAudioBlock() { m_audioRing.consumeChunk(); }

void LumioMovieWriter::processAdjustedAudioBuffer(const av::SampleBuffer& buffer)
{
    // Checked without the lock first for a cheap return, then checked again under it.
    if (!m_isRecording || !m_videoFrameAdded || !m_hasAudioTrack)
        return;
    std::lock_guard lock(m_writingMutex);
    if (!m_isRecording || !m_assetWriter)
        return;
    const MediaTime time = buffer.presentationTime();
    startWritingUnlessPulled(&LumioMovieWriter::m_audioInputReadyCallback);
    if (!audioInputReady()) {
        zlog::warning("Had to drop an audio frame");
        return;
    }
    startSessionIfNeeded(time);
    // Audio inside a pause is not appended.
    if (isWriting(m_assetWriter) && recordingOnTime(time)) {
        if (m_encodingLiveVideo || m_rate == 1.0f)
            m_assetWriterAudioInput->appendSampleBuffer(buffer);
        else
            appendRetimedAudio(buffer);
    }
    checkCancel();
}

void LumioMovieWriter::appendRetimedAudio(const av::SampleBuffer& buffer)
{
    const av::AudioBuffer& audio = *buffer.audioBuffer();
    const size_t frames = audio.frameCount();
    // For example, 1024 frames at rate 2 give 2048 output frames, or 4096 samples in stereo; a
    // product below one frame is skipped.
    const auto outputFrames = int64_t(float(frames) * m_rate);
    if (outputFrames < 1)
        return;
    const int channels = std::max(1, audio.channels);
    // A missing channel count counts as 1, and a missing sample rate as 44100.
    const double sampleRate = audio.sampleRate > 0 ? audio.sampleRate : 44100;
    auto stretched = std::make_shared<av::AudioBuffer>();
    stretched->sampleRate = sampleRate;
    stretched->channels = channels;
    stretched->samples.resize(size_t(outputFrames) * size_t(channels));
    std::optional<int64_t> written;
    if (auto owner = delegate())
        written =
            owner->convertFrom(audio.samples.data(), uint32_t(frames * size_t(channels)), stretched->samples.data(),
                               uint32_t(stretched->samples.size()), channels, sampleRate);
    if (!written) {
        // The missing stretcher is logged once and the audio is dropped.
        if (!m_loggedMissingStretch)
            zlog::error("LumioMovieWriter: the delegate does not stretch audio; re-timed audio is left out");
        m_loggedMissingStretch = true;
        return;
    }
    // Only what the stretcher wrote: the rest of the block holds no audio.
    const int64_t samples = std::clamp<int64_t>(*written, 0, int64_t(stretched->samples.size())) / channels * channels;
    if (samples == 0)
        return;
    stretched->samples.resize(size_t(samples));
    m_assetWriterAudioInput->appendSampleBuffer(
        *av::SampleBuffer::makeAudio(std::move(stretched), buffer.presentationTime()));
}

// Synchronisation

void LumioMovieWriter::setVideoInputReadyCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_blockMutex);
    m_videoInputReadyCallback = std::move(callback);
}

void LumioMovieWriter::setAudioInputReadyCallback(std::function<void()> callback)
{
    std::lock_guard lock(m_blockMutex);
    m_audioInputReadyCallback = std::move(callback);
}

void LumioMovieWriter::enableSynchronizationCallbacks()
{
    std::weak_ptr<LumioMovieWriter> weak = weak_from_this();
    bool hasVideo, hasAudio;
    {
        std::lock_guard lock(m_blockMutex);
        m_videoInputReadyHolderCallback = [weak] {
            auto self = weak.lock();
            if (!self)
                return;
            // The queue that would signal is this one: a frame still owed makes this request read nothing.
            if (self->m_callbackLock && (!self->m_imageUpdateSemaphore.wait(0) || !self->m_callbackLock))
                return;
            if (self->m_allowReadNewFrames) {
                self->runHolder(&LumioMovieWriter::m_videoInputReadyCallback);
            } else {
                // While frames may not be read, the owner is told through the notification
                // instead.
                NotificationCenter::defaultCenter().post(readyForNewFrameNotification, self.get());
            }
        };
        m_audioInputReadyHolderCallback = [weak] {
            if (auto self = weak.lock())
                self->runHolder(&LumioMovieWriter::m_audioInputReadyCallback);
        };
        hasVideo = bool(m_videoInputReadyCallback);
        hasAudio = bool(m_audioInputReadyCallback);
    }
    if (hasVideo) {
        // Writing starts here for a pulled source, before any frame arrives.
        startWriting();
        requestMediaData(*m_assetWriterVideoInput, &LumioMovieWriter::m_videoInputReadyHolderCallback);
        // The media layer's inputs ask only once the session has started, and the first frame starts it.
        runAsynchronouslyOnVideoProcessingQueue([weak] {
            auto self = weak.lock();
            if (self && !self->m_startTime.isValid())
                self->runHolder(&LumioMovieWriter::m_videoInputReadyHolderCallback);
        });
    }
    // Audio requests are registered only when an audio input exists.
    if (hasAudio && m_assetWriterAudioInput)
        requestMediaData(*m_assetWriterAudioInput, &LumioMovieWriter::m_audioInputReadyHolderCallback);
}

void LumioMovieWriter::requestMediaData(av::AssetWriterInput& input, std::function<void()> LumioMovieWriter::*holder)
{
    std::weak_ptr<LumioMovieWriter> weak = weak_from_this();
    // The input keeps only a weak pointer and a member pointer, so disabling or redirecting a
    // holder takes effect without registering again.
    input.requestMediaDataWhenReady(LumioOpenGLESContext::sharedOpenGLESQueue(), [weak, holder] {
        if (auto self = weak.lock())
            self->runHolder(holder);
    });
}

void LumioMovieWriter::runHolder(std::function<void()> LumioMovieWriter::*holder)
{
    std::function<void()> block;
    {
        std::lock_guard lock(m_blockMutex);
        // Copied under the lock and run outside it, so the block may replace holders or callbacks.
        block = this->*holder;
    }
    if (block)
        block();
}

void LumioMovieWriter::disableVideoSynchronizationCallback()
{
    std::lock_guard lock(m_blockMutex);
    // Replaced with a no-op, so further input requests do nothing.
    m_videoInputReadyHolderCallback = [] {};
}

void LumioMovieWriter::disableAudioSynchronizationCallback()
{
    std::lock_guard lock(m_blockMutex);
    m_audioInputReadyHolderCallback = [] {};
}

void LumioMovieWriter::redirectVideoRequestsToAudio()
{
    std::lock_guard lock(m_blockMutex);
    // Copies the audio holder as it stands now; later changes to the audio holder are not
    // followed.
    m_videoInputReadyHolderCallback = m_audioInputReadyHolderCallback;
}

void LumioMovieWriter::stopWaiting()
{
    m_callbackLock = false;
    // Clears the wait and frees one token, so the next video request reads a frame.
    m_imageUpdateSemaphore.signal();
}
