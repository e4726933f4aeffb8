/*
 * Declares a view that inherits ui::View's constructors and adds only public fields holding a
 * capture screen's state, each starting at zero, false, empty or null. The capture, dispatch,
 * control and custom view types are only forward-declared, because the fields hold them through
 * std::shared_ptr.
 */
#pragma once
#include "platform/ui/views/View.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace av {
// Code that calls into these types must include their own headers, since this one does not.
class CaptureDevice;
class CaptureDeviceInput;
class CaptureSession;
class PhotoOutput;
}
namespace dispatch {
class Timer;
}
namespace ui {
class Button;
class Label;
class LayoutConstraint;
class TapGestureRecognizer;
class VisualEffectView;
}
class CameraGridView;
class CameraLevelerView;
class VideoPreviewLayer;

// A view that only carries a copy of the capture screen's state, field by field under the screen's names;
// it has no behaviour of its own.
class ZTCaptureView : public ui::View {
public:
    using ui::View::View;

    int32_t cpos = 0;
    int64_t orientation = 0;
    std::shared_ptr<ui::TapGestureRecognizer> tapRecognizer, doubleTapGesture, tripleTapGesture;
    // Four flags share one declaration, and each stays false until code outside this class sets
    // it.
    bool bExposureBoxOn = false, bFocusBoxOn = false, bWBOn = false, lockedFE = false;
    std::shared_ptr<VideoPreviewLayer> previewLayer;
    bool backCameraAvailable = false;
    double delayBetweenCaptures = 0;
    bool forcedTorchOff = false;

    bool LaunchIn48MP = false, isTeleOrUltrawideLensPresent = false, isTorchON = false, isBackCamera = false;
    bool switchingCam = false, takingPhoto = false, switchingCamFlag = false, forceSessionStop = false;
    bool sessionRunning = false, shouldShowTeleWideBtn = false, captureSessionNeedsRefresh = false;
    bool isPortraitMode = false, isLivePhotoMode = false, isRAWEnabled = false, isTurboMode = false;
    bool needToSwitchRawToFullAfterCamSwitch = false;
    float actualDeviceBrightness = 0;
    int64_t flashState = 0;
    // Both are shared pointers, so this view keeps the session and the photo output alive while it
    // holds them.
    std::shared_ptr<av::CaptureSession> captureSession;
    std::shared_ptr<av::PhotoOutput> stillPhotoOutput;
    std::shared_ptr<ui::Button> torchButton, switchCameraButton, manualControlButton, teleWideButton, infoButton,
        captureButton, libraryButton;
    std::shared_ptr<ui::Label> badgeLabel;
    std::shared_ptr<ui::View> blackView;
    std::vector<std::shared_ptr<ui::Button>> topButtons;
    // topButtons and topButtonsFrames are separate vectors, and nothing here keeps their lengths
    // equal.
    std::vector<Rect> topButtonsFrames;
    std::shared_ptr<ui::View> frontFlashView;
    std::shared_ptr<ui::LayoutConstraint> manualControlBtnWidthConstraint;
    uint64_t aspectRatio = 0, torchState = 0, manualControlState = 0, currentCaptureMode = 0;
    int64_t currentDeviceIndex = 0;
    std::vector<std::shared_ptr<av::CaptureDevice>> availableDevices;
    std::shared_ptr<av::CaptureDevice> currentCaptureDevice;
    std::shared_ptr<av::CaptureDeviceInput> currentDeviceInput;
    std::shared_ptr<ui::VisualEffectView> blurEffectView;
    std::shared_ptr<ui::LayoutConstraint> badgeWidthConstraint;
    std::shared_ptr<CameraGridView> gridView;
    // Held by std::shared_ptr, which CameraLevelerView::startMonitoring needs for its
    // shared_from_this.
    std::shared_ptr<CameraLevelerView> levelerView;
    int64_t frameCount = 0;
    double startTime = 0;
    std::shared_ptr<ui::Label> fpsLabel;
    std::shared_ptr<dispatch::Timer> fpsTimer;
};
