#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/ViewController.h"
#include "src/Classes/Controls/AlertQueue.h"
#include "src/Classes/LockScreen/LockScreenCamera.h"
#include "src/Classes/LockScreen/LockScreenOverlays.h"
#include "src/Classes/LockScreen/LockScreenShooting.h"
#include "src/Classes/LockScreen/ZTCaptureExtViewControllerDataSource.h"

#include <memory>
#include <optional>
#include <vector>

namespace av {
class CaptureDevice;
}

namespace ui {
class Button;
class Label;
class View;
class VisualEffectView;
}

class CamPreviewView;
class CameraGridView;
class CaptureControls;
class CaptureHolderLabels;
class LockScreenCameraSwitch;
class LockScreenTorch;
class VideoPreviewLayer;

// The photo capture screen of the lock-screen capture: the camera's preview at the stored aspect with its grid,
// the shutter (a long press shoots while held in the continuous modes), torch, camera-switch, settings and
// library buttons, the shot-count badge, the self-timer's digits, the front flash, the blur while the camera
// changes sides and the dim view during a run. It reads its settings once from the data source (the defaults
// when none are stored), writes its shots into the session's content folder and hands the library and settings
// buttons to the delegate. Portrait only; the controls and the photos turn as the phone is held, from the moment
// the screen opens, unless the orientation lock is set. Main thread.
class ZTCaptureExtViewController : public ui::ViewController {
public:
    static constexpr int dimViewTag = LockScreenOverlays::dimViewTag;
    static constexpr double blurDuration = 0.3;
    static constexpr double thumbnailSide = 100;

    ZTCaptureExtViewController(std::shared_ptr<ZTCaptureExtViewControllerDataSource> dataSource,
                               std::shared_ptr<ZTCaptureExtViewControllerDelegate> delegate);
    ~ZTCaptureExtViewController() override;

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return false; }

    // Ends a run, lets every photo and live movie on its way land in its folder, and stops the camera. The camera
    // answers every request, so the wait takes as long as the camera needs and no longer; a camera that has
    // answered nothing for minutes has lost a request, and the close then says what it could not wait for.
    void close();
    // The application's quit closes the screen too, while the camera can still answer, but a quit must end: the
    // photos on their way have only the quit's time left for its own work. What has not landed by then is not
    // written, and the log says how much was given up. A quit during a close cuts that close's wait short so.
    void closeForQuit();

    // Null until the settings have arrived.
    const std::optional<ZTSettingContext>& appContext() const { return m_appContext; }
    LockScreenShooting* shooting() const { return m_shooting.get(); }
    LockScreenCamera* camera() const { return m_camera.get(); }
    LockScreenTorch* torch() const { return m_torch.get(); }
    LockScreenCameraSwitch* cameraSwitch() const { return m_cameraSwitch.get(); }
    CaptureControls* controls() const { return m_controls.get(); }
    CamPreviewView* previewImage() const { return m_previewImage.get(); }
    VideoPreviewLayer* previewLayer() const { return m_previewLayer.get(); }
    bool cameraRunning() const;
    // Whether the shutter may start a run: not with a camera the person refused, which shoots nothing.
    static bool canStartCapture();
    // The lens button's change to the next camera has not finished.
    bool changingLens() const { return m_changingLens; }
    int64_t orientation() const { return m_orientation; }
    CameraGridView* gridView() const { return m_gridView.get(); }
    // The run's overlays, made with the controls.
    ui::Label* countDownLabel() const { return m_overlays ? &m_overlays->countDownLabel() : nullptr; }
    ui::View* frontFlashView() const { return m_overlays ? &m_overlays->frontFlashView() : nullptr; }
    ui::VisualEffectView* blurView() const { return m_blurView.get(); }

private:
    void appContextArrived(ZTSettingContext context);
    void makeRun();
    void makeCameraSwitch(bool back);
    void makeTorch();
    void buildControls();
    void setupConstraintsForPortrait();
    void setAspectRatio(uint64_t aspect);
    // The side's cameras for the lens button, the first of them opened.
    Result<void> openSide(bool back);
    Result<void> openCamera(std::shared_ptr<av::CaptureDevice> device);
    void teleWideButtonPressed();
    void stepToNextCamera();
    void reopened();
    void applyTorchToCamera();
    void runChanged(bool running);
    void showCountDown(std::optional<int> seconds);
    void shotsChanged(int shots);
    void photoWritten(const plist::Data& photo);
    void showFrontFlash(bool shown);
    void applyBlurEffect(bool shown);
    void shotNotWritten(const LockScreenShooting::WriteFailure& failure);
    void showOKAlert(const std::string& title, const std::string& message);
    void deviceOrientationDidChange();
    // The controls and the next run's photos turn as the phone is held, unless the orientation is locked.
    void followThePhone();
    // Waits for the photos on their way (for at most `seconds`, when given), then closes.
    void closeWithin(std::optional<double> seconds);
    // Whether every shot on its way landed within `seconds`.
    bool waitForShotsInFlight(double seconds);
    // Whether every shot on its way landed, however long they take while the camera answers one after another:
    // only a camera that has answered none for `longestSilenceOfTheCamera` is taken for one that never will, so
    // that a request it lost cannot keep the screen from closing for good.
    bool waitForShotsWhileTheCameraAnswers();
    static constexpr double longestSilenceOfTheCamera = 300;

    std::shared_ptr<ZTCaptureExtViewControllerDataSource> m_dataSource;
    std::shared_ptr<ZTCaptureExtViewControllerDelegate> m_delegate;
    std::optional<ZTSettingContext> m_appContext;
    double m_actualDeviceBrightness = 0;
    int64_t m_orientation = 1;   // how the phone was last held, 1 to 4: a run's photos keep it
    // How the phone is held, as last told, from before the screen had its settings and controls on.
    ui::DeviceOrientation m_held = ui::DeviceOrientation::Portrait;
    bool m_closing = false;   // a close waits for the photos on their way
    bool m_closed = false;

    LockScreenCamera::CaptureMode m_captureMode = LockScreenCamera::CaptureMode::Standard;
    std::shared_ptr<LockScreenCamera> m_camera;
    std::vector<std::shared_ptr<av::CaptureDevice>> m_availableDevices;
    size_t m_currentDeviceIndex = 0;
    bool m_isTeleOrUltrawideLensPresent = false;
    bool m_onlyFrontCamera = false;
    bool m_changingLens = false;
    std::shared_ptr<LockScreenShooting> m_shooting;
    std::shared_ptr<LockScreenCameraSwitch> m_cameraSwitch;
    std::unique_ptr<LockScreenTorch> m_torch;

    std::shared_ptr<CamPreviewView> m_previewImage;
    std::shared_ptr<VideoPreviewLayer> m_previewLayer;
    std::shared_ptr<CameraGridView> m_gridView;
    std::unique_ptr<CaptureControls> m_controls;
    std::unique_ptr<LockScreenOverlays> m_overlays;
    std::unique_ptr<CaptureHolderLabels> m_holderLabels;   // the refused camera's notice
    std::shared_ptr<ui::VisualEffectView> m_blurView;
    std::optional<NotificationCenter::Token> m_orientationObserver;
    std::optional<NotificationCenter::Token> m_terminationObserver;
    // One alert at a time, as on the capture screen: a full disk during the camera's own alert waits for it.
    const std::shared_ptr<AlertQueue> m_alerts = std::make_shared<AlertQueue>();
};
