#include "src/Classes/LockScreen/LockScreenCameraSwitch.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

std::shared_ptr<LockScreenCameraSwitch> LockScreenCameraSwitch::create(bool isBackCamera, bool rawMode,
                                                                       int rearCamResolution, Host host)
{
    return std::shared_ptr<LockScreenCameraSwitch>(
        new LockScreenCameraSwitch(isBackCamera, rawMode, rearCamResolution, std::move(host)));
}

LockScreenCameraSwitch::LockScreenCameraSwitch(bool isBackCamera, bool rawMode, int rearCamResolution, Host host)
    : m_isBackCamera(isBackCamera), m_rawMode(rawMode), m_rearCamResolution(rearCamResolution), m_host(std::move(host))
{
}

void LockScreenCameraSwitch::camSwitchPost()
{
    if (m_switchingCam || m_closed)
        return;
    // A photo being taken during a run is left to finish: the run's next shot performs the switch in its place.
    // Anything else on its way (a live photo's movie, a photo outside a run) the switch waits for itself, since the
    // next shot may be long in coming.
    if (m_host.takingPhoto && m_host.takingPhoto() && m_host.sessionRunning && m_host.sessionRunning()) {
        if (m_host.deferToNextShot)
            m_host.deferToNextShot();
        return;
    }
    performCamSwitch();
}

void LockScreenCameraSwitch::performCamSwitch()
{
    if (m_switchingCam || m_closed)
        return;
    m_switchingCam = true;
    const bool running = m_host.sessionRunning && m_host.sessionRunning();
    auto weak = weak_from_this();
    auto start = [weak] {
        if (auto self = weak.lock())
            self->performCamSwitchMain();
    };
    if (running)
        dispatch::mainQueue().after(delayDuringRun, start);
    else
        start();
}

void LockScreenCameraSwitch::performCamSwitchMain()
{
    if (m_closed)
        return;
    // A shot on its way, photo and movie, finishes on the side it was taken on. The run asks for no shot while the
    // switch is under way, so the wait ends.
    if (m_host.shotOnItsWay && m_host.shotOnItsWay()) {
        dispatch::mainQueue().after(photoPollInterval, [weak = weak_from_this()] {
            if (auto self = weak.lock())
                self->performCamSwitchMain();
        });
        return;
    }
    zlog::info("perform cam switch");
    if (m_host.blur)
        m_host.blur(true);
    if (m_host.switchTorch)
        m_host.switchTorch(false);
    auto changeSides = [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self)
            return;
        if (self->m_host.stopSession)
            self->m_host.stopSession();
        self->m_isBackCamera = !self->m_isBackCamera;
    };
    if (m_host.flip)
        m_host.flip(changeSides);
    else
        changeSides();
    dispatch::mainQueue().after(settleDelay, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->settle();
    });
}

void LockScreenCameraSwitch::settle()
{
    if (m_closed)
        return;
    if (m_rawMode && !m_isBackCamera && m_rearCamResolution == rawFullResolution) {
        if (m_host.showAlert)
            m_host.showAlert("RAW Mode", "Front camera only supports RAW photo capture at 12MP.");
        m_needToSwitchRawToFullAfterCamSwitch = true;
        m_rearCamResolution = rawFrontResolution;
    } else if (m_rawMode && m_isBackCamera && m_needToSwitchRawToFullAfterCamSwitch) {
        m_rearCamResolution = rawFullResolution;
        m_needToSwitchRawToFullAfterCamSwitch = false;
    }
    if (m_host.reconfigureSession)
        m_host.reconfigureSession(m_isBackCamera);
    if (m_host.blur)
        m_host.blur(false);
    if (m_host.switchTorch)
        m_host.switchTorch(true);
    m_switchingCam = false;
    if (m_host.sessionRunning && m_host.sessionRunning() && m_host.resumeRun)
        m_host.resumeRun();
}
