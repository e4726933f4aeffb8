#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "src/Classes/Capture/Session/TorchState.h"

class CaptureControls;
namespace ui {
class View;
class VisualEffectView;
}
class CaptureSessionManager;

// Which camera the capture screen uses: the back/front switch behind a blurred flip, deferred while a photo
// is in flight and stopping a torch-lit run around it, the lower RAW resolution the front camera needs, and
// the lens button that zooms the wide-angle camera to 2x or steps to the next camera of the position.
// Main thread; the session restarts on the high-priority global queue.
class CameraSwitch : public std::enable_shared_from_this<CameraSwitch> {
public:
    // What the switch asks of the rest of the screen.
    struct Host {
        std::function<bool()> takingPhoto;
        std::function<bool()> runActive;
        std::function<void()> stopRun;
        std::function<bool()> canStartCapture;
        std::function<void()> startCapturingPhotos;
        std::function<void()> fastLoop;
        std::function<void(bool)> switchTorch;
        std::function<void()> showManualControls;
        std::function<void()> hideManualControls;
        std::function<void()> setupCameraOrientation;
        // The flip of the screen's view; `changes` is the flip's animation block.
        std::function<void(std::function<void()> changes)> flipTransition;
        std::function<void(const char* title, const char* message)> showOKAlert;
        std::function<bool()> teleOrUltrawideLensPresent;
        // The session runs again after the flip.
        std::function<void()> sessionRestarted;
    };

    // A run with this stored torch state is stopped for the switch and started again after it.
    static constexpr int64_t flashStateStoppingRun = int64_t(TorchState::TurboAutomatic);
    static constexpr double runningSwitchDelay = 0.15;
    static constexpr double flipDuration = 0.5;
    static constexpr double stageDelay = 0.3;
    static constexpr double blurDuration = 0.3;

    static std::shared_ptr<CameraSwitch> create(CaptureSessionManager& session, CaptureControls& controls, Host host);

    // The switch button's request; dropped while a switch runs, kept for the next shot while one is taken.
    void camSwitchPost();
    void performCamSwitchMain();
    void performCamSwitchContinue();
    void teleWideButtonPressed();

    // The blur over the preview during changes, made on first use and laid over `preview`'s frame each time.
    void setupBlurEffectView(ui::View& root, const ui::View& preview);
    void applyBlurEffect(bool on);
    const std::shared_ptr<ui::VisualEffectView>& blurEffectView() const { return m_blurEffectView; }

    bool switchingCam() const { return m_switchingCam; }
    bool switchingCamFlag() const { return m_switchingCamFlag; }
    // The switch under way stopped the run, to start it again on the other camera.
    bool forceSessionStop() const { return m_forceSessionStop; }
    bool needToSwitchRawToFullAfterCamSwitch() const { return m_needToSwitchRawToFull; }

private:
    CameraSwitch(CaptureSessionManager& session, CaptureControls& controls, Host host);
    void secondStage();
    // In RAW mode the front camera takes 12 MP photos; the user's resolution setting stays as it is.
    void adjustRawResolutionForCamera(bool front);
    void stepToNextCamera();

    CaptureSessionManager& m_session;
    CaptureControls& m_controls;
    Host m_host;
    bool m_switchingCam = false;
    bool m_switchingCamFlag = false;
    bool m_forceSessionStop = false;
    bool m_needToSwitchRawToFull = false;
    bool m_lensStepPending = false;   // from a lens press to the end of its step's blur
    std::shared_ptr<ui::VisualEffectView> m_blurEffectView;
};
