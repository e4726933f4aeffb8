/*
 * Opens the screens beside the capture screen: review or library, settings, and more. Each is made
 * once, on first need, through the neighbours' factories and kept; it is then wrapped in a
 * navigation controller and handed to the host to present. The host's callbacks close the help,
 * show or hide the indicator, pause the camera and leave for review around each opening.
 * showsPhotos and showsSettings recognise a presented controller as one of the kept screens, and
 * the 48 MP calls write the stored settings a launch asks for.
 */
#include "src/Classes/Capture/CaptureNavigator.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/Library/LibraryScreen.h"
#include "src/Classes/Review/ReviewScreen.h"
#include "src/Classes/SettingsView/SettingsScreen.h"

namespace {

// A sheet's navigation that tells when it has gone: the screen under a sheet neither disappears nor appears.
class SheetNavigation : public ui::NavigationController {
public:
    SheetNavigation(std::shared_ptr<ui::ViewController> root, std::function<void()> gone)
        : ui::NavigationController(std::move(root)), m_gone(std::move(gone))
    {
    }
    // The callback runs after the base class, once the sheet is off screen, since the capture
    // screen under it gets no appear call of its own.
    void viewDidDisappear(bool animated) override
    {
        ui::NavigationController::viewDidDisappear(animated);
        if (m_gone)
            m_gone();
    }

private:
    std::function<void()> m_gone;
};

}

CaptureNavigator::CaptureNavigator(CaptureNeighbours neighbours, Host host)
    : m_neighbours(std::move(neighbours)), m_host(std::move(host))
{
}

// Without a factory the screen stays null and every caller has to check; the title is chosen by
// isPad.
std::shared_ptr<ReviewScreen> CaptureNavigator::review()
{
    if (!m_review && m_neighbours.makeReviewScreen)
        m_review = m_neighbours.makeReviewScreen(localized(isPad() ? "reviewImages-iPad" : "reviewImages"));
    return m_review;
}

std::shared_ptr<LibraryScreen> CaptureNavigator::library()
{
    if (!m_library && m_neighbours.makeLibraryScreen) {
        m_library = m_neighbours.makeLibraryScreen("LibraryViewController", m_host.links);
        // Reading the view makes the library load it now rather than at its first presentation.
        if (m_library)
            m_library->viewController()->view();
    }
    return m_library;
}

void CaptureNavigator::reviewPhotos()
{
    Analytics::shared().logEvent(kEventLibraryPressed);
    m_host.closeHelp();
    // Nothing opens during a run, so nothing is shown as busy: a spinner started here would turn over the
    // camera until the screen next comes back.
    if (m_host.runActive()) {
        m_host.releaseHolder();
        return;
    }
    m_host.showActivityIndicator();
    m_host.releaseHolder();
    // Set while the delayed opening is pending and cleared when it fires.
    m_opening = true;
    // The weak pointer means a navigator destroyed during the delay opens nothing.
    dispatch::mainQueue().after(capturescreen::reviewOpeningDelay, [weak = weak_from_this()] {
        auto navigator = weak.lock();
        if (!navigator)
            return;
        navigator->m_opening = false;
        // With folders on, the library opens; otherwise the review.
        if (settings::readBool(defaults(), keys::createFoldersIsOn))
            navigator->openLibrary();
        else
            navigator->openReview();
    });
}

// The style runs after the bar is made translucent so it can change that, and full screen is set
// last, so no style can change the presentation style.
void CaptureNavigator::presentInNavigation(const std::shared_ptr<ui::ViewController>& screen, bool pushAnimated,
                                           const std::function<void(ui::NavigationController&)>& style)
{
    auto navigation = std::make_shared<ui::NavigationController>();
    navigation->pushViewController(screen, pushAnimated);
    navigation->navigationBar().setTranslucent(true);
    if (style)
        style(*navigation);
    navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
    m_host.present(navigation);
}

void CaptureNavigator::openLibrary()
{
    defaults().setBool(true, keys::isReviewTapped);
    synchronizeDefaults("Review tapped");
    auto screen = library();
    if (!screen) {
        zlog::warning("The Library screen is not available");
        // The indicator that reviewPhotos started is stopped here, since no screen will come up to
        // replace it.
        return m_host.hideActivityIndicator();
    }
    screen->aeSetupView(true);
    presentInNavigation(screen->viewController(), false, [](ui::NavigationController& navigation) {
        navigation.setToolbarHidden(true);
        navigation.navigationBar().setBarStyle(ui::BarStyle::Black);
    });
    m_host.leaveForReview();
}

void CaptureNavigator::openReview()
{
    defaults().setBool(true, keys::isReviewTapped);
    synchronizeDefaults("Review tapped");
    // In buffer-based Turbo capture no review screen is shown: the host is given null, the Turbo
    // preview loads, and the capture screen still leaves as for review.
    if (m_neighbours.turbo && m_neighbours.turbo->shouldStartBufferBasedCapture()) {
        m_host.present(nullptr);
        m_neighbours.turbo->loadPreviewForTurboMode();
        return m_host.leaveForReview();
    }
    auto screen = review();
    if (!screen) {
        zlog::warning("The review screen is not available");
        return m_host.hideActivityIndicator();
    }
    screen->aeSetupView(true);
    screen->updateWithFolderContents(false);
    presentInNavigation(screen->viewController(), true, [](ui::NavigationController& navigation) {
        navigation.setToolbarHidden(false);
        navigation.navigationBar().setBarStyle(ui::BarStyle::Black);
        navigation.toolbar().setBarStyle(ui::BarStyle::Black);
        navigation.toolbar().setTranslucent(true);
    });
    m_host.leaveForReview();
}

void CaptureNavigator::openSettings()
{
    Analytics::shared().logEvent(kEventOpenSettings);
    m_host.closeHelp();
    if (!m_settings && m_neighbours.makeSettingsScreen)
        m_settings = m_neighbours.makeSettingsScreen(isPad() ? "SettingsView-iPad" : "SettingsView");
    // Without a screen to open, nothing would start the camera again: it is left running.
    if (!m_settings) {
        zlog::warning("The Settings screen is not available");
        return;
    }
    m_host.pauseForSettings();
    m_settings->setIsProRawSupported(offers48MP());
    // The 48 MP values are stored before the screen shows, so it opens showing them.
    if (m_host.launchIn48MP())
        store48MPSettings();
    presentInNavigation(m_settings->viewController(), true, {});
}

namespace {

// The screen a presentation was made for: the root of its navigation.
const ui::ViewController* presentedScreen(const ui::ViewController& presented)
{
    const auto* navigation = dynamic_cast<const ui::NavigationController*>(&presented);
    if (!navigation)
        return &presented;
    // An empty navigation stack gives null, which neither showsPhotos nor showsSettings matches.
    return navigation->viewControllers().empty() ? nullptr : navigation->viewControllers().front().get();
}

}

bool CaptureNavigator::showsPhotos(const ui::ViewController& presented) const
{
    const ui::ViewController* screen = presentedScreen(presented);
    // Matched by pointer identity against the kept screens, so a screen never made never matches.
    return screen
        && ((m_review && screen == m_review->viewController().get())
            || (m_library && screen == m_library->viewController().get()));
}

bool CaptureNavigator::showsSettings(const ui::ViewController& presented) const
{
    const ui::ViewController* screen = presentedScreen(presented);
    return screen && m_settings && screen == m_settings->viewController().get();
}

void CaptureNavigator::launchIn48MPAsked()
{
    // Settings open now would otherwise close on the size it shows and drop the launch: it takes the launch up as
    // when it opens after one, and shows it.
    ui::NavigationController* navigation = m_settings ? m_settings->viewController()->navigationController() : nullptr;
    // Acts only while the settings are presented, which the presenting controller of their
    // navigation shows, and only where store48MPSettings succeeds.
    if (!navigation || !navigation->presentingViewController() || !store48MPSettings())
        return;
    m_settings->showStoredSettings();
}

bool CaptureNavigator::offers48MP() const { return deviceclass::takesProRAW(deviceClassForMachine(m_host.machine())); }

bool CaptureNavigator::store48MPSettings()
{
    // Only a device that offers 48 MP may be switched to it.
    if (!offers48MP())
        return false;
    // All three keys are written before one synchronize; true tells the caller the stored settings
    // changed.
    defaults().setInteger(4, keys::resolutionScale);
    defaults().setInteger(1, keys::resolutionChanged);
    defaults().setInteger(1, keys::isRawPhotosOn);
    synchronizeDefaults("48 MP settings");
    return true;
}

void CaptureNavigator::openMore()
{
    m_host.closeHelp();
    if (!m_more && m_neighbours.makeMoreScreen)
        m_more = m_neighbours.makeMoreScreen(isPad() ? "MoreView-iPad" : "MoreView", m_host.links);
    if (!m_more) {
        zlog::warning("The More screen is not available");
        return;
    }
    m_host.pauseForSettings();
    // Unlike presentInNavigation, no full-screen style is set, and the host learns of the sheet
    // closing through moreClosed.
    auto navigation = std::make_shared<SheetNavigation>(m_more, m_host.moreClosed);
    navigation->navigationBar().setBarStyle(ui::BarStyle::Black);
    navigation->navigationBar().setTranslucent(true);
    m_host.present(navigation);
}
