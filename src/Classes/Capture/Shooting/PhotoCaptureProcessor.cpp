#include "src/Classes/Capture/Shooting/PhotoCaptureProcessor.h"

#include <algorithm>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/WallClock.h"
#include "platform/graphics/ImageEncoding.h"
#include "src/Classes/Capture/Shooting/CaptureMetadata.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"

std::shared_ptr<PhotoCaptureProcessor> PhotoCaptureProcessor::create(ShootingRun& run, PhotoCaptureClient& client,
                                                                     PhotoManager& store)
{
    return std::shared_ptr<PhotoCaptureProcessor>(new PhotoCaptureProcessor(run, client, store));
}

PhotoCaptureProcessor::PhotoCaptureProcessor(ShootingRun& run, PhotoCaptureClient& client, PhotoManager& store)
    : m_run(run), m_client(client), m_store(store), m_storeQueue(dispatch::SerialQueue::create("photo-store"))
{
    // The movies a killed process was still writing are never finished: their photos were stored without them.
    WriterFolder::clearEndedWriters(paths::tmp() / livePhotoMovies, "");
}

PhotoCaptureProcessor::~PhotoCaptureProcessor() = default;

namespace {
// The older still-image output's JPEG.
constexpr double sampleBufferJpegQuality = 0.9;
}

void PhotoCaptureProcessor::capturePhoto(av::PhotoOutput& output)
{
    const StillPhotoRequest request = m_client.stillPhotoRequest();
    // A folder moved or swapped for a link meanwhile is written in no more: the movies to come go to a new one.
    if (stillPhotoKind(request) == StillPhotoKind::LivePhoto && (!m_movieFolder || !m_movieFolder->isInPlace()))
        m_movieFolder = WriterFolder::make(paths::tmp() / livePhotoMovies, "");
    av::PhotoSettings settings =
        stillPhotoSettings(output, request, m_movieFolder ? m_movieFolder->path() : paths::tmp());
    {
        std::lock_guard lock(m_mutex);
        m_shots[settings.uniqueID()] = Shot{.kind = stillPhotoKind(request),
                                            .waitsForScreenFlash = m_client.waitsForScreenFlash(),
                                            .groupRun = m_run.photoGroupRun(),
                                            .run = m_run.currentRun()};
    }
    m_takingPhoto = true;
    m_handOffs.enter();
    m_photosOnTheirWay += 1;
    m_captures.enter();
    try {
        output.capturePhoto(settings, weak_from_this());
    } catch (...) {
        m_photosOnTheirWay -= 1;
        m_handOffs.leave();
        m_captures.leave();
        m_takingPhoto = false;
        std::lock_guard lock(m_mutex);
        m_shots.erase(settings.uniqueID());
        throw;
    }
}

std::optional<PhotoCaptureProcessor::Shot> PhotoCaptureProcessor::shot(int64_t settingsID)
{
    std::lock_guard lock(m_mutex);
    const auto found = m_shots.find(settingsID);
    if (found == m_shots.end())
        return std::nullopt;
    return found->second;
}

void PhotoCaptureProcessor::markFailed(int64_t settingsID)
{
    std::lock_guard lock(m_mutex);
    if (auto found = m_shots.find(settingsID); found != m_shots.end())
        found->second.failed = true;
}

void PhotoCaptureProcessor::onMain(std::function<void(PhotoCaptureProcessor&)> block)
{
    dispatch::mainQueue().async([weak = weak_from_this(), block = std::move(block)] {
        if (const auto self = weak.lock(); self && !self->m_closed)
            block(*self);
    });
}

void PhotoCaptureProcessor::captureOutputDidCapturePhoto(av::PhotoOutput&, const av::ResolvedPhotoSettings& resolved)
{
    const std::optional<Shot> current = shot(resolved.uniqueID);
    if (!current)
        return;
    onMain([current](PhotoCaptureProcessor& self) {
        self.m_run.photoCaptured();
        if (current->kind == StillPhotoKind::RAW)
            return;
        if (current->waitsForScreenFlash) {
            dispatch::mainQueue().after(1.0, [weak = self.weak_from_this(), run = current->run] {
                if (const auto alive = weak.lock())
                    alive->decideNextShot(run);
            });
            return;
        }
        self.decideNextShot(current->run);
    });
}

void PhotoCaptureProcessor::decideNextShot(uint64_t run)
{
    // The shutter pressed twice while the decision waited stopped this shot's run and started another: the new run
    // neither counts this shot nor is ended or driven by it.
    if (run != m_run.currentRun())
        return;
    m_run.checkForStopAndResume();
}

void PhotoCaptureProcessor::captureOutputDidFinishProcessingPhoto(av::PhotoOutput&, const av::CapturePhoto& photo,
                                                                  const std::optional<Error>& error)
{
    const int64_t settingsID = photo.resolvedSettings().uniqueID;
    const std::optional<Shot> current = shot(settingsID);
    if (!current)
        return;
    // Shared with the photo, not copied: a 48 MP RAW photo's data is about 100 MB.
    std::shared_ptr<const plist::Data> data = photo.fileDataRepresentation();
    if (error || !data || data->empty()) {
        const Error failure = error ? *error : makeError("the photo output delivered a photo without data");
        markFailed(settingsID);
        m_livePhotos.requestFailed(settingsID);
        m_photosOnTheirWay -= 1;
        m_handOffs.leave();
        onMain([failure, run = current->run](PhotoCaptureProcessor& self) {
            self.m_takingPhoto = false;
            // The shutter pressed twice while the photo was on its way stopped its run and started another: the error
            // is the stopped run's, and the new run is neither stopped nor has its camera built again for it.
            if (run != self.m_run.currentRun()) {
                zlog::warning("A photo of a run stopped since failed: ", failure.message);
                return;
            }
            self.m_run.handleCaptureError(failure);
        });
        return;
    }
    onMain([settingsID, shot = *current, data = std::move(data)](PhotoCaptureProcessor& self) mutable {
        self.m_takingPhoto = false;
        self.processPhoto(settingsID, shot, std::move(data));
        self.m_run.photoSettled();
    });
}

void PhotoCaptureProcessor::photoCapturedWithSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer,
                                                          const std::optional<Error>& error)
{
    const std::shared_ptr<av::PixelBuffer> picture = sampleBuffer ? sampleBuffer->imageBuffer() : nullptr;
    if (error || !picture) {
        zlog::error("Error in photo capture: ", error ? error->message : "the photo has no picture");
        return;
    }
    Result<plist::Data> jpeg = picture->pixelFormat() == av::PixelFormat::BGRA32
        ? encodeJpegFromBGRA(picture->baseAddress(), picture->width(), picture->height(), picture->bytesPerRow(),
                             ImageOrientation::Up, sampleBufferJpegQuality, {})
        : Result<plist::Data>(makeError("the photo is not in BGRA"));
    if (!jpeg) {
        zlog::error("Error in photo capture: ", jpeg.error().message);
        return;
    }
    if (m_closed)
        return;
    m_handOffs.enter();
    m_photosOnTheirWay += 1;
    processPhoto(0, Shot{.groupRun = m_run.photoGroupRun(), .run = m_run.currentRun()},
                 std::make_shared<const plist::Data>(std::move(*jpeg)));
}

void PhotoCaptureProcessor::processPhoto(int64_t settingsID, const Shot& shot, std::shared_ptr<const plist::Data> data)
{
    plist::Dict metadata = capturemetadata::metadata(secondsSince1970(), m_client.taggingLocation());
    m_writes.enter();
    // File work stays off the main queue so the next shot is not held up by the disk; one queue keeps the
    // store's numbering in capture order.
    m_storeQueue->async([self = shared_from_this(), settingsID, shot, data = std::move(data),
                         metadata = std::move(metadata)]() mutable {
        self->handOff(settingsID, shot, std::move(data), std::move(metadata));
    });
}

PhotoManager::GroupPtr PhotoCaptureProcessor::groupForRun(uint64_t groupRun)
{
    if (groupRun == m_filedRun && m_filedGroup) {
        const auto groups = m_store.groups();
        if (std::find(groups.begin(), groups.end(), m_filedGroup) != groups.end())
            return m_filedGroup;
    }
    if (groupRun == m_filedRun || groupRun == 0)
        return nullptr;   // the store's current group (an automatic start joins the newest)
    // A run that opened its own group: opened here, since the store's flag may already have been spent by an
    // earlier run's photo that was still being processed when this run started.
    m_filedRun = groupRun;
    m_filedGroup = nullptr;
    Result<PhotoManager::GroupPtr> opened = m_store.openGroup();
    if (!opened) {
        zlog::error("no group for the run's photos: ", opened.error().message);
        return nullptr;
    }
    m_filedGroup = opened.value();
    return m_filedGroup;
}

void PhotoCaptureProcessor::handOff(int64_t settingsID, const Shot& shot, std::shared_ptr<const plist::Data> data,
                                    plist::Dict metadata)
{
    // A RAW shot's photo is its DNG, stored as the photo and as its RAW file alike.
    const std::span<const uint8_t> raw =
        shot.kind == StillPhotoKind::RAW ? std::span<const uint8_t>(*data) : std::span<const uint8_t>();
    Result<PhotoManager::ItemPtr> item =
        m_store.addPhoto(*data, metadata, raw, {}, shot.kind == StillPhotoKind::Portrait, groupForRun(shot.groupRun));
    // Stored or lost: either way no longer on its way, the store's count having taken it if it was stored.
    m_photosOnTheirWay -= 1;
    if (!item) {
        zlog::error("photo not stored: ", item.error().message);
        {
            std::lock_guard lock(m_mutex);
            if (auto found = m_shots.find(settingsID); found != m_shots.end())
                found->second.storeFailed = true;
        }
        m_livePhotos.requestFailed(settingsID);
        // A run none of whose photos could be stored leaves no empty group behind.
        if (m_filedGroup && m_filedGroup->subItems().empty()) {
            if (Result<void> removed = m_store.removeGroup(m_filedGroup); !removed)
                zlog::error("an empty group stays: ", removed.error().message);
            m_filedGroup = nullptr;
            m_filedRun = 0;   // the run's next photo opens its group again
        }
        onMain([error = item.error()](PhotoCaptureProcessor& self) { self.m_run.photoNotStored(error); });
    } else {
        m_filedRun = shot.groupRun;
        m_filedGroup = item.value()->group();
        if (shot.kind == StillPhotoKind::LivePhoto)
            m_livePhotos.photoStored(settingsID, item.value()->livePhotoPath());
        onMain([stored = item.value()](PhotoCaptureProcessor& self) {
            self.m_run.photoStored();
            self.m_client.photoStored(stored);
        });
    }
    m_handOffs.leave();
    m_writes.leave();
}

void PhotoCaptureProcessor::captureOutputDidFinishProcessingLivePhotoToMovieFile(
    av::PhotoOutput&, const std::filesystem::path& path, MediaTime, MediaTime,
    const av::ResolvedPhotoSettings& resolved, const std::optional<Error>& error)
{
    if (error) {
        zlog::warning("live-photo movie failed: ", error->message);
        m_livePhotos.requestFailed(resolved.uniqueID);
        const std::optional<Shot> current = shot(resolved.uniqueID);
        // Its photo is kept as a still: the run counts the movie it lost, unless the photo itself was lost.
        if (current && !current->storeFailed)
            onMain([failure = *error](PhotoCaptureProcessor& self) { self.m_run.movieNotWritten(failure); });
        return;
    }
    m_livePhotos.movieFinished(resolved.uniqueID, path);
}

void PhotoCaptureProcessor::captureOutputDidFinishCapture(av::PhotoOutput&, const av::ResolvedPhotoSettings& resolved,
                                                          const std::optional<Error>&)
{
    std::optional<Shot> current;
    {
        std::lock_guard lock(m_mutex);
        if (auto found = m_shots.find(resolved.uniqueID); found != m_shots.end()) {
            current = found->second;
            m_shots.erase(found);
        }
    }
    if (current)
        m_captures.leave();
    // A failed RAW shot was already handled as a capture error; asking again here would double the requests.
    if (current && current->kind == StillPhotoKind::RAW && !current->failed)
        onMain([run = current->run](PhotoCaptureProcessor& self) { self.decideNextShot(run); });
}

void PhotoCaptureProcessor::close(double timeoutSeconds)
{
    m_closed = true;
    if (!m_writes.wait(timeoutSeconds))
        zlog::warning("photos still being written as the capture screen closes");
}

void PhotoCaptureProcessor::whenStored(std::function<void()> block)
{
    m_handOffs.notify(dispatch::mainQueue(), std::move(block));
}

void PhotoCaptureProcessor::whenSettled(std::function<void()> block)
{
    // The captures finish after their photos are handed off (a live photo's movie last), so the second wait
    // starts once the first is over.
    m_handOffs.notify(dispatch::mainQueue(), [weak = weak_from_this(), block = std::move(block)] {
        if (const auto self = weak.lock())
            self->m_captures.notify(dispatch::mainQueue(), block);
        else
            block();
    });
}

bool PhotoCaptureProcessor::waitForStore(double timeoutSeconds)
{
    const bool stored = dispatch::RunLoop::main().runUntil([this] { return m_handOffs.wait(0); }, timeoutSeconds);
    m_livePhotos.flush();
    return stored;
}
