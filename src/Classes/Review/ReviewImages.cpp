/*
 * Runs the review screen: the constructor makes its parts (grid, batch, bars, preview, deletion,
 * saving, layout, bar actions, background) and wires them to each other through Host callbacks
 * that reach back into the screen. aeSetupView clears every part each time and, when full, builds
 * the alerts and the grid's picker again. The appearance handlers refresh the grid and the layout,
 * and leaving runs from Done through the warning alert to dismissMe and backClicked. Most other
 * methods forward to a part, and callbacks that may arrive after the screen is gone are wrapped by
 * guard().
 */
#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/AlertController.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/LockScreen/LockScreenImportNotice.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewBarActions.h"
#include "src/Classes/Review/ReviewBatch.h"
#include "src/Classes/Review/ReviewDeletion.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewLayout.h"
#include "src/Classes/Review/ReviewPreview.h"
#include "src/Classes/Review/ReviewSaving.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Review/ReviewTurboTable.h"

ReviewImages::ReviewImages(const std::string& nibName, Host host, std::shared_ptr<ReviewFilters> filters,
                           PhotoManager& store)
    : ui::ViewController(nibName), m_host(std::move(host)), m_filters(std::move(filters)), m_store(store)
{
    // Each part exists before the view loads, so initWithFolderContents can fill the grid at once.
    makeParts();
}

std::shared_ptr<ReviewImages> ReviewImages::initWithFolderContents(Host host, std::shared_ptr<ReviewFilters> filters,
                                                                   PhotoManager& store)
{
    // The nib name depends on the device idiom.
    auto screen = std::make_shared<ReviewImages>(localized(isPad() ? "reviewImages-iPad" : "reviewImages"),
                                                 std::move(host), std::move(filters), store);
    // The argument is not used: filters are reset and the photos filled.
    screen->updateWithFolderContents(false);
    return screen;
}

ReviewImages::~ReviewImages()
{
    zlog::debug("DEALLOC ", static_cast<const void*>(this));
    // The same teardown as an unload: parts cleared, the picker taken away.
    aeSetupView(false);
    // From here on every guarded callback still held by a part does nothing.
    m_alive.reset();
    if (m_importObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_importObserver);
}

template<class F>
auto ReviewImages::guard(F f)
{
    // The weak copy is taken when the callback is wrapped; after m_alive is reset, lock() fails
    // and f is skipped, whatever the arguments.
    return [alive = std::weak_ptr<bool>(m_alive), f = std::move(f)](auto&&... args) {
        if (alive.lock())
            f(std::forward<decltype(args)>(args)...);
    };
}

// The parts are made in the order their references need: the batch takes the grid; deletion the
// batch; layout the bars, grid and saving; bar actions the grid, preview and deletion; background
// the grid and preview. Callbacks that name a later part (such as m_layout or m_barActions) run
// only after construction.
void ReviewImages::makeParts()
{
    // The filters outlive the screen where a conversion does.
    auto applyFilter = [filters = m_filters](const std::shared_ptr<FilterItem>& filter, Image image,
                                             std::function<void(Image, bool)> completion) {
        filterImage(*filters, filter, std::move(image), std::move(completion));
    };

    ReviewGrid::Host grid;
    // Grid callbacks are guarded, since the grid can outlive the screen.
    grid.selectionChanged = guard([this] { m_layout->placeBars(); });
    grid.modeChanged = guard([this](bool filterMode) {
        m_layout->placeBars();
        if (filterMode)
            m_bars->addBackButton(true);
        else
            m_bars->removeBackButton();
    });
    grid.quickSave = guard([this](std::shared_ptr<FilterPhotoItem> photo) {
        // A quick save is a batch of that single photo, saved at once.
        m_batch->setSingle(std::move(photo));
        saveImagesToCameraRoll();
    });
    // Its picker's thumbnail requests own it on a global queue while they run: whichever lets go last, the grid and
    // its views are torn down on the main thread.
    m_grid = dispatch::destroyedOnMainThread(new ReviewGrid(std::move(grid), m_filters, m_store));
    // The batch reads the grid's selection and filter.
    m_batch = std::make_unique<ReviewBatch>(*m_grid);

    m_bars = std::make_unique<ReviewBars>(
        *this, ReviewBars::Host{[this] { return m_barActions->state(); }, guard([this](ReviewBars::Action action) {
                                    m_barActions->act(action);
                                })});

    ReviewPreview::Host preview;
    preview.entries = [this] { return m_grid->previewEntries(); };
    preview.filterMode = [this] { return !m_grid->selectingPhotos(); };
    preview.selectedCount = [this] { return m_grid->selectedCount(); };
    preview.showPrompt = [this](const std::string& text) { showPrompt(text); };
    // Only this preview callback is guarded: it reloads the grid from a browser that may outlast
    // the screen.
    preview.openFilterMode = guard([this](const std::shared_ptr<PhotoItem>& photo) { setFilterModeWithReload(photo); });
    preview.setToolbarTouchable = [this](bool touchable) {
        // No navigation controller: no toolbar to change.
        if (ui::NavigationBar* bar = toolbar())
            bar->setUserInteractionEnabled(touchable);
    };
    preview.hideBusy = [this] { m_animatorView->setHidden(true); };
    preview.refreshGrid = [this] { m_grid->refresh(); };
    preview.toggle = [this](const PreviewEntry& entry) { m_grid->toggleRemembered(entry); };
    preview.saveWarning = [this](const std::vector<PreviewEntry>* entries) { saveWarning(entries); };
    preview.deleteWarning = [this](const std::vector<PreviewEntry>* entries) { deleteWarning(entries); };
    preview.updateArrays = [this] { updateArrays(); };
    m_preview = std::make_shared<ReviewPreview>(*this, std::move(preview), m_filters);

    ReviewDeletion::Host deletion;
    // A deletion waits for a save or a share job alike.
    deletion.saveRunning = [this] { return jobRunning(); };
    deletion.showPrompt = [this](const std::string& text) { showPrompt(text); };
    deletion.showErrorAlert = [this](const std::string& title, const std::string& message) {
        showErrorAlert(title, message);
    };
    deletion.updateFolderTitle = [this] { updateFolderTitle(); };
    deletion.shownPhotos = [this] { return m_grid->shownPhotos(); };
    deletion.deletionStarted = [this](const std::string& message) {
        // Touches stay off until afterDeletion gives them back.
        view().setUserInteractionEnabled(false);
        if (m_host.addPopup)
            m_host.addPopup(true, "", message, view());
    };
    deletion.deletionEnded = [this] { afterDeletion(); };
    // A cancelled deletion answers none of the browser's requests.
    deletion.cancelled = [this] { m_preview->dropRequests(); };
    m_deletion = std::make_shared<ReviewDeletion>(std::move(deletion), *m_batch, m_store);

    ReviewSaving::Host saving;
    saving.batch = [this]() -> const auto& { return m_batch->items(); };
    saving.shareJobRunning = [this] { return m_shareSide && m_shareSide->jobRunning(); };
    // A null entry list: the batch is built from the grid's selection.
    saving.batchFromSelection = [this]() -> const auto& { return m_batch->populateSelection(nullptr); };
    saving.dismissShareSheet = [this] {
        if (m_shareSide)
            m_shareSide->dismissExportView();
    };
    saving.blockTouches = [this] {
        view().setUserInteractionEnabled(false);
        setBarsTouchable(false);
    };
    // The popup goes over the navigation's top screen when asked and one exists; otherwise over
    // this screen.
    saving.addPopup = [this](const std::string& message, bool overTopScreen) {
        ui::View* over = &view();
        if (ui::NavigationController* navigation = navigationController();
            overTopScreen && navigation && navigation->topViewController())
            over = &navigation->topViewController()->view();
        if (m_host.addPopup)
            m_host.addPopup(true, "", message, *over);
    };
    saving.removePopup = guard([this] { removePopup(); });
    saving.showPrompt = [this](const std::string& text) { showPrompt(text); };
    saving.showNotice = [this](const std::string& title, const std::string& message) { showNotice(title, message); };
    saving.showErrorAlert =
        guard([this](const std::string& title, const std::string& message) { showErrorAlert(title, message); });
    saving.applyFilter = applyFilter;
    saving.browserRequest = [this] { return m_preview->isSaveNotif(); };
    // A failed save reports nothing to the browser, whatever it asked for before.
    saving.dropBrowserRequest = guard([this] { m_preview->dropRequests(); });
    saving.filterName = [filters = m_filters](const std::shared_ptr<FilterItem>& filter) {
        return filters->nameOf(filter);
    };
    saving.finished = guard([this] {
        // updateArrays gives touches back and reports the browser's request as done.
        updateArrays();
        if (m_shareSide)
            m_shareSide->saveEnded();
    });
    // A save owns its part on a global queue while it runs: whichever lets go last, the part and its alert are torn
    // down on the main thread.
    m_saving = dispatch::destroyedOnMainThread(new ReviewSaving(std::move(saving)));

    ReviewLayout::Host layout;
    layout.shareSide = [this] { return m_shareSide.get(); };
    layout.turboTable = [this] { return m_turboTable.get(); };
    layout.popupView = [this] { return popupView(); };
    m_layout = std::make_unique<ReviewLayout>(*this, std::move(layout), *m_bars, *m_grid, *m_saving);

    ReviewBarActions::Host actions;
    actions.done = [this] { doneClicked(); };
    // Back is ignored while a save or share job runs.
    actions.back = [this] {
        if (!jobRunning())
            backClicked();
    };
    // A share from the bars starts from the grid's selection, not the browser's entries.
    actions.share = [this] { saveWarning(nullptr); };
    actions.selectAndExport = [this] { selectAndExport(); };
    m_barActions = std::make_unique<ReviewBarActions>(std::move(actions), *m_grid, *m_preview, *m_deletion, m_store);

    ReviewBackground::Host background;
    background.shareSide = [this] { return m_shareSide.get(); };
    background.isVisible = [this] { return m_isVisible; };
    background.alerts = [this] {
        // Every alert the background part may have to close.
        return std::vector<ui::AlertView*>{warningAlertView(), promptAlertView(), deleteAlertView(), saveAlertView()};
    };
    background.removePopup = [this] { removePopup(); };
    background.popupView = [this] { return popupView(); };
    m_background = std::make_shared<ReviewBackground>(*this, std::move(background), *m_grid, *m_preview, m_store);
}

std::shared_ptr<ReviewImages> ReviewImages::self()
{
    // The screen must be held by a shared pointer before this is called.
    return std::static_pointer_cast<ReviewImages>(shared_from_this());
}

// Read from the defaults on each call, so a change of the setting counts at once.
bool ReviewImages::foldersOn() const { return defaults().boolForKey(keys::createFoldersIsOn); }

ui::NavigationBar* ReviewImages::toolbar()
{
    ui::NavigationController* navigation = navigationController();
    return navigation ? &navigation->toolbar() : nullptr;
}

void ReviewImages::loadView()
{
    // Built in code, with no nib content: a black root, a hidden placeholder for the grid and a
    // hidden busy overlay.
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(Color::black());
    root->setAccessibilityIdentifier("review-screen");
    // The grid the picker takes the place of: it only marks where the picker goes and stays hidden.
    m_gridView = std::make_shared<ui::View>(root->bounds());
    m_gridView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_gridView->setHidden(true);
    root->addSubview(m_gridView);
    // The busy overlay: half-transparent black over the whole screen with a spinner, shown while
    // the screen leaves or deletes.
    m_animatorView = std::make_shared<ui::View>(root->bounds());
    m_animatorView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_animatorView->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    m_animatorView->setAccessibilityIdentifier("review-busy");
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter(root->bounds().center());
    // Flexible margins keep the spinner centred as the screen resizes or rotates.
    spinner->setAutoresizingMask(ui::Autoresizing::FlexibleLeftMargin | ui::Autoresizing::FlexibleRightMargin
                                 | ui::Autoresizing::FlexibleTopMargin | ui::Autoresizing::FlexibleBottomMargin);
    spinner->startAnimating();
    m_animatorView->addSubview(spinner);
    m_animatorView->setHidden(true);
    root->addSubview(m_animatorView);
    setView(root);
}

void ReviewImages::viewDidLoad()
{
    // The grid stops at the bars, so that no row's top or bottom, nor its selection badge, lies beneath them.
    setExtendsLayoutUnderBars(false);
    // The full set-up: alerts, parts and the grid's picker.
    aeSetupView(true);
    // For the screen's life: each preparation for showing (aeSetupView) keeps it.
    m_importObserver = observeLockScreenImports([weak = std::weak_ptr<ReviewImages>(self())] {
        // Held weakly: the observer does not keep the screen alive.
        if (auto screen = weak.lock())
            screen->lockScreenShotsImported();
    });
}

void ReviewImages::lockScreenShotsImported()
{
    // Shown, the photos take in the lock screen's shots as they are imported; covered (by the photo browser) or
    // showing a photo's filters, they do as they show again.
    if (!isViewLoaded() || !view().window() || !selectingPhotos())
        return;
    // Refilled from the store, then the select-all state and the title follow.
    m_grid->refresh();
    checkForSelectAllNone();
    updateFolderTitle();
}

// Set-up ------------------------------------------------------------------------------------------------------

void ReviewImages::aeSetupView(bool full)
{
    // Everything before the early return runs for teardown and set-up alike, so a set-up always
    // starts from a cleared screen.
    zlog::debug("aeSetupView ", full ? 1 : 0, " ", static_cast<const void*>(this));
    m_grid->forgetSelection();
    m_batch->clear();
    m_background->reset();
    // The warning and prompt alerts close with no button and no animation, then are released; only
    // a full set-up makes them again.
    for (auto* alert : {&m_warningAlertView, &m_promptAlertView}) {
        if (*alert && (*alert)->isVisible())
            (*alert)->dismissWithClickedButtonIndex(-1, false);
        alert->reset();
    }
    m_deletion->reset();
    m_saving->reset();
    if (m_shareSide)
        m_shareSide->dismissExportView();
    m_preview->stopListening();
    // A request of a browser shown before is no request of the browser shown next.
    m_preview->dropRequests();
    // The grid's picker is taken away first; a full set-up builds it again below.
    aeFilterPicker(false);
    if (!full)
        return;
    // The screen answers the alerts it makes.
    auto delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    m_deletion->setUp();
    m_saving->setUp(delegate);
    m_layout->enterActionMode();
    // The cell size is set before the picker is built again.
    m_layout->setupCellSize();
    m_warningAlertView = std::make_shared<ui::AlertView>(
        localized("Finished?"),
        localized("Are you DONE reviewing your\nimages? UNSAVED images will\nbe ERASED from memory!"), delegate,
        localized("Cancel"), std::vector<std::string>{localized("Yes")});
    m_promptAlertView = std::make_shared<ui::AlertView>("", "");
    removePopup();
    aeFilterPicker(true);
    // The screen always starts in photo mode.
    switchToFilterMode(false);
}

void ReviewImages::aeFilterPicker(bool build)
{
    // A placeholder only when building with a loaded view; otherwise the grid is only taken away.
    m_grid->rebuild(build && isViewLoaded() ? m_gridView.get() : nullptr);
    // No picker: the busy overlay and placeholder are left as they are.
    if (!m_grid->picker())
        return;
    m_animatorView->setHidden(true);
    m_gridView->setHidden(true);
}

void ReviewImages::updateWithFolderContents(bool)
{
    // Each folder opens as it was shot: a filter chosen for the last one is not carried into it.
    resetFilters();
    updatePhotosPicker();
}

void ReviewImages::dismissExportPopup()
{
    if (m_shareSide)
        m_shareSide->dismissExportPopup();
}

// Appearance --------------------------------------------------------------------------------------------------

void ReviewImages::viewWillAppear(bool)
{
    m_preview->setShown(false);
    m_layout->placeBars();
    m_isVisible = true;
    // The photos take the whole screen, whatever the screen before it showed.
    ui::Application::shared().setStatusBarHidden(true);
    m_preview->listenToBrowser();
    removePopup();
    // The grid is refilled from the store and the remembered selection, which the photo browser
    // may have changed.
    m_grid->refresh();
    checkForSelectAllNone();
    orientationChanged(currentOrientation());
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->setToolbarHidden(false);
        // The toolbar takes touches only while no save runs.
        navigation->toolbar().setUserInteractionEnabled(!saveRunning());
        navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    }
    preadjustCoordinates(currentOrientation());
    adjustViewCoordinates();
    m_layout->setupFrameForTurboTable();
}

void ReviewImages::viewDidAppear(bool)
{
    // The coordinates are set again once the screen is in its window.
    m_preview->setShown(false);
    preadjustCoordinates(currentOrientation());
    adjustViewCoordinates();
    orientationChanged(currentOrientation());
    showQuickSaveHintOnce();
    m_preview->screenAppeared();
}

void ReviewImages::showQuickSaveHintOnce()
{
    // Only a screen in the window can present the hint (a screen presented from the camera loads before it is
    // in one); the flag is stored when the hint is really shown.
    const ui::ViewController* presenter = navigationController();
    if (!presenter)
        presenter = this;
    // No hint when it was shown before, when the screen is not in a window, or when the presenter
    // already presents a screen.
    if (defaults().boolForKey(keys::hasShownLongPressAlert) || !view().window() || presenter->presentedViewController())
        return;
    // The flag is stored before presenting; a failed write is only logged.
    defaults().setBool(true, keys::hasShownLongPressAlert);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error("The quick save hint flag was not saved: ", saved.error().message);
    auto hint = std::make_shared<ui::AlertController>("Quick Save", "Long press photo to quickly save to camera roll.");
    hint->addAction({"Ok", ui::AlertActionStyle::Default, nullptr});
    presentViewController(hint, true);
}

void ReviewImages::viewWillDisappear(bool)
{
    // The exported movie's player covers the screen for a moment only: the thumbnails go on loading and the
    // bars stay for its return.
    if (isPlayerOn())
        return;
    // The turbo table stops loading cells while the screen is gone.
    if (m_turboTable)
        m_turboTable->setShouldStopLoadingCells(true);
    m_bars->removeAll();
}

void ReviewImages::exportOptionsClickedButtonAtIndx(int64_t) { m_preview->dropRequests(); }

bool ReviewImages::optionsPanelVisible() const { return m_shareSide && m_shareSide->optionsPanelVisible(); }

bool ReviewImages::isPlayerOn() const { return m_shareSide && m_shareSide->playingExportedVideo(); }

void ReviewImages::viewDidUnload()
{
    zlog::debug("UNLOAD ", static_cast<const void*>(this));
    // An unloaded view takes the picker away but keeps the parts, as the destructor's teardown
    // does.
    aeSetupView(false);
}

void ReviewImages::viewDidDisappear(bool)
{
    // Covered by the photo browser, the screen comes back to the same pictures; left by Back or Done, it keeps none.
    m_grid->empty(m_isVisible);
}

ui::InterfaceOrientation ReviewImages::currentOrientation() const
{
    return ui::Application::shared().statusBarOrientation();
}

// Leaving -----------------------------------------------------------------------------------------------------

void ReviewImages::doneClicked()
{
    // Done does nothing while a save or share job runs.
    if (jobRunning()) {
        zlog::warning("review: Done waits for the save to the photo library to end");
        return;
    }
    // Nothing shown, nothing to erase: no question.
    if (m_grid->shownPhotos().empty()) {
        if (ui::NavigationBar* bar = toolbar())
            bar->setUserInteractionEnabled(false);
        m_animatorView->setHidden(false);
        // Erasing an empty folder: straight on to leaving, with no warning.
        return dismissMe(true);
    }
    // The answer comes to alertViewClickedButtonAtIndex.
    m_warningAlertView->show();
}

void ReviewImages::dismissMe(bool erase)
{
    // Erasing is refused while a save runs; leaving without erasing goes on.
    if (erase && saveRunning()) {
        zlog::warning("review: the folder is not erased while its photos are being saved");
        return;
    }
    Analytics::shared().logEvent("clear_library");
    if (erase)
        eraseCurrentFolderContents();
    if (m_shareSide)
        m_shareSide->dismissExportView();
    // Filter mode is left first: in filter mode backClicked would only return to the photos and
    // not leave.
    switchToFilterMode(false);
    backClicked();
    // Written once, on the first review that ends.
    if (!defaults().hasKey(keys::showFirstReviewAlertAsUserReviewedFirstSet)) {
        defaults().setBool(true, keys::showFirstReviewAlertAsUserReviewedFirstSet);
        if (Result<void> saved = defaults().synchronize(); !saved)
            zlog::error("The first review flag was not saved: ", saved.error().message);
    }
}

void ReviewImages::backClicked()
{
    // Back in filter mode only returns to the photos.
    if (!selectingPhotos())
        return switchToFilterMode(false);
    // Marked as gone for good, so viewDidDisappear keeps no pictures.
    m_isVisible = false;
    m_preview->stopListening();
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    if (m_shareSide)
        m_shareSide->backClicked();
    m_preview->setShown(false);
    m_animatorView->setHidden(false);
    ui::NavigationController* navigation = navigationController();
    // No navigation controller: the overlay is hidden again and the screen stays.
    if (!navigation) {
        m_animatorView->setHidden(true);
        return;
    }
    // Screens above this one are popped without animation, always leaving at least one.
    while (navigation->topViewController() && navigation->topViewController() != this
           && navigation->viewControllers().size() > 1)
        navigation->popViewController(false);
    // Folders on and photos left: back to the screen below, rather than dismissing the whole
    // navigation.
    if (foldersOn() && !m_store.allPhotos().empty()) {
        navigation->popViewController(true);
        m_animatorView->setHidden(true);
        return;
    }
    // The capture screen is shown again before the navigation is dismissed.
    if (m_host.setCaptureScreenVisible)
        m_host.setCaptureScreenVisible(true);
    std::weak_ptr<ReviewImages> weak = self();
    navigation->dismissViewController(true, [weak] {
        // The overlay is hidden once dismissed, if the screen still exists.
        if (auto screen = weak.lock())
            screen->m_animatorView->setHidden(true);
    });
    // One more screen is popped when more than one remains.
    if (navigation->viewControllers().size() > 1)
        navigation->popViewController(false);
}

// The parts ---------------------------------------------------------------------------------------------------

const std::shared_ptr<NewPhotoBrowser>& ReviewImages::photoBrowser() { return m_preview->photoBrowser(); }
// The preview, deletion and saving parts do the work; these forward to them.
void ReviewImages::previewPhotos() { m_preview->previewPhotos(); }
void ReviewImages::openFullImagePreview() { m_preview->openFullImagePreview(); }
bool ReviewImages::isSaveNotif() const { return m_preview->isSaveNotif(); }

void ReviewImages::deleteWarning(const std::vector<PreviewEntry>* entries) { m_deletion->deleteWarning(entries); }
void ReviewImages::deletePhotos() { m_deletion->deletePhotos(); }
void ReviewImages::eraseCurrentFolderContents() { m_deletion->eraseCurrentFolderContents(); }
ui::AlertView* ReviewImages::deleteAlertView() const { return m_deletion->alert(); }

void ReviewImages::saveImagesToCameraRoll() { m_saving->saveImagesToCameraRoll(); }
void ReviewImages::savePhotos() { m_saving->savePhotos(); }

void ReviewImages::performSaveAction()
{
    // The save holds the bars and the grid itself until it ends. The share sheet is left to take touches: nothing
    // would give them back to the screen once it closed.
    if (isSaveNotif())
        return savePhotos();
    // No save request: the share side's export view, when there is one.
    if (m_shareSide)
        m_shareSide->animateToShowExportView(*this);
}
bool ReviewImages::savingPhotos() const { return m_saving->savingPhotos(); }
bool ReviewImages::saveRunning() const { return m_saving->saveRunning(); }
// A save or a share job.
bool ReviewImages::jobRunning() const { return saveRunning() || (m_shareSide && m_shareSide->jobRunning()); }
size_t ReviewImages::savedInLastRun() const { return m_saving->savedInLastRun(); }
ui::AlertView* ReviewImages::saveAlertView() const { return m_saving->alert(); }

std::optional<std::pair<std::string, std::string>> ReviewImages::saveErrorAlert(int code)
{
    // The title and message for a save error code, or none.
    return ReviewSaving::saveErrorAlert(code);
}

// Alerts ------------------------------------------------------------------------------------------------------

void ReviewImages::showPrompt(const std::string& text) { showNotice("", "\n\n" + localized(text)); }

// One shared prompt alert is reused: its text is set, it is shown, and it closes after
// promptSeconds if still visible; the weak copy keeps a released alert from being kept alive by
// the timer.
void ReviewImages::showNotice(const std::string& title, const std::string& message)
{
    m_promptAlertView->setTitle(title);
    m_promptAlertView->setMessage(message);
    m_promptAlertView->show();
    std::weak_ptr<ui::AlertView> prompt = m_promptAlertView;
    dispatch::mainQueue().after(promptSeconds, [prompt] {
        if (auto alert = prompt.lock(); alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(0, true);
    });
}

void ReviewImages::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    // Alerts that carry a tag are handled first, and then nothing more is done.
    if (alertWithTagClicked(alert.tag(), buttonIndex))
        return;
    // Confirming is the first button after Cancel (Yes or Save).
    const bool confirmed = buttonIndex == alert.firstOtherButtonIndex();
    // Yes on the warning: bars off, busy overlay on, the folder erased and left.
    if (&alert == m_warningAlertView.get()) {
        if (!confirmed)
            return;
        if (ui::NavigationBar* bar = toolbar())
            bar->setUserInteractionEnabled(false);
        m_animatorView->setHidden(false);
        dismissMe(true);
    } else if (&alert == saveAlertView()) {
        if (confirmed)
            return savePhotos();
        // A save alert cancelled: the browser's requests are not reported.
        m_preview->dropRequests();
    }
}

void ReviewImages::dismissAll()
{
    willResignActive();
    // Leaves without erasing.
    dismissMe(false);
}

void ReviewImages::removePopup()
{
    if (m_host.removePopup)
        m_host.removePopup();
}

// No host popup view: null.
ui::View* ReviewImages::popupView() const { return m_host.popupView ? m_host.popupView() : nullptr; }

// The batch -----------------------------------------------------------------------------------------------------

const std::vector<std::shared_ptr<FilterPhotoItem>>&
ReviewImages::populateSelection(const std::vector<PreviewEntry>* entries)
{
    // Null entries: from the grid's selection; otherwise from the browser's entries.
    return m_batch->populateSelection(entries);
}

const std::vector<std::shared_ptr<FilterPhotoItem>>& ReviewImages::operatingItems() const { return m_batch->items(); }

void ReviewImages::setShareSide(std::shared_ptr<ReviewShareSide> side)
{
    m_shareSide = std::move(side);
    // A new side is attached; a null one is only dropped.
    if (m_shareSide)
        m_shareSide->attach(*this);
}

void ReviewImages::saveWarning(const std::vector<PreviewEntry>* entries)
{
    populateSelection(entries);
    // No share side: logged, and the browser's save request dropped so it waits for nothing.
    if (m_shareSide)
        return m_shareSide->animateToShowExportView(*this);
    zlog::warning("The share side is not available");
    m_preview->dropSaveRequest();
}

void ReviewImages::shareCancelled() { m_preview->dropRequests(); }

void ReviewImages::afterDeletion()
{
    // Refilled first, so the deleted photos are gone from the grid and from shownPhotos.
    updatePhotosPicker();
    view().setUserInteractionEnabled(true);
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    m_animatorView->setHidden(true);
    // No photos left: the screen leaves without erasing.
    if (m_store.loadedPhotos().empty()) {
        // The browser that asked goes with the screen: its request is done with, and no later batch reports it.
        m_preview->dropRequests();
        dismissMe(false);
    } else {
        updateArrays();
    }
    updateFolderTitle();
}

void ReviewImages::showErrorAlert(const std::string& title, const std::string& message)
{
    auto alert =
        std::make_shared<ui::AlertView>(title, message, std::weak_ptr<ui::AlertViewDelegate>{}, localized("OK"));
    // Kept here so the alert lives while shown; a new one replaces the last.
    m_errorAlerts = {alert};
    alert->show();
}

void ReviewImages::updateArrays()
{
    checkForSelectAllNone();
    orientationChanged(currentOrientation());
    removePopup();
    view().setUserInteractionEnabled(true);
    m_layout->placeBars();
    // The browser's pending request is reported as done once the bars are placed.
    m_preview->reportRequestDone();
}

void ReviewImages::applyFilter(const std::shared_ptr<FilterItem>& filter, Image image,
                               std::function<void(Image image, bool unchanged)> completion)
{
    filterImage(*m_filters, filter, std::move(image), std::move(completion));
}

void ReviewImages::filterImage(ReviewFilters& filters, const std::shared_ptr<FilterItem>& filter, Image image,
                               std::function<void(Image image, bool unchanged)> completion)
{
    // No image or no filter: the image goes back as it is, with unchanged set; otherwise
    // converted, with unchanged false. An empty completion is not called.
    if (!image || filters.isNoFilter(filter)) {
        if (completion)
            completion(std::move(image), true);
        return;
    }
    filters.convert(filter, std::move(image), [completion = std::move(completion)](Image converted) {
        if (completion)
            completion(std::move(converted), false);
    });
}

// Layout --------------------------------------------------------------------------------------------------------

uint32_t ReviewImages::supportedInterfaceOrientations() const
{
    // Portrait and landscape alike.
    return ui::InterfaceOrientationMask::Portrait | ui::InterfaceOrientationMask::Landscape;
}

void ReviewImages::willRotateToInterfaceOrientation(ui::InterfaceOrientation orientation, double)
{
    // Coordinates are prepared before the rotation, then adjusted after it.
    preadjustCoordinates(orientation);
}

void ReviewImages::didRotateFromInterfaceOrientation(ui::InterfaceOrientation) { adjustViewCoordinates(); }

void ReviewImages::selectAndExport() { m_layout->selectAndExport(); }

void ReviewImages::cancelTSClone()
{
    // The review has no saving panel of its own to hide; what it held comes back.
    setBarsTouchable(true);
}

void ReviewImages::setupNavBarAndToolBarForActionMode(bool action)
{
    // The layout part does the work for this and for the layout methods that follow.
    m_layout->setupNavBarAndToolBarForActionMode(action);
}

void ReviewImages::setBarsTouchable(bool touchable) { m_layout->setBarsTouchable(touchable); }

void ReviewImages::preadjustCoordinates(ui::InterfaceOrientation orientation)
{
    m_layout->preadjustCoordinates(orientation);
}

void ReviewImages::orientationChanged(ui::InterfaceOrientation orientation)
{
    m_layout->orientationChanged(orientation);
}

void ReviewImages::setupConstantsForInterfaceOrientation(ui::InterfaceOrientation orientation)
{
    m_layout->setupConstantsForInterfaceOrientation(orientation);
}

void ReviewImages::adjustViewCoordinates() { m_layout->adjustViewCoordinates(); }

int64_t ReviewImages::numberOfColumns() const { return m_layout->numberOfColumns(); }

double ReviewImages::cellSize() const { return m_layout->cellSize(); }
