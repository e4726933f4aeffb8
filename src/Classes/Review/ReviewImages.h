#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Result.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Orientation.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/FilterPhotoItem.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPicker.h"
#include "src/Classes/Review/BarButtons.h"
#include "src/Classes/Review/PreviewEntry.h"
#include "src/Classes/ReviewScreen.h"

class NewPhotoBrowser;
class PhotoManager;
class RecommendationMail;
class ReviewFilters;
class ReviewShareSide;
class ReviewTurboTable;

namespace ui {
class Button;
class NavigationBar;
}

// The review screen (reviewImages) of the current shooting run or folder: the photos in a selectable picker,
// each drawn through the current filter; filter mode with random variants of one photo; preview in the photo
// browser; saving to the photo library, deletion, and Done, which erases the run. Main thread, except the save
// steps, which run on background threads and come back to the main thread to report.
class ReviewImages : public ui::ViewController,
                     public ReviewScreen,
                     public UIFullScreenPickerDelegate,
                     public ui::AlertViewDelegate {
public:
    static constexpr int selectAllTag = 4412;
    static constexpr double promptSeconds = 1.0;
    static constexpr double previewDelay = 0.1;
    static constexpr double plainSavePause = 0.1;

    // Notifications between the screen and its photo browser.
    static constexpr char selectUnselectNotification[] = "FULL_PREVIEW_IMAGE_SELECT_UNSELECT";
    static constexpr char savedNotification[] = "FULL_PREVIEW_IMAGE_SAVED";
    static constexpr char deletedNotification[] = "FULL_PREVIEW_IMAGE_DELETED";
    static constexpr char saveDeleteCompletedNotification[] = "SAVE_DELETE_COMPLETED";
    static constexpr char lockedCaptureReadNotification[] = "doneReadingLockedCaptureSessionDirectory";

    // What the screen needs of the application around it.
    struct Host {
        std::function<void(bool visible)> setCaptureScreenVisible;
        // The application's progress popup over `view`, and its removal.
        std::function<void(bool indicator, const std::string& title, const std::string& message, ui::View& view)>
            addPopup;
        std::function<void()> removePopup;
        // The popup's view, once made.
        std::function<ui::View*()> popupView;
    };
    static Host applicationHost();

    ReviewImages(const std::string& nibName, Host host, std::shared_ptr<ReviewFilters> filters, PhotoManager& store);
    ~ReviewImages() override;

    // ReviewScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void dismissExportPopup() override;
    void aeSetupView(bool full) override;
    void updateWithFolderContents(bool refresh) override;
    void resetFilters() override;

    // The parts built apart.
    void setShareSide(std::shared_ptr<ReviewShareSide> side);
    void setTurboTable(std::shared_ptr<ReviewTurboTable> table) { m_turboTable = std::move(table); }

    // Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(ui::InterfaceOrientation orientation) override;

    // Leaving
    void doneClicked();
    void dismissMe(bool erase);
    void backClicked();

    // Pickers and modes
    void aeFilterPicker(bool build);
    void updatePhotosPicker();
    void updateFiltersPicker(bool regenerate);
    void switchToFilterMode(bool filter);
    void showFilterPickerFromItem(const std::shared_ptr<PhotoItem>& photo);
    void showFilterPicker();
    void setFilterModeWithReload(const std::shared_ptr<PhotoItem>& photo);
    std::vector<std::shared_ptr<PhotoItem>> getSelectedPhotoItems() const;
    std::vector<std::shared_ptr<FilterItem>> getSelectedFilterItems() const;
    void selectAllOrNone();
    void checkForSelectAllNone();
    void diceClicked() { updateFiltersPicker(true); }

    // Batches, preview and deletion
    const std::vector<std::shared_ptr<FilterPhotoItem>>& populateSelection(const std::vector<PreviewEntry>* entries);
    const std::vector<std::shared_ptr<FilterPhotoItem>>& operatingItems() const { return m_operatingItems; }
    void previewPhotos();
    void openFullImagePreview();
    void saveWarning(const std::vector<PreviewEntry>* entries);
    // The share side was closed without acting: a request of the photo browser is dropped.
    void shareCancelled();
    void deleteWarning(const std::vector<PreviewEntry>* entries);
    void deletePhotos();
    void eraseCurrentFolderContents();
    void updateArrays();

    // Saving to the photo library
    void saveImagesToCameraRoll();
    void savePhotos();
    // A short message over the screen (the text localised), gone a second later.
    void showPrompt(const std::string& text);
    // The screen's way of running one image through a filter: no image, no filter or "None" answer at once with
    // the image itself and unchanged; otherwise the converter's answer comes on the main queue.
    void applyFilter(const std::shared_ptr<FilterItem>& filter, Image image,
                     std::function<void(Image image, bool unchanged)> completion);

    // Bars and layout
    void setupNavBarAndToolBarForActionMode(bool action);
    void updateFolderTitle();
    void orientationChanged(ui::InterfaceOrientation orientation);
    void preadjustCoordinates(ui::InterfaceOrientation orientation);
    void adjustViewCoordinates();
    void setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation);

    // UIFullScreenPickerDelegate
    void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int cropping) override;
    bool fullPickerCanSelectItemAtSelectionIndex(UIFullScreenPicker& picker, unsigned selectionIndex) override;
    void fullPickerClickedItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    void fullPickerDidModeItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;
    void fullPickerDidRemoveItemAtIndex(UIFullScreenPicker& picker, unsigned index, UIPickerViewCell* cell) override;
    void fullPickerDidHide(UIFullScreenPicker& picker) override;
    std::optional<bool> fullPickerCanRemoveItemAtIndex(UIFullScreenPicker&, unsigned) override { return true; }
    std::optional<Image> fullPickerImageForDeletingItemAtIndex(UIFullScreenPicker& picker, unsigned index) override;

    // AlertViewDelegate
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // Alerts of other senders, told apart by tag: the photo-library probe, the recommendation mail, the end of an
    // export, the movie for the video-sharing application. Answers whether the tag was one of them.
    static constexpr int permissionAlertTag = 1;
    static constexpr int recommendationMailAlertTag = 2;
    static constexpr int exportEndedAlertTag = 8;
    static constexpr int videoSharingAlertTag = 9999;
    bool alertWithTagClicked(int tag, int buttonIndex);
    // Touching the photo library makes the system ask for access; the probe counts as running for a while.
    static constexpr double permissionProbeSeconds = 2.0;
    void dummyAccessPhotoLibrary();
    void askedPermission() { m_photoPermission = false; }
    bool photoPermission() const { return m_photoPermission; }
    // The application leaves the foreground: while the screen is idle on its photos, its alerts, popups and an
    // export in progress are closed. dismissAll does that and leaves the screen.
    void willResignActive();
    void dismissAll();

    // State the tests and the script driver read.
    bool selectingPhotos() const { return m_selectingPhotos; }
    bool isVisible() const { return m_isVisible; }
    bool isSaveNotif() const { return m_isSaveNotif; }
    bool isDeleteNotif() const { return m_isDeleteNotif; }
    bool savingPhotos() const { return m_savingPhotos; }
    // A save batch is under way (any size): nothing may erase or delete the photos it still reads.
    bool saveRunning() const { return m_saveRunning; }
    bool isAllSelected() const { return m_isAllSelected; }
    int64_t numberOfColumns() const { return m_numberOfColumns; }
    double cellSize() const { return m_cellSize; }
    int selectedPhotoIndex() const { return m_selectedPhotoIndex; }
    const std::shared_ptr<FilterItem>& currentFilter() const { return m_filterItem; }
    const std::vector<std::shared_ptr<PhotoItem>>& photoMemory() const { return m_photoItems; }
    const std::vector<std::shared_ptr<FilterItem>>& filterMemory() const { return m_filterItems; }
    UIFullScreenPicker* picker() const { return m_picker.get(); }
    ui::View& animatorView() const { return *m_animatorView; }
    const std::shared_ptr<NewPhotoBrowser>& photoBrowser();
    ui::AlertView* deleteAlertView() const { return m_deleteAlertView.get(); }
    ui::AlertView* saveAlertView() const { return m_saveAlertView.get(); }
    ui::AlertView* warningAlertView() const { return m_warningAlertView.get(); }
    ui::AlertView* promptAlertView() const { return m_promptAlertView.get(); }
    // The bars as last built: left items, right item, the four toolbar buttons, the title.
    const std::vector<std::shared_ptr<ui::Button>>& leftBarButtons() const { return m_leftButtons; }
    ui::Button* doneButton() const { return m_doneButton.get(); }
    const std::vector<std::shared_ptr<ui::Button>>& toolbarButtons() const { return m_toolbarButtons; }
    const std::string& barTitle() const { return m_barTitle; }
    // What the last finished save run handed to the photo library, for the script's report.
    size_t savedInLastRun() const { return m_savedInLastRun; }
    // The alert a photo-library error leads to (title, message); none for codes without one.
    static std::optional<std::pair<std::string, std::string>> saveErrorAlert(int code);

private:
    std::shared_ptr<ReviewImages> self();
    ui::NavigationBar* navigationBar();
    ui::NavigationBar* toolbar();
    bool foldersOn() const;
    void observe(const std::string& name, const void* sender, void (ReviewImages::*handler)(const Notification&));
    void removeObservers(bool previewOnly);
    void setBarsTouchable(bool touchable);
    // The "Quick Save" hint, the first time the screen is shown.
    void showQuickSaveHintOnce();
    void addBackButtonToNavBar(bool dice);
    void removeBackButtonToNavBar();
    void clearNavigationItems();
    std::shared_ptr<ui::Button> makeToolbarButton(const std::string& symbol, const std::string& otherSymbol,
                                                  uint32_t otherState, const std::string& title,
                                                  const std::string& identifier, std::function<void()> action);
    void layoutToolbar();
    void setupFrameForTurboTable();
    ui::InterfaceOrientation currentOrientation() const;
    std::vector<PreviewEntry> entriesFrom(const Notification& notification, const char* key) const;

    void previewImageSelectUnselect(const Notification& notification);
    void previewImageSaved(const Notification& notification);
    void previewImageDeleted(const Notification& notification);

    // One save step: the item at m_currentSaveCount, on a background thread.
    void saveToRoll();
    void savePlainPhoto(const std::shared_ptr<FilterPhotoItem>& item);
    void stepSaved(Result<void> saved, bool pause);
    void handleSaveError(const Error& error);
    void finishSaveRun();
    // An alert with one "OK" that says what went wrong.
    void showErrorAlert(const std::string& title, const std::string& message);

    Host m_host;
    std::shared_ptr<ReviewFilters> m_filters;
    PhotoManager& m_store;
    std::shared_ptr<ReviewShareSide> m_shareSide;
    std::shared_ptr<RecommendationMail> m_recommendationMail;
    std::shared_ptr<ReviewTurboTable> m_turboTable;

    std::shared_ptr<ui::View> m_gridView;
    std::shared_ptr<ui::View> m_animatorView;
    std::shared_ptr<ui::AlertView> m_warningAlertView;
    std::shared_ptr<ui::AlertView> m_promptAlertView;
    std::shared_ptr<ui::AlertView> m_deleteAlertView;
    std::shared_ptr<ui::AlertView> m_saveAlertView;
    std::vector<std::shared_ptr<ui::AlertView>> m_errorAlerts;
    std::string m_libraryDirectory;
    std::string m_pickerType;
    int64_t m_numberOfColumns = 0;
    double m_cellSize = 0;
    bool m_isInActionMode = false;
    bool m_savingPhotos = false;
    bool m_saveRunning = false;
    bool m_performingLayout = false;
    bool m_isSaveNotif = false;
    bool m_isDeleteNotif = false;
    bool m_isAllSelected = false;
    bool m_isVisible = false;
    bool m_previewScreenIsVisible = false;
    // Preview was asked for while the screen was still coming in: the browser opens once it is in.
    bool m_previewWhenAppeared = false;
    bool m_selectingPhotos = true;
    bool m_photoPermission = false;

    std::shared_ptr<FilterItem> m_filterItem;
    std::vector<std::shared_ptr<FilterItem>> m_filterItems;
    std::vector<std::shared_ptr<PhotoItem>> m_photoItems;
    // The batch; while a save run is under way only its current step touches it and m_currentSaveCount.
    std::vector<std::shared_ptr<FilterPhotoItem>> m_operatingItems;
    size_t m_currentSaveCount = 0;
    size_t m_savedCount = 0;
    size_t m_damagedCount = 0;
    size_t m_savedInLastRun = 0;
    int m_selectedPhotoIndex = 0;
    std::shared_ptr<UIFullScreenPicker> m_picker;
    std::shared_ptr<NewPhotoBrowser> m_photoBrowser;

    BarButtons m_bars;
    std::vector<std::shared_ptr<ui::Button>> m_leftButtons;
    std::shared_ptr<ui::Button> m_doneButton;
    std::vector<std::shared_ptr<ui::Button>> m_toolbarButtons;
    std::string m_barTitle;

    std::vector<NotificationCenter::Token> m_previewObservers;
    std::vector<NotificationCenter::Token> m_otherObservers;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
