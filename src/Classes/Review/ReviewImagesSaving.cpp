/*
 * Saves the screen's operating items to the photo library one at a time, on a chain of steps that
 * passes between the global queue and the main queue. savePhotos resets the run's counters, locks
 * the screen, shows the progress popup and starts saveToRoll. saveToRoll takes the item at
 * m_currentSaveCount and saves it in one of two ways: a raw, live or portrait file goes in as
 * captured, and any other item goes through savePlainPhoto, which decodes, filters and re-encodes
 * it. Each outcome reaches stepSaved, which counts it and queues the next step, or stops the run
 * on a library error. Once the index passes the end, finishSaveRun closes the run on the main
 * queue.
 */
#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/photos/AssetCreationRequest.h"
#include "platform/photos/PhotoLibrary.h"
#include "platform/photos/PhotosError.h"
#include "platform/services/Analytics.h"
#include "platform/ui/NavigationController.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewSaveData.h"
#include "src/Classes/Review/ReviewShareSide.h"

#include <cstdio>
#include <filesystem>

namespace {

// The photo's own data is at fault, not the library: the others of the batch can still be saved.
bool isDamagedPhoto(const Error& error) { return error.code == photos::WriteInvalidData; }

}

// Every code gets a title and a message, so the optional is never empty here. The two
// access-denied codes share one message, and any code not listed gets the general one.
std::optional<std::pair<std::string, std::string>> ReviewImages::saveErrorAlert(int code)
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

// When nothing is selected, populateSelection(nullptr) fills m_operatingItems and saving starts at
// once, with no question. Otherwise the count goes into the confirmation alert, and saving waits
// for that alert's answer.
void ReviewImages::saveImagesToCameraRoll()
{
    if (m_shareSide)
        m_shareSide->dismissExportView();
    if (m_operatingItems.empty()) {
        populateSelection(nullptr);
        return savePhotos();
    }
    // snprintf cuts a formatted message longer than 255 characters rather than writing past the
    // buffer.
    char message[256];
    std::snprintf(
        message, sizeof message,
        localized("Are you sure you want to save\n%d images to your camera roll?\n(This can take up to 3 seconds\n"
                  "for each high resolution image)")
            .c_str(),
        int(m_operatingItems.size()));
    m_saveAlertView->setTitle(localized("Save Images To Roll"));
    m_saveAlertView->setMessage(message);
    m_saveAlertView->show();
}

// The counters are reset only here, so each run's totals start from zero. Interaction stays off
// for the whole run.
void ReviewImages::savePhotos()
{
    const size_t count = m_operatingItems.size();
    zlog::info("Selected Images Tag Array count ", count);
    if (count == 0)
        return showPrompt("Please Select Images\nto Save");
    m_currentSaveCount = 0;
    m_savedCount = 0;
    m_damagedCount = 0;
    m_saveRunning = true;
    view().setUserInteractionEnabled(false);
    // The bars live outside the screen's view: Done or Delete now would erase photos the batch has yet to read.
    setBarsTouchable(false);
    ui::View* host = &view();
    // One photo gets a fixed popup text. Several photos set m_savingPhotos, and when m_isSaveNotif
    // is set the popup is hosted on the navigation stack's top view controller rather than on this
    // screen, if there is one.
    if (count == 1) {
        if (m_host.addPopup)
            m_host.addPopup(true, "", localized("Saving Photo to Camera Roll"), *host);
    } else {
        m_savingPhotos = true;
        if (m_isSaveNotif)
            if (ui::NavigationController* navigation = navigationController();
                navigation && navigation->topViewController())
                host = &navigation->topViewController()->view();
        char message[128];
        std::snprintf(message, sizeof message, localized("Saving %d Photos to Camera Roll").c_str(), int(count));
        if (m_host.addPopup)
            m_host.addPopup(true, "", message, *host);
    }
    // The chain holds the screen only weakly: once the screen is gone, each queued step does
    // nothing and the run simply ends.
    std::weak_ptr<ReviewImages> weak = self();
    dispatch::globalQueue().async([weak] {
        if (auto screen = weak.lock())
            screen->saveToRoll();
    });
}

// The index advances before the item is saved, so a failed item is never tried again. For example,
// with 3 items, the call that finds m_currentSaveCount at 3 posts finishSaveRun instead of saving.
void ReviewImages::saveToRoll()
{
    std::weak_ptr<ReviewImages> weak = self();
    if (m_currentSaveCount >= m_operatingItems.size()) {
        dispatch::mainQueue().async([weak] {
            if (auto screen = weak.lock())
                screen->finishSaveRun();
        });
        return;
    }
    const std::shared_ptr<FilterPhotoItem> item = m_operatingItems[m_currentSaveCount++];
    std::error_code error;
    // The first file found decides the path, checked in the order raw, live, portrait. An item
    // with both a raw and a live file is saved from the raw file alone. The error_code overloads
    // make a filesystem failure read as "no such file" instead of throwing.
    const bool raw = std::filesystem::exists(item->rawPhotoPath(), error);
    const bool live = !raw && std::filesystem::exists(item->livePhotoPath(), error);
    const bool portrait = !raw && !live && std::filesystem::exists(item->portraitPhotoPath(), error);
    if (!raw && !live && !portrait)
        return savePlainPhoto(item);

    // Carried as captured: no metadata rewrite, no date stamp, no filter.
    std::optional<plist::Data> data;
    // A raw file is added by its path. Live and portrait items need the full data in memory, and
    // missing data is reported as WriteInvalidData, so the item counts as damaged and the batch
    // goes on.
    if (!raw) {
        data = item->photoFullData();
        if (!data || data->empty())
            return stepSaved(photos::photosError(photos::WriteInvalidData, "the photo has no image data"), false);
    }
    // Live items add the paired video beside the photo data, and portrait items add the data
    // alone. The completion moves on without a pause.
    photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
        [item, raw, live, data = std::move(data)] {
            auto request = photos::AssetCreationRequest::creationRequestForAsset();
            if (raw)
                return request->addResourceWithType(photos::ResourceType::Photo, item->rawPhotoPath());
            request->addResourceWithType(photos::ResourceType::Photo, *data);
            if (live)
                request->addResourceWithType(photos::ResourceType::PairedVideo, item->livePhotoPath());
        },
        [weak](Result<void> saved) {
            if (auto screen = weak.lock())
                screen->stepSaved(std::move(saved), false);
        });
}

// The read and the optional date stamp (from the timestamps default) happen on the calling queue,
// and the filter runs on the main queue. Every failure before the library write is reported as
// WriteInvalidData, so it counts as damaged rather than ending the run.
void ReviewImages::savePlainPhoto(const std::shared_ptr<FilterPhotoItem>& item)
{
    Result<reviewsave::PlainPhoto> photo =
        reviewsave::readPlainPhoto(*item, UserDefaults::standardUserDefaults().boolForKey(keys::timestamps));
    if (!photo)
        return stepSaved(photos::photosError(photos::WriteInvalidData, photo.error().message), false);
    std::weak_ptr<ReviewImages> weak = self();
    dispatch::mainQueue().async(
        [weak, item, photo = std::make_shared<reviewsave::PlainPhoto>(std::move(photo.value()))] {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The image is copied because applyFilter takes its image by value, while photo must
            // stay whole for jpegForSaving.
            Image image = photo->image;
            screen->applyFilter(item->filterItem(), std::move(image), [weak, photo](Image filtered, bool) {
                auto screen = weak.lock();
                if (!screen)
                    return;
                if (!filtered)
                    return screen->stepSaved(photos::photosError(photos::WriteInvalidData, "the filter gave no image"),
                                             true);
                Result<plist::Data> jpeg = reviewsave::jpegForSaving(*photo, filtered);
                if (!jpeg)
                    return screen->stepSaved(photos::photosError(photos::WriteInvalidData, jpeg.error().message), true);
                photos::PhotoLibrary::sharedPhotoLibrary().performChanges(
                    [jpeg = std::move(jpeg.value())] {
                        photos::AssetCreationRequest::creationRequestForAsset()->addResourceWithType(
                            photos::ResourceType::Photo, jpeg);
                    },
                    [weak](Result<void> saved) {
                        if (auto screen = weak.lock())
                            screen->stepSaved(std::move(saved), true);
                    });
            });
        });
}

// A failure other than WriteInvalidData ends the run: handleSaveError runs on the main queue and
// no further step is queued. Otherwise the item counts as damaged or saved, and the next
// saveToRoll is queued on the global queue, after plainSavePause when pause is set. For example,
// in a batch of 3 where the second photo is damaged, the run ends with 2 saved and 1 damaged.
void ReviewImages::stepSaved(Result<void> saved, bool pause)
{
    std::weak_ptr<ReviewImages> weak = self();
    if (!saved) {
        zlog::error("A photo was not saved: ", saved.error().message);
        Analytics::shared().logEvent("save_photo_fail");
        if (!isDamagedPhoto(saved.error())) {
            dispatch::mainQueue().async([weak, error = saved.error()] {
                if (auto screen = weak.lock())
                    screen->handleSaveError(error);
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
            if (auto screen = weak.lock())
                screen->saveToRoll();
        });
    };
    // Plain photos give the library a moment between writes.
    if (pause)
        dispatch::mainQueue().after(plainSavePause, next);
    else
        next();
}

// Reached only when every item has been tried. m_savedInLastRun keeps the number saved, and the
// log names the filter of the first item only.
void ReviewImages::finishSaveRun()
{
    m_savingPhotos = false;
    m_saveRunning = false;
    m_savedInLastRun = m_savedCount;
    zlog::info("review: ", m_savedCount, " of ", m_operatingItems.size(), " photos saved to the photo library",
               m_operatingItems.empty()
                   ? ""
                   : ", the first through the filter " + m_filters->nameOf(m_operatingItems.front()->filterItem()));
    // Damaged photos do not stop the run; they are reported together here, once every item has
    // been tried.
    if (m_damagedCount > 0) {
        // A batch with a photo left out does not report success to the browser.
        m_isSaveNotif = false;
        char message[200];
        std::snprintf(
            message, sizeof message,
            localized("%d photos could not be saved: their files are damaged. They are kept in the app.").c_str(),
            int(m_damagedCount));
        showErrorAlert(localized("Error"), message);
    }
    updateArrays();
}

// The run stops at the failing item, and later items are not tried. m_savedInLastRun counts only
// the photos saved before the error. The popup is removed here only for AccessUserDenied.
void ReviewImages::handleSaveError(const Error& error)
{
    m_isSaveNotif = false;
    if (error.code == photos::AccessUserDenied && m_host.removePopup)
        m_host.removePopup();
    m_savedInLastRun = m_savedCount;
    if (auto text = saveErrorAlert(error.code))
        showErrorAlert(text->first, text->second);
    m_savingPhotos = false;
    m_saveRunning = false;
    updateArrays();
}

// With no image, or with the no-filter item, the completion runs at once with the image unchanged.
// Otherwise m_filters converts the image and reports it with unchanged set to false. An empty
// completion is skipped.
void ReviewImages::applyFilter(const std::shared_ptr<FilterItem>& filter, Image image,
                               std::function<void(Image image, bool unchanged)> completion)
{
    if (!image || m_filters->isNoFilter(filter)) {
        if (completion)
            completion(std::move(image), true);
        return;
    }
    m_filters->convert(filter, std::move(image), [completion = std::move(completion)](Image converted) {
        if (completion)
            completion(std::move(converted), false);
    });
}
