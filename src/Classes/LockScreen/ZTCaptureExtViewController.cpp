/*
 * Runs the lock-screen capture extension's camera screen. On load it shows a black view with an
 * empty preview. On systems from major version 18 it asks the data source for the shared settings,
 * and only when they arrive does it open a camera and build the shooting run, camera switch,
 * torch, controls and overlays. Those helpers get their work done through host structs of
 * callbacks, each holding a weak pointer back to the screen, so a callback that outlives the
 * screen does nothing. They share the settings copy, the open camera, the capture mode and the
 * held orientation. Closing waits for photos still on their way, then closes the run and hands the
 * camera back unzoomed, unlit and stopped.
 */
#include "src/Classes/LockScreen/ZTCaptureExtViewController.h"

#include "platform/av/capture/DngWriter.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/graphics/ImageScaling.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/CameraEventInteraction.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/LayoutConstraint.h"
#include "platform/ui/views/ViewAnimation.h"
#include "platform/ui/views/VisualEffectView.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureHolderLabels.h"
#include "src/Classes/Capture/Session/CamPreviewView.h"
#include "src/Classes/Capture/Session/CameraGridView.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Capture/Session/PreviewGeometry.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"
#include "src/Classes/Capture/Shooting/StoreFailureTexts.h"
#include "src/Classes/LockScreen/LockScreenCamera.h"
#include "src/Classes/LockScreen/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreen/LockScreenShooting.h"
#include "src/Classes/LockScreen/LockScreenTorch.h"

#include <cmath>
#include <cstdio>
#include <utility>

namespace {

constexpr int lockScreenSystemVersion = 18;
// Compared as a pair of integers, so a version read as (17, 10) counts as later than (17, 2), and
// (18, 0) is later than both.
constexpr std::pair<int, int> cameraButtonSystemVersion = {17, 2};

// The parts sscanf cannot read stay 0: "18" reads as (18, 0), and an empty or unreadable string
// reads as (0, 0). Pairs compare major first, then minor, so (17, 1) < (17, 2) <= (18, 0).
bool systemVersionAtLeast(const std::string& version, std::pair<int, int> least)
{
    int major = 0;
    int minor = 0;
    std::sscanf(version.c_str(), "%d.%d", &major, &minor);
    return std::pair(major, minor) >= least;
}
}

// The data source must not be null, since viewDidLoad and makeRun call it directly; the delegate
// is checked before each use in the control actions.
ZTCaptureExtViewController::ZTCaptureExtViewController(std::shared_ptr<ZTCaptureExtViewControllerDataSource> dataSource,
                                                       std::shared_ptr<ZTCaptureExtViewControllerDelegate> delegate)
    : m_dataSource(std::move(dataSource)), m_delegate(std::move(delegate))
{
}

ZTCaptureExtViewController::~ZTCaptureExtViewController()
{
    // The observer and the device's orientation notifications were asked for together when the view loaded.
    if (m_orientationObserver) {
        NotificationCenter::defaultCenter().removeObserver(*m_orientationObserver);
        ui::Device::current().endGeneratingDeviceOrientationNotifications();
    }
    // The termination observer exists on its own, so it is removed on its own check.
    if (m_terminationObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_terminationObserver);
    // A screen that goes without having been closed goes with its process: it cannot wait without a bound.
    closeForQuit();
}

// The interface never rotates; turning with the phone is done by rotating the controls in
// followThePhone.
uint32_t ZTCaptureExtViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMask::Portrait;
}

void ZTCaptureExtViewController::viewDidLoad()
{
    // The brightness before anything here changes it: the torch gets this value back after its
    // front flash, and close restores it when the torch was left in its Light state.
    m_actualDeviceBrightness = ui::Screen::main().brightness();
    view().setBackgroundColor(Color::black());
    // The preview starts with no frame and no layer; openCamera gives it a layer and
    // setAspectRatio gives it its frame.
    m_previewImage = std::make_shared<CamPreviewView>();
    m_previewImage->setAccessibilityIdentifier("lockScreenPreview");
    m_previewImage->setAutoresizingMask(ui::Autoresizing::FlexibleRightMargin | ui::Autoresizing::FlexibleBottomMargin);
    view().addSubview(m_previewImage);

    // Every callback below holds this weak pointer, so a late callback finds no screen and returns
    // instead of keeping the screen alive.
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Systems without a capture intent's app context have no settings to read; the screen stays a preview.
    if (ui::Device::current().systemMajorVersion() >= lockScreenSystemVersion)
        m_dataSource->fetchAppContextWithCompletion(
            [weak](std::optional<ZTSettingContext> context, std::optional<Error> error) {
                // The static cast holds because the weak pointer was taken from this object, whose
                // type is this class.
                auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock());
                if (!screen)
                    return;
                if (error)
                    zlog::info("Lock screen works with default settings: ", error->message);
                // A missing context, with or without an error, falls back to default settings;
                // appContextArrived ignores any arrival after the first.
                screen->appContextArrived(context.value_or(ZTSettingContext::withDefaultValues()));
            });

    // The hardware camera button's phases are only logged; pressing it starts no capture here.
    if (systemVersionAtLeast(ui::Device::current().systemVersion(), cameraButtonSystemVersion)) {
        view().addInteraction(std::make_shared<ui::CameraEventInteraction>([](ui::CameraEventPhase phase) {
            if (phase == ui::CameraEventPhase::Began)
                zlog::info("Hardware button pressed, capture the photo");
            else if (phase == ui::CameraEventPhase::Ended)
                zlog::info("Hardware button released");
        }));
    }

    ui::Device& device = ui::Device::current();
    // The screen stands upright whatever the phone does, but it starts as the phone is held: the controls and the
    // first run's photos turn so once the settings have come.
    m_held = device.orientation();
    // m_held keeps the orientation read just before Portrait is written, and followThePhone uses
    // it for the first layout.
    device.writeOrientation(ui::DeviceOrientation::Portrait);
    device.beginGeneratingDeviceOrientationNotifications();
    // Notifications may come off the main queue; the handler moves to the main queue, or runs at
    // once when already there, before rereading the orientation.
    m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, &device, [weak](const Notification&) {
            dispatch::mainQueue().asyncOrRunHere([weak] {
                if (auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()))
                    screen->deviceOrientationDidChange();
            });
        });
    // The extension goes with the application's process: a quit closes the screen before the process's queues
    // stop, so the photos still being processed land in the session, which the next start imports.
    m_terminationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationWillTerminateNotification, nullptr, [weak](const Notification&) {
            if (auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()))
                screen->closeForQuit();
        });
}

void ZTCaptureExtViewController::viewDidAppear(bool)
{
    // The blur view is made once, on the first appearance. With alpha 0 and interaction off it
    // stays invisible and lets touches through until applyBlurEffect fades it in.
    if (!m_blurView) {
        m_blurView = std::make_shared<ui::VisualEffectView>(ui::BlurEffectStyle::Dark);
        m_blurView->setAccessibilityIdentifier("lockScreenBlur");
        m_blurView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
        m_blurView->setAlpha(0);
        m_blurView->setUserInteractionEnabled(false);
        view().addSubview(m_blurView);
    }
    // It is reframed on each appearance because setAspectRatio may have resized the preview since.
    m_blurView->setFrame(m_previewImage->frame());
}

// Settings, camera and run ------------------------------------------------------------------------------

void ZTCaptureExtViewController::appContextArrived(ZTSettingContext context)
{
    // The first context wins. One that arrives after close is dropped, so a closed screen never
    // opens a camera.
    if (m_appContext || m_closed)
        return;
    m_appContext = context;
    m_captureMode = LockScreenCamera::captureModeFor(context.portraitDepthEnabled, context.livePhotosEnabled,
                                                     context.rawPhotosEnabled);
    using av::DeviceType;
    // Either lens on the back is enough; the flag is OR-ed over both lookups.
    for (DeviceType lens : {DeviceType::BuiltInTelephotoCamera, DeviceType::BuiltInUltraWideCamera})
        m_isTeleOrUltrawideLensPresent = m_isTeleOrUltrawideLensPresent
            || av::CaptureDevice::defaultDevice(lens, av::MediaType::Video, av::DevicePosition::Back) != nullptr;
    // A device with only a front camera opens it whatever the setting says.
    m_onlyFrontCamera = LockScreenCamera::camerasAt(true, LockScreenCamera::CaptureMode::Standard).empty()
        && !LockScreenCamera::camerasAt(false, LockScreenCamera::CaptureMode::Standard).empty();
    // Example: defaultCameraIsRear 0 with cameras on both sides opens the back; any other value
    // opens the front; 0 on a front-only device also opens the front.
    const bool back = context.defaultCameraIsRear == 0 && !m_onlyFrontCamera;
    // Here m_controls does not exist yet, so openSide skips its button updates, and buildControls
    // sets the lens title itself. A failure is only logged, and setup goes on with m_camera empty,
    // which later steps check.
    if (Result<void> opened = openSide(back); !opened)
        zlog::error(opened.error().message);
    // The order matters. The run must exist before the switch and torch hosts and
    // applyTorchToCamera read it. The switch must exist before the torch and controls ask it for
    // isBackCamera. The controls and overlays must exist before followThePhone turns them.
    makeRun();
    makeCameraSwitch(back);
    makeTorch();
    buildControls();
    followThePhone();
    setAspectRatio(previewgeometry::aspectForSetting(context.previewAspect));
    // A camera the person refused shows no picture and takes none: the screen says why, as the application's
    // capture screen does.
    if (!canStartCapture()) {
        m_holderLabels = std::make_unique<CaptureHolderLabels>(viewPointer());
        m_holderLabels->showNoCameraPermission(true);
    }
    // Brought to the front after the controls and holder labels are added, so a blur during a lens
    // or side change covers them too.
    if (m_blurView)
        view().bringSubviewToFront(*m_blurView);

    if (m_camera)
        m_camera->start();
    // Opened from the widget's control or an intent: one run starts by itself, and never again on this screen.
    if (m_appContext->captureAtLaunchFromWidgetEnabled && m_camera) {
        m_appContext->captureAtLaunchFromWidgetEnabled = false;
        m_shooting->startCapturingPhotos();
    }
}

Result<void> ZTCaptureExtViewController::openSide(bool back)
{
    // Each side change starts again at that side's first camera.
    m_availableDevices = LockScreenCamera::camerasAt(back, m_captureMode);
    m_currentDeviceIndex = 0;
    if (m_controls) {
        // The camera left goes back to 1x; the side's first camera opens unzoomed whatever that camera did.
        m_controls->leaveDigital2x(m_camera ? m_camera->device().get() : nullptr);
        m_controls->setInDigital2x(false);
        // The lens button shows only on the back side of a device that has a second back lens.
        m_controls->teleWideButton()->setHidden(!(back && m_isTeleOrUltrawideLensPresent));
    }
    return openCamera(m_availableDevices.empty() ? nullptr : m_availableDevices.front());
}

// The old camera is stopped before the new one opens. On failure m_camera is cleared, so callers
// see no camera rather than a stopped one.
Result<void> ZTCaptureExtViewController::openCamera(std::shared_ptr<av::CaptureDevice> device)
{
    if (m_camera)
        m_camera->stop();
    Result<std::shared_ptr<LockScreenCamera>> opened =
        LockScreenCamera::open(std::move(device), {m_captureMode, m_appContext->rearCamResolution});
    if (!opened) {
        m_camera.reset();
        return opened.error();
    }
    m_camera = *opened;
    if (m_previewLayer)
        m_previewLayer->removeFromSuperlayer();
    // Each opened camera gets a new preview layer bound to its session, in place of the old layer.
    // setSl hands the layer to the preview view for its layout.
    m_previewLayer = VideoPreviewLayer::layerWithSession(m_camera->session());
    m_previewLayer->setVideoGravity(av::VideoGravity::ResizeAspectFill);
    m_previewImage->layer().addSublayer(m_previewLayer);
    m_previewImage->setSl(m_previewLayer);
    m_previewImage->setNeedsLayout();
    if (m_controls)
        m_controls->updateLensSwitchButtonTitle(m_camera->device().get());
    return {};
}

void ZTCaptureExtViewController::teleWideButtonPressed()
{
    // A press while the lens changes would zoom or step the camera the change is leaving.
    if (!m_camera || m_changingLens)
        return;
    // True means the press was spent zooming the current camera to 2x, and the lens stays.
    if (m_controls->zoomToDigital2x(m_camera->device().get()))
        return;
    // The wide camera is left at 1x, also while its zoom still ramps towards 2x: the phone's camera keeps its zoom for
    // whoever shoots with it next under a "1x" title, this screen or the application.
    if (!m_controls->leaveDigital2x(m_camera->device().get()))
        return;
    // The flag stays set through the blur, the lens change and the second delay in
    // stepToNextCamera, so every press in that window is ignored.
    m_changingLens = true;
    applyBlurEffect(true);
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::mainQueue().after(LockScreenCameraSwitch::settleDelay, [weak] {
        if (auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()))
            screen->stepToNextCamera();
    });
}

void ZTCaptureExtViewController::stepToNextCamera()
{
    if (!m_availableDevices.empty()) {
        // Wraps around: with three cameras and index 2, (2 + 1) % 3 = 0 brings back the first.
        m_currentDeviceIndex = (m_currentDeviceIndex + 1) % m_availableDevices.size();
        if (Result<void> opened = openCamera(m_availableDevices[m_currentDeviceIndex]); !opened) {
            // After a failed open m_camera is empty. The blur below still clears, and the button
            // works again.
            zlog::error(opened.error().message);
        } else {
            reopened();
            m_torch->cameraChanged();
        }
    }
    // A second wait lets the new camera's picture settle before the blur fades out and presses
    // count again.
    std::weak_ptr<ViewController> weak = weak_from_this();
    dispatch::mainQueue().after(LockScreenCameraSwitch::settleDelay, [weak] {
        auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock());
        if (!screen)
            return;
        screen->applyBlurEffect(false);
        screen->m_changingLens = false;
    });
}

// A camera opened again keeps the torch's flash and the way the phone is held.
void ZTCaptureExtViewController::reopened()
{
    m_previewImage->layoutIfNeeded();
    m_camera->start();
    // The new camera takes the last orientation followed from the phone, and the torch's flash
    // mode is applied to it.
    m_camera->setPhotoOrientation(m_orientation);
    applyTorchToCamera();
}

void ZTCaptureExtViewController::makeRun()
{
    // The run's settings are taken once from the settings copy.
    LockScreenShooting::Settings run;
    run.shootingMode = m_appContext->shootingMode;
    run.timerSeconds = m_appContext->timerSeconds;
    // The shared record may hold what is no time to wait (not a number, infinite, below zero): no delay then.
    const double delay = m_appContext->delayBetweenPics;
    // Example: NaN, infinity or -1 become 0; 2.5 stays 2.5 seconds.
    run.delayBetweenCaptures = std::isfinite(delay) && delay > 0 ? delay : 0;
    run.captureMode = m_captureMode;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps an action on the screen so it runs only while the screen is alive, with the callback's
    // arguments passed on. Otherwise the call is dropped without a word.
    auto on = [weak](auto work) {
        return [weak, work](auto&&... arguments) {
            if (auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()))
                work(*screen, arguments...);
        };
    };
    LockScreenShooting::Host host;
    // With no screen or no camera this throws std::runtime_error instead of returning a capture,
    // so the caller in the run gets the failure.
    host.capturePhoto = [weak](const std::shared_ptr<av::PhotoCaptureDelegate>& delegate,
                               const std::filesystem::path& liveMovie) {
        auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock());
        if (!screen || !screen->m_camera)
            throw std::runtime_error("no camera");
        return screen->m_camera->capturePhoto(delegate, liveMovie);
    };
    host.canStartCapture = &ZTCaptureExtViewController::canStartCapture;
    host.performCameraSwitch =
        on([](ZTCaptureExtViewController& screen) { screen.m_cameraSwitch->performCamSwitch(); });
    // Reports no switch in progress once the screen or the switch is gone.
    host.cameraSwitching = [weak] {
        auto screen = std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock());
        return screen && screen->m_cameraSwitch && screen->m_cameraSwitch->switchingCam();
    };
    host.runChanged = on([](ZTCaptureExtViewController& screen, bool running) { screen.runChanged(running); });
    host.countDown =
        on([](ZTCaptureExtViewController& screen, std::optional<int> seconds) { screen.showCountDown(seconds); });
    host.shotsChanged = on([](ZTCaptureExtViewController& screen, int shots) { screen.shotsChanged(shots); });
    host.photoWritten =
        on([](ZTCaptureExtViewController& screen, const plist::Data& photo) { screen.photoWritten(photo); });
    host.shotNotWritten = on([](ZTCaptureExtViewController& screen, const LockScreenShooting::WriteFailure& failure) {
        screen.shotNotWritten(failure);
    });
    // The run writes into the session folder whose location the data source gives.
    m_shooting = LockScreenShooting::create(m_dataSource->getSessionContentUrl(), run, std::move(host));
}

// Lets the switch ask the run whether a photo is being taken, on its way or in a running session.
// The switch can also hand its change to the run and resume it, and it reopens a side through this
// screen.
void ZTCaptureExtViewController::makeCameraSwitch(bool back)
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()); };
    LockScreenCameraSwitch::Host host;
    host.takingPhoto = [screen] {
        auto s = screen();
        return s && s->m_shooting->takingPhoto();
    };
    host.shotOnItsWay = [screen] {
        auto s = screen();
        return s && s->m_shooting->photosInFlight() > 0;
    };
    host.sessionRunning = [screen] {
        auto s = screen();
        return s && s->m_shooting->sessionRunning();
    };
    host.deferToNextShot = [screen] {
        if (auto s = screen())
            s->m_shooting->deferCameraSwitch();
    };
    host.reconfigureSession = [screen](bool back) {
        auto s = screen();
        if (!s)
            return;
        // The front camera's RAW limit lowers the resolution, and the back camera raises it again.
        s->m_appContext->rearCamResolution = s->m_cameraSwitch->rearCamResolution();
        if (Result<void> opened = s->openSide(back); !opened) {
            zlog::error(opened.error().message);
            return;
        }
        // Only a successful open gets the orientation and the torch's flash back.
        s->reopened();
    };
    host.blur = [screen](bool shown) {
        if (auto s = screen())
            s->applyBlurEffect(shown);
    };
    host.flip = [screen](std::function<void()> changes) {
        if (auto s = screen())
            ui::transitionWithView(s->view(), LockScreenCameraSwitch::flipDuration, changes);
    };
    host.stopSession = [screen] {
        if (auto s = screen(); s && s->m_camera)
            s->m_camera->stop();
    };
    host.switchTorch = [screen](bool on) {
        if (auto s = screen(); s && s->m_torch)
            s->m_torch->switchTorch(on);
    };
    host.showAlert = [screen](const std::string& title, const std::string& message) {
        if (auto s = screen())
            s->showOKAlert(title, message);
    };
    host.resumeRun = [screen] {
        if (auto s = screen())
            s->m_shooting->resumeAfterCameraSwitch();
    };
    // The switch starts on the side opened in appContextArrived, with RAW mode and the stored
    // resolution.
    m_cameraSwitch = LockScreenCameraSwitch::create(back, m_captureMode == LockScreenCamera::CaptureMode::Raw,
                                                    int(m_appContext->rearCamResolution), std::move(host));
}

void ZTCaptureExtViewController::makeTorch()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()); };
    LockScreenTorch::Host host;
    host.isBackCamera = [screen] {
        auto s = screen();
        return s && s->m_cameraSwitch->isBackCamera();
    };
    // The mode passed in is not used; applyTorchToCamera reads the torch's current mode itself.
    host.setFlashMode = [screen](av::FlashMode) {
        if (auto s = screen())
            s->applyTorchToCamera();
    };
    host.setTorch = [screen](bool on) {
        if (auto s = screen(); s && s->m_camera)
            s->m_camera->setTorch(on);
    };
    host.showFrontFlash = [screen](bool shown) {
        if (auto s = screen())
            s->showFrontFlash(shown);
    };
    // Captured by value now, so the torch always gets the brightness from before the screen
    // loaded, not the brightness at the moment it asks.
    const double kept = m_actualDeviceBrightness;
    host.brightness = [kept] { return kept; };
    // Writes to the main screen directly, with no screen pointer, so it works even after this
    // screen is gone.
    host.setBrightness = [](double value) { ui::Screen::main().setBrightness(value); };
    m_torch = std::make_unique<LockScreenTorch>(std::move(host));
}

// A camera opened again keeps the torch button's flash; on the front camera a flash that is on makes each
// next-shot decision wait for it.
void ZTCaptureExtViewController::applyTorchToCamera()
{
    // During setup the torch or the run may not exist yet, and the call does nothing. The switch
    // is used unchecked because makeCameraSwitch runs before both.
    if (!m_torch || !m_shooting)
        return;
    const av::FlashMode flash = m_torch->getFlashMode();
    if (m_camera)
        m_camera->setFlashMode(flash);
    LockScreenShooting::Settings changed = m_shooting->settings();
    // Example: the front camera with flash On gives true; the back camera, or flash Off or Auto,
    // gives false.
    changed.frontCameraWithFlash = !m_cameraSwitch->isBackCamera() && flash == av::FlashMode::On;
    m_shooting->setSettings(changed);
}

bool ZTCaptureExtViewController::cameraRunning() const { return m_camera && m_camera->isRunning(); }

bool ZTCaptureExtViewController::canStartCapture() { return capturerules::canStartCapture(); }

// Waits with no time bound for as long as the camera keeps answering.
void ZTCaptureExtViewController::close() { closeWithin(std::nullopt); }

// Bounded by the seconds the application has left for its quit work.
void ZTCaptureExtViewController::closeForQuit() { closeWithin(ui::Application::shared().secondsLeftForQuitWork()); }

void ZTCaptureExtViewController::closeWithin(std::optional<double> seconds)
{
    if (m_closed)
        return;
    // m_closing marks the first entry. A close that re-enters during the wait skips stopping the
    // switch and run again but still waits, with its own bound.
    if (!m_closing) {
        m_closing = true;
        // The camera stays as it is for the shots on their way, and stopped after them.
        if (m_cameraSwitch)
            m_cameraSwitch->close();
        if (m_shooting && m_shooting->sessionRunning())
            m_shooting->Stop();
    }
    // Every photo still on its way lands before the folder is handed over: the camera answers every request, with
    // a photo or an error. A quit cannot wait so: the camera's work stops with the process's queues, after which
    // it never answers. Past the quit's wait the shooting closes, and what comes later is not written, since a
    // shot landing after the hand-back would be one outside the session, or deleted with it.
    if (m_shooting) {
        // With seconds the wait is bounded; without them it lasts while the count of photos on
        // their way keeps changing.
        const bool landed = seconds ? waitForShotsInFlight(*seconds) : waitForShotsWhileTheCameraAnswers();
        // The run loop turned during the wait, so a quit's closeForQuit could have run to the end
        // meanwhile. Its m_closed also ends this wait's predicate.
        if (m_closed)
            return;   // a quit came during this close's wait and closed the screen
        if (!landed)
            zlog::error(seconds ? "The quit closes the lock screen before everything on its way has landed: "
                                : "The lock screen closes with shots the camera has stopped answering: ",
                        storefailure::lostShotsText(m_shooting->photosInFlight() - m_shooting->moviesInFlight(),
                                                    m_shooting->moviesInFlight()));
    }
    // Set before the run closes, so any nested wait still turning ends, and a later close returns
    // at once.
    m_closed = true;
    if (m_shooting)
        m_shooting->close();
    m_alerts->withdrawAll();
    // Only the Light state brightened the screen, so only then is the brightness put back.
    if (m_torch && m_torch->torchState() == TorchState::Light)
        ui::Screen::main().setBrightness(m_actualDeviceBrightness);
    // The camera goes back to the system unzoomed and with its light off.
    if (m_camera && m_controls)
        m_controls->leaveDigital2x(m_camera->device().get());
    if (m_camera)
        m_camera->setTorch(false);
    if (m_camera)
        m_camera->stop();
}

// Turns the main run loop so the camera's answers can land while the caller waits; its result is
// taken as whether everything landed in time.
bool ZTCaptureExtViewController::waitForShotsInFlight(double seconds)
{
    return dispatch::RunLoop::main().runUntil([this] { return m_closed || m_shooting->photosInFlight() == 0; },
                                              seconds);
}

bool ZTCaptureExtViewController::waitForShotsWhileTheCameraAnswers()
{
    // Each round waits up to longestSilenceOfTheCamera for the count to change, in either
    // direction. Example: 3 on their way dropping to 2 starts a new round with 2; staying at 2 for
    // a whole round gives false.
    for (;;) {
        const int waiting = m_shooting->photosInFlight();
        dispatch::RunLoop::main().runUntil(
            [this, waiting] {
                return m_closed || m_shooting->photosInFlight() == 0 || m_shooting->photosInFlight() != waiting;
            },
            longestSilenceOfTheCamera);
        if (m_closed || m_shooting->photosInFlight() == 0)
            return true;
        if (m_shooting->photosInFlight() == waiting)
            return false;
    }
}

// Controls ----------------------------------------------------------------------------------------------

void ZTCaptureExtViewController::buildControls()
{
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto screen = [weak] { return std::static_pointer_cast<ZTCaptureExtViewController>(weak.lock()); };
    // Every action holds the weak pointer; m_torch, m_cameraSwitch and m_shooting are used
    // unchecked because appContextArrived builds them before the controls.
    CaptureControls::Actions actions;
    actions.torchButtonTapped = [screen] {
        auto s = screen();
        if (!s)
            return;
        s->m_torch->torchButtonTapped();
        // After each tap the button copies the torch's state, then redraws its image.
        s->m_controls->setTorchState(s->m_torch->torchState());
        s->m_controls->updateTorchButtonImage();
    };
    actions.camSwitch = [screen] {
        if (auto s = screen())
            s->m_cameraSwitch->camSwitchPost();
    };
    actions.teleWideButtonPressed = [screen] {
        if (auto s = screen())
            s->teleWideButtonPressed();
    };
    actions.showMoreView = [screen] {
        if (auto s = screen(); s && s->m_delegate)
            s->m_delegate->settingsButtonPressed();
    };
    actions.reviewPhotos = [screen] {
        if (auto s = screen(); s && s->m_delegate)
            s->m_delegate->libraryButtonPressed();
    };
    actions.stop = [screen] {
        if (auto s = screen())
            s->m_shooting->Stop();
    };
    m_controls = std::make_unique<CaptureControls>(std::move(actions));
    const int64_t shootingMode = m_appContext->shootingMode;
    // The shooting mode is read once, at build time; a later change to the settings copy is not
    // seen here.
    m_controls->setShootingModeSource([shootingMode] { return shootingMode; });

    ui::View& root = view();
    m_controls->createAndAddTorchButton(root);
    m_controls->createAndAddSwitchCamButton(root);
    // There is no other side to change to.
    m_controls->switchCameraButton()->setHidden(m_onlyFrontCamera);
    // Without a second back lens the button has nothing to do and stays hidden.
    m_controls->setShowsTeleWideButton(m_isTeleOrUltrawideLensPresent && m_cameraSwitch->isBackCamera());
    m_controls->createAndAddTELEWIDButton(root);
    if (m_camera)
        m_controls->updateLensSwitchButtonTitle(m_camera->device().get());
    m_controls->createAndAddSettingsButton(root);
    m_controls->createAndAddLibraryButton(root);
    // The button starts showing FlashOff; from the first tap on it follows the torch.
    m_controls->setTorchState(TorchState::FlashOff);
    m_controls->updateTorchButtonImage();
    m_controls->createAndAddCaptureButton(root);
    m_controls->createBadgeLabel(root);

    // The overlays get the dim-screen setting, and their callback stops the run.
    m_overlays = std::make_unique<LockScreenOverlays>(root, m_appContext->dimScreenModeEnabled, [screen] {
        if (auto s = screen())
            s->m_shooting->Stop();
    });

    setupConstraintsForPortrait();
}

void ZTCaptureExtViewController::setupConstraintsForPortrait()
{
    using ui::LayoutAttribute;
    using ui::LayoutConstraint;
    ui::View& root = view();
    ui::Button& info = *m_controls->infoButton();
    ui::Button& torch = *m_controls->torchButton();
    ui::Button& switchCamera = *m_controls->switchCameraButton();
    ui::Button& lens = *m_controls->teleWideButton();
    ui::Button& capture = *m_controls->captureButton();
    ui::Button& library = *m_controls->libraryButton();
    capture.setTranslatesAutoresizingMaskIntoConstraints(false);
    library.setTranslatesAutoresizingMaskIntoConstraints(false);

    // The lock screen's own status bar sits above the view, so the top row starts at its edge.
    const double side = ui::Device::current().isPad() ? 70 : 44;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints = {
        LayoutConstraint::equal(info, LayoutAttribute::Leading, root, LayoutAttribute::Leading, 20),
        LayoutConstraint::equal(info, LayoutAttribute::Top, root, LayoutAttribute::Top, -10),
        LayoutConstraint::equal(torch, LayoutAttribute::Top, root, LayoutAttribute::Top, -10),
        LayoutConstraint::equal(torch, LayoutAttribute::Trailing, root, LayoutAttribute::Trailing, -20),
        LayoutConstraint::equal(switchCamera, LayoutAttribute::CenterY, torch, LayoutAttribute::CenterY),
        LayoutConstraint::equal(switchCamera, LayoutAttribute::Trailing, torch, LayoutAttribute::Leading, -20),
        LayoutConstraint::equal(lens, LayoutAttribute::CenterY, switchCamera, LayoutAttribute::CenterY),
        LayoutConstraint::equal(lens, LayoutAttribute::Trailing, switchCamera, LayoutAttribute::Leading, -20),
        LayoutConstraint::equal(capture, LayoutAttribute::CenterX, root, LayoutAttribute::CenterX),
        LayoutConstraint::equal(capture, LayoutAttribute::Bottom, root, LayoutAttribute::Bottom, -50),
        LayoutConstraint::equal(library, LayoutAttribute::Leading, root, LayoutAttribute::Leading, 20),
        LayoutConstraint::equal(library, LayoutAttribute::CenterY, capture, LayoutAttribute::CenterY),
        LayoutConstraint::equal(m_overlays->countDownLabel(), LayoutAttribute::CenterX, root, LayoutAttribute::CenterX),
        LayoutConstraint::equal(m_overlays->countDownLabel(), LayoutAttribute::CenterY, root, LayoutAttribute::CenterY),
    };
    const std::pair<ui::View*, double> squares[] = {{&info, side}, {&torch, side}, {&switchCamera, side},
                                                    {&lens, side}, {&capture, 70}, {&library, 50}};
    for (const auto& [button, length] : squares) {
        constraints.push_back(LayoutConstraint::fixed(*button, LayoutAttribute::Width, length));
        constraints.push_back(LayoutConstraint::fixed(*button, LayoutAttribute::Height, length));
    }
    LayoutConstraint::activate(constraints);
    // Lays out at once, so the buttons have their frames as soon as this returns.
    root.layoutIfNeeded();
}

void ZTCaptureExtViewController::setAspectRatio(uint64_t aspect)
{
    ui::View& root = view();
    // The frame comes from the aspect setting, the root view's size and the screen's bounds.
    m_previewImage->setFrame(previewgeometry::previewFrame(aspect, root.frame().size, ui::Screen::main().bounds()));
    m_previewImage->layoutIfNeeded();
    // Without the grid setting no grid is made, and none is ever removed.
    if (!m_appContext->gridEnabled)
        return;
    // A new aspect replaces the grid rather than stacking a second one.
    if (m_gridView)
        m_gridView->removeFromSuperview();
    m_gridView = std::make_shared<CameraGridView>(m_previewImage->frame(),
                                                  previewgeometry::aspectSize(aspect, root.bounds().size));
    m_gridView->setAccessibilityIdentifier("lockScreenGrid");
    m_gridView->setUserInteractionEnabled(false);
    // Placed just above the preview, so the controls and blur stay above the grid.
    root.insertSubviewAbove(m_gridView, *m_previewImage);
}

void ZTCaptureExtViewController::runChanged(bool running)
{
    if (running) {
        // The run's photos take the orientation held at its start.
        if (m_camera)
            m_camera->setPhotoOrientation(m_orientation);
        m_controls->animateCaptureButtonToRecordingState();
        m_overlays->addStealthModeView();
    } else {
        m_controls->animateCaptureButtonToIdleState();
        m_overlays->removeStealthModeView();
        if (m_torch)
            m_torch->turnFrontFlashOff();
    }
    // Settings cannot be opened while a run is going.
    m_controls->infoButton()->setEnabled(!running);
}

void ZTCaptureExtViewController::showCountDown(std::optional<int> seconds)
{
    if (m_overlays)
        m_overlays->showCountDown(seconds);
}

void ZTCaptureExtViewController::shotsChanged(int shots)
{
    // The badge counts this screen's shots only; the store's photos are the application's.
    if (shots == 0)
        m_controls->updateLibraryButtonState(0);
    else
        m_controls->updateBadgeLabel(shots);
}

void ZTCaptureExtViewController::photoWritten(const plist::Data& photo)
{
    // Decoded at scale 1, at most thumbnailSide on a side.
    Result<Image> decoded = Image::decode(photo, 1, int(thumbnailSide));
    // A RAW photo is a DNG, which the decoders do not read: the camera's processed preview in it stands in.
    if (!decoded)
        decoded = av::dng::readPreview(photo);
    // A photo that neither path can read leaves the library button as it was.
    if (!decoded)
        return;
    // Example: a decoded image becomes an upright square of thumbnailSide by thumbnailSide for the
    // library button.
    Result<Image> thumbnail = imageResizedUpright(*decoded, int(thumbnailSide), int(thumbnailSide));
    if (thumbnail)
        m_controls->updateLibraryButtonWithImage(*thumbnail);
}

void ZTCaptureExtViewController::showFrontFlash(bool shown)
{
    if (m_overlays)
        m_overlays->showFrontFlash(shown, m_gridView ? static_cast<ui::View&>(*m_gridView) : *m_previewImage);
}

void ZTCaptureExtViewController::applyBlurEffect(bool shown)
{
    if (!m_blurView)
        return;
    // Reframed on every call, because the preview may have changed size since the blur view was
    // made.
    m_blurView->setFrame(m_previewImage->frame());
    // The animation holds only a weak pointer, so it does not keep the blur view alive.
    std::weak_ptr<ui::VisualEffectView> blur = m_blurView;
    ui::animate(blurDuration, [blur, shown] {
        if (auto view = blur.lock())
            view->setAlpha(shown ? 1 : 0);
    });
}

// Told as the capture screen tells it: the run has stopped, what was shot before is kept, and what was lost.
void ZTCaptureExtViewController::shotNotWritten(const LockScreenShooting::WriteFailure& failure)
{
    // Example: a full disk losing 2 photos and no movies gets the disk-full title, then the
    // message, a blank line and the lost-shots text. When that text is empty, the message stands
    // alone.
    const bool full = files::isOutOfSpace(failure.cause);
    const std::string lost = storefailure::lostShotsText(failure.photos, failure.movies);
    const std::string message = full ? storefailure::kDiskFullMessage : storefailure::kStorageErrorMessage;
    showOKAlert(full ? storefailure::kDiskFullTitle : storefailure::kStorageErrorTitle,
                lost.empty() ? message : message + "\n\n" + lost);
}

void ZTCaptureExtViewController::showOKAlert(const std::string& title, const std::string& message)
{
    m_alerts->showOKAlert(title, message);
}

void ZTCaptureExtViewController::deviceOrientationDidChange()
{
    // Every change is recorded, even while the orientation is locked, so unlocking would follow
    // the latest one.
    m_held = ui::Device::current().orientation();
    followThePhone();
}

void ZTCaptureExtViewController::followThePhone()
{
    // Does nothing before the settings or the controls exist, or while the orientation lock is on.
    // That is why appContextArrived calls it only after buildControls.
    if (!m_appContext || m_appContext->lockOrientationEnabled || !m_controls)
        return;
    // Example: a held value of 3 sets m_orientation to 3. A value outside 1 to 4 leaves
    // m_orientation as it was, while the controls still turn by the angle computed for m_held.
    if (int64_t(m_held) >= 1 && int64_t(m_held) <= 4)
        m_orientation = int64_t(m_held);   // face up or down keeps the last
    m_controls->rotateButtonsToAngle(previewgeometry::controlAngleForDeviceOrientation(m_held),
                                     &m_overlays->countDownLabel());
}
