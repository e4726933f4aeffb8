#pragma once
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/graphics/Image.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/Review/FilterPhotoItem.h"

namespace photos {
class AssetCreationRequest;
}

// The review screen's saving to the photo library: the question before a batch, then one photo after the other
// on a background thread (RAW, live and portrait photos as captured, a RAW photo its DNG alone as the camera wrote
// it, plain photos through their filter with their metadata rewritten), a damaged photo skipped and counted, any
// other failure ending the run with its alert. A batch saved again (in this process or after a restart or a kill)
// saves only the photos the library lacks, as the library itself tells (PhotoLibraryRecord.h). A quit lets a run finish
// for up to quitSaveSeconds (less when the quit's allowance has less left), then stops it after the photo on its way:
// no step runs while the process ends. Main thread, except the save steps, which come back to the main thread to
// report.
class ReviewSaving : public std::enable_shared_from_this<ReviewSaving> {
public:
    static constexpr double plainSavePause = 0.1;
    static constexpr double quitSaveSeconds = 30;
    using Batch = std::vector<std::shared_ptr<FilterPhotoItem>>;

    // What saving needs of the review screen.
    struct Host {
        // The batch as it stands, and the batch made from the screen's selection.
        std::function<const Batch&()> batch;
        std::function<const Batch&()> batchFromSelection;
        std::function<void()> dismissShareSheet;
        // The screen and its bars take no touches while a run reads the photos.
        std::function<void()> blockTouches;
        // The progress popup: over the screen, or over the screen on top (the photo browser that asked).
        std::function<void(const std::string& message, bool overTopScreen)> addPopup;
        std::function<void()> removePopup;
        std::function<void(const std::string& text)> showPrompt;
        // A short message with a title, gone as the prompt goes.
        std::function<void(const std::string& title, const std::string& message)> showNotice;
        std::function<void(const std::string& title, const std::string& message)> showErrorAlert;
        std::function<void(const std::shared_ptr<FilterItem>& filter, Image image,
                           std::function<void(Image image, bool unchanged)> completion)>
            applyFilter;
        // The photo browser asked for this save; its request is dropped when the run cannot report success.
        std::function<bool()> browserRequest;
        std::function<void()> dropBrowserRequest;
        std::function<std::string(const std::shared_ptr<FilterItem>& filter)> filterName;
        // One of the share side's jobs holds the screen's popup: no save starts beside it.
        std::function<bool()> shareJobRunning;
        // The run ended, well or not: the screen takes touches and reports again.
        std::function<void()> finished;
    };

    explicit ReviewSaving(Host host) : m_host(std::move(host)) {}
    ~ReviewSaving();

    // The question before a batch is made anew each time the screen is set up, its answers going to `delegate`.
    void setUp(std::weak_ptr<ui::AlertViewDelegate> delegate);
    void reset();
    ui::AlertView* alert() const { return m_alert.get(); }

    // Asks before saving the batch (the selection when there is none).
    void saveImagesToCameraRoll();
    // Saves the batch without asking.
    void savePhotos();

    // A run of more than one photo is under way.
    bool savingPhotos() const { return m_savingPhotos; }
    // A run is under way (any size): nothing may erase or delete the photos it still reads.
    bool saveRunning() const { return m_saveRunning; }
    // What the last finished run handed to the photo library.
    size_t savedInLastRun() const { return m_savedInLastRun; }
    // Photos of the last batch left out because the photo library holds them already, saved by an earlier run.
    size_t alreadySavedInLastRun() const { return m_alreadySaved; }

    // The alert a photo-library error leads to (title, message); none for codes without one.
    static std::optional<std::pair<std::string, std::string>> saveErrorAlert(int code);
    // "2 of 10 photos are saved to your camera roll." (with "(1 of them before)" when some were there already),
    // ending in a new line, for the alert of a batch cut short: `inLibrary` of the `batch` photos are there now.
    static std::string savedCountText(size_t inLibrary, size_t batch, size_t before);

private:
    // One save step: the item at m_currentSaveCount, on a background thread.
    void saveToRoll();
    void savePlainPhoto(const std::shared_ptr<FilterPhotoItem>& item);
    // One library change creating the photo's asset, with the resources `addResources` gives once the photo's
    // record names the asset (see PhotoLibraryRecord.h); then the step's end.
    void handToLibrary(const std::shared_ptr<FilterPhotoItem>& item, std::string variant,
                       std::function<void(photos::AssetCreationRequest&)> addResources, bool pause);
    void stepSaved(Result<void> saved, bool pause);
    // The batch less the photos that, by their records, an earlier run (of any process) saved in the same form
    // and the library still holds.
    Batch leaveOutSaved(const Batch& batch);
    // What a save of the photo gives the library: as captured (a RAW, live or portrait photo), or through its
    // filter, with or without the date stamp. Saved once in each form.
    static std::string savedVariant(const FilterPhotoItem& item, bool asCaptured, bool stamped);
    void handleSaveError(const Error& error);
    void finishSaveRun();
    // The application quits: see the class comment.
    void finishBeforeQuit();

    Host m_host;
    std::shared_ptr<ui::AlertView> m_alert;
    // The run's own copy of the batch: only its current step touches it and m_currentSaveCount.
    Batch m_run;
    size_t m_currentSaveCount = 0;
    size_t m_savedCount = 0;
    size_t m_damagedCount = 0;
    size_t m_savedInLastRun = 0;
    size_t m_alreadySaved = 0;
    bool m_stamped = false;   // the run's photos get the date stamp
    bool m_savingPhotos = false;
    bool m_saveRunning = false;
    std::atomic<bool> m_stopped{false};   // read by the steps on background threads
    std::optional<NotificationCenter::Token> m_quitObserver;
};
