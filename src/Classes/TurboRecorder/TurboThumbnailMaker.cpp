/*
 * Makes a movie's eight JPEG thumbnails in one folder on the background queue. generate enters the
 * job group and queues make, which holds the folder mutex while it empties and remakes the folder,
 * then writes each picture it can get as i.jpg. isGenerating and waitUntilDone read the same
 * group, so callers can wait before touching the movie. isComplete and removeAll only list the
 * folder.
 */
#include "src/Classes/TurboRecorder/TurboThumbnailMaker.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "src/Classes/TurboRecorder/TurboThumbnails.h"

#include <cerrno>
#include <iterator>

std::shared_ptr<TurboThumbnailMaker> TurboThumbnailMaker::create(std::filesystem::path folder)
{
    (void)beneath::makeOwnFolder(folder);   // a folder that cannot be made shows as thumbnails missing
    return std::shared_ptr<TurboThumbnailMaker>(new TurboThumbnailMaker(std::move(folder)));
}

bool TurboThumbnailMaker::isComplete() const
{
    const Result<std::vector<beneath::Entry>> entries = beneath::list(m_folder);
    // Every entry counts, whatever its name, so eight or more files read as complete. A folder
    // that cannot be listed reads as incomplete.
    return entries && entries->size() >= size_t(turbothumbnails::count);
}

void TurboThumbnailMaker::removeAll() const
{
    // A folder that cannot be listed gives nothing to remove.
    for (const beneath::Entry& entry : beneath::list(m_folder).valueOr({}))
        turbofiles::remove(m_folder / entry.name);
}

void TurboThumbnailMaker::generate(std::filesystem::path movie, int64_t orientation, std::function<void()> completion)
{
    // The group is entered before queuing, not inside the block, so a wait made right after
    // generate already sees this job.
    m_jobs.enter();
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([self = shared_from_this(), movie = std::move(movie), orientation, completion = std::move(completion)] {
            self->make(movie, orientation);
            if (completion)
                completion();
            // The group is left only after completion, so waitUntilDone returns once completion
            // has also run.
            self->m_jobs.leave();
        });
}

void TurboThumbnailMaker::make(const std::filesystem::path& movie, int64_t orientation)
{
    // The lock is held for the whole job: a second job waits, then clears the folder again and
    // writes its own thumbnails.
    std::lock_guard folderLock(m_folderMutex);
    (void)beneath::removeTree(m_folder);
    (void)beneath::makeOwnFolder(m_folder);
    auto asset = av::Asset::create(movie);
    const double duration = asset->duration().seconds();
    // A movie that cannot be read at all (damage, or a link in its place, which was told where it was met) gives no
    // thumbnail: said once, not for each.
    if (asset->statusOfTracks() == av::Asset::LoadStatus::Failed) {
        if (asset->loadError().code != ELOOP)
            zlog::warning("Turbo: no thumbnails: ", asset->loadError().message);
        return;
    }
    auto generator = av::AssetImageGenerator::create(asset);
    // Zero tolerance on both sides asks for the frame at the requested time itself, not one
    // nearby.
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    for (int i = 0; i < turbothumbnails::count; ++i) {
        // For a 4 s movie, thumbnail 3 lies at trunc(3 × 4) / 8 = 1.5 s.
        auto frame = generator->copyImageAtTime(turbothumbnails::timeOf(i, duration));
        // The movie swapped for a link meanwhile gives no more pictures: the link was told where it was met.
        if (!frame && frame.error().code == ELOOP)
            return;
        // Any other failed request, or a frame without an image, loses only that thumbnail; the
        // loop goes on to the next.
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
        const auto path = m_folder / (std::to_string(i) + ".jpg");
        if (Result<void> written = files::writeAtomically(path, *jpeg); !written)
            zlog::warning("Turbo: thumbnail ", i, " not written: ", written.error().message);
        else
            zlog::info("thumb Generated ", double(i));
    }
}
