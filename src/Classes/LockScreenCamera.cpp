/*
 * Opens one chosen capture device into its own session with a single photo output, then drives it:
 * starting and stopping, taking speed-first photos with the chosen flash, switching the torch and
 * setting the photo orientation. camerasAt lists a side's devices for the caller to choose from.
 * open has to succeed before any other member is used, because each of them dereferences the
 * session, output or device that open fills in.
 */
#include "src/Classes/LockScreenCamera.h"

#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/DiscoverySession.h"
#include "src/Classes/CapturePreview.h"
#include "src/Classes/CaptureSessionManager.h"

#include <algorithm>

std::vector<std::shared_ptr<av::CaptureDevice>> LockScreenCamera::camerasAt(bool rearCamera)
{
    using av::DeviceType;
    const av::DevicePosition position = rearCamera ? av::DevicePosition::Back : av::DevicePosition::Front;
    // The depth-sensing camera is asked for only when discovery finds none of the three listed
    // types on that side, so a side that has a wide camera never lists it.
    auto devices =
        av::DiscoverySession::discoverySession({DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTelephotoCamera,
                                                DeviceType::BuiltInUltraWideCamera},
                                               av::MediaType::Video, position)
            .devices();
    // Front cameras of the depth-sensing kind are the front's only camera on many models.
    if (devices.empty())
        if (auto depth =
                av::CaptureDevice::defaultDevice(DeviceType::BuiltInTrueDepthCamera, av::MediaType::Video, position))
            devices.push_back(depth);
    return devices;
}

Result<std::shared_ptr<LockScreenCamera>> LockScreenCamera::open(std::shared_ptr<av::CaptureDevice> device)
{
    // A null device gets the same message as an input the session refuses.
    if (!device) return makeError("Could not add camera input to session");
    auto input = av::CaptureDeviceInput::deviceInputWithDevice(device);
    if (!input) return makeError("Error configuring camera input: " + input.error().message);
    // A camera comes back unzoomed, as its lens title says, whatever digital zoom it had before.
    if (device->videoZoomFactor() != 1 && device->lockForConfiguration()) {
        // The zoom is reset only when the lock succeeds. A failed lock leaves the zoom as it was,
        // and the camera still opens.
        device->setVideoZoomFactor(1);
        device->unlockForConfiguration();
    }
    auto camera = std::make_shared<LockScreenCamera>();
    camera->m_device = device;
    camera->m_session = av::CaptureSession::create();
    camera->m_output = av::PhotoOutput::create();
    camera->m_session->beginConfiguration();
    // The configuration is committed before the early return, so begin and commit stay paired even
    // when the input is refused.
    if (!camera->m_session->canAddInput(*input)) {
        camera->m_session->commitConfiguration();
        return makeError("Could not add camera input to session");
    }
    camera->m_session->addInput(*input);
    camera->m_session->addOutput(camera->m_output);
    camera->m_session->commitConfiguration();
    // The session comes back configured but not running; start() is a separate step.
    return camera;
}

void LockScreenCamera::start() { m_session->startRunning(); }
void LockScreenCamera::stop() { m_session->stopRunning(); }
bool LockScreenCamera::isRunning() const { return m_session->isRunning(); }

void LockScreenCamera::capturePhoto(const std::shared_ptr<av::PhotoCaptureDelegate>& delegate)
{
    av::PhotoSettings settings = av::PhotoSettings::photoSettings();
    settings.setPhotoQualityPrioritization(av::QualityPrioritization::Speed);
    settings.setAutoRedEyeReductionEnabled(false);
    settings.setAutoVirtualDeviceFusionEnabled(false);
    settings.setAutoDualCameraFusionEnabled(false);
    if (m_output->isStillImageStabilizationSupported())
        settings.setAutoStillImageStabilizationEnabled(false);
    // The chosen flash mode is applied only when the output lists it as supported; otherwise the
    // settings keep their own flash default.
    const std::vector<av::FlashMode> flashModes = m_output->supportedFlashModes();
    if (std::find(flashModes.begin(), flashModes.end(), m_flashMode) != flashModes.end())
        settings.setFlashMode(m_flashMode);
    m_output->capturePhoto(settings, delegate);
}

// Returns without a word when the device has no torch, lacks the mode or cannot be locked, so the
// caller cannot tell whether the torch changed.
void LockScreenCamera::setTorch(bool on)
{
    const av::TorchMode mode = on ? av::TorchMode::On : av::TorchMode::Off;
    if (!m_device->hasTorch() || !m_device->isTorchModeSupported(mode)) return;
    if (Result<void> locked = m_device->lockForConfiguration(); !locked) return;
    m_device->setTorchMode(mode);
    m_device->unlockForConfiguration();
}

void LockScreenCamera::setPhotoOrientation(int64_t orientation)
{
    // The orientation goes to the output's video connection, so it applies to photos captured
    // after this call.
    auto connection = CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, m_output->connections());
    CapturePreview::setupCameraOrientationTo(orientation, connection.get());
}
