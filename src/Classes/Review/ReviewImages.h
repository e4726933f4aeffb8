#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Orientation.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/PhotoBrowser/PreviewEntry.h"
#include "src/Classes/Review/FilterPhotoItem.h"
#include "src/Classes/Review/ReviewBackground.h"
#include "src/Classes/Review/ReviewBars.h"
#include "src/Classes/Review/ReviewGrid.h"
#include "src/Classes/Review/ReviewScreen.h"

class PhotoManager;
class ReviewBarActions;
class ReviewBatch;
class ReviewDeletion;
class ReviewLayout;
class ReviewFilters;
class ReviewPreview;
class ReviewSaving;
class ReviewShareSide;
class ReviewTurboTable;

namespace ui {
class Button;
class NavigationBar;
}

// The review screen (reviewImages) of the current shooting run or folder: the photos in a selectable grid,
// each drawn through the current filter; filter mode with random variants of one photo; preview in the photo
// browser; saving to the photo library, deletion, and Done, which erases the photos shown. The screen is the facade of
// its parts (Review/): the grid and its selection (ReviewGrid), the bars (ReviewBars), the preview
// (ReviewPreview), what their buttons do (ReviewBarActions), the batch the parts act on (ReviewBatch), deletion
// (ReviewDeletion), saving (ReviewSaving), layout (ReviewLayout), the application leaving the foreground
// (ReviewBackground) and the share side plugged in (ReviewShareSide); each owns its state and reaches the screen
// only through its Host. The screen keeps its views and alerts, and leaving. Main thread.
class ReviewImages : public ui::ViewController, public ReviewScreen, public ui::AlertViewDelegate {
public:
    static constexpr int selectAllTag = ReviewBars::selectAllTag;
    static constexpr double promptSeconds = 1.0;

    // What the screen needs of the application around it (the capture screen and the progress popup); the
    // application hands it in.
    struct Host {
        std::function<void(bool visible)> setCaptureScreenVisible;
        // The application's progress popup over `view`, and its removal.
        std::function<void(bool indicator, const std::string& title, const std::string& message, ui::View& view)>
            addPopup;
        std::function<void()> removePopup;
        // The popup's view, once made.
        std::function<ui::View*()> popupView;
    };

    ReviewImages(const std::string& nibName, Host host, std::shared_ptr<ReviewFilters> filters, PhotoManager& store);
    // The screen with the nib of the device's idiom, filled with the current folder.
    static std::shared_ptr<ReviewImages> initWithFolderContents(Host host, std::shared_ptr<ReviewFilters> filters,
                                                                PhotoManager& store);
    ~ReviewImages() override;

    // ReviewScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void dismissExportPopup() override;
    void aeSetupView(bool full) override;
    void updateWithFolderContents(bool refresh) override;
    void resetFilters() override { m_grid->resetFilters(); }

    // The parts built apart.
    void setShareSide(std::shared_ptr<ReviewShareSide> side);
    void setTurboTable(std::shared_ptr<ReviewTurboTable> table) { m_turboTable = std::move(table); }

    // Life cycle
    void loadView() override;
    void viewDidLoad() override;
    // The lock screen's shots are in the photo store.
    void lockScreenShotsImported();
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // The view let go (the platform never asks it here): the screen is torn down as when it goes.
    void viewDidUnload();
    void viewDidDisappear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // Leaving
    void doneClicked();
    void dismissMe(bool erase);
    void backClicked();

    // The grid and its selection (ReviewGrid)
    ReviewGrid& grid() const { return *m_grid; }
    void aeFilterPicker(bool build);
    void updatePhotosPicker() { m_grid->updatePhotosPicker(); }
    void updateFiltersPicker(bool regenerate) { m_grid->updateFiltersPicker(regenerate); }
    void switchToFilterMode(bool filter) { m_grid->switchToFilterMode(filter); }
    void showFilterPickerFromItem(const std::shared_ptr<PhotoItem>& photo) { m_grid->showFilterPickerFromItem(photo); }
    void showFilterPicker() { m_grid->showFilterPicker(); }
    void setFilterModeWithReload(const std::shared_ptr<PhotoItem>& photo) { m_grid->setFilterModeWithReload(photo); }
    std::vector<std::shared_ptr<PhotoItem>> getSelectedPhotoItems() const { return m_grid->getSelectedPhotoItems(); }
    std::vector<std::shared_ptr<FilterItem>> getSelectedFilterItems() const { return m_grid->getSelectedFilterItems(); }
    void selectAllOrNone() { m_grid->selectAllOrNone(); }
    void checkForSelectAllNone() { m_grid->checkForSelectAllNone(); }
    void diceClicked() { updateFiltersPicker(true); }

    // The batch the parts act on: the browser's entries, or the selection without them.
    const std::vector<std::shared_ptr<FilterPhotoItem>>& populateSelection(const std::vector<PreviewEntry>* entries);
    const std::vector<std::shared_ptr<FilterPhotoItem>>& operatingItems() const;
    // The screen is done with the batch: it takes touches again and reports to the browser that asked.
    void updateArrays();

    // Preview (ReviewPreview)
    void previewPhotos();
    void openFullImagePreview();
    const std::shared_ptr<NewPhotoBrowser>& photoBrowser();

    // Sharing (ReviewShareSide), deletion (ReviewDeletion) and saving to the photo library (ReviewSaving)
    void saveWarning(const std::vector<PreviewEntry>* entries);
    // The share side was closed without acting: a request of the photo browser is dropped.
    void shareCancelled();
    void deleteWarning(const std::vector<PreviewEntry>* entries);
    void deletePhotos();
    void eraseCurrentFolderContents();
    void saveImagesToCameraRoll();
    void savePhotos();
    // The browser's save goes to the photo library; otherwise the share sheet opens.
    void performSaveAction();
    // A short message over the screen (the text localised), gone a second later.
    void showPrompt(const std::string& text);
    // The same with a title of its own, the message as given.
    void showNotice(const std::string& title, const std::string& message);
    // The screen's way of running one image through a filter: no image, no filter or "None" answer at once with
    // the image itself and unchanged; otherwise the converter's answer comes on the main queue.
    void applyFilter(const std::shared_ptr<FilterItem>& filter, Image image,
                     std::function<void(Image image, bool unchanged)> completion);

    // Bars (ReviewBars) and layout
    void setupNavBarAndToolBarForActionMode(bool action);
    // An export for sharing started: the photo browser's save and delete requests are dropped.
    void exportOptionsClickedButtonAtIndx(int64_t index);
    // The exported movie is being played over the screen.
    bool isPlayerOn() const;
    // The Preview button of the bars outside action mode.
    void selectAndExport();
    // The bars and the grid take touches again.
    void cancelTSClone();
    void updateFolderTitle() { m_bars->updateTitle(); }
    void orientationChanged(ui::InterfaceOrientation orientation);
    void preadjustCoordinates(ui::InterfaceOrientation orientation);
    void adjustViewCoordinates();
    void setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation);
    // The nib's grid, hidden under the picker, reports these columns of the thumbnails' width, and no cells.
    int64_t numberOfColumns() const;
    double cellSize() const;

    // AlertViewDelegate: the screen's own questions by alert, the others by tag.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // Alerts of other senders, told apart by tag: the photo-library probe, the recommendation mail, the end of an
    // export, the movie for the video-sharing application. Answers whether the tag was one of them.
    static constexpr int permissionAlertTag = ReviewBackground::permissionAlertTag;
    static constexpr int recommendationMailAlertTag = ReviewBackground::recommendationMailAlertTag;
    static constexpr int exportEndedAlertTag = ReviewBackground::exportEndedAlertTag;
    static constexpr int videoSharingAlertTag = ReviewBackground::videoSharingAlertTag;
    bool alertWithTagClicked(int tag, int buttonIndex) { return m_background->alertWithTagClicked(tag, buttonIndex); }
    static constexpr double permissionProbeSeconds = ReviewBackground::permissionProbeSeconds;
    void dummyAccessPhotoLibrary() { m_background->dummyAccessPhotoLibrary(); }
    void askedPermission() { m_background->askedPermission(); }
    bool photoPermission() const { return m_background->photoPermission(); }
    // The application leaves the foreground: while the screen is idle on its photos, its alerts, popups and an
    // export in progress are closed. dismissAll does that and leaves the screen.
    void willResignActive() { m_background->willResignActive(); }
    void dismissAll();

    // State the tests and the script driver read.
    bool selectingPhotos() const { return m_grid->selectingPhotos(); }
    bool isVisible() const { return m_isVisible; }
    bool isSaveNotif() const;
    bool savingPhotos() const;
    // A save batch is under way (any size): nothing may erase or delete the photos it still reads.
    bool saveRunning() const;
    // A save or one of the share side's jobs (a movie export, an upload) runs: nothing may delete the photos it
    // reads, leave the screen under its popup or start another beside it.
    bool jobRunning() const;
    // The share side's movie options panel is up, holding the bars.
    bool optionsPanelVisible() const;
    // The bars and the grid take touches, or not; never while a save to the photo library reads its photos.
    void setBarsTouchable(bool touchable);
    bool isAllSelected() const { return m_grid->isAllSelected(); }
    const std::shared_ptr<FilterItem>& currentFilter() const { return m_grid->currentFilter(); }
    UIFullScreenPicker* picker() const { return m_grid->picker(); }
    ui::View& animatorView() const { return *m_animatorView; }
    ui::AlertView* deleteAlertView() const;
    ui::AlertView* saveAlertView() const;
    ui::AlertView* warningAlertView() const { return m_warningAlertView.get(); }
    ui::AlertView* promptAlertView() const { return m_promptAlertView.get(); }
    // What the last finished save run handed to the photo library, for the script's report.
    size_t savedInLastRun() const;
    // The alert a photo-library error leads to (title, message); none for codes without one.
    static std::optional<std::pair<std::string, std::string>> saveErrorAlert(int code);

private:
    std::shared_ptr<ReviewImages> self();
    // A call of a part into the screen that may come late (from a queue): dropped once the screen is gone. The
    // parts' other calls come while the screen acts.
    template<class F>
    auto guard(F f);
    void makeParts();
    static void filterImage(ReviewFilters& filters, const std::shared_ptr<FilterItem>& filter, Image image,
                            std::function<void(Image image, bool unchanged)> completion);
    ui::NavigationBar* toolbar();
    bool foldersOn() const;
    void afterDeletion();
    // The "Quick Save" hint, the first time the screen is shown.
    void showQuickSaveHintOnce();
    ui::InterfaceOrientation currentOrientation() const;
    // The application's progress popup, when the host has one.
    void removePopup();
    ui::View* popupView() const;
    // An alert with one "OK" that says what went wrong.
    void showErrorAlert(const std::string& title, const std::string& message);

    Host m_host;
    std::shared_ptr<ReviewFilters> m_filters;
    PhotoManager& m_store;
    std::shared_ptr<ReviewShareSide> m_shareSide;
    std::shared_ptr<ReviewTurboTable> m_turboTable;
    std::shared_ptr<ReviewGrid> m_grid;
    // The batch; while a save run is under way the run reads its own copy.
    std::unique_ptr<ReviewBatch> m_batch;
    std::unique_ptr<ReviewBars> m_bars;
    std::shared_ptr<ReviewPreview> m_preview;
    std::shared_ptr<ReviewDeletion> m_deletion;
    std::shared_ptr<ReviewSaving> m_saving;
    std::unique_ptr<ReviewLayout> m_layout;
    std::unique_ptr<ReviewBarActions> m_barActions;
    std::shared_ptr<ReviewBackground> m_background;

    std::shared_ptr<ui::View> m_gridView;
    std::shared_ptr<ui::View> m_animatorView;
    std::shared_ptr<ui::AlertView> m_warningAlertView;
    std::shared_ptr<ui::AlertView> m_promptAlertView;
    std::vector<std::shared_ptr<ui::AlertView>> m_errorAlerts;
    bool m_isVisible = false;

    std::optional<NotificationCenter::Token> m_importObserver;   // the lock screen's shots imported
    // Gone first when the screen goes: the parts' late calls check it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
