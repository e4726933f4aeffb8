#include "src/Classes/Capture/Shooting/PhotoAutoSaver.h"

#include <cstdio>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/graphics/PhotoDecoder.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosError.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/UIElements/DrawWatermark.h"
#include "src/Classes/PhotoManager/CameraRollMetadata.h"
#include "src/Classes/PhotoManager/PhotoGroup.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/RawPhoto.h"

namespace {

// A RAW photo is saved as its DNG, which has no pixels to draw a stamp on.
bool isRaw(const PhotoItem& item) { return rawphoto::isRaw(item); }

bool isLive(const PhotoItem& item) { return beneath::exists(item.livePhotoPath()); }

// What the photo's record calls this save: the variant the review's save of the photo without a filter looks for,
// so that a photo saved here is not saved there a second time, nor here again once saved there. A photo with a
// companion stamped here is not what the review saves of it (as captured, unstamped), and is recorded apart. Nor is
// a live photo, which goes from here without its movie: recorded as the photo alone, which the review's save takes
// for the photo, so that the library holds it once.
std::string savedVariant(const PhotoItem& item, bool withDateStamp)
{
    const std::string variant = photolibraryrecord::savedAsCaptured(item) && !isLive(item)
        ? photolibraryrecord::kAsCaptured
        : photolibraryrecord::kUnfiltered;
    return withDateStamp && !isRaw(item) ? photolibraryrecord::stamped(variant) : variant;
}

// The library holds the photo as this save would give it: in this save's form, or, for a live photo, as the review
// saved it, with its movie, which holds what this save would add.
bool savedAlready(const PhotoItem& item, const std::string& variant, bool withDateStamp)
{
    return photolibraryrecord::inLibrary(item, variant)
        || (!withDateStamp && isLive(item) && photolibraryrecord::inLibrary(item, photolibraryrecord::kAsCaptured));
}
}

PhotoAutoSaver::PhotoAutoSaver(Panel panel, std::filesystem::path pendingFile)
    : m_panel(std::move(panel)), m_pending(std::make_shared<PendingAutoSave>(std::move(pendingFile)))
{
}

PhotoAutoSaver::~PhotoAutoSaver() { *m_alive = false; }

std::string PhotoAutoSaver::panelTitle(size_t count)
{
    char title[64];
    std::snprintf(title, sizeof title, "Saving %zu Photos to Camera Roll", count);
    return title;
}

void PhotoAutoSaver::runStarted(bool autoSaveOn, int newestGroup, const std::map<int, int>& lastPhotos)
{
    if (autoSaveOn) {
        m_pending->runStarted(newestGroup, lastPhotos);
        m_runMarked = true;
    } else if (std::exchange(m_runMarked, false)) {
        rewritePending();
    }
}

void PhotoAutoSaver::enqueue(std::shared_ptr<PhotoItem> item)
{
    m_pending->queued(item->photoFullPath());
    m_queue.push_back(std::move(item));
}

void PhotoAutoSaver::start()
{
    const photos::AuthorizationStatus status = photos::PhotoLibrary::authorizationStatus();
    if (status == photos::AuthorizationStatus::Denied || status == photos::AuthorizationStatus::Restricted) {
        m_panel.alert("Photo Library Permission",
                      "Zentrix does not have permission to save to your camera roll. Your photos are saved within the "
                      "app for you to review and save later. In order to enable Zentrix to save to the camera roll, "
                      "please open the Settings app->Privacy->Photos and turn Zentrix ON.");
        m_queue.clear();
        m_runMarked = false;
        rewritePending();
        return;
    }
    if (m_stopped)
        return;
    if (m_saving) {
        // The last photo of the save before is still with the library: these follow it, under the panel again.
        if (!m_panelShown && !m_queue.empty())
            showPanel(m_queue.size());
        return;
    }
    // What the library refused before goes first, once more.
    m_queue.insert(m_queue.begin(), m_retry.begin(), m_retry.end());
    m_retry.clear();
    // Every photo of the run is queued by now: the record of the run itself is no longer needed.
    m_runMarked = false;
    rewritePending();
    if (m_queue.empty())
        return;
    m_saving = true;
    m_failures = 0;
    m_spaceFailures = 0;
    m_kept = 0;
    showPanel(m_queue.size());
    saveNext();
}

void PhotoAutoSaver::cancel()
{
    m_queue.clear();
    m_retry.clear();
    rewritePending();
}

void PhotoAutoSaver::stopForQuit()
{
    m_stopped = true;
    if (!m_queue.empty())
        zlog::warning("auto-save stops with ", m_queue.size(), " photos left: they are saved at the next start");
}

namespace {

// A run that joined groups it found holds only the photos after their last ones then; of any newer group, all.
bool ofTheUnfinishedRun(const PendingAutoSave::Left& left, const PhotoItem& item)
{
    const auto group = item.group();
    if (!group)
        return false;
    const auto joined = left.runJoinedAfter.find(group->iden());
    return joined == left.runJoinedAfter.end() ? group->iden() > *left.runAfterGroup : item.iden() > joined->second;
}

}

PhotoAutoSaver::Unfinished PhotoAutoSaver::findUnfinished(PendingAutoSave& pending,
                                                          const std::vector<std::shared_ptr<PhotoItem>>& stored)
{
    PendingAutoSave::Left left = pending.read();
    // Photos are looked up by their paths in tables: the record may name hundreds of thousands of them.
    std::vector<std::string> wanted;
    std::unordered_set<std::string> seen;
    for (const std::filesystem::path& photo : left.queued)
        if (seen.insert(photo.string()).second)
            wanted.push_back(photo.string());
    std::unordered_map<std::string, std::shared_ptr<PhotoItem>> byPath;
    for (const auto& item : stored) {
        std::string path = item->photoFullPath().string();
        if (left.runAfterGroup && ofTheUnfinishedRun(left, *item) && !left.done.count(path) && seen.insert(path).second)
            wanted.push_back(path);
        byPath.emplace(std::move(path), item);
    }
    Unfinished unfinished;
    unfinished.wanted = wanted.size();
    for (const std::string& path : wanted) {
        // Saved already: the library holds the asset it was handed over as (a change it had under way when the process
        // ended is finished before it answers).
        if (auto handed = left.handedAs.find(path);
            handed != left.handedAs.end() && photos::PhotoLibrary::sharedPhotoLibrary().holdsAsset(handed->second))
            continue;
        if (const auto found = byPath.find(path); found != byPath.end())
            unfinished.photos.push_back(found->second);
    }
    return unfinished;
}

size_t PhotoAutoSaver::queueUnfinished(const Unfinished& unfinished)
{
    m_resuming = false;
    // A photo this process queued meanwhile keeps its place.
    std::unordered_set<std::string> queued;
    if (m_inFlight)
        queued.insert(m_inFlight->photoFullPath().string());
    for (const auto& queue : {&m_queue, &m_retry})
        for (const auto& item : *queue)
            queued.insert(item->photoFullPath().string());
    size_t resumed = 0;
    for (const auto& item : unfinished.photos) {
        if (!queued.insert(item->photoFullPath().string()).second)
            continue;
        m_queue.push_back(item);
        ++resumed;
    }
    rewritePending();
    if (unfinished.wanted > 0)
        zlog::info("auto-save goes on with ", resumed, " photos left unsaved by the last run of the application");
    return resumed;
}

size_t PhotoAutoSaver::resumeUnfinished(const std::vector<std::shared_ptr<PhotoItem>>& stored)
{
    return queueUnfinished(findUnfinished(*m_pending, stored));
}

void PhotoAutoSaver::resumeUnfinishedInBackground(std::vector<std::shared_ptr<PhotoItem>> stored,
                                                  std::function<void(size_t resumed)> resumed)
{
    m_resuming = true;
    m_pending->expectRead();
    std::weak_ptr<bool> alive = m_alive;
    dispatch::globalQueue().async(
        [this, alive, pending = m_pending, stored = std::move(stored), resumed = std::move(resumed)]() mutable {
            auto unfinished = std::make_shared<const Unfinished>(findUnfinished(*pending, stored));
            stored.clear();
            dispatch::mainQueue().async([this, alive, unfinished, resumed = std::move(resumed)] {
                if (!alive.lock())
                    return;
                const size_t count = queueUnfinished(*unfinished);
                if (resumed)
                    resumed(count);
            });
        });
}

void PhotoAutoSaver::rewritePending()
{
    // What the last process left is still being read: the record stays as it is, only appended to, so that a process
    // ended meanwhile leaves the next start all of it.
    if (m_resuming)
        return;
    std::vector<std::filesystem::path> photos;
    if (m_inFlight)
        photos.push_back(m_inFlight->photoFullPath());
    for (const auto& queue : {&m_queue, &m_retry})
        for (const auto& item : *queue)
            photos.push_back(item->photoFullPath());
    m_pending->rewrite(photos);
}

Result<plist::Data> PhotoAutoSaver::dataForSaving(const PhotoItem& item, bool withDateStamp)
{
    std::optional<plist::Data> data = item.photoFullData();
    if (!data)
        return makeError("the photo has no image data");
    const plist::Dict metadata = item.photoMetadata().value_or(plist::Dict{});
    if (!withDateStamp || isRaw(item)) {
        // Its bytes go on as they are: a picture that does not decode (a DNG whose samples do not fit its file) is
        // told as unreadable and kept, never counted saved.
        if (Result<void> whole = photodecoder::checkDecodes(*data); !whole)
            return makeError("the photo does not decode: " + whole.error().message);
        return camerarollmetadata::capturedDataForSaving(*data, metadata);
    }
    const auto time = metadata.find("time");
    Result<Image> image = Image::decode(*data);
    if (!image)
        return image.error();
    // The stamped copy is drawn upright, so it is saved with orientation 1 and its own size.
    Image stamped = DrawWatermark::imageFromImageReplacing(std::move(image.value()),
                                                           time != metadata.end() ? time->second.numberOr(0) : 0);
    if (!stamped)
        return makeError("the date stamp could not be drawn");
    Result<plist::Data> encoded = imageJPEGRepresentation(stamped, 1.0);
    if (!encoded)
        return encoded.error();
    return camerarollmetadata::dataForSaving(encoded.value(), metadata, 1);
}

void PhotoAutoSaver::saveNext()
{
    if (m_queue.empty() || m_stopped) {
        finish();
        return;
    }
    const std::shared_ptr<PhotoItem> item = m_queue.front();
    m_queue.pop_front();
    const std::filesystem::path path = item->photoFullPath();
    if (!item->photoFullData()) {
        zlog::warning("auto-save skips a photo without image data");
        m_pending->done(path);
        saveNext();
        return;
    }
    const bool withDateStamp = UserDefaults::standardUserDefaults().boolForKey(keys::timestamps);
    std::string variant = savedVariant(*item, withDateStamp);
    // The library is asked for each photo as its turn comes, in a few small reads however many it holds.
    if (savedAlready(*item, variant, withDateStamp)) {
        // Saved in this form already (from the review, or by a save of this one that was cut short).
        zlog::info("auto-save skips a photo the photo library holds already");
        m_pending->done(path);
        saveNext();
        return;
    }
    Result<plist::Data> data = dataForSaving(*item, withDateStamp);
    if (!data) {
        zlog::error("Failed to add metadata to the image: ", data.error().message);
        ++m_failures;
        m_pending->done(path);
        saveNext();
        return;
    }
    m_inFlight = item;
    if (m_queue.empty() && std::exchange(m_panelShown, false) && m_panel.lastHandedOver)
        m_panel.lastHandedOver();
    std::weak_ptr<bool> alive = m_alive;
    // Kept before the library writes anything: a save cut short then finds out whether it has the photo, and a save
    // from the review leaves it out.
    photolibraryrecord::handToLibrary(
        item, std::move(variant),
        [data = std::move(data.value()), pending = m_pending, path](photos::AssetCreationRequest& request,
                                                                    const std::string& asset) mutable {
            pending->handed(path, asset);
            // Handed on, not copied: a 48 MP RAW photo's DNG is about 100 MB.
            request.addResourceWithType(photos::ResourceType::Photo, std::move(data));
        },
        [this, alive, pending = m_pending, path](Result<void> saved) {
            // A photo the library refused stays recorded: it is saved again, by the next save or start. One whose
            // data the library cannot take never will be, and is given up.
            const bool keep = !saved && saved.error().code != photos::WriteInvalidData;
            if (!keep)
                pending->done(path);
            if (!saved)
                zlog::error("photo not saved to the photo library: ", saved.error().message);
            const bool forSpace = !saved && saved.error().code == photos::WriteDiskSpace;
            dispatch::mainQueue().async([this, alive, ok = saved.ok(), keep, forSpace] {
                if (!alive.lock())
                    return;
                if (!ok)
                    ++m_failures;
                if (keep) {
                    ++m_kept;
                    m_spaceFailures += forSpace ? 1 : 0;
                    m_retry.push_back(m_inFlight);
                }
                m_inFlight.reset();
                saveNext();
            });
        });
}

std::string PhotoAutoSaver::failureMessage() const
{
    char message[400];
    std::string text;
    if (m_kept > 0) {
        std::snprintf(message, sizeof message,
                      "%zu photos could not be saved to the camera roll%s. They are kept in the app and saved to the "
                      "camera roll with the next auto-save, or when Zentrix starts again.",
                      m_kept, m_spaceFailures == m_kept ? ": there is not enough space" : "");
        text = message;
    }
    if (m_failures > m_kept) {
        std::snprintf(message, sizeof message,
                      "%zu photos could not be read to be saved. They are kept in the app for you to review.",
                      m_failures - m_kept);
        text += (text.empty() ? "" : "\n") + std::string(message);
    }
    return text;
}

void PhotoAutoSaver::showPanel(size_t count)
{
    m_panelShown = true;
    m_panel.show(count);
}

void PhotoAutoSaver::finish()
{
    m_saving = false;
    m_panelShown = false;
    rewritePending();
    m_panel.hide();
    if (m_failures > 0)
        m_panel.alert("Saving Failed", failureMessage());
}
