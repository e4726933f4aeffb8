/*
 * Chooses the cameras for a side and capture mode, opens one of them into a capture session with a
 * photo output set up for that mode, and takes photos from it. `open` makes every session change
 * between `beginConfiguration` and `commitConfiguration`. Inside that block it adds the camera
 * input, the microphone for live photos and the photo output, then picks a device format and the
 * fast-capture and ProRAW options. `setDeviceActiveFormat` records the format it applied in
 * `m_format`. `capturePhoto` compares that record with the camera's active format and applies it
 * again when they differ, so the photo size still matches the rear resolution.
 */
#include "src/Classes/LockScreen/LockScreenCamera.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/av/capture/device/DiscoverySession.h"
#include "platform/foundation/Log.h"
#include "platform/ui/app/Device.h"
#include "src/Classes/Capture/CaptureScreenConstants.h"
#include "src/Classes/Capture/Session/CapturePreview.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Session/CaptureSessionRules.h"
#include "src/Classes/Capture/Shooting/StillPhotoSettings.h"

#include <algorithm>

namespace {

// The `rearCamResolution` value that turns ProRAW on in `open`, whatever the capture mode.
constexpr int64_t proRAWResolution = 4;

}

// The flags are checked in this order, so with live and RAW both on the result is Live and the RAW
// flag has no effect.
LockScreenCamera::CaptureMode LockScreenCamera::captureModeFor(bool portraitDepthEnabled, bool livePhotosEnabled,
                                                               bool rawPhotosEnabled)
{
    if (portraitDepthEnabled)
        return CaptureMode::Portrait;
    if (livePhotosEnabled)
        return CaptureMode::Live;
    if (rawPhotosEnabled)
        return CaptureMode::Raw;
    return CaptureMode::Standard;
}

std::vector<std::shared_ptr<av::CaptureDevice>> LockScreenCamera::camerasAt(bool rearCamera, CaptureMode mode)
{
    using av::DeviceType;
    const av::DevicePosition position = rearCamera ? av::DevicePosition::Back : av::DevicePosition::Front;
    std::vector<DeviceType> types = {DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTelephotoCamera,
                                     DeviceType::BuiltInUltraWideCamera};
    // Portrait replaces the whole list, so the plain wide-angle, telephoto and ultra-wide cameras
    // are never offered in that mode.
    if (mode == CaptureMode::Portrait)
        types = rearCamera ? std::vector<DeviceType>{DeviceType::BuiltInDualWideCamera, DeviceType::BuiltInDualCamera}
                           : std::vector<DeviceType>{DeviceType::BuiltInTrueDepthCamera};
    // The fallback loop below tests `devices.empty()` on each pass, so it adds at most one camera,
    // and it tries TrueDepth only when the side has no default wide-angle camera.
    auto devices = av::DiscoverySession::discoverySession(types, av::MediaType::Video, position).devices();
    // A side without those cameras still has its wide-angle or depth-sensing camera to shoot with.
    for (DeviceType fallback : {DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTrueDepthCamera})
        if (devices.empty())
            if (auto device = av::CaptureDevice::defaultDevice(fallback, av::MediaType::Video, position))
                devices.push_back(device);
    return devices;
}

Result<std::shared_ptr<LockScreenCamera>> LockScreenCamera::open(std::shared_ptr<av::CaptureDevice> device,
                                                                 Config config)
{
    // A null device gets the same message as an input that the session refuses.
    if (!device)
        return makeError("Could not add camera input to session");
    auto input = av::CaptureDeviceInput::deviceInputWithDevice(device);
    if (!input)
        return makeError("Error configuring camera input: " + input.error().message);
    // A camera comes back unzoomed, as its lens title says, whatever digital zoom it had before.
    if (device->videoZoomFactor() != 1) {
        // The zoom is reset only when the lock succeeds; if locking fails the camera keeps its old
        // zoom and opening goes on.
        if (auto configuration = av::DeviceConfiguration::lock(*device))
            device->setVideoZoomFactor(1);
    }
    auto camera = std::make_shared<LockScreenCamera>();
    camera->m_config = config;
    camera->m_device = device;
    camera->m_session = av::CaptureSession::create();
    camera->m_output = av::PhotoOutput::create();
    av::CaptureSession& session = *camera->m_session;
    session.beginConfiguration();
    if (session.canSetSessionPreset(av::SessionPreset::Photo))
        session.setSessionPreset(av::SessionPreset::Photo);
    // Every return after `beginConfiguration` commits first, so a failed open does not leave the
    // session in the middle of configuration.
    if (!session.canAddInput(*input)) {
        session.commitConfiguration();
        return makeError("Could not add camera input to session");
    }
    session.addInput(*input);
    // A live photo's movie carries the sound around the photo.
    if (config.captureMode == CaptureMode::Live)
        if (auto microphone = av::CaptureDeviceInput::deviceInputWithDevice(
                av::CaptureDevice::defaultDeviceWithMediaType(av::MediaType::Audio));
            microphone && session.canAddInput(*microphone))
            session.addInput(*microphone);
    // The output is added before the format is chosen, because the format code writes its maximum
    // photo dimensions and the support checks below are asked of it.
    camera->addPhotoOutput();

    av::PhotoOutput& photo = *camera->m_output;
    // A live photo keeps the format the photo preset gives, which its movie needs.
    if (config.captureMode != CaptureMode::Live)
        camera->setDeviceActiveFormat();
    // The three speed options are tried only for Standard and Raw photos, and only on systems at
    // or above `fastCaptureSystemVersion`; each one is turned on only where the output reports
    // support.
    if (config.captureMode != CaptureMode::Live && config.captureMode != CaptureMode::Portrait
        && ui::Device::current().systemMajorVersion() >= capturescreen::fastCaptureSystemVersion) {
        if (photo.isZeroShutterLagSupported())
            photo.setZeroShutterLagEnabled(true);
        if (photo.isResponsiveCaptureSupported())
            photo.setResponsiveCaptureEnabled(true);
        if (photo.isFastCapturePrioritizationSupported())
            photo.setFastCapturePrioritizationEnabled(true);
    }
    // Resolution 4 enables ProRAW even in Live or Portrait mode; on an output without ProRAW
    // support it is set to false.
    if (config.rearCamResolution == proRAWResolution || config.captureMode == CaptureMode::Raw)
        photo.setAppleProRAWEnabled(photo.isAppleProRAWSupported());
    session.commitConfiguration();
    return camera;
}

void LockScreenCamera::addPhotoOutput()
{
    av::CaptureSession& session = *m_session;
    av::PhotoOutput& photo = *m_output;
    // If the session refuses the output, the method returns without a word and `open` still
    // succeeds, but no mode options are set.
    if (!session.canAddOutput(m_output))
        return;
    session.addOutput(m_output);
    if (m_config.captureMode == CaptureMode::Live && photo.isLivePhotoCaptureSupported())
        photo.setLivePhotoCaptureEnabled(true);
    if (m_config.captureMode == CaptureMode::Portrait) {
        // Depth and matte delivery are set to whatever the output supports, so a camera without
        // them still opens in portrait mode.
        photo.setDepthDataDeliveryEnabled(photo.isDepthDataDeliverySupported());
        photo.setPortraitEffectsMatteDeliveryEnabled(photo.isPortraitEffectsMatteDeliverySupported());
    }
}

int32_t LockScreenCamera::getDimensionFromResolution() const
{
    // The numeric mapping belongs to `capturerules`; the result is compared for exact equality
    // with format widths here and in the format checks.
    return capturerules::photoWidthForResolutionScale(m_config.rearCamResolution);
}

// Every format that passes is made active in turn, so the camera's last passing format wins; a camera
// without one keeps its format and the output its photo size.
void LockScreenCamera::setDeviceActiveFormat()
{
    const int32_t width = getDimensionFromResolution();
    for (const av::CaptureDeviceFormatRef& format : m_device->formats()) {
        if (!shouldUseThisFormat(*format))
            continue;
        zlog::info("selected format:", format->description());
        // A format that cannot be locked is logged and skipped, and the loop goes on to later
        // passing formats.
        if (auto configuration = av::DeviceConfiguration::lock(*m_device); !configuration) {
            zlog::warning("Could not lock ", m_device->localizedName(),
                          " to choose its format: ", configuration.error().message);
            continue;
        } else {
            m_device->setActiveFormat(format);
            m_format = format;
        }
        // Each matching size is applied in turn, so the last matching size of the last applied
        // format ends up as the output's maximum.
        for (const av::Dimensions& dimensions : format->supportedMaxPhotoDimensions())
            if (dimensions.width == width)
                m_output->setMaxPhotoDimensions(dimensions);
    }
}

// With a target width of 4032, a format listing 4032 wide passes in any mode except Portrait. In
// Portrait it also needs at least one depth data format.
bool LockScreenCamera::shouldUseThisFormat(const av::CaptureDeviceFormat& format)
{
    const int32_t width = getDimensionFromResolution();
    std::optional<av::Dimensions> size;
    for (const av::Dimensions& dimensions : format.supportedMaxPhotoDimensions())
        if (dimensions.width == width)
            size = dimensions;
    if (!size)
        return false;
    if (m_config.captureMode != CaptureMode::Portrait)
        return true;
    if (format.supportedDepthDataFormats().empty())
        return false;
    // A side effect: a portrait format with matte support sets the output's maximum size here,
    // even before `setDeviceActiveFormat` applies that format.
    if (format.isPortraitEffectsMatteStillImageDeliverySupported())
        m_output->setMaxPhotoDimensions(*size);
    return true;
}

// Of the active format only: a size of another format would have the photo output refuse the shot (a depth
// camera's active format for the width is not always the last format that has it).
std::optional<av::Dimensions> LockScreenCamera::maximumPhotoSize() const
{
    StillPhotoRequest sizes;
    sizes.resolutionWidth = getDimensionFromResolution();
    // Without an active format the list of sizes stays empty, and the result comes from
    // `chosenPhotoDimensions` alone.
    if (const av::CaptureDeviceFormatRef format = m_device->activeFormat())
        sizes.supportedMaxPhotoDimensions = format->supportedMaxPhotoDimensions();
    return chosenPhotoDimensions(sizes);
}

void LockScreenCamera::start() { m_session->startRunning(); }
void LockScreenCamera::stop() { m_session->stopRunning(); }
bool LockScreenCamera::isRunning() const { return m_session->isRunning(); }

int64_t LockScreenCamera::capturePhoto(const std::shared_ptr<av::PhotoCaptureDelegate>& delegate,
                                       const std::filesystem::path& liveMovie)
{
    // `m_format` is empty when no format was ever applied; in that case the camera's format is
    // never taken back.
    if (m_format && m_device->activeFormat() != m_format) {
        zlog::info("The lock screen's camera takes its format back from another user of the camera");
        setDeviceActiveFormat();
    }
    StillPhotoRequest request;
    request.portraitSetting = m_config.captureMode == CaptureMode::Portrait;
    request.livePhotoMode = m_config.captureMode == CaptureMode::Live;
    request.rawEnabled = m_config.captureMode == CaptureMode::Raw;
    request.flashMode = m_flashMode;
    request.resolutionWidth = getDimensionFromResolution();
    // When the active format has no size for the width, the request keeps an empty list of sizes.
    if (std::optional<av::Dimensions> size = maximumPhotoSize())
        request.supportedMaxPhotoDimensions = {*size};
    // The movie's folder goes to the settings builder, while the movie path itself is set only for
    // live photos.
    av::PhotoSettings settings = stillPhotoSettings(*m_output, request, liveMovie.parent_path());
    if (request.livePhotoMode)
        settings.setLivePhotoMovieFileURL(liveMovie);
    m_output->capturePhoto(settings, delegate);
    // Returns the ID of the settings used for this one request.
    return settings.uniqueID();
}

void LockScreenCamera::setTorch(bool on)
{
    const av::TorchMode mode = on ? av::TorchMode::On : av::TorchMode::Off;
    // A camera without a torch, or without support for the requested mode, is left as it is; the
    // same holds when the lock fails.
    if (!m_device->hasTorch() || !m_device->isTorchModeSupported(mode))
        return;
    if (auto configuration = av::DeviceConfiguration::lock(*m_device))
        m_device->setTorchMode(mode);
}

void LockScreenCamera::setPhotoOrientation(int64_t orientation)
{
    // Orientation is applied to the photo output's video connection, not to the preview's.
    auto connection = CaptureSessionManager::connectionWithMediaType(av::MediaType::Video, m_output->connections());
    CapturePreview::setupCameraOrientationTo(orientation, connection.get());
}
