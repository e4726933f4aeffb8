#include "src/Classes/Review/ReviewSaving.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/PhotoDecoder.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotosError.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Application.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterItem.h"
#include "src/Classes/MVLib/MVLibSources/Filters/FilterManager/FilterManager.h"
#include "src/Classes/PhotoManager/PhotoLibraryRecord.h"
#include "src/Classes/PhotoManager/RawPhoto.h"
#include "src/Classes/Review/ReviewSaveData.h"

#include <algorithm>
#include <cstdio>

namespace {

// The photo's own data is at fault, not the library: the others of the batch can still be saved.
bool isDamagedPhoto(const Error& error) { return error.code == photos::WriteInvalidData; }

}

std::optional<std::pair<std::string, std::string>> ReviewSaving::saveErrorAlert(int code)
{
    switch (code) {
    case photos::AccessUserDenied:
    case photos::AccessGloballyDenied:
        return std::pair{
            localized("Privacy Access Denied"),
            localized("Please launch Settings app, under Privacy->Photos, turn Zentrix ON, then come back and "
                      "try saving photos again.")};
    case photos::DataUnavailable:
        return std::pair{localized("Error"),
                         localized("Please launch Photos app, then come back and try saving photos again.")};
    case photos::WriteDiskSpace:
        return std::pair{localized("Error"),
                         localized("There is not enough disk space to save photos. Please delete some "
                                   "photos and try saving again.")};
    default:
        return std::pair{localized("Error"),
                         localized("The photos could not be saved to your camera roll. Please try again.")};
    }
}

ReviewSaving::~ReviewSaving()
{
    if (m_quitObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_quitObserver);
}

void ReviewSaving::setUp(std::weak_ptr<ui::AlertViewDelegate> delegate)
{
    if (!m_quitObserver)
        m_quitObserver = NotificationCenter::defaultCenter().addObserver(
            ui::ApplicationWillTerminateNotification, nullptr, [weak = weak_from_this()](const Notification&) {
                if (auto saving = weak.lock())
                    saving->finishBeforeQuit();
            });
    m_alert = std::make_shared<ui::AlertView>("", "", std::move(delegate), localized("CANCEL"),
                                              std::vector<std::string>{localized("YES")});
}

void ReviewSaving::reset()
{
    if (m_alert && m_alert->isVisible())
        m_alert->dismissWithClickedButtonIndex(-1, false);
    m_alert.reset();
}

void ReviewSaving::saveImagesToCameraRoll()
{
    if (m_host.shareJobRunning && m_host.shareJobRunning()) {
        zlog::warning("review: no save starts while a share job holds the screen");
        return;
    }
    m_host.dismissShareSheet();
    const Batch& batch = m_host.batch();
    if (batch.empty()) {
        m_host.batchFromSelection();
        return savePhotos();
    }
    char message[256];
    std::snprintf(
        message, sizeof message,
        localized("Are you sure you want to save\n%d images to your camera roll?\n(This can take up to 3 seconds\n"
                  "for each high resolution image)")
            .c_str(),
        int(batch.size()));
    m_alert->setTitle(localized("Save Images To Roll"));
    m_alert->setMessage(message);
    m_alert->show();
}

void ReviewSaving::savePhotos()
{
    if (m_saveRunning || (m_host.shareJobRunning && m_host.shareJobRunning())) {
        zlog::warning("review: no save starts while another job holds the screen");
        return;
    }
    const Batch& batch = m_host.batch();
    zlog::info("Selected Images Tag Array count ", batch.size());
    if (batch.empty())
        return m_host.showPrompt("Please Select Images\nto Save");
    // The date stamp is as the settings say when the run starts, for every photo of it.
    m_stamped = UserDefaults::standardUserDefaults().boolForKey(keys::timestamps);
    m_run = leaveOutSaved(batch);
    m_alreadySaved = batch.size() - m_run.size();
    const size_t count = m_run.size();
    if (count == 0) {
        // Nothing is left to save: the batch is done, as one that saved them all.
        m_savedInLastRun = 0;
        m_host.showNotice(localized("Already Saved"),
                          localized(batch.size() == 1 ? "This photo is already in your camera roll."
                                                      : "These photos are already in your camera roll."));
        return m_host.finished();
    }
    if (m_alreadySaved > 0)
        zlog::info("review: ", m_alreadySaved, " photos of the batch are in the photo library already");
    m_currentSaveCount = 0;
    m_savedCount = 0;
    m_damagedCount = 0;
    m_saveRunning = true;
    // The bars live outside the screen's view: Done or Delete now would erase photos the batch has yet to read.
    m_host.blockTouches();
    if (count == 1) {
        m_host.addPopup(localized("Saving Photo to Camera Roll"), false);
    } else {
        m_savingPhotos = true;
        char message[128];
        std::snprintf(message, sizeof message, localized("Saving %d Photos to Camera Roll").c_str(), int(count));
        m_host.addPopup(message, m_host.browserRequest());
    }
    std::weak_ptr<ReviewSaving> weak = weak_from_this();
    dispatch::globalQueue().async([weak] {
        if (auto saving = weak.lock())
            saving->saveToRoll();
    });
}

void ReviewSaving::finishBeforeQuit()
{
    // The capture screen's saving may have taken its share of the quit already: the quit's allowance holds both.
    const double seconds = std::min(quitSaveSeconds, ui::Application::shared().secondsLeftForQuitWork());
    if (m_saveRunning && !dispatch::RunLoop::main().runUntil([this] { return !m_saveRunning; }, seconds))
        zlog::warning("review: the process ends before the batch of ", m_run.size(),
                      " photos is saved to the photo library; the rest stays in the app");
    m_stopped = true;
}

void ReviewSaving::saveToRoll()
{
    if (m_stopped)
        return;
    std::weak_ptr<ReviewSaving> weak = weak_from_this();
    if (m_currentSaveCount >= m_run.size()) {
        dispatch::mainQueue().async([weak] {
            if (auto saving = weak.lock())
                saving->finishSaveRun();
        });
        return;
    }
    const std::shared_ptr<FilterPhotoItem> item = m_run[m_currentSaveCount++];
    const bool raw = rawphoto::isRaw(*item);
    const bool live = !raw && beneath::exists(item->livePhotoPath());
    const bool portrait = !raw && !live && beneath::exists(item->portraitPhotoPath());
    if (!raw && !live && !portrait)
        return savePlainPhoto(item);

    // Carried as captured, the bytes the camera wrote: no date stamp, no filter, no metadata rewritten (a RAW photo
    // is its DNG alone).
    std::optional<plist::Data> data = item->photoFullData();
    if (!data || data->empty())
        return stepSaved(photos::photosError(photos::WriteInvalidData, "the photo has no image data"), false);
    // Handed on as its bytes, it is read by no one here: a picture nothing could show (a DNG whose samples do not fit
    // its file, a HEIC cut short) is counted with the damaged photos rather than put into the library as saved.
    if (Result<void> whole = photodecoder::checkDecodes(*data); !whole)
        return stepSaved(
            photos::photosError(photos::WriteInvalidData,
                                item->photoFullPath().string() + " does not decode: " + whole.error().message),
            false);
    handToLibrary(
        item, savedVariant(*item, true, false),
        [item, live, data = std::move(data)](photos::AssetCreationRequest& request) mutable {
            // Handed on, not copied: a 48 MP RAW photo's DNG is about 100 MB.
            request.addResourceWithType(photos::ResourceType::Photo, std::move(*data));
            if (auto movie = live ? item->livePhotoMovieToHandOn() : std::nullopt)
                request.addResourceWithType(photos::ResourceType::PairedVideo, *movie);
        },
        false);
}

void ReviewSaving::handToLibrary(const std::shared_ptr<FilterPhotoItem>& item, std::string variant,
                                 std::function<void(photos::AssetCreationRequest&)> addResources, bool pause)
{
    // The photo's record names the asset before the library writes it, so that a save cut short from here on (a
    // kill, a full disk) leaves the next save, in any process, to find out whether it was written.
    std::weak_ptr<ReviewSaving> weak = weak_from_this();
    photolibraryrecord::handToLibrary(
        item, std::move(variant),
        [addResources = std::move(addResources)](photos::AssetCreationRequest& request, const std::string&) {
            addResources(request);
        },
        [weak, pause](Result<void> saved) {
            if (auto saving = weak.lock())
                saving->stepSaved(std::move(saved), pause);
        });
}

void ReviewSaving::savePlainPhoto(const std::shared_ptr<FilterPhotoItem>& item)
{
    Result<reviewsave::PlainPhoto> photo = reviewsave::readPlainPhoto(*item, m_stamped);
    if (!photo)
        return stepSaved(photos::photosError(photos::WriteInvalidData, photo.error().message), false);
    std::weak_ptr<ReviewSaving> weak = weak_from_this();
    dispatch::mainQueue().async(
        [weak, item, photo = std::make_shared<reviewsave::PlainPhoto>(std::move(photo.value()))] {
            auto saving = weak.lock();
            if (!saving || saving->m_stopped)
                return;
            Image image = photo->image;
            saving->m_host.applyFilter(item->filterItem(), std::move(image), [weak, item, photo](Image filtered, bool) {
                auto saving = weak.lock();
                if (!saving || saving->m_stopped)
                    return;
                if (!filtered)
                    return saving->stepSaved(photos::photosError(photos::WriteInvalidData, "the filter gave no image"),
                                             true);
                Result<plist::Data> jpeg = reviewsave::jpegForSaving(*photo, filtered);
                if (!jpeg)
                    return saving->stepSaved(photos::photosError(photos::WriteInvalidData, jpeg.error().message), true);
                saving->handToLibrary(
                    item, savedVariant(*item, false, saving->m_stamped),
                    [jpeg = std::move(jpeg.value())](photos::AssetCreationRequest& request) {
                        request.addResourceWithType(photos::ResourceType::Photo, jpeg);
                    },
                    true);
            });
        });
}

std::string ReviewSaving::savedVariant(const FilterPhotoItem& item, bool asCaptured, bool stamped)
{
    if (asCaptured)
        return photolibraryrecord::kAsCaptured;
    std::string variant = photolibraryrecord::kUnfiltered;
    if (const std::shared_ptr<FilterItem>& filter = item.filterItem(); !FilterManager::isNoFilter(filter.get())) {
        char values[160];
        std::snprintf(values, sizeof values, "filter %d %g %g %g %g", int(filter->fid()),
                      double(filter->adjustContrast()), double(filter->adjustSaturation()),
                      double(filter->adjustGamma()), double(filter->adjustBrightness()));
        variant = values;
    }
    return stamped ? photolibraryrecord::stamped(variant) : variant;
}

namespace {

// A live photo the auto-save gave the library as it saves every photo, its still alone and unstamped: the library
// holds the photo, and a second asset with its movie would show the person the same photo twice. Its movie stays in
// the app, as the auto-save leaves it; the photo taken out of the library is saved again with it.
bool liveStillIn(const FilterPhotoItem& item)
{
    if (!beneath::exists(item.livePhotoPath()) || rawphoto::isRaw(item))
        return false;
    return photolibraryrecord::inLibrary(item, photolibraryrecord::kUnfiltered);
}

}

ReviewSaving::Batch ReviewSaving::leaveOutSaved(const Batch& batch)
{
    // Only what the library holds of the photo itself counts as saved, asked for each photo in a few small reads
    // however many the library holds: a save that failed or was cut short, or a photo removed from the library since,
    // is saved again; one the library holds stays saved whatever became of its record.
    Batch rest;
    for (const auto& item : batch) {
        const std::string variant = savedVariant(*item, photolibraryrecord::savedAsCaptured(*item), m_stamped);
        if (photolibraryrecord::inLibrary(*item, variant))
            continue;
        if (variant == photolibraryrecord::kAsCaptured && liveStillIn(*item)) {
            zlog::info("review: a live photo the auto-save gave the photo library without its movie is there already");
            continue;
        }
        rest.push_back(item);
    }
    return rest;
}

void ReviewSaving::stepSaved(Result<void> saved, bool pause)
{
    std::weak_ptr<ReviewSaving> weak = weak_from_this();
    if (!saved) {
        zlog::error("A photo was not saved: ", saved.error().message);
        Analytics::shared().logEvent("save_photo_fail");
        if (!isDamagedPhoto(saved.error())) {
            dispatch::mainQueue().async([weak, error = saved.error()] {
                if (auto saving = weak.lock())
                    saving->handleSaveError(error);
            });
            return;
        }
        ++m_damagedCount;
    } else {
        Analytics::shared().logEvent("save_photo_suc");
        ++m_savedCount;
    }
    auto next = [weak] {
        dispatch::globalQueue().async([weak] {
            if (auto saving = weak.lock())
                saving->saveToRoll();
        });
    };
    // Plain photos give the library a moment between writes.
    if (pause)
        dispatch::mainQueue().after(plainSavePause, next);
    else
        next();
}

void ReviewSaving::finishSaveRun()
{
    m_savingPhotos = false;
    m_saveRunning = false;
    m_savedInLastRun = m_savedCount;
    zlog::info("review: ", m_savedCount, " of ", m_run.size(), " photos saved to the photo library",
               m_run.empty() ? "" : ", the first through the filter " + m_host.filterName(m_run.front()->filterItem()));
    if (m_damagedCount > 0) {
        // A batch with a photo left out does not report success to the browser.
        m_host.dropBrowserRequest();
        char message[200];
        std::snprintf(
            message, sizeof message,
            localized("%d photos could not be saved: their files are damaged. They are kept in the app.").c_str(),
            int(m_damagedCount));
        m_host.showErrorAlert(localized("Error"), message);
    }
    m_host.finished();
}

std::string ReviewSaving::savedCountText(size_t inLibrary, size_t batch, size_t before)
{
    // A batch cut short says what it did: saving the same photos again saves only the rest.
    char text[200];
    if (before > 0)
        std::snprintf(text, sizeof text,
                      localized("%d of %d photos are saved to your camera roll (%d of them before).\n").c_str(),
                      int(inLibrary), int(batch), int(before));
    else
        std::snprintf(text, sizeof text, localized("%d of %d photos are saved to your camera roll.\n").c_str(),
                      int(inLibrary), int(batch));
    return text;
}

void ReviewSaving::handleSaveError(const Error& error)
{
    m_host.dropBrowserRequest();
    if (error.code == photos::AccessUserDenied)
        m_host.removePopup();
    m_savedInLastRun = m_savedCount;
    if (auto text = saveErrorAlert(error.code))
        m_host.showErrorAlert(
            text->first,
            savedCountText(m_savedCount + m_alreadySaved, m_run.size() + m_alreadySaved, m_alreadySaved)
                + text->second);
    m_savingPhotos = false;
    m_saveRunning = false;
    m_host.finished();
}
