#pragma once
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/LockScreen/ZTSubSessionInfo.h"
#include "src/Classes/TurboRecorder/TurboDroppedFrames.h"
#include "src/Classes/TurboRecorder/TurboFormat.h"
#include "src/Classes/TurboRecorder/TurboFrameFormat.h"
#include "src/Classes/TurboRecorder/TurboFramesAllowed.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "src/Classes/TurboRecorder/ZTCaptureManagerDelegate.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace av {
class AssetWriter;
class AssetWriterInput;
class CaptureDevice;
}
class TurboMovieJoiner;
class TurboThumbnailMaker;

// The Turbo recorder: writes the back camera's video-data frames into one Motion-JPEG QuickTime movie, a
// sub-session per Turbo run, joins each later sub-session onto the recording before it, keeps the list of
// sub-sessions and eight thumbnails on disk, and picks a kept recording up again when the process starts.
//
// This class records; its parts choose the camera's format (TurboFormat), join the movies (TurboMovieJoiner),
// make the thumbnails (TurboThumbnailMaker) and keep the recording's record between runs (TurboKeptRecording).
//
// Threads: frames arrive on the capture queue; start, stop, retry and forgetting are asked for on the main thread
// and return at once. Every step that finishes, moves or joins the movies runs on the recorder's own serial
// queue, one after another, so a start never moves a movie that the sub-session before is still finishing or
// joining.
class ZTCaptureManager : public av::VideoDataOutputDelegate, public std::enable_shared_from_this<ZTCaptureManager> {
public:
    // A recorder over the files in the home's Documents folder, restoring a kept recording.
    static std::shared_ptr<ZTCaptureManager> create();
    ~ZTCaptureManager() override;

    // The device class of this machine (DeviceClass.h).
    static int getDeviceType();
    // A phone with the notched, rounded screen of the iPhone X and later (classes 32 to 58).
    static bool isOfIPhoneXScreenDeviceType();
    // The frames the last recording held, as kept in "KeyLastRecordingFramesCount".
    static int64_t lastRecordingFramesCount();
    // The setting "Key_IsTurboModeOn".
    static bool shouldStartBufferBasedCapture();
    // The movie's size and rate for this device and "RESOLUTIONSCALE"; sets selectedFps.
    TurboExportSize getExportSizeForCurrentDeviceAndResolutionSetting();
    // Chooses the camera's format and frame duration for the export size, and selectedFps: the rate the camera
    // reaches with it. The next sub-session records frames of the format the camera then has. Its movie has the
    // export size (turned portrait), or the recording's size when it continues one, so that the sub-sessions join
    // into one movie: a frame of other proportions (a lens without a format of that size and rate) fills it,
    // scaled alike both ways and cut to it, never squeezed; the frames keep the camera's rate.
    void setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(const std::shared_ptr<av::CaptureDevice>& device);
    // A lens the person stepped to while a sub-session records: set up as above, and the sub-session goes on with
    // its frames, of whatever format it gives, into the same movie. Frames of the lens before still on their way are
    // left out (otherFormat).
    void continueSubSessionOnCamera(const std::shared_ptr<av::CaptureDevice>& device);

    void setDelegate(std::weak_ptr<ZTCaptureManagerDelegate> delegate);
    // Only frames of this output are recorded; of them, a sub-session's movie takes only those of the camera side
    // (back or front) of its first frame. The others are counted (otherCamera) and left out; the recording goes on,
    // and takes its side's frames again should they come back. Another lens of the same side is the same camera.
    // Of those, it writes only frames of its format (TurboFrameFormat: the camera's as set up for it, else its first
    // frame's); the others are counted (otherFormat, once it has begun) and left out, and the first that comes from
    // its camera giving another format now (not one still on its way from before the set-up, nor one of the lens
    // before a step) tells the delegate that the camera was changed under it.
    void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output);

    // A new sub-session, writing at most the frames allowed. A sub-session still recording is stopped first, as
    // stopRecording does: the new one continues the recording after it, never in its place.
    void startNewRecording(TurboFramesAllowed allowed = {});
    void stopRecording();
    void captureOutputDidOutputSampleBuffer(av::VideoDataOutput& output,
                                            const std::shared_ptr<av::SampleBuffer>& sample,
                                            av::CaptureConnection& connection) override;
    // A frame the output dropped while a sub-session was writing: counted as dropped, by the output's reason.
    void captureOutputDidDropSampleBuffer(av::VideoDataOutput& output, const std::shared_ptr<av::SampleBuffer>& sample,
                                          av::CaptureConnection& connection) override;
    // Joins the last sub-session again after a failed join; adds no record.
    void retryLastSubSessionExport();
    // Forgets the kept recording: the next start begins a new one.
    void deleteCurrentSessionData();
    // Makes the eight thumbnails on the background queue, then runs `completion` there.
    void generateThumbnailsForCurrentlyRecordedVideoFileWithCompletionHandler(std::function<void()> completion);

    bool shouldResumeExistingRecording() const;
    int64_t orientationOfLastVideo() const { return 1; }
    std::vector<ZTSubSessionInfo> getSubSessionsInfos() const;
    const std::filesystem::path& filePath() const { return m_files.current; }
    const std::filesystem::path& lastFilePath() const { return m_files.previous; }
    const std::filesystem::path& thumbsFolderPath() const { return m_files.thumbnails; }
    const std::filesystem::path& subSessionListPath() const { return m_files.subSessionList; }
    int64_t framesCount() const;
    // Frames the camera made while the running or last sub-session was writing that did not reach its movie:
    // dropped by the output (late, out of buffers, not read out), refused by a writer that was still busy, not
    // written, or of another format. Logged, by reason, when it stops.
    int64_t droppedFramesCount() const;
    TurboDroppedFrames droppedFrames() const;
    // The pace of the running or last sub-session at the rate its camera records at now: that rate, and the frames
    // written and dropped since the sub-session took it (as it began, or at a step to a lens of another rate).
    struct Pace {
        int64_t fps = 0;
        int64_t written = 0;
        int64_t dropped = 0;
    };
    Pace paceAtCurrentRate() const;
    int64_t selectedFps() const;
    // The rate of the movie being recorded: the one the camera reaches in the format chosen for the export size.
    int64_t currentFps() const { return selectedFps(); }
    bool isRecording() const;
    bool isGeneratingThumbnails() const;
    // A stopped sub-session or a retried join is still being ended (its thumbnails not counted).
    bool isFinishingRecording() const { return m_finishingSteps.load() > 0; }
    bool isLastExportFailed() const;
    // The start a refusal names is still the one asked for: no stop or other start has come since.
    bool isTakeAsked(uint64_t take) const;
    // The running sub-session's writer input (tests and the benchmark read it).
    std::shared_ptr<av::AssetWriterInput> writerVideoInput() const;

    // Runs `block` on the recorder's queue once every step asked for before it has run.
    void afterQueuedSteps(std::function<void()> block);

private:
    struct Token {};

public:
    explicit ZTCaptureManager(Token);

private:
    // The camera a frame comes from, as its connection carries it (none where it carries no camera), and its side.
    static std::shared_ptr<av::CaptureDevice> camera(const av::CaptureConnection& connection);
    static std::optional<av::DevicePosition> cameraSide(const av::CaptureConnection& connection);

    // What a frame came to, told once the lock is let go.
    struct FrameOutcome {
        std::shared_ptr<av::AssetWriter> failedWriter;   // could not start: the sub-session ends
        std::optional<Error> writeFailure;
        bool appended = false;
        bool firstOfTheOtherCamera = false;
        bool cameraFormatLost = false;
        uint64_t take = 0;   // the start whose writer failed
    };
    // Writes a frame of the running sub-session, under the lock.
    FrameOutcome writeFrame(const av::SampleBuffer& sample, const av::CaptureConnection& connection);

    void restoreKeptRecording();
    void beginSubSession(int64_t orientation, uint64_t generation, TurboFramesAllowed allowed);
    using Writer = std::pair<std::shared_ptr<av::AssetWriter>, std::shared_ptr<av::AssetWriterInput>>;
    // A writer of a movie of `size` (the recording's, when the sub-session continues one), else of the export size.
    Result<Writer> makeAssetWriter(std::optional<av::Dimensions> size);
    void checkAndCombineVideoWithLastRecording();
    // Runs `step` on the recorder's queue, counted as finishing until it returns.
    void finishOnQueue(std::function<void()> step);
    // Tells the delegate, once a sub-session, that its movie cannot be written.
    void reportWriteFailure(Error error);
    // After a movie that could not be finished: whether it kept frames, which then make the sub-session. The others
    // are counted as not written.
    bool keepFramesOfUnfinishedMovie();
    // Tells the delegate how many frames of the sub-session the failed write cost.
    void tellFramesLost();
    void endWithoutSubSession(const std::string& why);
    // The start `take` cannot be carried out: its owner hears so, and no sub-session is made.
    void refuseSubSession(uint64_t take, const std::string& why);
    void discardSubSession(const std::string& why);
    // The previous movie and the current one joined; a failure is kept for the retry and, with `tellFailure`, told
    // to the user.
    bool joinPreviousAndCurrent(bool tellFailure = true);
    // The join told to the delegate as a merge, which a failed join ends too.
    void mergePreviousAndCurrent(bool tellFailure);
    // The thumbnails of the current movie, then the finish messages.
    void makeThumbnailsThenFinish(const char* note);
    void restorePreviousAsCurrent();
    void sendFinishMessages();
    std::shared_ptr<ZTCaptureManagerDelegate> delegate() const;

    const TurboRecordingFiles m_files;
    std::shared_ptr<dispatch::SerialQueue> m_queue;
    std::shared_ptr<TurboThumbnailMaker> m_thumbnails;
    std::shared_ptr<TurboMovieJoiner> m_joiner;   // used on the recorder's queue only

    mutable std::mutex m_mutex;   // guards everything below; held through a frame's append, never while calling out
    std::weak_ptr<ZTCaptureManagerDelegate> m_delegate;
    std::shared_ptr<av::VideoDataOutput> m_videoDataOutput;
    std::shared_ptr<av::AssetWriter> m_assetWriter;
    std::shared_ptr<av::AssetWriterInput> m_writerVideoInput;
    bool m_isRecording = false;
    bool m_startRecording = false;
    bool m_shouldResumLastRecording = false;
    bool m_isLastExportFailed = false;
    bool m_subSessionAsked = false;   // started and not stopped since
    uint64_t m_generation = 0;        // moves on with every start and stop, so a start that a stop overtook is dropped
    int64_t m_framesCount = 0;
    int64_t m_selectedFps = 0;
    int64_t m_subSessionFrameCount = 0;
    TurboDroppedFrames m_subSessionDroppedFrames;
    bool m_subSessionWriteFailed = false;                 // its writer failed and the delegate was told
    std::optional<av::DevicePosition> m_subSessionSide;   // of its first frame, which started the movie
    std::optional<TurboFrameFormat> m_cameraFormat;       // as the camera was last set up for recording
    std::string m_cameraID;                               // that camera's
    std::optional<TurboFrameFormat> m_subSessionFormat;   // of every frame the running sub-session writes
    std::string m_subSessionCameraID;                     // the camera it records with, the lens stepped to included
    bool m_subSessionFormatLost = false;                  // its camera was changed under it: told
    int64_t m_framesBeforeRate = 0;    // written by the sub-session before its camera took the rate it records at
    int64_t m_droppedBeforeRate = 0;   // and dropped
    TurboFramesAllowed m_subSessionFramesAllowed;
    int64_t m_subSessionCount = 0;
    int64_t m_subSessionOrientaiton = 1;
    std::vector<ZTSubSessionInfo> m_subSessionInfos;

    std::atomic<int> m_finishingSteps{0};
};
