#pragma once
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/dispatch/Dispatch.h"
#include "src/Classes/ExportSynchronouslyWithProgress.h"
#include "src/Classes/TurboFormat.h"
#include "src/Classes/ZTCaptureManagerDelegate.h"
#include "src/Classes/ZTSubSessionInfo.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace av {
class AssetWriter;
class AssetWriterInput;
class CaptureDevice;
}

// The Turbo recorder: writes the back camera's video-data frames into one Motion-JPEG QuickTime movie, a
// sub-session per Turbo run, joins each later sub-session onto the recording before it, keeps the list of
// sub-sessions and eight thumbnails on disk, and picks a kept recording up again when the process starts.
//
// Threads: frames arrive on the capture queue; start, stop, retry and forgetting are asked for on the main thread
// and return at once. Every step that finishes, moves or joins the movies runs on the recorder's own serial
// queue, one after another, so a start never moves a movie that the sub-session before is still finishing or
// joining.
class ZTCaptureManager : public av::VideoDataOutputDelegate,
                         public ExportSynchronouslyWithProgressDelegate,
                         public std::enable_shared_from_this<ZTCaptureManager> {
public:
    // The process's recorder, made on first use.
    static std::shared_ptr<ZTCaptureManager> sharedManager();
    // Tests: the next sharedManager() is a new recorder, as in a new process.
    static void destroyInstance();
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
    // Chooses the camera's format and frame duration for the export size.
    void setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(const std::shared_ptr<av::CaptureDevice>& device);

    void setDelegate(std::weak_ptr<ZTCaptureManagerDelegate> delegate);
    // Only frames of this output are recorded.
    void setVideoDataOutput(std::shared_ptr<av::VideoDataOutput> output);

    void startNewRecording();
    void stopRecording();
    void captureOutputDidOutputSampleBuffer(av::VideoDataOutput& output,
                                            const std::shared_ptr<av::SampleBuffer>& sample,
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
    const std::filesystem::path& filePath() const { return m_filePath; }
    const std::filesystem::path& lastFilePath() const { return m_lastFilePath; }
    const std::filesystem::path& thumbsFolderPath() const { return m_thumbsFolderPath; }
    std::filesystem::path subSessionListPath() const;
    int64_t framesCount() const;
    int64_t selectedFps() const;
    // The rate of the movie being recorded, as chosen with the export size.
    int64_t currentFps() const { return selectedFps(); }
    bool isRecording() const;
    bool isGeneratingThumbnails() const { return !m_thumbnailJobs.wait(0); }
    // A stopped sub-session or a retried join is still being ended (its thumbnails not counted).
    bool isFinishingRecording() const { return m_finishingSteps.load() > 0; }
    bool isLastExportFailed() const;
    // The running sub-session's writer input (tests and the benchmark read it).
    std::shared_ptr<av::AssetWriterInput> writerVideoInput() const;

    // Runs `block` on the recorder's queue once every step asked for before it has run.
    void afterQueuedSteps(std::function<void()> block);

    void exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress& exporter, int64_t status,
                                        const Error& error) override;

private:
    struct Token {};

public:
    explicit ZTCaptureManager(Token);

private:
    void restoreKeptRecording();
    void recoverUnrecordedFrames();
    void beginSubSession(int64_t orientation, uint64_t generation);
    using Writer = std::pair<std::shared_ptr<av::AssetWriter>, std::shared_ptr<av::AssetWriterInput>>;
    Result<Writer> makeAssetWriter();
    void checkAndCombineVideoWithLastRecording();
    // Runs `step` on the recorder's queue, counted as finishing until it returns.
    void finishOnQueue(std::function<void()> step);
    void endWithoutSubSession(const std::string& why);
    void discardSubSession(const std::string& why);
    bool joinPreviousAndCurrent();
    void joinFailed(const std::string& why);
    void restorePreviousAsCurrent();
    void sendFinishMessages();
    std::shared_ptr<ZTCaptureManagerDelegate> delegate() const;

    const std::filesystem::path m_filePath;
    const std::filesystem::path m_lastFilePath;
    const std::filesystem::path m_thumbsFolderPath;
    const std::filesystem::path m_combinedPath;
    std::shared_ptr<dispatch::SerialQueue> m_queue;

    mutable std::mutex m_mutex;   // guards everything below; held through a frame's append, never while calling out
    std::weak_ptr<ZTCaptureManagerDelegate> m_delegate;
    std::shared_ptr<av::VideoDataOutput> m_videoDataOutput;
    std::shared_ptr<av::AssetWriter> m_assetWriter;
    std::shared_ptr<av::AssetWriterInput> m_writerVideoInput;
    bool m_isRecording = false;
    bool m_startRecording = false;
    bool m_shouldResumLastRecording = false;
    bool m_isLastExportFailed = false;
    uint64_t m_generation = 0;   // moves on with every start and stop, so a start that a stop overtook is dropped
    int64_t m_framesCount = 0;
    int64_t m_selectedFps = 0;
    int64_t m_subSessionFrameCount = 0;
    int64_t m_subSessionCount = 0;
    int64_t m_subSessionOrientaiton = 1;
    std::vector<ZTSubSessionInfo> m_subSessionInfos;
    bool m_joinSucceeded = false;   // the last export's result, read by the join that waited for it

    mutable dispatch::Group m_thumbnailJobs;   // entered while a thumbnail job is queued or runs
    std::atomic<int> m_finishingSteps{0};
    std::mutex m_thumbnailMutex;   // one thumbnail job writes the folder at a time
};
