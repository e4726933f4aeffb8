/*
 * Joins the first video tracks of the previous and current movies into one composition and exports
 * it unchanged to the combined file, waiting for the export. The export's callback settles the
 * result: on success the combined file replaces the current movie and the previous one is removed.
 * The callback stores that result under the mutex, where join reads it back. Each failure goes
 * through failed, which logs it and removes the combined file.
 */
#include "src/Classes/TurboRecorder/TurboMovieJoiner.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/Composition.h"
#include "platform/foundation/Log.h"

namespace {
constexpr int joinedTrackID = 1001;
}

Error TurboMovieJoiner::failed(const std::string& why)
{
    zlog::error("Turbo: joining the recording failed: ", why);
    turbofiles::remove(m_files.combined);
    return Error{why};
}

Result<void> TurboMovieJoiner::join()
{
    {
        std::lock_guard lock(m_mutex);
        // A result left by an earlier join must not answer this one.
        m_exported.reset();
    }
    auto previous = av::Asset::create(m_files.previous);
    auto current = av::Asset::create(m_files.current);
    const auto previousTracks = previous->tracksWithMediaType(av::MediaType::Video);
    const auto currentTracks = current->tracksWithMediaType(av::MediaType::Video);
    if (previousTracks.empty() || currentTracks.empty())
        return failed(previousTracks.empty() ? "the previous movie has no video track"
                                             : "the current movie has no video track");
    auto composition = av::MutableComposition::create();
    auto track = composition->addMutableTrack(av::MediaType::Video, joinedTrackID);
    // The previous movie goes first, then the current one, each over its whole duration.
    for (const auto& source : {previousTracks.front(), currentTracks.front()}) {
        const MediaTimeRange whole{MediaTime::zero(), source->asset()->duration()};
        if (Result<void> inserted = track->insertTimeRange(whole, *source, MediaTime::invalid()); !inserted)
            return failed(inserted.error().message);
    }
    ExportSynchronouslyWithProgress exporter(composition, av::AssetExportSession::presetPassthrough);
    // The exporter calls this object back, so join needs the object owned by a shared pointer.
    exporter.setDelegate(std::static_pointer_cast<ExportSynchronouslyWithProgressDelegate>(shared_from_this()));
    exporter.session().setOutputFileType(exporter.session().supportedFileTypes().front());
    // A combined file left by an earlier join is removed before the export writes there.
    turbofiles::remove(m_files.combined);
    exporter.session().setOutputPath(m_files.combined);
    zlog::info("Export started");
    exporter.exportSynchronously();
    std::optional<Result<void>> exported;
    {
        std::lock_guard lock(m_mutex);
        exported = m_exported;
    }
    return exported ? *exported : failed("the export did not report its end");
}

void TurboMovieJoiner::exportSynchronuslyWithProgress(ExportSynchronouslyWithProgress& exporter, int64_t status,
                                                      const Error& error)
{
    Result<void> exported;
    // Success needs both the Completed status and the output file on disk.
    const bool completed = status == int64_t(av::AssetExportSession::Status::Completed)
        && turbofiles::exists(exporter.session().outputPath());
    if (!completed) {
        exported = failed(error.message.empty() ? "the export did not complete" : error.message);
    } else if (!turbofiles::move(m_files.combined, m_files.current)) {
        // The joined movie replaces the current one in one step; only then is the previous one no longer needed.
        exported = failed("the joined movie could not be put in place");
    } else {
        // The previous movie goes only once the joined movie is in place, so a failed join leaves
        // it for the next start.
        turbofiles::remove(m_files.previous);
    }
    std::lock_guard lock(m_mutex);
    m_exported = exported;
}
