/*
 * Builds the camera capture session, rebuilds it on every change, and keeps the session flags.
 * Camera access comes first: once access is granted, setupSessionPre creates the session, sets its
 * preset and creates fresh outputs. configureSessionInputsAndOutputs then stops the session and
 * strips it bare. It adds the camera input, a microphone for live photos, the photo output and the
 * video-data output, picks the camera's format, commits and starts. Starting runs on a background
 * queue and reports to the delegate on the main thread. A cover flag under m_coverMutex keeps
 * queued starts from running while the screen is covered, and m_sessionMutex guards the session
 * pointer read from other queues.
 */
#include "src/Classes/Capture/Session/CaptureSessionManager.h"

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureSession.h"
#include "platform/av/capture/PhotoOutput.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/capture/device/DiscoverySession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PlatformException.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Capture/Turbo/TurboCapture.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SettingsView/SettingsModelName.h"
#include "src/Classes/SettingsView/SettingsRows.h"

#include <algorithm>
#include <utility>

// The delegate is held weakly: every callback locks it and is skipped once it is gone.
CaptureSessionManager::CaptureSessionManager(const CaptureState& screen, std::weak_ptr<CaptureSessionDelegate> delegate,
                                             std::shared_ptr<TurboCapture> turbo)
    : m_screen(screen), m_delegate(std::move(delegate)), m_turbo(std::move(turbo))
{
}

void CaptureSessionManager::setModeSwitches(bool portrait, bool livePhoto, bool raw)
{
    m_flags.isPortraitMode = portrait;
    m_flags.isLivePhotoMode = livePhoto;
    m_flags.isRAWEnabled = raw;
}

// Without a back camera, the front one is forced and cpos becomes 1; with one available,
// isBackCamera keeps its current value.
void CaptureSessionManager::setBackCameraAvailable(bool available)
{
    m_flags.backCameraAvailable = available;
    if (available)
        return;
    m_flags.isBackCamera = false;
    m_flags.cpos = 1;
}

// Turbo counts as on only when a Turbo object exists and it wants buffer-based capture.
bool CaptureSessionManager::turboOn() const { return m_turbo && m_turbo->shouldStartBufferBasedCapture(); }

bool CaptureSessionManager::turboRecordingApplies() const
{
    // Recording applies only with Turbo on and the back camera both selected and present.
    return turboOn() && m_flags.isBackCamera && m_flags.backCameraAvailable;
}

bool CaptureSessionManager::startTurboRecording(TurboFramesAllowed allowed)
{
    // When it does not apply, nothing starts and false is returned.
    if (!turboRecordingApplies())
        return false;
    // The video connection is turned before recording, so the first recorded frames already carry
    // the orientation.
    if (auto delegate = m_delegate.lock())
        delegate->setupCameraOrientationOnVideoConnection();
    // The lens the person chose records, not the first back camera, which would leave the lens in use in its photo
    // format.
    m_turbo->startRecording(m_currentCaptureDevice, allowed);
    // configureSessionInputsAndOutputs reads this flag and continues the recording on the new back
    // lens instead of choosing a photo format.
    m_turboRecording = true;
    return true;
}

void CaptureSessionManager::stopTurboRecording()
{
    // The flag is cleared even without a Turbo object.
    m_turboRecording = false;
    if (m_turbo)
        m_turbo->stopRecording();
}

std::shared_ptr<av::CaptureSession> CaptureSessionManager::captureSession() const
{
    // The mutex guards only the pointer; the returned shared copy keeps the session alive for the
    // caller after the lock is released.
    std::lock_guard lock(m_sessionMutex);
    return m_captureSession;
}

void CaptureSessionManager::setCaptureSession(std::shared_ptr<av::CaptureSession> session)
{
    std::lock_guard lock(m_sessionMutex);
    m_captureSession = std::move(session);
}

bool CaptureSessionManager::launchForcesRAW() const
{
    // The 48 MP launch forces RAW only on device classes that take RAW.
    return m_flags.launchIn48MP && deviceclass::takesRAW(deviceClassForMachine(m_screen.currentDevice));
}

bool CaptureSessionManager::rawPhotosSetting() const
{
    // The stored RAW setting counts only on device classes that take RAW.
    return settings::readBool(defaults(), keys::isRawPhotosOn)
        && deviceclass::takesRAW(deviceClassForMachine(m_screen.currentDevice));
}

void CaptureSessionManager::setCaptureMode()
{
    // The mode comes from the stored settings and the launch flag through capturerules; the
    // switches set by setModeSwitches are not read here.
    m_flags.currentCaptureMode =
        capturerules::captureMode(launchForcesRAW(), settings::readBool(defaults(), keys::isPortraitModeOn),
                                  settings::readBool(defaults(), keys::isLivePhotosOn), rawPhotosSetting());
}

std::vector<std::shared_ptr<av::CaptureDevice>>
CaptureSessionManager::getAvailableCaptureDevicesForPosition(av::DevicePosition position) const
{
    using av::DeviceType;
    std::vector<DeviceType> types;
    // Portrait asks for the front TrueDepth camera, or for the back dual-wide and dual cameras;
    // every other mode asks for the wide-angle, telephoto and ultra-wide cameras.
    if (m_flags.currentCaptureMode == CaptureSessionFlags::modePortrait)
        types = position == av::DevicePosition::Front
            ? std::vector<DeviceType>{DeviceType::BuiltInTrueDepthCamera}
            : std::vector<DeviceType>{DeviceType::BuiltInDualWideCamera, DeviceType::BuiltInDualCamera};
    else
        types = {DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTelephotoCamera,
                 DeviceType::BuiltInUltraWideCamera};

    auto devices = av::DiscoverySession::discoverySession(types, av::MediaType::Video, position).devices();
    // The wide-angle fallback may still find nothing, leaving the list empty.
    if (devices.empty()) {
        zlog::info("No camera of the mode's types at position ", int(position), "; offering the wide-angle camera");
        devices =
            av::DiscoverySession::discoverySession({DeviceType::BuiltInWideAngleCamera}, av::MediaType::Video, position)
                .devices();
    }
    return devices;
}

void CaptureSessionManager::setupCaptureDeviceAndInput()
{
    m_availableDevices = getAvailableCaptureDevicesForPosition(m_flags.isBackCamera ? av::DevicePosition::Back
                                                                                    : av::DevicePosition::Front);
    // std::exchange reads and clears m_takeFirstCamera in one step, so a first-camera request
    // lasts for one call. Either that request or a current camera missing from the new list gives
    // index 0; for example, with the list {wide, tele, ultra} and tele current, the index is 1.
    const auto inUse = std::exchange(m_takeFirstCamera, false)
        ? m_availableDevices.end()
        : std::find(m_availableDevices.begin(), m_availableDevices.end(), m_currentCaptureDevice);
    m_currentDeviceIndex = inUse == m_availableDevices.end() ? 0 : int64_t(inUse - m_availableDevices.begin());
    // An empty list leaves the index at 0 and the current camera null.
    m_currentCaptureDevice = m_availableDevices.empty() ? nullptr : m_availableDevices[size_t(m_currentDeviceIndex)];
}

bool CaptureSessionManager::shootsWithCurrentCamera() const
{
    // This is false after a camera is chosen but before the next reconfiguration makes an input
    // for it.
    return m_currentDeviceInput && m_currentDeviceInput->device() == m_currentCaptureDevice;
}

bool CaptureSessionManager::selectNextDevice()
{
    // The index wraps, so with three cameras index 2 goes to 0; the session changes only when
    // configureSessionInputsAndOutputs runs afterwards.
    if (m_availableDevices.empty())
        return false;
    m_currentDeviceIndex = (m_currentDeviceIndex + 1) % int64_t(m_availableDevices.size());
    m_currentCaptureDevice = m_availableDevices[size_t(m_currentDeviceIndex)];
    return true;
}

// Permission and the first build -------------------------------------------------------------------------

void CaptureSessionManager::setupSessionWithCompletion(Completion completion)
{
    // In this state, a completion already held in m_tmpCompl makes further calls return without
    // asking again.
    if (av::CaptureDevice::authorizationStatusForMediaType(av::MediaType::Video)
        == av::AuthorizationStatus::NotDetermined) {
        if (m_tmpCompl)
            return;
        m_tmpCompl = completion;
        requestCameraAccess(std::move(completion));
        return;
    }
    // Decided statuses also go through requestCameraAccess, whose answer chooses between building
    // and the no-permission label.
    setupSessionCamPermissionDialogWithCompletion(std::move(completion));
}

void CaptureSessionManager::setupSessionCamPermissionDialogWithCompletion(Completion completion)
{
    requestCameraAccess(std::move(completion));
}

void CaptureSessionManager::requestCameraAccess(Completion completion)
{
    std::weak_ptr<CaptureSessionManager> weak = weak_from_this();
    // The answer is moved to the main queue; through the weak pointer, an answer arriving after
    // the manager is gone is dropped.
    av::CaptureDevice::requestAccessForMediaType(av::MediaType::Video, [weak, completion](bool granted) {
        dispatch::mainQueue().async([weak, completion, granted] {
            auto self = weak.lock();
            if (!self)
                return;
            // On a grant, the session is built and the completion runs before the analytics event;
            // on a denial, the completion is never called.
            if (granted) {
                self->setupSessionCamPermissionWithCompletion(completion);
                Analytics::shared().logEvent(kEventCameraPermissionApproved);
            } else {
                if (auto delegate = self->m_delegate.lock())
                    delegate->aeCamNoPermLbl(true);
                Analytics::shared().logEvent(kEventCameraPermissionDenied);
            }
        });
    });
}

void CaptureSessionManager::setupSessionCamPermissionWithCompletion(Completion completion)
{
    // The no-permission label is hidden before the build starts.
    if (auto delegate = m_delegate.lock())
        delegate->aeCamNoPermLbl(false);
    setupSessionPre();
    if (completion)
        completion();
}

// Building ----------------------------------------------------------------------------------------------

void CaptureSessionManager::setupSessionPre()
{
    // The order matters: the session exists before its preset and the preview layer; the outputs
    // exist before the configuration adds them; the torch flags are read once the configuration
    // has settled the camera.
    auto delegate = m_delegate.lock();
    setCaptureSession(av::CaptureSession::create());
    // After a failed capture, the observers are not added again; the flag is then cleared at the
    // end of this build.
    if (!m_flags.captureError && delegate)
        delegate->addNotifObservers();
    setSessionPreset();
    if (delegate)
        delegate->setupPreviewLayer();
    setupOutputs();
    configureSessionInputsAndOutputs();
    // A null camera gives no torch; note that this checks for a flash, while setupFrontCam checks
    // for a torch.
    m_flags.isTorchAvailable = m_currentCaptureDevice && m_currentCaptureDevice->hasFlash();
    m_flags.flashState = settings::readInteger(defaults(), keys::flashState);
    if (delegate)
        delegate->updateTorchButton();
    if (delegate)
        delegate->setupCameraOrientation();
    m_flags.captureError = false;
}

void CaptureSessionManager::setSessionPreset()
{
    zlog::info("setsessionPreset");
    auto session = captureSession();
    if (!session)
        return;
    capturerules::PresetInputs inputs;
    inputs.backCameraAvailable = m_flags.backCameraAvailable;
    inputs.isBackCamera = m_flags.isBackCamera;
    inputs.resolutionScale = resolutionScale();
    inputs.resolutionChanged = settings::readInteger(defaults(), keys::resolutionChanged);
    inputs.machineIdentifier = m_screen.currentDevice;
    // The preset comes from the rules, which ask the session through the callback whether it can
    // take each candidate.
    session->setSessionPreset(capturerules::sessionPreset(
        inputs, [&](av::SessionPreset preset) { return session->canSetSessionPreset(preset); }));

    // Turbo's format is prepared on the first back camera that getCameraWithPosition finds, which
    // may not be the lens in use.
    if (turboOn() && m_flags.isBackCamera && m_flags.backCameraAvailable)
        m_turbo->setupCaptureDeviceForHighestFpsAndHighestResolutionFormat(
            getCameraWithPosition(av::DevicePosition::Back));
}

std::shared_ptr<av::CaptureDevice> CaptureSessionManager::getCameraWithPosition(av::DevicePosition position)
{
    // This returns the first video device at the position in the platform's order, or null when
    // there is none.
    for (auto& device : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (device->position() == position)
            return device;
    return nullptr;
}

void CaptureSessionManager::setupFrontCam()
{
    // A failure to create an input gives null rather than an error.
    auto inputOf = [](const std::shared_ptr<av::CaptureDevice>& device) -> std::shared_ptr<av::CaptureDeviceInput> {
        if (!device)
            return nullptr;
        Result<std::shared_ptr<av::CaptureDeviceInput>> input = av::CaptureDeviceInput::deviceInputWithDevice(device);
        return input ? *input : nullptr;
    };
    m_frontCaptureDevice = getCameraWithPosition(av::DevicePosition::Front);
    m_frontInput = inputOf(m_frontCaptureDevice);
    // In portrait mode the input becomes the front dual camera's, or null without one, while
    // m_frontCaptureDevice stays the first front camera.
    if (m_flags.isPortraitMode)
        m_frontInput = inputOf(av::CaptureDevice::defaultDevice(av::DeviceType::BuiltInDualCamera, av::MediaType::Video,
                                                                av::DevicePosition::Front));
    m_flags.isTorchAvailable = m_frontCaptureDevice && m_frontCaptureDevice->hasTorch();
}

void CaptureSessionManager::setupOutputs()
{
    // Every call makes new outputs, replacing the ones kept before.
    m_stillPhotoOutput = av::PhotoOutput::create();
    m_videoDataOutput = av::VideoDataOutput::create();
    m_videoDataOutput->setVideoPixelFormat(av::pixelformat::BGRA32);
    // BGRA frames, with late ones discarded so that slow processing does not build up a queue.
    m_videoDataOutput->setAlwaysDiscardsLateVideoFrames(true);
    // Without Turbo, no sample-buffer delegate is set on the video-data output.
    if (m_turbo) {
        m_turbo->setVideoDataOutput(m_videoDataOutput);
        m_videoDataOutput->setSampleBufferDelegate(m_turbo->sampleBufferDelegate(),
                                                   dispatch::globalQueue(dispatch::Priority::Background));
    }
}

// Reconfiguration ----------------------------------------------------------------------------------------

void CaptureSessionManager::configureSessionInputsAndOutputs()
{
    auto session = captureSession();
    if (!session)
        return;
    zlog::info("Toggle session");
    // The session is stopped before the rebuild; startCapturSession runs it again at the end.
    session->stopRunning();

    // The camera in use before the rebuild is kept, so a change can be reported afterwards.
    const std::shared_ptr<av::CaptureDevice> left = m_currentDeviceInput ? m_currentDeviceInput->device() : nullptr;
    // While this flag is set, any startCapturSession call returns without starting.
    m_flags.isSessionUnderConfiguration = true;
    session->beginConfiguration();
    // Every input and output is removed, so each reconfiguration rebuilds the session from
    // nothing.
    for (auto& input : session->inputs())
        session->removeInput(input);
    for (auto& output : session->outputs())
        session->removeOutput(output);

    // The camera input is added first, so the lens button's title reflects the new camera.
    updateCameraInput();
    if (auto delegate = m_delegate.lock())
        delegate->updateLensSwitchButtonTitle();
    if (m_flags.isLivePhotoMode)
        addMicrophone(*session);
    addPhotoOutput(*session);
    if (session->canAddOutput(m_videoDataOutput)) {
        session->addOutput(m_videoDataOutput);
        // The output's connection is new and stands in the sensor's orientation: turned before the first frame,
        // a Turbo recording never begins with sideways frames.
        if (auto delegate = m_delegate.lock())
            delegate->setupCameraOrientationOnVideoConnection();
    }

    // Live photos keep the format the photo preset gives; their size is still one that format takes. A recording
    // goes on with the lens it changes to, in that lens's format for it.
    if (m_turboRecording && m_flags.isBackCamera)
        m_turbo->continueRecording(m_currentCaptureDevice);
    else if (m_flags.currentCaptureMode != CaptureSessionFlags::modeLivePhoto)
        setDeviceActiveFormat();
    else
        fitPhotoOutputToActiveFormat();
    // The fast-capture options are enabled only outside live-photo and portrait modes and from the
    // system version in capturescreen onwards.
    if (!m_flags.isLivePhotoMode && !m_flags.isPortraitMode
        && ui::Device::current().systemMajorVersion() >= capturescreen::fastCaptureSystemVersion)
        enableFastCaptureOptions();
    // ProRAW is turned on only as far as the output supports it, for scale 4, the 48 MP launch or
    // RAW mode.
    if (resolutionScale() == 4 || m_flags.launchIn48MP || m_flags.currentCaptureMode == CaptureSessionFlags::modeRAW)
        m_stillPhotoOutput->setAppleProRAWEnabled(m_stillPhotoOutput->isAppleProRAWSupported());

    // The configuration is committed before the flag is cleared, so no start can run on a
    // half-built session.
    session->commitConfiguration();
    m_flags.isSessionUnderConfiguration = false;
    // The delegate hears of a change only when the camera in use differs, and it is told which
    // camera was used before.
    if (const auto inUse = m_currentDeviceInput ? m_currentDeviceInput->device() : nullptr; inUse != left)
        if (auto delegate = m_delegate.lock())
            delegate->cameraInUseChanged(left);
    startCapturSession();
}

void CaptureSessionManager::addMicrophone(av::CaptureSession& session)
{
    // If no input can be made, no microphone is added and the rest of the build goes on.
    m_audioDevice = av::CaptureDevice::defaultDeviceWithMediaType(av::MediaType::Audio);
    Result<std::shared_ptr<av::CaptureDeviceInput>> input =
        av::CaptureDeviceInput::deviceInputWithDevice(m_audioDevice);
    m_audioInput = input ? *input : nullptr;
    if (m_audioInput && session.canAddInput(m_audioInput))
        session.addInput(m_audioInput);
}

void CaptureSessionManager::addPhotoOutput(av::CaptureSession& session)
{
    av::PhotoOutput& photo = *m_stillPhotoOutput;
    // For portrait or live photos, the Photo preset replaces the rules' preset whenever the
    // session takes it; live capture, depth and matte delivery are then enabled only where
    // supported.
    if ((m_flags.isPortraitMode || m_flags.isLivePhotoMode) && session.canAddOutput(m_stillPhotoOutput)) {
        if (session.canSetSessionPreset(av::SessionPreset::Photo))
            session.setSessionPreset(av::SessionPreset::Photo);
        session.addOutput(m_stillPhotoOutput);
        if (m_flags.isLivePhotoMode && photo.isLivePhotoCaptureSupported())
            photo.setLivePhotoCaptureEnabled(true);
        if (m_flags.isPortraitMode) {
            photo.setDepthDataDeliveryEnabled(photo.isDepthDataDeliverySupported());
            photo.setPortraitEffectsMatteDeliveryEnabled(photo.isPortraitEffectsMatteDeliverySupported());
        }
        return;
    }
    // Other modes add the output alone and keep the preset already set.
    if (session.canAddOutput(m_stillPhotoOutput))
        session.addOutput(m_stillPhotoOutput);
}

void CaptureSessionManager::enableFastCaptureOptions()
{
    av::PhotoOutput& photo = *m_stillPhotoOutput;
    if (photo.isZeroShutterLagSupported())
        photo.setZeroShutterLagEnabled(true);
    if (photo.isResponsiveCaptureSupported())
        photo.setResponsiveCaptureEnabled(true);
    if (photo.isFastCapturePrioritizationSupported())
        photo.setFastCapturePrioritizationEnabled(true);
}

void CaptureSessionManager::updateCameraInput()
{
    auto session = captureSession();
    if (!session)
        return;
    // The previous input is removed when this runs outside a full reconfiguration.
    if (m_currentDeviceInput)
        session->removeInput(m_currentDeviceInput);
    // With no camera, or when no input can be made, m_currentDeviceInput is null, so
    // shootsWithCurrentCamera is false.
    if (!m_currentCaptureDevice) {
        m_currentDeviceInput = nullptr;
        zlog::error("Error configuring camera input: no camera at this position");
        return;
    }
    Result<std::shared_ptr<av::CaptureDeviceInput>> input =
        av::CaptureDeviceInput::deviceInputWithDevice(m_currentCaptureDevice);
    if (!input) {
        m_currentDeviceInput = nullptr;
        zlog::error("Error configuring camera input: ", input.error().message);
        return;
    }
    m_currentDeviceInput = *input;
    if (session->canAddInput(m_currentDeviceInput))
        session->addInput(m_currentDeviceInput);
    else
        zlog::error("Could not add camera input to session");
}

// Active format -----------------------------------------------------------------------------------------

int64_t CaptureSessionManager::resolutionScale() const
{
    // The 48 MP shortcut shoots 48 MP from its first photo, before Settings stores the size.
    if (!m_resolutionScaleOverride && m_flags.launchIn48MP)
        return proRawResolutionScale;
    // The override comes first, then the 48 MP launch when there is no override, then the stored
    // setting.
    return m_resolutionScaleOverride.value_or(settings::readInteger(defaults(), keys::resolutionScale));
}

int32_t CaptureSessionManager::getDimensionFromResolution() const
{
    const std::vector<std::string> options =
        settingsrows::rearCameraOptions(settingsModelName(m_screen.currentDevice), m_flags.backCameraAvailable).options;
    // The target width comes from the model's rear-camera options at the current scale.
    return capturerules::photoWidthForRearOption(options, resolutionScale());
}

bool CaptureSessionManager::needsDepth(const av::CaptureDevice& device) const
{
    // In portrait mode only formats that give depth count, unless the camera has none (a phone without a dual
    // camera shoots portrait on its wide-angle camera): it still shoots at its size nearest the one asked.
    if (m_flags.currentCaptureMode != CaptureSessionFlags::modePortrait)
        return false;
    // This is true only in portrait mode on a camera with at least one format that gives depth.
    for (const av::CaptureDeviceFormatRef& format : device.formats())
        if (!format->supportedDepthDataFormats().empty())
            return true;
    return false;
}

std::vector<av::Dimensions> CaptureSessionManager::photoSizesOf(const av::CaptureDevice& device, bool depthOnly)
{
    std::vector<av::Dimensions> sizes;
    // With depthOnly, formats without depth data are skipped; a size may appear more than once
    // across formats.
    for (const av::CaptureDeviceFormatRef& format : device.formats())
        if (!depthOnly || !format->supportedDepthDataFormats().empty())
            sizes.insert(sizes.end(), format->supportedMaxPhotoDimensions().begin(),
                         format->supportedMaxPhotoDimensions().end());
    return sizes;
}

std::optional<av::Dimensions> CaptureSessionManager::photoDimensionsFor(const av::CaptureDevice& device) const
{
    // The result is the size nearest the target width, or empty when the camera lists no sizes.
    return capturerules::nearestPhotoDimensions(photoSizesOf(device, needsDepth(device)), getDimensionFromResolution());
}

bool CaptureSessionManager::shouldUseThisFormat(const av::CaptureDeviceFormat& format) const
{
    if (!m_currentCaptureDevice)
        return false;
    const std::optional<av::Dimensions> size = photoDimensionsFor(*m_currentCaptureDevice);
    const std::vector<av::Dimensions>& sizes = format.supportedMaxPhotoDimensions();
    // A format qualifies when it lists the nearest size and, if depth is needed, gives depth data.
    if (!size || std::find(sizes.begin(), sizes.end(), *size) == sizes.end())
        return false;
    return !needsDepth(*m_currentCaptureDevice) || !format.supportedDepthDataFormats().empty();
}

void CaptureSessionManager::setDeviceActiveFormat()
{
    const std::shared_ptr<av::CaptureDevice> device = m_currentCaptureDevice;
    if (!device)
        return;
    // A format chosen for another camera says nothing of this one.
    m_selectedFormat = nullptr;
    // Each qualifying format is set in turn, so the last qualifying one in the camera's order
    // remains active and in m_selectedFormat.
    for (const av::CaptureDeviceFormatRef& format : device->formats()) {
        if (!shouldUseThisFormat(*format))
            continue;
        // Setting a format without the lock raises: a camera that cannot be locked keeps its format.
        if (auto configuration = av::DeviceConfiguration::lock(*device); !configuration) {
            zlog::warning("Could not lock ", device->localizedName(),
                          " to choose its format: ", configuration.error().message);
            continue;
        } else {
            device->setActiveFormat(format);
        }
        zlog::info("selected format:", format->description());
        m_selectedFormat = format;
    }
    // The output is fitted even when no format qualified, matching whatever format the camera has
    // active.
    fitPhotoOutputToActiveFormat();
}

void CaptureSessionManager::fitPhotoOutputToActiveFormat()
{
    // The output's largest photo is always one the camera's format takes: a size left from another camera, mode or
    // setting would have the output refuse every shot.
    const std::optional<av::Dimensions> size =
        capturerules::nearestPhotoDimensions(activePhotoSizes(), getDimensionFromResolution());
    // A missing size, with no connection or no format, leaves the output's maximum as it is, and
    // an equal size is not set again.
    if (size && m_stillPhotoOutput->maxPhotoDimensions() != *size)
        m_stillPhotoOutput->setMaxPhotoDimensions(*size);
}

std::vector<av::Dimensions> CaptureSessionManager::activePhotoSizes() const
{
    // The camera is the one actually connected to the photo output, found through its video
    // connection, rather than m_currentCaptureDevice.
    const auto connection =
        m_stillPhotoOutput ? m_stillPhotoOutput->connectionWithMediaType(av::MediaType::Video) : nullptr;
    const std::shared_ptr<av::CaptureDevice> camera = connection ? connection->device() : nullptr;
    const av::CaptureDeviceFormatRef format = camera ? camera->activeFormat() : nullptr;
    return format ? format->supportedMaxPhotoDimensions() : std::vector<av::Dimensions>{};
}

// Starting ----------------------------------------------------------------------------------------------

void CaptureSessionManager::synchronizeSessionStart()
{
    // The flag is cleared on every call, before any start.
    m_flags.sessionStartNotificationReceived = false;
    // An existing session is started directly; otherwise the session is built through the
    // permission path first, and the completion starts it.
    if (captureSession())
        return startCapturSession();
    std::weak_ptr<CaptureSessionManager> weak = weak_from_this();
    setupSessionWithCompletion([weak] {
        if (auto self = weak.lock())
            self->startCapturSession();
    });
}

void CaptureSessionManager::startCapturSession()
{
    // A start during a configuration is skipped; the configuration starts the session itself at
    // its end.
    if (m_flags.isSessionUnderConfiguration)
        return;
    auto session = captureSession();
    if (!session)
        return;
    std::weak_ptr<CaptureSessionManager> weak = weak_from_this();
    // Starting runs on a background queue; the delegate hears of it on the main thread, and only
    // when startRunning returns true.
    dispatch::globalQueue(dispatch::Priority::Background).async([weak, session] {
        auto manager = weak.lock();
        if (!manager || !manager->startRunning(*session))
            return;
        dispatch::mainQueue().async([weak] {
            auto self = weak.lock();
            if (!self)
                return;
            if (auto delegate = self->m_delegate.lock())
                delegate->captureSessionDidStart();
        });
    });
}

bool CaptureSessionManager::startRunning(av::CaptureSession& session)
{
    // Sharing m_coverMutex with stopWhileCovered means a queued start cannot run once the screen
    // has been covered.
    std::lock_guard lock(m_coverMutex);
    if (m_screenCovered)
        return false;
    // A reconfiguration may have begun on the main thread since this start was queued; the next one starts it.
    try {
        session.startRunning();
    } catch (const PlatformException& exception) {
        // A failure to start is only logged, and true is still returned, so the delegate hears of
        // the start.
        zlog::warning("Capture session not started: ", exception.what());
    }
    return true;
}

bool CaptureSessionManager::stopWhileCovered()
{
    std::lock_guard lock(m_coverMutex);
    // The cover flag is set even when there is nothing to stop; the result tells whether a running
    // session was stopped.
    m_screenCovered = true;
    auto session = captureSession();
    if (!session || !session->isRunning())
        return false;
    session->stopRunning();
    return true;
}

void CaptureSessionManager::screenShown()
{
    std::lock_guard lock(m_coverMutex);
    // Clearing the flag does not start the session; a later start does.
    m_screenCovered = false;
}

std::shared_ptr<av::CaptureConnection>
CaptureSessionManager::connectionWithMediaType(av::MediaType mediaType,
                                               const std::vector<std::shared_ptr<av::CaptureConnection>>& connections)
{
    // This returns the first connection with an input port of the type, or null when there is
    // none.
    for (const auto& connection : connections)
        for (const auto& port : connection->inputPorts())
            if (port->mediaType() == mediaType)
                return connection;
    return nullptr;
}
