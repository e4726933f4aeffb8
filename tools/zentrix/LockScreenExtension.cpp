#include "tools/zentrix/LockScreenExtension.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "src/Classes/CaptureControls.h"
#include "src/Classes/LockScreen/ZTCaptureExtViewController.h"
#include "src/Classes/LockScreenCameraSwitch.h"
#include "src/Classes/LockScreenShooting.h"
#include "src/Classes/VideoPreviewLayer.h"
#include "src/Classes/ZTAppContextHelper.h"
#include "tools/zentrix/ScriptWaits.h"

namespace {

// Over the application's windows and under its alerts, as the system shows the locked camera.
constexpr double lockScreenWindowLevel = ui::Window::levelNormal + 1;
// The settings are read from the stored context on another thread; the screen builds itself once they come.
constexpr double settingsWait = 5;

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

    extension->m_screen = std::make_shared<ZTCaptureExtViewController>(extension->m_bridge, extension->m_bridge);
    extension->m_window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
    extension->m_window->setWindowLevel(lockScreenWindowLevel);
    extension->m_window->setRootViewController(extension->m_screen);
    extension->m_window->makeKeyAndVisible();
    ZTCaptureExtViewController& screen = *extension->m_screen;
    if (!dispatch::RunLoop::main().runUntil([&screen] { return screen.appContext().has_value(); }, settingsWait)) {
        extension->close();
        return makeError("the lock-screen capture got no settings (it needs system version 18 or later)");
    }
    return extension;
}

LockScreenExtension::~LockScreenExtension() { close(); }

ui::View* LockScreenExtension::control(const std::string& name) const
{
    CaptureControls* controls = m_screen->controls();
    if (!controls) return nullptr;
    if (name == "shutter") return controls->captureButton().get();
    if (name == "switch") return controls->switchCameraButton().get();
    if (name == "torch") return controls->torchButton().get();
    if (name == "lens") return controls->teleWideButton().get();
    if (name == "library") return controls->libraryButton().get();
    if (name == "settings") return controls->infoButton().get();
    return nullptr;
}

int LockScreenExtension::shotCount() const
{
    return m_screen->shooting() ? m_screen->shooting()->iCount() : 0;
}

Result<void> LockScreenExtension::waitFor(const std::string& argument) const
{
    Result<scriptwaits::Request> request = scriptwaits::parse(argument, {"camera", "run-ended"}, {{"shots", "shots"}, {"countdown", "seconds"}});
    if (!request) return request.error();
    const std::string& state = request->state;
    const double limit = request->limit;
    const int64_t wanted = request->count;

    const ZTCaptureExtViewController& screen = *m_screen;
    LockScreenShooting* shooting = screen.shooting();
    if (state == "camera")
        // A camera or lens change opens a new preview: its first frame is the one that counts.
        return scriptwaits::waitUntil([&screen] {
            return screen.cameraRunning() && !screen.cameraSwitch()->switchingCam() && !screen.changingLens() && screen.previewLayer() &&
                   screen.previewLayer()->preview().framesShown() > 0;
        }, limit, [] { return std::string("the lock screen's camera shows nothing"); });
    if (state == "shots")
        return scriptwaits::waitUntil([shooting, wanted] { return shooting->iCount() >= wanted; }, limit,
                                      [shooting] { return std::to_string(shooting->iCount()) + " shots written"; });
    if (state == "countdown")
        return scriptwaits::waitUntil([shooting, wanted] { return shooting->countDown() == wanted; }, limit,
                                      [shooting] { return "the count-down shows " + std::to_string(shooting->countDown()); });
    return scriptwaits::waitUntil([shooting] { return !shooting->sessionRunning() && !shooting->takingPhoto(); }, limit,
                                  [] { return std::string("the lock screen's run goes on"); });
}

void LockScreenExtension::close()
{
    if (m_closed) return;
    m_closed = true;
    m_screen->close();
    m_window->setHidden(true);
    LockedCameraCaptureManager::shared().endSession(m_folder);
}
