/*
 * Converts a stored movie into a new one. It first trims it by a passthrough export if the job
 * asks for part of it, then sends its frames through the clear filter and the chosen filter into a
 * movie writer at a rate that is a power of two. After that it moves the written file to the
 * target and reports 0 (done), 1 (failed) or 2 (cancelled) to the delegate. The steps hop between
 * the main queue and the video processing queue, and several hops are made by posting
 * notifications with this converter as sender; each token is removed when heard and again in the
 * destructor. The movie, writer and asset are shared with the processing queue under
 * `m_graphMutex`. `m_finishedConvert` lets the end run once, and `m_selfWhileEnding` keeps the
 * converter alive until the result is reported.
 */
#include "src/Classes/MVLib/MVLibSources/MVElements/MVVideoConverter.h"

#include <cmath>
#include <limits>

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetExportSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PrivateTemporaryFolder.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/MVLib/Lumio/Core/LumioClearFilter.h"
#include "src/Classes/MVLib/Lumio/Core/LumioProcessingQueue.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovie.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioMovieWriter.h"
#include "src/Classes/MVLib/Lumio/Movie/LumioSubframeGenerator.h"
#include "src/Classes/MVLib/MVLibSources/AudioStretch/AudioTimeStretcher.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/MVFilter.h"
#include "src/Classes/MVLib/MVLibSources/MVElements/AVAssetUtils.h"

namespace {

NotificationCenter& centre() { return NotificationCenter::defaultCenter(); }

// A zero token means no observer. Zeroing after removal makes a second call, as from the
// destructor, do nothing.
void stopObserving(NotificationCenter::Token& token)
{
    if (token)
        centre().removeObserver(token);
    token = 0;
}

// The ratio whose product with `count`, as the stretcher truncates it, is exactly `owed`: each call then writes
// whole frames, so the channels never swap places between calls.
float ratioWriting(uint32_t count, uint32_t owed)
{
    // The loops move the ratio one float step at a time, for at most eight steps each way: up
    // while the truncated product falls short, then down while it overshoots. For example, count
    // 1024 and owed 512 give exactly 0.5, and neither loop runs.
    float ratio = float(owed) / float(count);
    for (int step = 0; step < 8 && int(float(count) * ratio) < int(owed); ++step)
        ratio = std::nextafter(ratio, std::numeric_limits<float>::infinity());
    for (int step = 0; step < 8 && int(float(count) * ratio) > int(owed); ++step)
        ratio = std::nextafter(ratio, 0.0f);
    return ratio;
}

MVVideoConverter::WriterMaker& writerMaker()
{
    // Empty unless set for testing, in which case `buildGraph` makes a real `LumioMovieWriter`.
    static MVVideoConverter::WriterMaker maker;
    return maker;
}

}

void MVVideoConverter::setWriterMakerForTesting(WriterMaker maker) { writerMaker() = std::move(maker); }

std::shared_ptr<MVVideoConverter> MVVideoConverter::create()
{
    // A converter must come from here: `self()` relies on `shared_from_this`, and the observer
    // needs a weak reference.
    std::shared_ptr<MVVideoConverter> converter(new MVVideoConverter());
    std::weak_ptr<MVVideoConverter> weak = converter;
    converter->m_clearFrameObserver =
        centre().addObserver(gotNewClearFrameNotification, converter.get(), [weak](const Notification&) {
            if (auto self = weak.lock())
                self->performClearFilterActions();
        });
    return converter;
}

MVVideoConverter::MVVideoConverter() : m_clearFilter(makeLumio<LumioClearFilter>())
{
    // Each converter hears only its own steps: two may be alive at once.
    const void* sender = this;
    m_clearFilter->setFrameProcessingCompletionBlock(
        [sender](LumioOutput&, const MediaTime&) { centre().post(gotNewClearFrameNotification, sender); });
    // Called through the base class, so nothing is wired to the clear filter here; `buildGraph`
    // wires the filter in.
    MVConverter::setFilter(FilterManager::instance().clearFilter());
    // The movie's frame stays as it is until the filter has drawn from it: only a turn needs a copy.
    m_clearFilter->setPassesFrames(true);
}

MVVideoConverter::~MVVideoConverter()
{
    // Observers go first, so no late post reaches a converter being destroyed.
    for (NotificationCenter::Token* token : {&m_clearFrameObserver, &m_firstFrameObserver, &m_endedObserver,
                                             &m_finishedWritingObserver, &m_postFinishedWritingObserver})
        stopObserving(*token);
    if (m_exportSession)
        m_exportSession->cancelExport();
    m_clearFilter->setFrameProcessingCompletionBlock(nullptr);
    // Unwired under the graph lock, because the processing queue may be reading these stages.
    std::lock_guard lock(m_graphMutex);
    if (m_videoFile)
        m_videoFile->removeAllTargets();
    m_clearFilter->removeAllTargets();
}

std::shared_ptr<MVVideoConverter> MVVideoConverter::self()
{
    return std::static_pointer_cast<MVVideoConverter>(shared_from_this());
}

void MVVideoConverter::setFilter(std::shared_ptr<LumioOutput> filter)
{
    // A stage that takes no input is ignored, which leaves the current filter as it was.
    if (!std::dynamic_pointer_cast<LumioInput>(filter))
        return;
    // The old stage is unhooked from the clear filter before it is replaced.
    if (auto input = filterInput())
        m_clearFilter->removeTarget(input);
    MVConverter::setFilter(std::move(filter));
}

bool MVVideoConverter::isConverting() const
{
    std::lock_guard lock(m_graphMutex);
    // True from `buildGraph` until `movieFinishedWritingNotify` takes the writer away.
    return m_movieWriter != nullptr;
}

LumioRotationMode MVVideoConverter::inputRotation() const { return m_clearFilter->inputRotation(); }

// The rate is 2 raised to `rate2Pow`. For example, −1 gives 0.5 and 2 gives 4; with no job the
// rate is 1.
float MVVideoConverter::rate() const { return convertItem() ? std::ldexp(1.0f, convertItem()->rate2Pow()) : 1.0f; }

std::filesystem::path MVVideoConverter::cutURL() { return paths::tmp() / cutFileName; }

MediaTimeRange MVVideoConverter::cutRange(float duration, float startPos, float endPos)
{
    const double seconds = duration;
    // Rounded to whole milliseconds. For example, 10 s from 0.25 to 0.75 starts at 2500/1000 and
    // lasts 5000/1000.
    return {MediaTime::make(std::llround(seconds * startPos * 1000), 1000),
            MediaTime::make(std::llround(seconds * (endPos - startPos) * 1000), 1000)};
}

LumioRotationMode MVVideoConverter::rotationForOrientation(int orientation)
{
    switch (orientation) {
    case 2: return LumioRotate180;
    case 3: return LumioRotateRight;
    case 4: return LumioRotateLeft;
    // Orientation 1 and any value not listed need no turn.
    default: return LumioNoRotation;
    }
}

// Preparing ----------------------------------------------------------------------------------------------------

void MVVideoConverter::start()
{
    std::shared_ptr<MVConvertItem> item = convertItem();
    // Runs once per converter, and not at all after an end. Still, `m_started` is set even when
    // there is no job, so a later `stop` goes the writing-or-trimming way.
    if (m_started || m_finishedConvert)
        return;
    m_started = true;
    if (!item) {
        zlog::error("The video converter was started without a job");
        return;
    }
    // Trims only when the positions differ from the full movie by more than 0.0001. For example,
    // 0.00005 … 1 converts the source as it is.
    if (item->startPos() > 0.0001f || item->endPos() < 0.9999f)
        cutVideo(item->sourceURL(), item->startPos(), item->endPos());
    else
        convertVideoFromURL(item->sourceURL());
}

void MVVideoConverter::cutVideo(const std::filesystem::path& url, float startPos, float endPos)
{
    if (Result<std::filesystem::path> tmp = privatetemporaryfolder::privateTmp(); !tmp) {
        zlog::error("The video converter cannot trim: ", tmp.error().message);
        reportEnded(1);
        return;
    }
    const std::filesystem::path cut = cutURL();
    (void)beneath::remove(cut);
    std::shared_ptr<av::Asset> asset = av::Asset::create(url);
    const MediaTimeRange range = cutRange(float(asset->duration().seconds()), startPos, endPos);
    m_exportSession = av::AssetExportSession::create(asset, av::AssetExportSession::presetPassthrough);
    m_exportSession->setOutputPath(cut);
    m_exportSession->setOutputFileType(av::FileType::QuickTimeMovie);
    m_exportSession->setTimeRange(range);
    m_exportSession->setMetadata(AVAssetUtils::metadataOfAsset(*asset));
    // A failed trim shows as a copy whose tracks do not load.
    auto self = this->self();
    // The strong capture keeps the converter alive until the export ends. Its result is found out
    // only when the cut's tracks load.
    m_exportSession->exportAsynchronously([self, cut] {
        dispatch::mainQueue().async([self, cut] {
            self->m_exportSession.reset();
            self->convertVideoFromURL(cut);
        });
    });
}

void MVVideoConverter::convertVideoFromURL(const std::filesystem::path& url)
{
    if (m_cancel) {
        postMovieFinishedWritingNotifyDelayed();
        return;
    }
    // The temporary folder is made afresh for each conversion. Errors are only logged here; a
    // writer that cannot open its file fails the job in `buildGraph`.
    removeTemporaryFolder();
    if (Result<std::filesystem::path> tmp = privatetemporaryfolder::privateTmp(); !tmp)
        zlog::error("The video converter: ", tmp.error().message);
    else if (Result<void> made = beneath::makeOwnFolder(convertItem()->tempURL()); !made)
        zlog::error("The video converter: ", made.error().message);
    m_finishedConvert = false;
    auto self = this->self();
    // The next step runs `stepDelay` later on the main queue.
    dispatch::mainQueue().after(stepDelay, [self, url] { self->convertVideoDelayedFromURL(url); });
}

void MVVideoConverter::convertVideoDelayedFromURL(const std::filesystem::path& url)
{
    if (m_cancel) {
        postMovieFinishedWritingNotifyDelayed();
        return;
    }
    std::shared_ptr<av::Asset> asset = av::Asset::create(url);
    auto self = this->self();
    asset->loadTracksAsynchronously([self, asset] {
        const bool loaded = asset->statusOfTracks() == av::Asset::LoadStatus::Loaded;
        if (!loaded)
            zlog::error("The video converter cannot load ", asset->path().string(), ": ", asset->loadError().message);
        // Track loading may finish on any queue; the result is handed to the main queue, with null
        // meaning unreadable.
        dispatch::mainQueue().async([self, asset, loaded] { self->gotAssetTracks(loaded ? asset : nullptr); });
    });
}

void MVVideoConverter::gotAssetTracks(std::shared_ptr<av::Asset> asset)
{
    if (m_cancel) {
        postMovieFinishedWritingNotifyDelayed();
        return;
    }
    // A movie with no video track is treated like one that did not load.
    if (asset && asset->tracksWithMediaType(av::MediaType::Video).empty()) {
        zlog::error("The video converter: ", asset->path().string(), " has no picture to convert");
        asset.reset();
    }
    if (!asset) {
        removeTemporaryFolder();
        reportEnded(1);
        return;
    }
    if (!buildGraph(asset))
        return;
    m_clearFilter->setInputRotation(rotationForOrientation(AVAssetUtils::orientationOfAsset(*asset)), 0);

    std::weak_ptr<MVVideoConverter> weak = self();
    m_firstFrameObserver = centre().addObserver(processedFirstFrameNotification, this, [weak](const Notification&) {
        if (auto self = weak.lock())
            self->startConvertNotify();
    });
    const void* sender = this;
    // The completion block fires on the first frame the filter finishes and then clears itself, so
    // only that frame counts. The post is queued on the processing queue behind the work in flight
    // there, then made on the main queue, where the observer above starts the conversion.
    m_filter->setFrameProcessingCompletionBlock([sender](LumioOutput& output, const MediaTime&) {
        output.setFrameProcessingCompletionBlock(nullptr);
        runAsynchronouslyOnVideoProcessingQueue([sender] {
            dispatch::mainQueue().async([sender] { centre().post(processedFirstFrameNotification, sender); });
        });
    });
    std::shared_ptr<LumioMovie> movie;
    {
        std::lock_guard lock(m_graphMutex);
        movie = m_videoFile;
    }
    // Every stage builds its framebuffers on a primer frame before the first real one.
    movie->processDummyFrame();
}

bool MVVideoConverter::buildGraph(const std::shared_ptr<av::Asset>& asset)
{
    auto movie = makeLumio<LumioMovie>(asset);
    movie->setDelegate(std::static_pointer_cast<LumioMovieDelegate>(self()));
    m_clearFilter->addTarget(filterInput());
    movie->addTarget(m_clearFilter);
    const Size size = AVAssetUtils::dimentionsOfAsset(*asset, true);
    m_videoDuration = asset->duration().seconds();

    // The test hook, when set, replaces the real writer.
    auto writer = writerMaker() ? writerMaker()(convertItem()->targetTempURL(), size)
                                : makeLumio<LumioMovieWriter>(convertItem()->targetTempURL(), size);
    // A writer that has no asset writer could not open its file. The graph is unwired and the job
    // ends with 1 before anything is published.
    if (!writer->assetWriter()) {
        zlog::error("The video converter cannot write ", convertItem()->targetTempURL().string());
        movie->removeAllTargets();
        removeTemporaryFolder();
        reportEnded(1);
        return false;
    }
    {
        // Only a complete graph is published, under the lock that the processing queue and the end
        // steps read with.
        std::lock_guard lock(m_graphMutex);
        m_videoFile = movie;
        m_movieWriter = writer;
        m_asset = asset;
    }
    applyRate();
    writer->setShouldPassthroughAudio(true);
    writer->setDelegate(std::static_pointer_cast<LumioMovieWriterDelegate>(self()));
    writer->setEncodingLiveVideo(false);
    movie->setAudioEncodingTarget(writer);
    // The writer sets the movie's pace, since the movie is not played in real time.
    movie->enableSynchronizedEncodingUsingMovieWriter(writer);
    return true;
}

void MVVideoConverter::applyRate()
{
    std::shared_ptr<LumioMovieWriter> writer;
    {
        std::lock_guard lock(m_graphMutex);
        writer = m_movieWriter;
    }
    if (!writer)
        return;
    writer->setRate(rate());
    // Any earlier wiring is removed first, so calling this again never adds a second path to the
    // writer.
    m_filter->removeTarget(writer);
    if (m_subframeGenerator) {
        m_filter->removeTarget(m_subframeGenerator);
        m_subframeGenerator->removeTarget(writer);
    }
    const int power = convertItem()->rate2Pow();
    // Normal and faster rates send the filter straight to the writer.
    if (power >= 0) {
        m_filter->addTarget(writer);
        return;
    }
    if (!m_subframeGenerator)
        m_subframeGenerator = makeLumio<LumioSubframeGenerator>();
    // Slower rates put a generator in between that makes 2^−power frames from each one. For
    // example, −2 (rate 0.25) gives 4.
    m_subframeGenerator->setSubFrameCount(int32_t(std::ldexp(1.0, -power)));
    // The writer thins the frames of a movie sped up to at most one every half a nominal frame; the generator's
    // in-between frames come closer than that from a quarter of the length on, and they are the point of it.
    writer->setInitialFPS(MediaTime::zero());
    m_filter->addTarget(m_subframeGenerator);
    m_subframeGenerator->addTarget(writer);
}

void MVVideoConverter::startConvertNotify()
{
    // A one-shot step: the token is removed as soon as it is heard.
    stopObserving(m_firstFrameObserver);
    auto self = this->self();
    dispatch::mainQueue().after(stepDelay, [self] { self->startConvert(); });
}

void MVVideoConverter::startConvert()
{
    // A stop that came between the first frame and this delayed step has already ended the job.
    if (m_finishedConvert)
        return;
    std::shared_ptr<LumioMovie> movie;
    std::shared_ptr<LumioMovieWriter> writer;
    {
        std::lock_guard lock(m_graphMutex);
        movie = m_videoFile;
        writer = m_movieWriter;
    }
    if (!movie || !writer)
        return;
    writer->startRecording();
    movie->startProcessing();
}

void MVVideoConverter::performClearFilterActions()
{
    // Runs for each clear frame, so the filter's overlay keeps up with the movie.
    if (auto withOverlays = std::dynamic_pointer_cast<MVFilter>(m_filter))
        withOverlays->updateOverlay();
}

// Recording ----------------------------------------------------------------------------------------------------

void MVVideoConverter::movieRecordingProcessedFrameAtTime(LumioMovieWriter&, const MediaTime& frameTime)
{
    const double now = dispatch::RunLoop::main().now();
    // Progress goes out at most once per `progressInterval` of main-run-loop time. Frames in
    // between are not reported.
    if (m_prevDate > now - progressInterval)
        return;
    m_prevDate = now;
    // For example, a frame at 6 s of a 24 s movie gives 0.25; an unknown duration gives 0.
    const float fraction = m_videoDuration > 0 ? float(frameTime.seconds() / m_videoDuration) : 0.0f;
    auto self = this->self();
    dispatch::mainQueue().async([self, fraction] { self->progressChanged(fraction); });
}

void MVVideoConverter::progressChanged(float fraction)
{
    // Nothing is reported after the end, or while the application is not active.
    if (m_finishedConvert || ui::Application::shared().applicationState() != ui::ApplicationState::Active)
        return;
    if (auto listener = delegate())
        listener->converterProgress(*this, fraction);
}

std::optional<std::vector<av::MetadataItem>> MVVideoConverter::getMetadata(LumioMovieWriter&)
{
    std::shared_ptr<av::Asset> asset;
    {
        std::lock_guard lock(m_graphMutex);
        asset = m_asset;
    }
    // A writer asking before the graph is published gets an empty list, not "none".
    if (!asset)
        return std::vector<av::MetadataItem>();
    return AVAssetUtils::metadataOfAsset(*asset);
}

std::optional<int64_t> MVVideoConverter::convertFrom(const int16_t* input, uint32_t inputCount, int16_t* output,
                                                     uint32_t outputCount, int channels, double)
{
    // After a failure, and for empty input, the call writes nothing.
    if (m_stretchFailed || inputCount == 0)
        return 0;
    auto fail = [this](const Error& error) -> std::optional<int64_t> {
        zlog::error("The video converter cannot re-time the sound: ", error.message);
        // The exchange lets only the first failure schedule a stop. `stop(false)` then ends the
        // job with 1.
        if (!m_stretchFailed.exchange(true)) {
            auto self = this->self();
            dispatch::mainQueue().async([self] { self->stop(false); });
        }
        return 0;
    };
    // The stretcher is made on the first sound buffer and reused for the rest of the job.
    if (!m_stretcher) {
        m_stretcher = std::make_unique<AudioTimeStretcher>();
        m_stretcher->initialize();
        // The job's own speed: a first buffer whose length the rate does not divide would give a truncated one.
        if (Result<void> ready = m_stretcher->prepare(channels, stretcherSampleRate, rate()); !ready)
            return fail(ready.error());
    }
    // The ratio is worked out anew for each buffer, from its own input and output counts.
    const float ratio = ratioWriting(inputCount, outputCount);
    if (Result<long> made = m_stretcher->process(input, long(inputCount), channels, stretcherSampleRate, ratio, output);
        !made)
        return fail(made.error());
    return AudioTimeStretcher::owed(long(inputCount), ratio);
}

void MVVideoConverter::cancelConvert(LumioMovie&, const Error& error)
{
    // A read error ends the job as failed, not as cancelled.
    zlog::error("The video converter stops: the movie cannot be read: ", error.message);
    auto self = this->self();
    dispatch::mainQueue().async([self] { self->stop(false); });
}

void MVVideoConverter::pause()
{
    if (m_finishedConvert)
        return;
    // Reading is paused under the graph lock, so the movie cannot be taken away meanwhile.
    std::lock_guard lock(m_graphMutex);
    if (m_videoFile)
        m_videoFile->pauseReading();
}

void MVVideoConverter::resume()
{
    if (m_finishedConvert)
        return;
    std::lock_guard lock(m_graphMutex);
    if (m_videoFile)
        m_videoFile->resumeReading();
}

// The end ------------------------------------------------------------------------------------------------------

void MVVideoConverter::movieRecordingCompleted(LumioMovieWriter& writer) { writerEnded(writer, true); }

void MVVideoConverter::movieRecordingFailedWithError(LumioMovieWriter& writer, const Error& error)
{
    zlog::error("The video converter's writer failed: ", error.message);
    writerEnded(writer, false);
}

void MVVideoConverter::writerEnded(LumioMovieWriter& writer, bool success)
{
    // Clearing the delegate keeps the writer from reporting a second time.
    writer.setDelegate({});
    m_covertedWithSuccess = success;
    auto self = this->self();
    dispatch::mainQueue().async([self] { self->convertEnded(); });
}

void MVVideoConverter::convertEnded()
{
    // Only the first end counts: a stop or an earlier completion makes later ones do nothing.
    if (m_finishedConvert)
        return;
    m_finishedConvert = true;
    // The converter keeps itself alive through the chain of end steps, so a caller dropping its
    // reference does not cut the chain. `postMovieFinishedWritingNotifyDelayed` lets go of it.
    m_selfWhileEnding = self();
    std::shared_ptr<LumioMovieWriter> writer;
    {
        std::lock_guard lock(m_graphMutex);
        writer = m_movieWriter;
    }
    // The filter is unhooked from the writer before it finishes, so no frame reaches a writer that
    // is closing.
    m_filter->removeTarget(writer);
    if (m_subframeGenerator) {
        m_filter->removeTarget(m_subframeGenerator);
        m_subframeGenerator->removeTarget(writer);
    }
    std::weak_ptr<MVVideoConverter> weak = m_selfWhileEnding;
    m_endedObserver = centre().addObserver(endedNotification, this, [weak](const Notification&) {
        if (auto self = weak.lock())
            self->convertEndedNotify();
    });
    const void* sender = this;
    // The writer's completion may come on any queue. The post hands it to this converter's
    // observer.
    writer->finishRecordingWithCompletionHandler([sender] { centre().post(endedNotification, sender); });
}

void MVVideoConverter::convertEndedNotify()
{
    stopObserving(m_endedObserver);
    movieFinishedWriting();
}

void MVVideoConverter::movieFinishedWriting()
{
    std::weak_ptr<MVVideoConverter> weak = self();
    m_finishedWritingObserver = centre().addObserver(finishedWritingNotification, this, [weak](const Notification&) {
        if (auto self = weak.lock())
            self->movieFinishedWritingNotify();
    });
    const void* sender = this;
    // The post is queued on the processing queue, so it comes after the frames already in flight
    // there.
    runAsynchronouslyOnVideoProcessingQueue([sender] { centre().post(finishedWritingNotification, sender); });
}

void MVVideoConverter::movieFinishedWritingNotify()
{
    stopObserving(m_finishedWritingObserver);
    std::shared_ptr<LumioMovie> movie;
    std::shared_ptr<LumioMovieWriter> writer;
    {
        std::lock_guard lock(m_graphMutex);
        movie = std::move(m_videoFile);
        writer = std::move(m_movieWriter);
    }
    // A file the writer could not finish is no result, whatever it reported before.
    if (writer && (!writer->assetWriter() || writer->assetWriter()->status() != av::AssetWriter::Status::Completed))
        m_covertedWithSuccess = false;
    // Unwired and released before the report, so the source file is not held once the delegate
    // hears the end.
    if (movie)
        movie->removeAllTargets();
    movie.reset();
    writer.reset();
    std::weak_ptr<MVVideoConverter> weak = self();
    m_postFinishedWritingObserver =
        centre().addObserver(postFinishedWritingNotification, this, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->postMovieFinishedWritingNotify();
        });
    const void* sender = this;
    // One more hop through the main queue, after the queue's current work.
    dispatch::mainQueue().async([sender] { centre().post(postFinishedWritingNotification, sender); });
}

void MVVideoConverter::postMovieFinishedWritingNotify()
{
    stopObserving(m_postFinishedWritingObserver);
    auto self = this->self();
    dispatch::mainQueue().async([self] { self->postMovieFinishedWritingNotifyDelayed(); });
}

void MVVideoConverter::postMovieFinishedWritingNotifyDelayed()
{
    // The local `keep` takes over the self-reference, so the converter survives to the end of this
    // function and no longer.
    std::shared_ptr<MVVideoConverter> keep = std::move(m_selfWhileEnding);
    // Cancelling wins over everything. Success needs a writer that completed, a sound re-timing
    // that did not fail, and a successful move.
    int result = m_cancel ? 2 : (m_covertedWithSuccess && !m_stretchFailed ? 0 : 1);
    if (result == 0 && !moveToTarget())
        result = 1;
    // Runs on every path, so no job leaves its temporary folder behind.
    removeTemporaryFolder();
    reportEnded(result);
}

bool MVVideoConverter::moveToTarget()
{
    const std::filesystem::path from = convertItem()->targetTempURL();
    const std::filesystem::path to = convertItem()->targetURL();
    Result<void> moved = beneath::makeFolders(to.parent_path());
    // The rename replaces an earlier movie at the target in one step: never a moment with half a movie there.
    if (moved)
        moved = beneath::rename(from, to, beneath::Replace::Yes);
    if (!moved)
        zlog::error("The converted movie cannot be moved to ", to.string(), ": ", moved.error().message);
    return moved.ok();
}

void MVVideoConverter::removeTemporaryFolder()
{
    if (!convertItem())
        return;
    (void)beneath::removeTree(convertItem()->tempURL());
}

void MVVideoConverter::reportEnded(int result)
{
    // The delegate may drop its last reference inside `converterEnded`; `keep` holds the converter
    // until the call returns.
    auto keep = self();
    if (auto listener = delegate())
        listener->converterEnded(*this, result);
}

void MVVideoConverter::cancel() { stop(true); }

void MVVideoConverter::stop(bool cancelled)
{
    // Only the first stop counts, and a stop after the end does nothing.
    if (m_finishedConvert)
        return;
    m_finishedConvert = true;
    m_covertedWithSuccess = false;
    m_cancel = m_cancel || cancelled;
    m_selfWhileEnding = self();
    // A job never started has nothing to undo, so it reports at once: 2 when cancelled.
    if (!m_started) {
        postMovieFinishedWritingNotifyDelayed();
        return;
    }
    if (isConverting()) {
        stopWriting();
        return;
    }
    // Trimming or loading: the step in flight sees the cancel and ends the job.
    if (m_exportSession)
        m_exportSession->cancelExport();
}

void MVVideoConverter::stopWriting()
{
    std::shared_ptr<LumioMovie> movie;
    std::shared_ptr<LumioMovieWriter> writer;
    {
        std::lock_guard lock(m_graphMutex);
        movie = m_videoFile;
        writer = m_movieWriter;
    }
    // The end may be reached twice: through the writer's completion block, and through the queued
    // closure below. The shared flag lets only the first go on to `movieFinishedWriting`, after
    // `cancelEndDelay`.
    auto once = std::make_shared<std::atomic<bool>>(false);
    std::weak_ptr<LumioMovieWriter> weakWriter = writer;
    std::function<void()> writerEnded = [keep = self(), once, weakWriter] {
        if (once->exchange(true))
            return;
        if (auto ended = weakWriter.lock()) {
            // The writer is detached so that it reports neither a completion nor a failure after
            // the cancel.
            ended->setDelegate({});
            ended->setCompletionBlock(nullptr);
        }
        dispatch::mainQueue().after(cancelEndDelay, [keep] { keep->movieFinishedWriting(); });
    };
    writer->setCompletionBlock(writerEnded);
    // On the queue that pulls frames, so that no frame is half-way through; the end normally reaches the writer
    // through the graph, and is made here when reading never began.
    runAsynchronouslyOnVideoProcessingQueue([movie, writer, writerEnded] {
        writer->cancelRecording();
        movie->endProcessing();
        writerEnded();
    });
}
