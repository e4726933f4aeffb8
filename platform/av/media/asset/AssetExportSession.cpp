/*
 * Runs one export of an asset or of a composition on a global queue, and reports its status, error
 * and progress. A highest-quality session keeps the asset and goes through the video composition
 * exporter. Every other session holds a composition, built track by track when an asset is given,
 * and goes through the passthrough remuxer. Status moves from Unknown to Waiting to Exporting,
 * then to Completed, Cancelled or Failed, under the session's mutex. Cancelling sets a flag the
 * running job reads, and both the run path and the dropped path call the completion.
 */
#include "platform/av/media/asset/AssetExportSession.h"

#include "platform/av/media/asset/PassthroughRemuxer.h"
#include "platform/av/media/asset/VideoCompositionExporter.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace av {

namespace {

// The preset list is process-wide and replaceable, so reads and writes go through this mutex, and
// reads return copies.
std::mutex presetsMutex;
std::vector<std::string> devicePresets = {AssetExportSession::presetPassthrough, AssetExportSession::preset1280x720,
                                          AssetExportSession::preset1920x1080, AssetExportSession::preset3840x2160};

}

std::vector<std::string> AssetExportSession::allExportPresets()
{
    std::lock_guard lock(presetsMutex);
    return devicePresets;
}

void AssetExportSession::setAllExportPresets(std::vector<std::string> presets)
{
    std::lock_guard lock(presetsMutex);
    devicePresets = std::move(presets);
}

std::shared_ptr<AssetExportSession> AssetExportSession::create(std::shared_ptr<Asset> asset,
                                                               const std::string& presetName)
{
    if (!asset)
        return nullptr;
    // Highest quality builds no composition; the asset goes to the composition exporter as it is.
    if (presetName == presetHighestQuality)
        return std::shared_ptr<AssetExportSession>(new AssetExportSession(nullptr, std::move(asset), presetName));
    auto composition = MutableComposition::create();
    // Reading the tracks loads the asset synchronously. A track that cannot be inserted is logged
    // and left out, and the export goes on with the rest.
    for (const auto& track : asset->tracks()) {
        auto copy = composition->addMutableTrack(track->mediaType(), track->trackID());
        if (auto inserted = copy->insertTimeRange(track->timeRange(), *track, MediaTime::zero()); !inserted)
            zlog::warning("media: track ", track->trackID(), " of ", asset->path().string(),
                          " is left out of the export: ", inserted.error().message);
    }
    // This goes through the composition overload, so any preset other than passthrough gives null
    // there, after the composition has been built.
    return create(std::move(composition), presetName);
}

std::shared_ptr<AssetExportSession> AssetExportSession::create(std::shared_ptr<MutableComposition> composition,
                                                               const std::string& presetName)
{
    if (!composition)
        return nullptr;
    if (presetName != presetPassthrough) {
        zlog::warning("media: the export preset ", presetName, " is not available for a composition; only ",
                      presetPassthrough, " is");
        return nullptr;
    }
    return std::shared_ptr<AssetExportSession>(new AssetExportSession(std::move(composition), nullptr, presetName));
}

AssetExportSession::AssetExportSession(std::shared_ptr<MutableComposition> composition, std::shared_ptr<Asset> asset,
                                       std::string presetName)
    : m_composition(std::move(composition)), m_asset(std::move(asset)), m_presetName(std::move(presetName))
{
}

AssetExportSession::Status AssetExportSession::status() const
{
    std::lock_guard lock(m_mutex);
    return m_status;
}

Error AssetExportSession::error() const
{
    std::lock_guard lock(m_mutex);
    return m_error;
}

void AssetExportSession::exportAsynchronously(std::function<void()> completion)
{
    {
        std::lock_guard lock(m_mutex);
        // A second call logs and returns without calling its completion.
        if (m_started) {
            zlog::error("media: an export session runs once");
            return;
        }
        m_started = true;
        // A session cancelled before the start stays Cancelled; the queued block then skips the
        // run but still calls the completion.
        if (m_status == Status::Unknown)
            m_status = Status::Waiting;
    }
    auto self = shared_from_this();
    // Its caller may wait for the completion (a synchronous export does): a pool that drops the export as the
    // process ends fails it, and the completion still runs.
    dispatch::globalQueue().async(dispatch::whenDropped(
        [self, completion] {
            // The status is read again on the queue, so a cancel between scheduling and running
            // skips the export.
            if (self->status() == Status::Waiting) {
                {
                    std::lock_guard lock(self->m_mutex);
                    self->m_status = Status::Exporting;
                }
                Result<void> result = self->run();
                if (result)
                    self->finish(Status::Completed, {});
                else if (result.error().code == PassthroughRemuxer::cancelledCode)
                    self->finish(Status::Cancelled, {});
                else
                    self->finish(Status::Failed, result.error());
            }
            if (completion)
                completion();
        },
        [self, completion] {
            if (self->status() == Status::Waiting)
                self->finish(Status::Failed, makeError("the export was not run: the process is ending"));
            if (completion)
                completion();
        }));
}

Result<void> AssetExportSession::run()
{
    // Copies the shared settings into either job type. The progress callback keeps the highest
    // fraction seen, so progress never moves back. The job reads the cancel flag and reports
    // progress through this session, which the queued block keeps alive through self.
    auto describe = [this](auto& job) {
        job.timeRange = m_timeRange;
        job.outputPath = m_outputPath;
        job.fileType = m_outputFileType;
        job.metadata = m_metadata;
        job.progress = [this](float fraction) { m_progress = std::max(m_progress.load(), fraction); };
        job.cancelled = &m_cancelled;
    };
    if (m_asset) {
        VideoCompositionExporter::Job job;
        describe(job);
        job.asset = m_asset;
        job.videoComposition = m_videoComposition;
        return VideoCompositionExporter::run(job);
    }
    PassthroughRemuxer::Job job;
    describe(job);
    // The job gets a raw pointer; m_composition keeps the composition alive for the run.
    job.composition = m_composition.get();
    return PassthroughRemuxer::run(job);
}

void AssetExportSession::finish(Status status, const Error& error)
{
    if (status == Status::Failed)
        zlog::warning("media: export to ", m_outputPath.string(), " failed: ", error.message);
    // Completed forces progress to 1, even if the job last reported less.
    if (status == Status::Completed)
        m_progress = 1;
    std::lock_guard lock(m_mutex);
    m_status = status;
    m_error = error;
}

void AssetExportSession::cancelExport()
{
    // The flag is set before the lock is taken, so a running job can see it. The status changes
    // here only before the export has started; once it is running, finish records the outcome.
    m_cancelled = true;
    std::lock_guard lock(m_mutex);
    if (m_status == Status::Unknown || m_status == Status::Waiting)
        m_status = Status::Cancelled;
}

}
