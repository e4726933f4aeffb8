#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/graphics/Image.h"
#include "src/Classes/Capture/Session/TorchState.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace av {
class CaptureDevice;
}

namespace ui {
class ActivityIndicatorView;
class Button;
class GestureRecognizer;
class Label;
class LayoutConstraint;
class View;
}

// The capture screen's controls, made in code when its view loads: the shutter with its inner disc and long
// press, the torch, switch-camera, manual-control and lens buttons along the top, the settings button, the
// library button with the newest photo's thumbnail and the count badge; the activity indicator that covers long
// operations; hiding the controls while another screen covers the capture screen. Main thread only (the
// screen moves indicator calls made on other queues there).
class CaptureControls {
public:
    // What the controls trigger, each on touch up inside (the shutter's long press too).
    struct Actions {
        std::function<void()> torchButtonTapped;
        std::function<void()> camSwitch;
        std::function<void()> manualControlButtonPressed;
        std::function<void()> teleWideButtonPressed;
        std::function<void()> showMoreView;
        std::function<void()> reviewPhotos;
        std::function<void()> stop;
    };

    // The disc inside the shutter.
    static constexpr int shutterDiscTag = 100;
    static constexpr double animationDuration = 0.3;
    static constexpr double thumbnailAppearDuration = 0.2;
    static constexpr double longPressDuration = 0.2;
    static constexpr float digitalZoomFactor = 2.0f;
    static constexpr float digitalZoomRate = 5.0f;

    explicit CaptureControls(Actions actions);
    // The shooting mode a long press of the shutter follows; the stored setting unless given.
    void setShootingModeSource(std::function<int64_t()> source) { m_shootingMode = std::move(source); }
    // The picture of a recording the library button opens instead of the stored photos (Turbo mode); a null
    // image when there is none, and the newest stored photo shows.
    void setRecordingThumbnailSource(std::function<Image()> source) { m_recordingThumbnail = std::move(source); }

    // Every control, in the screen's order, with the torch button showing state 0.
    void createControls(ui::View& root);
    // Made once and added to the screen's view.
    void createAndAddTorchButton(ui::View& root);
    void createAndAddSwitchCamButton(ui::View& root);
    void createManualControlView(ui::View& root);
    void createAndAddTELEWIDButton(ui::View& root);
    void createAndAddSettingsButton(ui::View& root);
    void createAndAddLibraryButton(ui::View& root);
    void createAndAddCaptureButton(ui::View& root);
    void createBadgeLabel(ui::View& root);
    static void addShadowToButton(ui::Button& button);

    void animateCaptureButtonToRecordingState();
    void animateCaptureButtonToIdleState();
    // Pulses the inner disc of a round button (its subview tagged 100) until the disc goes, under "heartbeat".
    static void startHeartbeatAnimationOnView(ui::View& view);
    void handleLongPress(ui::GestureRecognizer& recognizer);

    // Hides or shows the buttons and the badge (shown only with a count), and the grid when the grid setting is on.
    void toggleTopButtonVisibility(bool hidden, ui::View* gridView);
    // Turns the buttons, the badge and the self-timer's `countDown` (when given) to the way the phone is held.
    void rotateButtonsToAngle(double radians, ui::View* countDown);

    // `vholder` stops taking touches while the indicator turns; the review button hides while it turns and,
    // after, stays hidden while nothing is stored.
    void showActivityIndicator(ui::View& root, ui::View& vholder, ui::View* reviewsButton);
    void hideActivityIndictor(ui::View& vholder, ui::View* reviewsButton, int64_t savedPhotosCount);
    bool isActivityIndicatorAnimating() const;

    // The flash a photo asks for in the torch button's state: automatic, on, or off (the torch alone lights).
    av::FlashMode getFlashMode() const;
    // The torch button's picture for its state.
    void updateTorchButtonImage();
    // The lens button's title for the camera in use.
    void updateLensSwitchButtonTitle(const av::CaptureDevice* camera);
    // The lens button's first step on the wide-angle camera, when its longest optical zoom is 1 or above 2: a
    // digital 2x. Answers whether the press was taken (a camera that cannot be configured is logged and left).
    bool zoomToDigital2x(av::CaptureDevice* camera);
    // Leaves the digital 2x: the zoomed wide-angle camera in use goes back to 1x, so that a "1x" title never
    // shoots at 2x. Answers false for a camera that cannot be configured (logged): it stays at 2x, as its title says.
    bool leaveDigital2x(av::CaptureDevice* camera);
    // The back triple camera's longest switch-over zoom relative to its wide-angle camera; 1 without one.
    static double getMaxOpticalZoom();

    void updateLibraryButtonThumb();
    void updateLibraryButtonWithImage(Image image);
    // The badge and the library button for `count` photos handed to the store.
    void updateBadgeLabel(int64_t count);
    void updateLibraryButtonState(int64_t count);

    // Torch and lens, which the controls own.
    TorchState torchState() const { return m_torchState; }
    void setTorchState(TorchState state) { m_torchState = state; }
    bool isTorchOn() const { return m_torchOn; }
    void setTorchOn(bool on) { m_torchOn = on; }
    // The torch went off because another screen opened; it comes back when the capture screen does.
    bool torchForcedOff() const { return m_torchForcedOff; }
    void setTorchForcedOff(bool forced) { m_torchForcedOff = forced; }
    // The wide-angle camera zoomed to 2 by the lens button.
    bool isInDigital2x() const { return m_inDigital2x; }
    void setInDigital2x(bool zoomed) { m_inDigital2x = zoomed; }
    // 0 automatic, 1 values set in the manual panel, 2 focus and exposure locked.
    uint64_t manualControlState() const { return m_manualControlState; }
    void setManualControlState(uint64_t state) { m_manualControlState = state; }
    bool showsTeleWideButton() const { return m_showsTeleWideButton; }
    void setShowsTeleWideButton(bool shows) { m_showsTeleWideButton = shows; }

    const std::shared_ptr<ui::Button>& torchButton() const { return m_torchButton; }
    const std::shared_ptr<ui::Button>& switchCameraButton() const { return m_switchCameraButton; }
    const std::shared_ptr<ui::Button>& manualControlButton() const { return m_manualControlButton; }
    const std::shared_ptr<ui::Button>& teleWideButton() const { return m_teleWideButton; }
    const std::shared_ptr<ui::Button>& infoButton() const { return m_infoButton; }
    const std::shared_ptr<ui::Button>& libraryButton() const { return m_libraryButton; }
    const std::shared_ptr<ui::Button>& captureButton() const { return m_captureButton; }
    const std::shared_ptr<ui::Label>& badgeLabel() const { return m_badgeLabel; }
    const std::shared_ptr<ui::LayoutConstraint>& badgeWidthConstraint() const { return m_badgeWidthConstraint; }
    const std::shared_ptr<ui::ActivityIndicatorView>& spinner() const { return m_spinner; }
    // The torch, switch-camera, manual-control and lens buttons, in this order.
    std::vector<std::shared_ptr<ui::Button>> topButtons() const;

private:
    void showLibraryButtonLit();
    // The buttons and the badge made so far.
    std::vector<ui::View*> madeControls() const;
    std::shared_ptr<ui::Button> makeSystemButton(ui::View& root, const char* identifier, std::function<void()> action);
    void animateShutterDisc(double cornerRadius, const Rect& frame);

    Actions m_actions;
    std::function<int64_t()> m_shootingMode;
    std::function<Image()> m_recordingThumbnail;
    TorchState m_torchState = TorchState::FlashOff;
    uint64_t m_manualControlState = 0;
    bool m_torchOn = false;
    bool m_torchForcedOff = false;
    bool m_inDigital2x = false;
    bool m_showsTeleWideButton = false;
    std::shared_ptr<ui::Button> m_torchButton;
    std::shared_ptr<ui::Button> m_switchCameraButton;
    std::shared_ptr<ui::Button> m_manualControlButton;
    std::shared_ptr<ui::Button> m_teleWideButton;
    std::shared_ptr<ui::Button> m_infoButton;
    std::shared_ptr<ui::Button> m_libraryButton;
    bool m_libraryButtonPictured = false;   // it shows a photo, or one is growing into it
    std::shared_ptr<ui::Button> m_captureButton;
    std::shared_ptr<ui::Label> m_badgeLabel;
    int64_t m_badgeCount = 0;   // what the badge says; with none it stays hidden
    std::shared_ptr<ui::LayoutConstraint> m_badgeWidthConstraint;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
    // The pictures the library button was given; main thread only. A thumbnail read off the main thread holds it
    // weakly, so that it finds the controls gone, or a newer picture shown, before it shows.
    std::shared_ptr<uint64_t> m_thumbnailsShown = std::make_shared<uint64_t>(0);
};
