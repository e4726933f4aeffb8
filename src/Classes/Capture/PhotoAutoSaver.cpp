/*
 * Saves queued photos to the photo library one at a time. start shows the panel and calls
 * saveNext, which pops the front photo, builds its bytes with dataForSaving and hands them to the
 * library. The library's completion returns to the main queue to count a failure and call saveNext
 * again, until the queue is empty and finish hides the panel and reports failures. Before each
 * save, keepPending writes the photo in flight and the rest of the queue to the pending file, and
 * removes the file once nothing is left, so resumeUnfinished can queue again what an ended process
 * left.
 */
#include "src/Classes/Capture/PhotoAutoSaver.h"

#include <algorithm>
#include <cstdio>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/ExifProperties.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/ImageProperties.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"

PhotoAutoSaver::PhotoAutoSaver(Panel panel, std::filesystem::path pendingFile)
    : m_panel(std::move(panel)), m_pendingFile(std::move(pendingFile))
{
}

// Pending completions hold weak pointers to m_alive; these expire when the saver is destroyed, so
// a completion arriving later returns without touching it.
PhotoAutoSaver::~PhotoAutoSaver() { *m_alive = false; }

std::string PhotoAutoSaver::panelTitle(size_t count)
{
    char title[64];
    // A count of 3 gives "Saving 3 Photos to Camera Roll"; even the largest size_t fits in the 64
    // bytes.
    std::snprintf(title, sizeof title, "Saving %zu Photos to Camera Roll", count);
    return title;
}

void PhotoAutoSaver::enqueue(std::shared_ptr<PhotoItem> item) { m_queue.push_back(std::move(item)); }

void PhotoAutoSaver::start()
{
    const photos::AuthorizationStatus status = photos::PhotoLibrary::authorizationStatus();
    // Denied or restricted access drops the whole queue and the pending file, even during a save,
    // so nothing is resumed later either; a save already handed to the library still completes and
    // then finishes on the empty queue.
    if (status == photos::AuthorizationStatus::Denied || status == photos::AuthorizationStatus::Restricted) {
        m_panel.alert("Photo Library Permission",
                      "Zentrix does not have permission to save to your camera roll. Your photos are saved within the "
                      "app for you to review and save later. In order to enable Zentrix to save to the camera roll, "
                      "please open the Settings app->Privacy->Photos and turn Zentrix ON.");
        m_queue.clear();
        keepPending(nullptr);
        return;
    }
    // A second start while saving returns here. Photos enqueued meanwhile are still taken, because
    // saveNext reads the live queue, but the panel keeps the count shown at the start.
    if (m_saving || m_queue.empty())
        return;
    m_saving = true;
    // Failures are counted per save session, so the alert in finish reports only this one.
    m_failures = 0;
    m_panel.show(m_queue.size());
    saveNext();
}

void PhotoAutoSaver::cancel()
{
    m_queue.clear();
    // With the file removed, a process ending before the in-flight save completes resumes nothing.
    keepPending(nullptr);
}

size_t PhotoAutoSaver::resumeUnfinished(const std::vector<std::shared_ptr<PhotoItem>>& stored)
{
    // With no pending file configured, or none written, there is nothing to resume.
    if (m_pendingFile.empty() || !std::filesystem::exists(m_pendingFile))
        return 0;
    Result<plist::Value> pending = plist::readFile(m_pendingFile);
    // A file that cannot be read, or does not hold a list, is removed so the same error is not met
    // at every start.
    if (!pending || !pending->arrayPtr()) {
        zlog::error("the unfinished auto-save cannot be read: ", pending ? "not a list" : pending.error().message);
        keepPending(nullptr);
        return 0;
    }
    size_t resumed = 0;
    // Pending [A, B, C] with only A and C still stored queues A then C, returns 2 and starts; B is
    // left out, and the next keepPending rewrites the file without it.
    for (const plist::Value& path : *pending->arrayPtr()) {
        const std::string wanted = path.stringOr("");
        const auto found = std::find_if(stored.begin(), stored.end(),
                                        [&](const auto& item) { return item->photoFullPath() == wanted; });
        if (found == stored.end())
            continue;
        m_queue.push_back(*found);
        ++resumed;
    }
    zlog::info("auto-save goes on with ", resumed, " photos left unsaved by the last run of the application");
    // Nothing matched, so the stale file is removed instead of starting an empty save.
    if (resumed == 0)
        keepPending(nullptr);
    else
        start();
    return resumed;
}

void PhotoAutoSaver::keepPending(const std::shared_ptr<PhotoItem>& inFlight)
{
    if (m_pendingFile.empty())
        return;
    // No photo in flight and an empty queue mean the save is over, so the file goes. A file
    // already missing is not logged, since remove then returns false with no error code.
    if (!inFlight && m_queue.empty()) {
        std::error_code error;
        if (!std::filesystem::remove(m_pendingFile, error) && error)
            zlog::error("the list of photos to auto-save cannot be removed: ", error.message());
        return;
    }
    plist::Array pending;
    // The photo in flight is listed first, so a process ending mid-save resumes it too, ahead of
    // the rest and in queue order.
    if (inFlight)
        pending.push_back(plist::Value(inFlight->photoFullPath().string()));
    for (const auto& item : m_queue)
        pending.push_back(plist::Value(item->photoFullPath().string()));
    if (Result<void> kept = plist::writeFile(m_pendingFile, plist::Value(std::move(pending)), plist::Format::Xml);
        !kept)
        zlog::error("the list of photos to auto-save cannot be kept: ", kept.error().message);
}

Result<plist::Data> PhotoAutoSaver::dataForSaving(const PhotoItem& item, bool withDateStamp)
{
    std::optional<plist::Data> data = item.photoFullData();
    if (!data)
        return makeError("the photo has no image data");
    const plist::Dict metadata = item.photoMetadata().value_or(plist::Dict{});
    // Without the stamp the original bytes are saved; an orientation of 0, which is also what
    // unreadable properties give, is saved as 1.
    if (!withDateStamp) {
        Result<plist::Dict> properties = copyImageProperties(*data);
        const int orientation = properties ? exifproperties::orientationIn(properties.value()) : 0;
        return camerarollmetadata::dataForSaving(*data, metadata, orientation == 0 ? 1 : orientation);
    }
    // The stamp's time is the metadata's "time" number, or 0 when it is absent.
    const auto time = metadata.find("time");
    Result<Image> image = Image::decode(*data);
    if (!image)
        return image.error();
    // The stamped copy is drawn upright, so it is saved with orientation 1 and its own size.
    Image stamped = DrawWatermark::imageFromImageReplacing(std::move(image.value()),
                                                           time != metadata.end() ? time->second.numberOr(0) : 0);
    if (!stamped)
        return makeError("the date stamp could not be drawn");
    // The drawn image is encoded again as JPEG at full quality, since it has no encoded bytes of
    // its own.
    Result<plist::Data> encoded = imageJPEGRepresentation(stamped, 1.0);
    if (!encoded)
        return encoded.error();
    return camerarollmetadata::dataForSaving(encoded.value(), metadata, 1);
}

void PhotoAutoSaver::saveNext()
{
    if (m_queue.empty()) {
        finish();
        return;
    }
    // The photo is popped before its save and recorded as in flight, so the pending file keeps
    // listing it until the next photo or finish rewrites the list.
    const std::shared_ptr<PhotoItem> item = m_queue.front();
    m_queue.pop_front();
    keepPending(item);
    // A photo without data is skipped and not counted as a failure; a data error below is counted.
    if (!item->photoFullData()) {
        zlog::warning("auto-save skips a photo without image data");
        saveNext();
        return;
    }
    // The timestamps default is read for each photo, so changing it mid-save applies to the photos
    // still queued.
    Result<plist::Data> data = dataForSaving(*item, UserDefaults::standardUserDefaults().boolForKey(keys::timestamps));
    if (!data) {
        zlog::error("Failed to add metadata to the image: ", data.error().message);
        ++m_failures;
        saveNext();
        return;
    }
    std::weak_ptr<bool> alive = m_alive;
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [data = std::move(data.value())] {
            photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(photos::ResourceType::Photo,
                                                                                         data);
        },
        [this, alive](Result<void> saved) {
            // Only the result's success is carried to the main queue, where all saver state
            // changes; if the saver is gone by then, the chain ends.
            dispatch::mainQueue().async([this, alive, ok = saved.ok()] {
                if (!alive.lock())
                    return;
                if (!ok)
                    ++m_failures;
                saveNext();
            });
            if (!saved)
                zlog::error("photo not saved to the photo library: ", saved.error().message);
        });
}

void PhotoAutoSaver::finish()
{
    m_saving = false;
    keepPending(nullptr);
    m_panel.hide();
    // If 2 of 5 photos fail, the alert begins "2 photos could not be saved"; skipped photos never
    // raise it.
    if (m_failures > 0) {
        char message[200];
        std::snprintf(message, sizeof message,
                      "%zu photos could not be saved to the camera roll. They are kept in the app for you to review "
                      "and save later.",
                      m_failures);
        m_panel.alert("Saving Failed", message);
    }
}
