#pragma once
#include "src/Classes/PointBoxes/CapturePointBoxes.h"
#include "src/ManualControlsView.h"

#include <functional>
#include <memory>
#include <utility>

class CaptureControls;

// The capture screen's manual controls: the manual-control button with its three states (automatic, values
// set by hand, focus and exposure locked), the panel it opens, the return to automatic modes, and bringing the
// point boxes out at their stored places or taking them in. Main thread.
class CaptureManualControls : public ManualControlsViewDelegate,
                              public std::enable_shared_from_this<CaptureManualControls> {
public:
    static constexpr double panelLift = 10;
    static constexpr double panelCreationDelay = 2.0;
    // Kept between the panel and the screen's edges and controls where it has to give way to them.
    static constexpr double panelMargin = 5;

    // `root` is the screen's view, which holds the panel.
    CaptureManualControls(ui::View& root, CaptureControls& controls, std::shared_ptr<CapturePointBoxes> boxes,
                          std::function<std::shared_ptr<av::CaptureDevice>()> currentCaptureDevice);

    // The screen's own More button beside the controls' buttons (from its interface file): the panel leaves it in
    // reach as it does the shutter and the library button.
    void setMoreButton(std::shared_ptr<ui::View> moreButton) { m_moreButton = std::move(moreButton); }
    // The panel made hidden a while after the button, unless the button made it first.
    void schedulePanelCreation();
    void manualControlButtonPressed();
    void updateManualButtonStateForlockFocusExposureWithLock(bool lock);
    void resetManualCameraControlstoAuto();
    void showManualControls();
    void hideManualControls();
    // The session shoots with another camera. What was set by hand, or locked, was the camera's `left`: it goes
    // back to its automatic modes, and the button says automatic, as the camera taken up shoots. An open panel
    // reads the camera in use and drives it from then on.
    void cameraChanged(const std::shared_ptr<av::CaptureDevice>& left);
    // Puts the panel in the middle of the screen (`lifted`: 10 points higher), narrower and lower where the screen
    // leaves too little room between the buttons along its top and the shutter, the library and More at its bottom,
    // so that those stay in reach and every title shows whole.
    void placePanel(bool lifted = false);

    // ManualControlsViewDelegate
    void manualContrlDidUpdateValues(ManualControlsView& panel) override;
    void manualContrlDidLock(ManualControlsView& panel) override;

    ManualControlsView* panel() const { return m_panel.get(); }
    CapturePointBoxes& boxes() const { return *m_boxes; }

private:
    void makePanel(bool centredHigher);
    // The room the screen's controls leave for the panel, top to bottom; the whole screen before they are laid out.
    std::pair<double, double> roomBetweenControls() const;
    void setButtonSymbol(const char* symbol, double padSize, double phoneSize);

    ui::View& m_root;
    CaptureControls& m_controls;
    std::shared_ptr<CapturePointBoxes> m_boxes;
    std::function<std::shared_ptr<av::CaptureDevice>()> m_currentCaptureDevice;
    std::shared_ptr<ManualControlsView> m_panel;
    std::shared_ptr<ui::View> m_moreButton;
};
