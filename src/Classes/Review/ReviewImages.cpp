#include "src/Classes/Review/ReviewImages.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "src/Classes/CaptureScreen.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoBrowser/NewPhotoBrowser.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/Review/ReviewFilters.h"
#include "src/Classes/Review/ReviewShareSide.h"
#include "src/Classes/Review/ReviewTurboTable.h"
#include "src/Classes/ScreenPopup.h"
#include "src/Classes/ZentrixAppDelegate.h"

namespace {

UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }
bool isPad() { return ui::Device::current().isPad(); }

}

ReviewImages::Host ReviewImages::applicationHost()
{
    Host host;
    host.setCaptureScreenVisible = [](bool visible) {
        if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
            if (const auto& screen = app->viewController())
                screen->setIsVisible(visible);
    };
    host.addPopup = [](bool indicator, const std::string& title, const std::string& message, ui::View& view) {
        if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
            app->addPopup(indicator, title, message, view);
    };
    host.removePopup = [] {
        if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
            app->removePopup();
    };
    host.popupView = []() -> ui::View* {
        ZentrixAppDelegate* app = ZentrixAppDelegate::current();
        return app && app->objScreenPopup() && app->objScreenPopup()->isViewLoaded() ? &app->objScreenPopup()->view()
                                                                                     : nullptr;
    };
    return host;
}

ReviewImages::ReviewImages(const std::string& nibName, Host host, std::shared_ptr<ReviewFilters> filters,
                           PhotoManager& store)
    : ui::ViewController(nibName),
      m_host(std::move(host)),
      m_filters(std::move(filters)),
      m_gridThumbnails(m_filters),
      m_store(store)
{
    m_filterItem = m_filters->noFilterItem();
}

ReviewImages::~ReviewImages()
{
    removeObservers(false);
    m_bars.removeAll();
}

std::shared_ptr<ReviewImages> ReviewImages::self()
{
    return std::static_pointer_cast<ReviewImages>(shared_from_this());
}

bool ReviewImages::foldersOn() const { return defaults().boolForKey(keys::createFoldersIsOn); }

ui::NavigationBar* ReviewImages::navigationBar()
{
    ui::NavigationController* navigation = navigationController();
    return navigation ? &navigation->navigationBar() : nullptr;
}

ui::NavigationBar* ReviewImages::toolbar()
{
    ui::NavigationController* navigation = navigationController();
    return navigation ? &navigation->toolbar() : nullptr;
}

void ReviewImages::loadView()
{
    auto root = std::make_shared<ui::View>(ui::Screen::main().bounds());
    root->setBackgroundColor(Color::black());
    root->setAccessibilityIdentifier("review-screen");
    // The grid the picker takes the place of: it only marks where the picker goes and stays hidden.
    m_gridView = std::make_shared<ui::View>(root->bounds());
    m_gridView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_gridView->setHidden(true);
    root->addSubview(m_gridView);
    m_animatorView = std::make_shared<ui::View>(root->bounds());
    m_animatorView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_animatorView->setBackgroundColor(Color::rgba(0, 0, 0, 0.5));
    m_animatorView->setAccessibilityIdentifier("review-busy");
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setCenter(root->bounds().center());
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
    aeSetupView(true);
    std::weak_ptr<ReviewImages> weak = self();
    m_otherObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        lockedCaptureReadNotification, nullptr, [weak](const Notification&) {
            dispatch::mainQueue().async([weak] {
                if (auto screen = weak.lock(); screen && screen->m_picker)
                    screen->m_picker->reloadData();
            });
        }));
}

// Set-up ------------------------------------------------------------------------------------------------------

void ReviewImages::aeSetupView(bool full)
{
    zlog::debug("aeSetupView ", full ? 1 : 0, " ", static_cast<const void*>(this));
    m_filterItems.clear();
    m_photoItems.clear();
    m_operatingItems.clear();
    m_libraryDirectory.clear();
    m_photoPermission = false;
    for (auto* alert : {&m_warningAlertView, &m_promptAlertView, &m_deleteAlertView, &m_saveAlertView}) {
        if (*alert && (*alert)->isVisible())
            (*alert)->dismissWithClickedButtonIndex(-1, false);
        alert->reset();
    }
    if (m_shareSide)
        m_shareSide->dismissExportView();
    removeObservers(false);
    aeFilterPicker(false);
    if (!full)
        return;
    m_libraryDirectory = paths::library().string();
    auto delegate = std::static_pointer_cast<ui::AlertViewDelegate>(self());
    m_deleteAlertView =
        std::make_shared<ui::AlertView>("", "", delegate, localized("No"), std::vector<std::string>{localized("Yes")});
    m_saveAlertView = std::make_shared<ui::AlertView>("", "", delegate, localized("CANCEL"),
                                                      std::vector<std::string>{localized("YES")});
    m_isInActionMode = true;
    m_isAllSelected = false;
    const bool large = defaults().integerForKey(keys::previewThumbnail) != 0;
    m_cellSize = isPad() ? (large ? 256.0 : 128.0) : (large ? 160.0 : 80.0);
    m_pickerType = "Resolution";
    m_warningAlertView = std::make_shared<ui::AlertView>(
        localized("Finished?"),
        localized("Are you DONE reviewing your\nimages? UNSAVED images will\nbe ERASED from memory!"), delegate,
        localized("Cancel"), std::vector<std::string>{localized("Yes")});
    m_promptAlertView = std::make_shared<ui::AlertView>("", "");
    if (m_host.removePopup)
        m_host.removePopup();
    aeFilterPicker(true);
    switchToFilterMode(false);
}

void ReviewImages::updateWithFolderContents(bool)
{
    // Each folder opens as it was shot: a filter chosen for the last one is not carried into it.
    resetFilters();
    updatePhotosPicker();
}

void ReviewImages::resetFilters()
{
    m_filterItem = m_filters->noFilterItem();
    m_filterItems = {m_filterItem};
}

void ReviewImages::dismissExportPopup()
{
    if (m_shareSide)
        m_shareSide->dismissExportPopup();
}

void ReviewImages::observe(const std::string& name, const void* sender,
                           void (ReviewImages::*handler)(const Notification&))
{
    std::weak_ptr<ReviewImages> weak = self();
    m_previewObservers.push_back(
        NotificationCenter::defaultCenter().addObserver(name, sender, [weak, handler](const Notification& n) {
            if (auto screen = weak.lock())
                (screen.get()->*handler)(n);
        }));
}

void ReviewImages::removeObservers(bool previewOnly)
{
    for (NotificationCenter::Token token : m_previewObservers)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_previewObservers.clear();
    if (previewOnly)
        return;
    for (NotificationCenter::Token token : m_otherObservers)
        NotificationCenter::defaultCenter().removeObserver(token);
    m_otherObservers.clear();
}

// Appearance --------------------------------------------------------------------------------------------------

void ReviewImages::viewWillAppear(bool)
{
    m_previewScreenIsVisible = false;
    setupNavBarAndToolBarForActionMode(m_isInActionMode);
    m_isVisible = true;
    // The browser closing over a running save brings the screen back: the save goes on where it is.
    if (!m_saveRunning)
        m_currentSaveCount = 0;
    removeObservers(true);
    // The browser's requests count only when they come from this screen's own browser.
    const void* browser = photoBrowser().get();
    observe(selectUnselectNotification, browser, &ReviewImages::previewImageSelectUnselect);
    observe(savedNotification, browser, &ReviewImages::previewImageSaved);
    observe(deletedNotification, browser, &ReviewImages::previewImageDeleted);
    if (m_host.removePopup)
        m_host.removePopup();
    if (m_selectingPhotos)
        updatePhotosPicker();
    else
        updateFiltersPicker(false);
    checkForSelectAllNone();
    orientationChanged(currentOrientation());
    if (ui::NavigationController* navigation = navigationController()) {
        navigation->setToolbarHidden(false);
        navigation->toolbar().setUserInteractionEnabled(!m_saveRunning);
        navigation->toolbar().setBarStyle(ui::BarStyle::Black);
    }
    preadjustCoordinates(currentOrientation());
    adjustViewCoordinates();
    setupFrameForTurboTable();
}

void ReviewImages::viewDidAppear(bool)
{
    m_previewScreenIsVisible = false;
    preadjustCoordinates(currentOrientation());
    adjustViewCoordinates();
    orientationChanged(currentOrientation());
    showQuickSaveHintOnce();
    if (std::exchange(m_previewWhenAppeared, false))
        openFullImagePreview();
}

void ReviewImages::showQuickSaveHintOnce()
{
    // Only a screen in the window can present the hint (a screen presented from the camera loads before it is
    // in one); the flag is stored when the hint is really shown.
    const ui::ViewController* presenter = navigationController();
    if (!presenter)
        presenter = this;
    if (defaults().boolForKey(keys::hasShownLongPressAlert) || !view().window() || presenter->presentedViewController())
        return;
    defaults().setBool(true, keys::hasShownLongPressAlert);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error("The quick save hint flag was not saved: ", saved.error().message);
    auto hint = std::make_shared<ui::AlertController>("Quick Save", "Long press photo to quickly save to camera roll.");
    hint->addAction({"Ok", ui::AlertActionStyle::Default, nullptr});
    presentViewController(hint, true);
}

void ReviewImages::viewWillDisappear(bool)
{
    if (m_turboTable)
        m_turboTable->setShouldStopLoadingCells(true);
    m_bars.removeAll();
}

void ReviewImages::viewDidDisappear(bool)
{
    if (m_picker)
        m_picker->setGroupedItems({}, {});
}

ui::InterfaceOrientation ReviewImages::currentOrientation() const
{
    return ui::Application::shared().statusBarOrientation();
}

// Leaving -----------------------------------------------------------------------------------------------------

void ReviewImages::doneClicked()
{
    if (m_saveRunning) {
        zlog::warning("review: Done waits for the save to the photo library to end");
        return;
    }
    if (m_store.loadedPhotos().empty()) {
        if (ui::NavigationBar* bar = toolbar())
            bar->setUserInteractionEnabled(false);
        m_animatorView->setHidden(false);
        return dismissMe(true);
    }
    m_warningAlertView->show();
}

void ReviewImages::dismissMe(bool erase)
{
    if (erase && m_saveRunning) {
        zlog::warning("review: the folder is not erased while its photos are being saved");
        return;
    }
    Analytics::shared().logEvent("clear_library");
    if (erase)
        eraseCurrentFolderContents();
    if (m_shareSide)
        m_shareSide->dismissExportView();
    switchToFilterMode(false);
    backClicked();
    if (!defaults().hasKey(keys::showFirstReviewAlertAsUserReviewedFirstSet)) {
        defaults().setBool(true, keys::showFirstReviewAlertAsUserReviewedFirstSet);
        if (Result<void> saved = defaults().synchronize(); !saved)
            zlog::error("The first review flag was not saved: ", saved.error().message);
    }
}

void ReviewImages::backClicked()
{
    if (!m_selectingPhotos)
        return switchToFilterMode(false);
    m_isVisible = false;
    removeObservers(true);
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(false);
    m_previewScreenIsVisible = false;
    m_animatorView->setHidden(false);
    ui::NavigationController* navigation = navigationController();
    if (!navigation) {
        m_animatorView->setHidden(true);
        return;
    }
    while (navigation->topViewController() && navigation->topViewController() != this
           && navigation->viewControllers().size() > 1)
        navigation->popViewController(false);
    if (foldersOn() && !m_store.allPhotos().empty()) {
        navigation->popViewController(true);
        m_animatorView->setHidden(true);
        return;
    }
    if (m_host.setCaptureScreenVisible)
        m_host.setCaptureScreenVisible(true);
    std::weak_ptr<ReviewImages> weak = self();
    navigation->dismissViewController(true, [weak] {
        if (auto screen = weak.lock())
            screen->m_animatorView->setHidden(true);
    });
    if (navigation->viewControllers().size() > 1)
        navigation->popViewController(false);
}

// The photo browser -------------------------------------------------------------------------------------------

const std::shared_ptr<NewPhotoBrowser>& ReviewImages::photoBrowser()
{
    if (!m_photoBrowser) {
        NewPhotoBrowser::Host host;
        std::weak_ptr<ReviewImages> weak = self();
        host.openFilterMode = [weak](const std::shared_ptr<PhotoItem>& photo) {
            if (auto screen = weak.lock())
                screen->setFilterModeWithReload(photo);
        };
        host.completionSender = this;
        m_photoBrowser = std::make_shared<NewPhotoBrowser>(
            localized(isPad() ? "NewPhotoBrowser_iPad" : "NewPhotoBrowser"), std::move(host), m_filters);
        m_photoBrowser->view();
    }
    return m_photoBrowser;
}

void ReviewImages::openFullImagePreview()
{
    // A browser pushed while this screen is still being presented would be covered when the presentation ends.
    if (!isAppeared()) {
        m_previewWhenAppeared = true;
        return;
    }
    std::vector<PreviewEntry> entries;
    if (!m_selectingPhotos) {
        m_filterItems = getSelectedFilterItems();
        const auto loaded = m_store.loadedPhotos();
        std::shared_ptr<PhotoItem> photo =
            size_t(m_selectedPhotoIndex) < loaded.size() ? loaded[size_t(m_selectedPhotoIndex)] : nullptr;
        for (const auto& item : m_picker->getSelectedItems())
            entries.push_back({photo, m_filters->randomItemAtIndex(size_t(item->indexPath()->row)), true});
    } else {
        m_photoItems = getSelectedPhotoItems();
        const auto loaded = m_store.loadedPhotos();
        for (const auto& item : m_picker->getSelectedItems()) {
            const size_t row = size_t(item->indexPath()->row);
            if (row >= loaded.size())
                continue;
            entries.push_back({loaded[row], m_filters->isNoFilter(m_filterItem) ? nullptr : m_filterItem, true});
        }
    }
    const auto& browser = photoBrowser();
    browser->setFilterView(!m_selectingPhotos);
    browser->aeSetupView(true);
    browser->setArrayPhotos(std::move(entries));
    browser->setIndexTapped(0);
    m_previewScreenIsVisible = true;
    if (ui::NavigationController* navigation = navigationController()) {
        const auto& stack = navigation->viewControllers();
        if (std::find(stack.begin(), stack.end(), browser) != stack.end()) {
            while (navigation->topViewController() != browser.get())
                navigation->popViewController(false);
        } else {
            navigation->pushViewController(browser, false);
        }
    }
    if (ui::NavigationBar* bar = toolbar())
        bar->setUserInteractionEnabled(true);
    m_animatorView->setHidden(true);
}

// Alerts ------------------------------------------------------------------------------------------------------

void ReviewImages::showPrompt(const std::string& text)
{
    m_promptAlertView->setMessage("\n\n" + localized(text));
    m_promptAlertView->show();
    std::weak_ptr<ui::AlertView> prompt = m_promptAlertView;
    dispatch::mainQueue().after(promptSeconds, [prompt] {
        if (auto alert = prompt.lock(); alert && alert->isVisible())
            alert->dismissWithClickedButtonIndex(0, true);
    });
}

void ReviewImages::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    if (alertWithTagClicked(alert.tag(), buttonIndex))
        return;
    const bool confirmed = buttonIndex == alert.firstOtherButtonIndex();
    if (&alert == m_warningAlertView.get()) {
        if (!confirmed)
            return;
        if (ui::NavigationBar* bar = toolbar())
            bar->setUserInteractionEnabled(false);
        m_animatorView->setHidden(false);
        dismissMe(true);
    } else if (&alert == m_deleteAlertView.get() || &alert == m_saveAlertView.get()) {
        if (confirmed)
            return &alert == m_deleteAlertView.get() ? deletePhotos() : savePhotos();
        m_isSaveNotif = false;
        m_isDeleteNotif = false;
    }
}
