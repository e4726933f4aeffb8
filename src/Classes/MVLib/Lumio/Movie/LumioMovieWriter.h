#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/av/media/asset/AssetWriter.h"
#include "platform/av/media/asset/OutputSettings.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Geometry.h"
#include "platform/graphics/Image.h"
#include "src/Classes/MVLib/Lumio/Core/LumioSinkInput.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioAudioEncodingTarget.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieAudioRing.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieFrameReader.h"

namespace av {
class PixelBuffer;
class AssetWriterInput;
class AssetWriterInputPixelBufferAdaptor;
struct AudioBuffer;
}
class LumioMovieWriterDelegate;

// The sink of the graph: draws every frame that reaches it into a BGRA pixel buffer and appends it to a
// QuickTime movie as H.264 (one-second fragments), with the audio its source hands over, as 16-bit PCM
// (passthrough) or AAC at 64000 bit/s. `rate` stretches the movie's times (above 1: slow motion), the audio
// through the delegate's time-stretch request, its bytes queued in a ring and stretched in chunks. Bound to
// a movie source, it pulls the source's frames and audio whenever its inputs can take more; while in-between
// frames are owed it posts "MovieWriterReadyForNewFrame" (object: the writer) instead.
//
// Frames and audio arrive on the processing queue, which also runs the inputs' requests. A frame is drawn and read
// back there and encoded on the writer's own encoding queue, so the next frame is read and drawn while this one is
// encoded; at most framesInFlight frames wait for the encoder. Finishing and cancelling come from the owner's
// thread: m_writingMutex lets a frame in flight reach the encoder before either acts, a finish writes every frame
// handed to the encoder, and m_encodingMutex keeps a cancel from meeting a frame half encoded.
class LumioMovieWriter : public LumioSinkInput,
                         public LumioAudioEncodingTarget,
                         public std::enable_shared_from_this<LumioMovieWriter> {
public:
    static constexpr const char* readyForNewFrameNotification = "MovieWriterReadyForNewFrame";
    static constexpr size_t audioChunkBytes = 8192;
    static constexpr long framesInFlight = 3;
    static constexpr double finishedWritingDelay = 0.1;

    ~LumioMovieWriter() override;

    // Configuration.
    void setRate(float rate);
    float rate() const { return m_rate; }
    void setEncodingLiveVideo(bool live) { m_encodingLiveVideo = live; }
    bool encodingLiveVideo() const { return m_encodingLiveVideo; }
    void setShouldPassthroughAudio(bool passthrough) { m_shouldPassthroughAudio = passthrough; }
    bool shouldPassthroughAudio() const { return m_shouldPassthroughAudio; }
    void setStereoAudio(bool stereo) { m_stereoAudio = stereo; }
    bool stereoAudio() const { return m_stereoAudio; }
    void setDelegate(std::weak_ptr<LumioMovieWriterDelegate> delegate) { m_delegate = std::move(delegate); }
    void setCompletionBlock(std::function<void()> block);
    void setFailureBlock(std::function<void(const Error&)> block) { m_failureBlock = std::move(block); }
    void setInitialFPS(MediaTime frameDuration) { m_initialFPS = frameDuration; }
    void setHasAudioTrack(bool hasAudioTrack) override { setHasAudioTrack(hasAudioTrack, std::nullopt); }
    void setHasAudioTrack(bool hasAudioTrack, std::optional<av::AudioSettings> audioSettings);
    bool hasAudioTrack() const { return m_hasAudioTrack; }
    void setTransform(const AffineTransform& transform);
    bool videoInputReady() const;
    bool audioInputReady() const;
    const std::filesystem::path& movieURL() const { return m_movieURL; }
    Size videoSize() const { return m_videoSize; }
    std::shared_ptr<av::AssetWriter> assetWriter() const { return m_assetWriter; }

    // Recording.
    void startRecording();
    // Starts with the video turned by `transform`.
    void startRecordingInOrientation(const AffineTransform& transform);
    void pauseRecording();
    void resumeRecording();
    bool isRecordingPaused() const { return m_isPaused; }
    bool isRecording() const { return m_isRecording; }
    // Ends the writing and removes the partial file (a frame in flight ends first).
    void cancelRecording();
    // Lets a frame in flight end, closes the inputs and finishes the file; `handler` runs once it is written, or at
    // once when there is nothing to finish. Issued on the main thread; the caller waits until it is issued.
    void finishRecordingWithCompletionHandler(std::function<void()> handler);
    // As above; the delegate hears movieFinishedWriting on the main queue 0.1 s after the file is written.
    void finishRecording();
    // A new frame size before recording starts: the movie is set up again at that size, its audio track with it.
    void updateToSize(Size size);

    // A white 16-bit grey pixel buffer of the size.
    static std::shared_ptr<av::PixelBuffer> clearPixelBufferWithSize(Size size);
    // The picture of a BGRA pixel buffer (alpha left out, as the camera's and the movie's frames carry none); a
    // null image for a buffer of another format.
    static Image imageFromPixelBuffer(const av::PixelBuffer& buffer);

    // LumioInput.
    void newFrameReadyAtTime(const MediaTime& frameTime, int textureIndex) override;
    void setInputTexture(GLuint texture, int) override { m_frameReader.setInputTexture(texture); }
    // Kept so that a texture of the movie's size is read back as it stands, without drawing it once more.
    void setInputSize(Size size, int) override { m_frameReader.setInputSize(size); }
    Size maximumOutputSize() override { return m_videoSize; }
    void endProcessing() override;

    // Audio.
    void processAudioBuffer(const std::shared_ptr<av::SampleBuffer>& buffer) override;
    // The ring holds a chunk's worth of audio waiting to be re-timed.
    bool hasNotWrittenAudio() const;
    void consumeNotWrittenAudioBlock();

    // Synchronisation with a source that the writer pulls from.
    void setVideoInputReadyCallback(std::function<void()> callback);
    void setAudioInputReadyCallback(std::function<void()> callback);
    void enableSynchronizationCallbacks();
    void disableVideoSynchronizationCallback();
    void disableAudioSynchronizationCallback();
    // From now on the video input's requests read audio (the source's video has ended).
    void redirectVideoRequestsToAudio();
    void stopWaiting();
    void allowRequestNewFrames(bool allow) { m_allowReadNewFrames = allow; }
    bool allowReadNewFrames() const { return m_allowReadNewFrames; }
    bool callbackLock() const { return m_callbackLock; }

protected:
    // QuickTime movie, H.264 at the size. Failing to make the file goes to the failure block or the delegate.
    LumioMovieWriter(std::filesystem::path movieURL, Size size,
                     std::optional<av::VideoSettings> outputSettings = std::nullopt);

private:
    void initializeMovieWithOutputSettings(std::optional<av::VideoSettings> settings);
    void startWriting();
    // Writing starts with the first frame or audio of a source that is not pulled from.
    void startWritingUnlessPulled(std::function<void()> LumioMovieWriter::*readyCallback);
    // The movie starts at the first frame or audio seen while writing.
    void startSessionIfNeeded(const MediaTime& time);
    bool recordingOnTime(const MediaTime& time) const;
    // Draws the frame into a pixel buffer and hands it to the encoder (lock held); false when it is dropped.
    bool readBackFrame(const MediaTime& frameTime);
    // On the encoding queue.
    // What a frame's encoding needs of the recording's pauses, taken when the frame is read back: a pause or
    // resume made while the frame waits for the encoder must not change where it goes.
    struct FramePlacement {
        MediaTime time;
        bool onTime = true;
        bool firstAfterResume = false;
        bool paused = false;
        MediaTime timeInPause;
        bool first = false;     // the movie starts with this frame
        unsigned resumes = 0;   // the resumes before this frame was read back
    };
    void encodeFrame(const std::shared_ptr<av::PixelBuffer>& buffer, const FramePlacement& placement);
    void addFrame(av::PixelBuffer& buffer, const FramePlacement& placement);
    // Every frame handed to the encoder is written (owner's thread).
    void drainEncoding();
    void processAdjustedAudioBuffer(const av::SampleBuffer& buffer);
    void appendRetimedAudio(const av::SampleBuffer& buffer);
    void checkCancel();
    // Has the input run the holder (read each time) whenever it can take more.
    void requestMediaData(av::AssetWriterInput& input, std::function<void()> LumioMovieWriter::*holder);
    void runHolder(std::function<void()> LumioMovieWriter::*holder);
    void reportFailure(const Error& error);
    std::shared_ptr<LumioMovieWriterDelegate> delegate() const { return m_delegate.lock(); }

    std::filesystem::path m_movieURL;
    Size m_videoSize;
    std::shared_ptr<av::AssetWriter> m_assetWriter;
    std::shared_ptr<av::AssetWriterInput> m_assetWriterVideoInput;
    std::shared_ptr<av::AssetWriterInputPixelBufferAdaptor> m_assetWriterPixelBufferInput;
    std::shared_ptr<av::AssetWriterInput> m_assetWriterAudioInput;

    LumioMovieFrameReader m_frameReader;   // read on the processing queue

    MediaTime m_startTime = MediaTime::invalid();
    MediaTime m_prevFrameTime = MediaTime::negativeInfinity();
    MediaTime m_prevAddedFrameTime = MediaTime::invalid();   // encoding queue
    // Changed by pause and resume under m_writingMutex, read under it with each frame and audio buffer.
    MediaTime m_timePaused = MediaTime::invalid();
    MediaTime m_timeInPause = MediaTime::invalid();
    std::vector<MediaTimeRange> m_pauses;
    std::atomic<bool> m_isRecording{false};
    std::atomic<bool> m_cancelled{false};   // only cancelRecording sets it: a finish never cancels
    std::atomic<bool> m_isPaused{false};
    std::atomic<bool> m_videoFrameAdded{true};   // set on the encoding queue, read with the audio
    // A frame read back before the latest resume may still be encoding after it: its being written must not let
    // through the sound that comes before the first frame after the resume.
    std::atomic<unsigned> m_resumes{0};

    // Re-timed audio on its way to the audio input, a chunk at a time (the source's audio's thread).
    LumioMovieAudioRing m_audioRing{audioChunkBytes,
                                    [this](const av::SampleBuffer& chunk) { processAdjustedAudioBuffer(chunk); }};

    bool m_hasAudioTrack = false;
    bool m_stereoAudio = false;
    bool m_encodingLiveVideo = true;
    bool m_shouldPassthroughAudio = false;
    float m_rate = 1.0f;
    std::atomic<bool> m_callbackLock{false};
    std::atomic<bool> m_allowReadNewFrames{true};
    bool m_loggedMissingStretch = false;

    std::mutex m_blockMutex;   // guards the blocks and callbacks below, set on the owner's or the source's thread
    std::function<void()> m_completionBlock;
    std::function<void(const Error&)> m_failureBlock;
    std::function<void()> m_videoInputReadyCallback;
    std::function<void()> m_audioInputReadyCallback;
    std::function<void()> m_videoInputReadyHolderCallback;
    std::function<void()> m_audioInputReadyHolderCallback;

    std::weak_ptr<LumioMovieWriterDelegate> m_delegate;
    dispatch::Semaphore m_imageUpdateSemaphore{1};
    MediaTime m_initialFPS = MediaTime::make(1, 60);
    std::mutex m_writingMutex;    // held while a frame is read back or audio is handled, and by finish and cancel
    std::mutex m_encodingMutex;   // held while a frame is encoded, and by cancel (after m_writingMutex)
    std::shared_ptr<dispatch::SerialQueue> m_encodingQueue;
    dispatch::Semaphore m_encodingSlots{framesInFlight};
};
