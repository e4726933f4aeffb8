#pragma once
#include <atomic>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>

#include "platform/foundation/Geometry.h"
#include "platform/foundation/MediaTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioRotationMode.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieDelegate.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriterDelegate.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/MVConverter.h"

namespace av {
class Asset;
class AssetExportSession;
}
class AudioTimeStretcher;
class LumioClearFilter;
class LumioMovie;
class LumioMovieWriter;
class LumioSubframeGenerator;

// Re-encodes one stored movie for a conversion job: optionally trimmed to the job's start and end fractions,
// drawn through the filter chain, its times multiplied by 2^rate2Pow (in-between frames blended in when the
// factor is below 1), its sound re-timed at the same pitch, written as a QuickTime movie to the job's target.
// The job ends with converterEnded 0 (done, the movie at the target), 1 (failed) or 2 (cancelled); neither of
// the last two leaves a file at the target or in the job's temporary folder.
//
// Threads: the job's steps, cancel, pause and resume run on the main thread; frames, sound and progress arrive
// on the pipeline's processing queue; the end crosses from the writer's finishing thread to the processing queue
// (where the reader and the writer are let go) and then to the main queue (files and the delegate).
class MVVideoConverter : public MVConverter, public LumioMovieWriterDelegate, public LumioMovieDelegate {
public:
    static constexpr const char* gotNewClearFrameNotification = "ConverterGotNewClearFrame";
    static constexpr const char* processedFirstFrameNotification = "ConverterProcessedFirstFrame";
    static constexpr const char* endedNotification = "ConverterEnded";
    static constexpr const char* finishedWritingNotification = "ConverterFinishedWriting";
    static constexpr const char* postFinishedWritingNotification = "ConverterPostFinishedWriting";
    static constexpr const char* cutFileName = "cut.mov";
    static constexpr double stepDelay = 0.01;
    static constexpr double progressInterval = 0.5;
    static constexpr double cancelEndDelay = 0.1;
    static constexpr long stretcherSampleRate = 44100;

    // With the pass-through filter.
    static std::shared_ptr<MVVideoConverter> create();
    ~MVVideoConverter() override;

    void start() override;
    // Once; ignored when the end has begun.
    void cancel() override;
    void pause() override;
    void resume() override;
    // A null filter, or one that takes no input, keeps the current one.
    void setFilter(std::shared_ptr<LumioOutput> filter) override;
    bool isConverting() const;

    // The trimmed copy "cut.mov" in the private temporary folder.
    static std::filesystem::path cutURL();
    // The part of a movie of `duration` seconds between the two fractions, in milliseconds rounded half away
    // from zero.
    static MediaTimeRange cutRange(float duration, float startPos, float endPos);
    // The first stage's input rotation for an orientation code of the asset utilities.
    static LumioRotationMode rotationForOrientation(int orientation);

    LumioRotationMode inputRotation() const;
    float rate() const;

    // The writer of every job from now on, in place of the pipeline's own (none: the pipeline's own again): a
    // test's stand-in for a writer failing in a way no real file can be made to.
    using WriterMaker = std::function<std::shared_ptr<LumioMovieWriter>(const std::filesystem::path& url, Size size)>;
    static void setWriterMakerForTesting(WriterMaker maker);

    // LumioMovieWriterDelegate.
    void movieRecordingProcessedFrameAtTime(LumioMovieWriter&, const MediaTime& frameTime) override;
    void movieRecordingCompleted(LumioMovieWriter&) override;
    void movieRecordingFailedWithError(LumioMovieWriter&, const Error& error) override;
    std::optional<std::vector<av::MetadataItem>> getMetadata(LumioMovieWriter&) override;
    std::optional<int64_t> convertFrom(const int16_t* input, uint32_t inputCount, int16_t* output, uint32_t outputCount,
                                       int channels, double sampleRate) override;

    // LumioMovieDelegate: a reading that fails ends the job as failed.
    void cancelConvert(LumioMovie&, const Error& error) override;

private:
    MVVideoConverter();
    std::shared_ptr<MVVideoConverter> self();

    void cutVideo(const std::filesystem::path& url, float startPos, float endPos);
    void convertVideoFromURL(const std::filesystem::path& url);
    void convertVideoDelayedFromURL(const std::filesystem::path& url);
    void gotAssetTracks(std::shared_ptr<av::Asset> asset);
    // Movie -> clear filter -> filter, the writer behind it; false (the job reported failed) when no writer.
    bool buildGraph(const std::shared_ptr<av::Asset>& asset);
    void applyRate();
    void startConvertNotify();
    void startConvert();
    void progressChanged(float fraction);
    void performClearFilterActions();

    void writerEnded(LumioMovieWriter& writer, bool success);
    void convertEnded();
    void convertEndedNotify();
    void movieFinishedWriting();
    void movieFinishedWritingNotify();
    void postMovieFinishedWritingNotify();
    void postMovieFinishedWritingNotifyDelayed();
    // Ends a job that has no writer yet, or stops the writer and reading of one that has (cancel, a failure).
    void stop(bool cancelled);
    void stopWriting();
    bool moveToTarget();
    void reportEnded(int result);
    void removeTemporaryFolder();

    std::shared_ptr<LumioClearFilter> m_clearFilter;
    std::shared_ptr<LumioSubframeGenerator> m_subframeGenerator;
    std::shared_ptr<av::AssetExportSession> m_exportSession;   // main thread, while trimming

    mutable std::mutex m_graphMutex;   // guards the reader, the writer and the asset, let go on the processing queue
    std::shared_ptr<LumioMovie> m_videoFile;
    std::shared_ptr<LumioMovieWriter> m_movieWriter;
    std::shared_ptr<av::Asset> m_asset;

    std::unique_ptr<AudioTimeStretcher> m_stretcher;   // processing queue
    std::atomic<bool> m_stretchFailed{false};
    // Processing queue: the run loop's clock at the last progress report.
    double m_prevDate = -std::numeric_limits<double>::infinity();
    double m_videoDuration = 0;
    std::atomic<bool> m_covertedWithSuccess{false};
    // Main thread.
    bool m_started = false;
    bool m_finishedConvert = false;
    bool m_cancel = false;
    std::shared_ptr<MVVideoConverter> m_selfWhileEnding;   // the end keeps the converter alive until reported

    NotificationCenter::Token m_clearFrameObserver = 0;
    NotificationCenter::Token m_firstFrameObserver = 0;
    NotificationCenter::Token m_endedObserver = 0;
    NotificationCenter::Token m_finishedWritingObserver = 0;
    NotificationCenter::Token m_postFinishedWritingObserver = 0;
};
