/*
 * Builds the callback bundles that the review and Settings screens use to reach the rest of the
 * application. Each callback that needs the application captures only the weak application link
 * and locks it again on every call. A call made before the delegate exists or after it is gone
 * therefore does nothing, or answers false, null or zero. Calls meant for the capture screen go
 * through withCaptureScreen, which also skips them while the delegate has no view controller.
 * Device questions, such as the machine, the front camera and the photo size, are answered without
 * the application, and so is the list of other apps.
 */
#include "tools/zentrix/ScreenHosts.h"

#include "platform/av/capture/device/DiscoverySession.h"
#include "platform/foundation/MachineIdentifier.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/CaptureScreen.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Controls/ScreenPopup.h"
#include "src/qxapps/qxapps.h"

namespace screenhosts {

namespace {

// Calls `call` with the application's capture screen, while there is one.
void withCaptureScreen(const ApplicationLink& application, const std::function<void(CaptureScreen&)>& call)
{
    // Both the lock and the view controller must be present, or `call` is not made at all, and the
    // caller gets no sign that nothing happened.
    if (auto app = application.lock())
        if (const auto& screen = app->viewController())
            call(*screen);
}

}

ReviewImages::Host review(ApplicationLink application)
{
    ReviewImages::Host host;
    // Each lambda copies the weak link rather than a strong pointer, so a host kept by a screen
    // never keeps the delegate alive.
    host.setCaptureScreenVisible = [application](bool visible) {
        withCaptureScreen(application, [visible](CaptureScreen& screen) { screen.setIsVisible(visible); });
    };
    host.addPopup = [application](bool indicator, const std::string& title, const std::string& message,
                                  ui::View& view) {
        if (auto app = application.lock())
            app->addPopup(indicator, title, message, view);
    };
    host.removePopup = [application] {
        if (auto app = application.lock())
            app->removePopup();
    };
    host.popupView = [application]() -> ui::View* {
        auto app = application.lock();
        // The answer is null when the delegate, its popup or the popup's loaded view is missing;
        // the popup's view is asked for only after isViewLoaded says it exists.
        return app && app->objScreenPopup() && app->objScreenPopup()->isViewLoaded() ? &app->objScreenPopup()->view()
                                                                                     : nullptr;
    };
    return host;
}

SettingsView::Host settings(ApplicationLink application)
{
    SettingsView::Host host;
    host.machine = [] { return machineIdentifier(); };
    host.frontCameraAvailable = [] {
        // The answer is true when a front-facing discovery session for wide-angle or depth cameras
        // finds at least one device.
        return !av::DiscoverySession::discoverySession(
                    {av::DeviceType::BuiltInWideAngleCamera, av::DeviceType::BuiltInTrueDepthCamera},
                    av::MediaType::Video, av::DevicePosition::Front)
                    .devices()
                    .empty();
    };
    host.rearPhotoFor = [](int32_t width) {
        // Without a back camera the setting sizes the front one's photos, which the capture screen then uses.
        std::shared_ptr<av::CaptureDevice> camera =
            CaptureSessionManager::getCameraWithPosition(av::DevicePosition::Back);
        if (!camera)
            camera = CaptureSessionManager::getCameraWithPosition(av::DevicePosition::Front);
        // With no camera at all, an empty size list is passed. A missing result becomes the pair
        // {0, 0}.
        const std::optional<av::Dimensions> photo = capturerules::nearestPhotoDimensions(
            camera ? CaptureSessionManager::photoSizesOf(*camera) : std::vector<av::Dimensions>{}, width);
        return photo ? std::pair{photo->width, photo->height} : std::pair{0, 0};
    };
    host.setCaptureScreenVisible = [application](bool visible) {
        withCaptureScreen(application, [visible](CaptureScreen& s) { s.setIsVisible(visible); });
    };
    host.setLaunchIn48MP = [application](bool launch) {
        withCaptureScreen(application, [launch](CaptureScreen& s) { s.setLaunchIn48MP(launch); });
    };
    host.captureSessionNeedsRefresh = [application] {
        withCaptureScreen(application, [](CaptureScreen& s) { s.setCaptureSessionNeedsRefresh(true); });
    };
    host.startLocationUpdates = [application] {
        withCaptureScreen(application, [](CaptureScreen& s) {
            s.setLocationPermission(true);
            s.startUpdatingGPS();
        });
    };
    host.isReachable = [application](const std::string& name) {
        auto app = application.lock();
        // A delegate that is gone counts as not reachable.
        return app && app->isReachable(name);
    };
    host.registerForNotifications = [application] {
        if (auto app = application.lock())
            app->registerForRemoteNotifications();
    };
    // The other-apps callbacks are plain functions that need no application link.
    host.otherApps = qxapps::getApps;
    host.otherAppIcon = qxapps::cachedIconPath;
    return host;
}

}
