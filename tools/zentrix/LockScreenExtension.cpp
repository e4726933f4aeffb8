#include "tools/zentrix/LockScreenExtension.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/services/LockedCameraCapture.h"
#include "src/Classes/LockScreenCamera.h"
#include "src/Classes/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreenShooting.h"
#include "src/Classes/LockScreenTorch.h"
#include "platform/ui/Screen.h"
#include "src/Classes/ZTAppContextHelper.h"

namespace {

// The settings as the lock-screen screen reads them: the stored ones, else the defaults.
ZTSettingContext fetchSettings(ZTAppContextHelper& bridge)
{
    auto fetched = std::make_shared<std::optional<ZTSettingContext>>();
    auto answered = std::make_shared<bool>(false);
    bridge.fetchAppContextWithCompletion([fetched, answered](std::optional<ZTSettingContext> context, std::optional<Error> error) {
        if (error) zlog::info("Lock screen works with default settings: ", error->message);
        *fetched = context;
        *answered = true;
    });
    dispatch::RunLoop::main().runUntil([answered] { return *answered; }, 5);
    return fetched->value_or(ZTSettingContext::withDefaultValues());
}

}

Result<std::unique_ptr<LockScreenExtension>> LockScreenExtension::open()
{
    Result<std::filesystem::path> folder = LockedCameraCaptureManager::shared().beginSession();
    if (!folder) return folder.error();
    std::unique_ptr<LockScreenExtension> extension(new LockScreenExtension);
    extension->m_folder = *folder;
    extension->m_bridge = std::make_shared<ZTAppContextHelper>();
    extension->m_bridge->setSession(std::make_shared<LockedCameraCaptureSession>(*folder, [](const ui::UserActivity& activity) {
        dispatch::mainQueue().async([activity] { ui::Application::shared().continueUserActivity(activity); });
        return Result<void>();
    }));

    const ZTSettingContext settings = fetchSettings(*extension->m_bridge);
    Result<std::shared_ptr<LockScreenCamera>> camera = LockScreenCamera::open(settings.defaultCameraIsRear == 0);
    if (!camera) return camera.error();
    extension->m_camera = *camera;

    LockScreenShooting::Settings run;
    run.shootingMode = settings.shootingMode;
    run.timerSeconds = settings.timerSeconds;
    run.delayBetweenCaptures = settings.delayBetweenPics;
    LockScreenExtension* self = extension.get();   // owns both parts below; they end with it
    LockScreenShooting::Host host;
    host.capturePhoto = [self](const std::shared_ptr<av::PhotoCaptureDelegate>& delegate, const std::filesystem::path&) {
        self->m_camera->capturePhoto(delegate);
    };
    host.performCameraSwitch = [self] { self->m_cameraSwitch->performCamSwitch(); };
    extension->m_shooting = LockScreenShooting::create(extension->m_bridge->getSessionContentUrl(), run, std::move(host));

    LockScreenCameraSwitch::Host switchHost;
    switchHost.takingPhoto = [self] { return self->m_shooting->takingPhoto(); };
    switchHost.sessionRunning = [self] { return self->m_shooting->sessionRunning(); };
    switchHost.deferToNextShot = [self] { self->m_shooting->deferCameraSwitch(); };
    switchHost.reconfigureSession = [self](bool back) {
        self->m_camera->stop();
        Result<std::shared_ptr<LockScreenCamera>> reopened = LockScreenCamera::open(back);
        if (!reopened) {
            zlog::error(reopened.error().message);
            return;
        }
        self->m_camera = *reopened;
        self->m_camera->start();
        self->applyTorchTo(back);
    };
    switchHost.resumeRun = [self] { self->m_shooting->resumeAfterCameraSwitch(); };
    LockScreenTorch::Host torchHost;
    torchHost.isBackCamera = [self] { return self->m_cameraSwitch->isBackCamera(); };
    torchHost.setFlashMode = [self](av::FlashMode) { self->applyTorchTo(self->m_cameraSwitch->isBackCamera()); };
    torchHost.setTorch = [self](bool on) { self->m_camera->setTorch(on); };
    torchHost.showFrontFlash = [](bool shown) { zlog::info(shown ? "front flash shown" : "front flash hidden"); };
    torchHost.brightness = [] { return ui::Screen::main().brightness(); };
    torchHost.setBrightness = [](double value) { ui::Screen::main().setBrightness(value); };
    extension->m_torch = std::make_unique<LockScreenTorch>(std::move(torchHost));

    extension->m_cameraSwitch = LockScreenCameraSwitch::create(settings.defaultCameraIsRear == 0, settings.rawPhotosEnabled,
                                                               int(settings.rearCamResolution), std::move(switchHost));

    extension->m_camera->start();
    if (settings.captureAtLaunchFromWidgetEnabled) extension->m_shooting->startCapturingPhotos();
    return extension;
}

LockScreenExtension::~LockScreenExtension() { close(); }

void LockScreenExtension::pressShutter() { m_shooting->Stop(); }
void LockScreenExtension::pressCameraSwitch() { m_cameraSwitch->camSwitchPost(); }
void LockScreenExtension::pressTorch() { m_torch->torchButtonTapped(); }

// A camera opened again keeps the torch button's flash; on the front camera a flash that is on makes each
// next-shot decision wait for it.
void LockScreenExtension::applyTorchTo(bool backCamera)
{
    m_camera->setFlashMode(m_torch->getFlashMode());
    LockScreenShooting::Settings changed = m_shooting->settings();
    changed.frontCameraWithFlash = !backCamera && m_torch->getFlashMode() == av::FlashMode::On;
    m_shooting->setSettings(changed);
}
void LockScreenExtension::pressLibrary() { m_bridge->libraryButtonPressed(); }
void LockScreenExtension::pressSettings() { m_bridge->settingsButtonPressed(); }
int LockScreenExtension::shotCount() const { return m_shooting->iCount(); }

void LockScreenExtension::close()
{
    if (m_closed) return;
    m_closed = true;
    if (m_shooting->sessionRunning()) m_shooting->Stop();
    // A photo still being processed lands before the folder is handed over.
    dispatch::RunLoop::main().runUntil([this] { return !m_shooting->takingPhoto(); }, 5);
    m_camera->stop();
    LockedCameraCaptureManager::shared().endSession(m_folder);
}
