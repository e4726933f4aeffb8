#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/av/capture/device/CaptureDeviceFormat.h"
#include "platform/av/media/codec/MediaType.h"
#include "src/Classes/Capture/Session/CaptureSessionFlags.h"
#include "src/Classes/TurboRecorder/TurboFramesAllowed.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace av {
class CaptureConnection;
class CaptureDevice;
class CaptureDeviceInput;
class CaptureSession;
class PhotoOutput;
class VideoDataOutput;
}

class TurboCapture;
struct CaptureState;

// What the session asks of the rest of the capture screen while it builds and rebuilds the session.
class CaptureSessionDelegate {
public:
    virtual ~CaptureSessionDelegate() = default;
    virtual void addNotifObservers() {}
    virtual void setupPreviewLayer() {}
    virtual void setupCameraOrientation() {}
    virtual void setupCameraOrientationOnVideoConnection() {}
    virtual void updateLensSwitchButtonTitle() {}
    virtual void updateTorchButton() {}
    // The session shoots with another camera than before (`left`, null at the first build): what the screen's
    // controls drive follows it.
    virtual void cameraInUseChanged(const std::shared_ptr<av::CaptureDevice>& /*left*/) {}
    // Shows (YES) or removes the label that says the camera may not be used.
    virtual void aeCamNoPermLbl(bool /*shown*/) {}
    // On the main queue, once a start of the session has returned.
    virtual void captureSessionDidStart() {}
};

// The capture screen's one camera session: the capture mode from the settings, the cameras offered at the
// current position, the camera permission that precedes the first build, the preset, the photo and
// video-data outputs, the reconfiguration of inputs and outputs that every mode, camera or lens change goes
// through, and the camera's active format for the resolution setting.
//
// Main thread, except the session's start (background-priority global queue) and the session pointer, which
// the shell also reads from other queues.
class CaptureSessionManager : public std::enable_shared_from_this<CaptureSessionManager> {
public:
    using Completion = std::function<void()>;

    // `screen` gives the machine identifier.
    CaptureSessionManager(const CaptureState& screen, std::weak_ptr<CaptureSessionDelegate> delegate,
                          std::shared_ptr<TurboCapture> turbo);

    // The session's flags, and their setters.
    const CaptureSessionFlags& flags() const { return m_flags; }
    // The switches the mode comes from, as the settings or a 48 MP launch give them.
    void setModeSwitches(bool portrait, bool livePhoto, bool raw);
    void setLaunchIn48MP(bool launch) { m_flags.launchIn48MP = launch; }
    void setUsesBackCamera(bool back)
    {
        m_flags.isBackCamera = back;
        m_flags.cpos = back ? 0 : 1;
    }
    // Without a back camera the front one is used.
    void setBackCameraAvailable(bool available);
    void setFrontCameraAvailable(bool available) { m_flags.frontCamAvailable = available; }
    void setNeedsRefresh(bool refresh) { m_flags.captureSessionNeedsRefresh = refresh; }
    void setCaptureError(bool failed) { m_flags.captureError = failed; }
    void setFlashState(int64_t state) { m_flags.flashState = state; }
    void setStartNotificationReceived(bool received) { m_flags.sessionStartNotificationReceived = received; }

    // The mode from the settings (portrait over live photo over RAW; a 48 MP launch forces RAW).
    void setCaptureMode();
    // A 48 MP launch forces RAW only where Settings offers RAW photos: elsewhere the camera takes none, and the
    // launch asks only for the device's largest size, in the mode the settings give.
    bool launchForcesRAW() const;
    // The RAW Photos setting as this device takes it: on only where Settings offers RAW photos, as a 48 MP launch
    // forces RAW only there. Stored on elsewhere (carried over from another phone), it would shoot RAW photos that
    // Settings gives no way to turn off, or, where the camera takes none, have every shot ask for one and store
    // nothing.
    bool rawPhotosSetting() const;
    // The cameras to offer at a position for the current mode, in discovery order; the back or front
    // wide-angle camera when the mode's own types give none (portrait without a dual camera).
    std::vector<std::shared_ptr<av::CaptureDevice>>
    getAvailableCaptureDevicesForPosition(av::DevicePosition position) const;
    // The camera list of the current position and mode. The camera in use stays current while the list offers it
    // (the screen shown again goes on with the lens it left); otherwise the list's first camera becomes current.
    void setupCaptureDeviceAndInput();
    // The session's camera input is of the current camera: a reconfiguration would change nothing of what shoots.
    bool shootsWithCurrentCamera() const;
    // The next set-up of the camera list takes its first camera, whichever is in use (the 48 MP shortcut asks for the
    // main camera, the one that shoots 48 MP).
    void takeFirstCameraNext() { m_takeFirstCamera = true; }
    // The next camera of the list (the lens button); answers NO and changes nothing when the list is empty.
    bool selectNextDevice();

    // Camera access, then the build; the completion runs once the session is built (not on refusal). While
    // the user has not answered, a second request does nothing.
    void setupSessionWithCompletion(Completion completion);
    void setupSessionCamPermissionDialogWithCompletion(Completion completion);
    const Completion& tmpCompl() const { return m_tmpCompl; }
    void clearTmpCompl() { m_tmpCompl = nullptr; }

    void setupSessionPre();
    void setSessionPreset();
    void setupOutputs();
    void configureSessionInputsAndOutputs();
    void updateCameraInput();
    // The current camera's format for the resolution setting: one that takes the photo size the camera shoots for
    // it (the size asked, else its nearest), the later of two; the photo output's largest photo follows.
    void setDeviceActiveFormat();
    bool shouldUseThisFormat(const av::CaptureDeviceFormat& format) const;
    // The photo size a camera shoots for the resolution setting in the current mode.
    std::optional<av::Dimensions> photoDimensionsFor(const av::CaptureDevice& device) const;
    // The photo sizes the active format of the photo output's camera takes.
    std::vector<av::Dimensions> activePhotoSizes() const;
    // The photo width of the rear-camera option "RESOLUTIONSCALE" names (capturerules::photoWidthForRearOption).
    int32_t getDimensionFromResolution() const;
    // "RESOLUTIONSCALE" as the session uses it: the setting, or the lower value a camera needs for now; 48 MP in a
    // 48 MP launch.
    int64_t resolutionScale() const;
    static constexpr int64_t proRawResolutionScale = 4;
    void setResolutionScaleOverride(std::optional<int64_t> scale) { m_resolutionScaleOverride = scale; }
    const std::optional<int64_t>& resolutionScaleOverride() const { return m_resolutionScaleOverride; }
    // Starts the session off the main thread, unless it is being reconfigured.
    void startCapturSession();
    // Starts the session, building it first (camera access asked on the way) when there is none.
    void synchronizeSessionStart();
    // Starts a session on the calling thread; a start that meets a reconfiguration is logged and left. While the
    // capture screen is covered the session stays off and this answers false.
    bool startRunning(av::CaptureSession& session);
    // The capture screen goes behind another screen: the camera stops, and a start queued on another thread
    // before then, which may come late, leaves it off until the screen shows again. True when it was running.
    bool stopWhileCovered();
    // The capture screen shows again: the camera may start.
    void screenShown();
    // The first video device at the position, or null.
    static std::shared_ptr<av::CaptureDevice> getCameraWithPosition(av::DevicePosition position);
    // Every photo size of the camera's formats (with `depthOnly`, of those that give depth).
    static std::vector<av::Dimensions> photoSizesOf(const av::CaptureDevice& device, bool depthOnly = false);
    // The front camera and an input of it (of the front dual camera in portrait mode) kept apart, with the torch's
    // availability taken from it: a set-up of an older design, beside the camera list the session uses.
    void setupFrontCam();
    const std::shared_ptr<av::CaptureDevice>& frontCaptureDevice() const { return m_frontCaptureDevice; }
    const std::shared_ptr<av::CaptureDeviceInput>& frontInput() const { return m_frontInput; }

    // The first connection with an input port of the media type, or null.
    static std::shared_ptr<av::CaptureConnection>
    connectionWithMediaType(av::MediaType mediaType,
                            const std::vector<std::shared_ptr<av::CaptureConnection>>& connections);

    // Any thread.
    std::shared_ptr<av::CaptureSession> captureSession() const;
    void setCaptureSession(std::shared_ptr<av::CaptureSession> session);

    // A Turbo run: in Turbo mode on the back camera the recorder records from the video-data output, turned
    // portrait, from the lens in use set up for it; answers whether it started. A run on the front camera takes
    // photos, Turbo mode or not.
    bool turboRecordingApplies() const;
    bool startTurboRecording(TurboFramesAllowed allowed);
    void stopTurboRecording();
    // From a recording's start to its stop. Meanwhile a lens the camera changes to gets the recording's format in
    // place of its photo format before it gives a frame, so that every frame of the recording has one size and rate.
    bool turboRecording() const { return m_turboRecording; }

    const std::shared_ptr<av::PhotoOutput>& stillPhotoOutput() const { return m_stillPhotoOutput; }
    const std::shared_ptr<av::VideoDataOutput>& videoDataOutput() const { return m_videoDataOutput; }
    const std::vector<std::shared_ptr<av::CaptureDevice>>& availableDevices() const { return m_availableDevices; }
    int64_t currentDeviceIndex() const { return m_currentDeviceIndex; }
    const std::shared_ptr<av::CaptureDevice>& currentCaptureDevice() const { return m_currentCaptureDevice; }
    void setCurrentCaptureDevice(std::shared_ptr<av::CaptureDevice> device)
    {
        m_currentCaptureDevice = std::move(device);
    }
    const std::shared_ptr<av::CaptureDeviceInput>& currentDeviceInput() const { return m_currentDeviceInput; }
    const std::shared_ptr<av::CaptureDeviceInput>& audioInput() const { return m_audioInput; }
    const av::CaptureDeviceFormatRef& selectedFormat() const { return m_selectedFormat; }

private:
    void setupSessionCamPermissionWithCompletion(Completion completion);
    void requestCameraAccess(Completion completion);
    void addMicrophone(av::CaptureSession& session);
    void addPhotoOutput(av::CaptureSession& session);
    void enableFastCaptureOptions();
    // In portrait mode on a camera that has depth formats, only those count.
    bool needsDepth(const av::CaptureDevice& device) const;
    void fitPhotoOutputToActiveFormat();
    bool turboOn() const;

    const CaptureState& m_screen;
    CaptureSessionFlags m_flags;
    std::weak_ptr<CaptureSessionDelegate> m_delegate;
    std::shared_ptr<TurboCapture> m_turbo;

    mutable std::mutex m_sessionMutex;   // guards m_captureSession, which the shell reads from other queues
    std::mutex m_coverMutex;             // held by a start and while the screen is covered or shown
    bool m_screenCovered = false;        // guarded by m_coverMutex
    std::shared_ptr<av::CaptureSession> m_captureSession;
    std::shared_ptr<av::PhotoOutput> m_stillPhotoOutput;
    std::shared_ptr<av::VideoDataOutput> m_videoDataOutput;
    std::shared_ptr<av::CaptureDevice> m_audioDevice;
    std::shared_ptr<av::CaptureDeviceInput> m_audioInput;
    std::vector<std::shared_ptr<av::CaptureDevice>> m_availableDevices;
    int64_t m_currentDeviceIndex = 0;
    std::shared_ptr<av::CaptureDevice> m_currentCaptureDevice;
    std::shared_ptr<av::CaptureDeviceInput> m_currentDeviceInput;
    std::shared_ptr<av::CaptureDevice> m_frontCaptureDevice;
    std::shared_ptr<av::CaptureDeviceInput> m_frontInput;
    av::CaptureDeviceFormatRef m_selectedFormat;
    Completion m_tmpCompl;
    std::optional<int64_t> m_resolutionScaleOverride;
    bool m_turboRecording = false;
    bool m_takeFirstCamera = false;
};
