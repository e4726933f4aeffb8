/*
 * Turns the torch button's state into the flash a photo asks for and into a light: the torch on
 * the back camera, or a white view at full brightness on the front. m_frontFlashShown pairs each
 * showing of that view with one restoring of the saved brightness.
 */
#include "src/Classes/LockScreen/LockScreenTorch.h"

namespace {
// Indexed by the state's underlying value, so this order has to follow TorchState's.
constexpr const char* symbols[] = {"bolt.slash.fill", "bolt.badge.automatic", "bolt.fill", "bolt.badge.checkmark"};
}

// The brightness to restore is read once here; without a host reader it is 1.0.
LockScreenTorch::LockScreenTorch(Host host)
    : m_host(std::move(host)), m_actualDeviceBrightness(m_host.brightness ? m_host.brightness() : 1.0)
{
}

const char* LockScreenTorch::symbolName() const { return symbols[size_t(m_torchState)]; }

av::FlashMode LockScreenTorch::getFlashMode() const
{
    if (m_torchState == TorchState::FlashAuto)
        return av::FlashMode::Auto;
    if (m_torchState == TorchState::FlashOn)
        return av::FlashMode::On;
    return av::FlashMode::Off;
}

void LockScreenTorch::torchButtonTapped()
{
    m_torchState = nextTorchState(m_torchState);
    updateTorchState();
}

void LockScreenTorch::updateTorchState()
{
    if (m_host.setFlashMode)
        m_host.setFlashMode(getFlashMode());
    switchLight(m_torchState == TorchState::Light);
}

void LockScreenTorch::switchLight(bool on)
{
    // Without an isBackCamera the camera counts as the back one.
    const bool back = !m_host.isBackCamera || m_host.isBackCamera();
    if (back) {
        if (m_host.setTorch)
            m_host.setTorch(on);
    } else if (on && !m_frontFlashShown) {
        if (m_host.setBrightness)
            m_host.setBrightness(1.0);
        if (m_host.showFrontFlash)
            m_host.showFrontFlash(true);
        m_frontFlashShown = true;
    }
    // Turning off also reaches the white screen while the back camera is current, so a view left
    // over from the front side still goes.
    if (!on)
        turnFrontFlashOff();
}

void LockScreenTorch::turnFrontFlashOff()
{
    if (!m_frontFlashShown)
        return;
    if (m_host.setBrightness)
        m_host.setBrightness(m_actualDeviceBrightness);
    if (m_host.showFrontFlash)
        m_host.showFrontFlash(false);
    m_frontFlashShown = false;
}

void LockScreenTorch::cameraChanged()
{
    if (m_torchState != TorchState::Light)
        return;
    switchLight(false);   // a white screen goes; the torch of a camera that closed went with it
    switchLight(true);
}

void LockScreenTorch::switchTorch(bool on)
{
    if (m_torchState == TorchState::Light)
        switchLight(on);
}
