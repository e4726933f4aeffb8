#pragma once
#include "platform/av/capture/CaptureTypes.h"
#include "platform/foundation/Geometry.h"
#include "platform/ui/events/GestureRecognizer.h"
#include "src/Classes/PointBoxes/qxMovingButton.h"

#include <functional>
#include <memory>

namespace av {
class CaptureDevice;
}
namespace ui {
class ImageView;
class TapGestureRecognizer;
class View;
}

// The capture screen's point boxes and preview taps: placing the exposure, focus and white-balance boxes,
// turning their reports into the camera's points of interest and modes (and the stored box positions), and
// the single (focus and expose here, with a blinking crosshair), double (lock focus and exposure here) and
// triple (bring out the boxes) taps, which the manual panel, when there is one, answers first. Main thread.
class CapturePointBoxes : public qxMovingButtonDelegate,
                          public ui::GestureRecognizerDelegate,
                          public std::enable_shared_from_this<CapturePointBoxes> {
public:
    struct Host {
        std::function<std::shared_ptr<av::CaptureDevice>()> currentCaptureDevice;
        std::function<Point(Point)> pointOfInterest;   // a point of the screen's view
        // YES: manual state 2 (locked); NO: state 0 with focus, exposure and white balance automatic again.
        std::function<void(bool)> updateManualButtonStateForlockFocusExposureWithLock;
        // The manual panel when it has been made, and its tap lock.
        std::function<ui::View*()> panel;
        std::function<bool()> panelLocked;
        // The frames the single tap is bounded by, in the screen's view.
        std::function<Rect()> manualControlButtonFrame;
        std::function<Rect()> previewFrame;
        std::function<Rect()> captureButtonFrame;
        // The turn of the boxes for the way the phone is held, which every box takes as it is placed.
        std::function<AffineTransform()> boxTurn;
    };

    static constexpr double topRestrictedHeight = 80;
    static constexpr double singleTapPreviewMargin = 70;
    static constexpr double singleTapShutterMargin = 50;
    static constexpr double crosshairBlinkDuration = 0.5;
    static constexpr double crosshairDuration = 0.8;

    // `screenView` takes the taps and the crosshair; `holder` takes the boxes; `vholder` is where the top
    // strip's taps are ignored.
    static std::shared_ptr<CapturePointBoxes> create(ui::View& screenView, ui::View& holder, ui::View& vholder,
                                                     Host host);

    // 150 on iPad, else floor(75 · max(scale, 2) / 2).
    static double boxSize();

    // The three boxes at (250, 250), hidden, before the user brings any out.
    void buildHiddenBoxes();
    void addExposureBox(Point point);
    void addFocusBox(Point point);
    void addWBBoxAtPoint(Point point);
    // The application leaves the foreground: the three boxes leave the screen and are dropped (becoming active
    // again places them anew, or not).
    void removeBoxes();

    // qxMovingButtonDelegate
    void exposureUpdated(Point point, bool locked) override;
    void focusUpdated(Point point, bool locked) override;
    void wbUpdated(Point point, bool locked) override;
    void exposureClosed() override;
    void focusClosed() override;
    void wbClosed() override;

    // The white-balance view shown with the white-balance box: its lock button (tag 3000) toggles `wb`, its
    // picture and the camera's white balance (locked, or continuous automatic); its close button puts the box
    // and the view away.
    static constexpr int wbLockButtonTag = 3000;
    void wbChange();
    void wbClosed(ui::View& sender);
    const std::shared_ptr<ui::View>& wbView() const { return m_wbView; }

    void handleTapFrom(ui::GestureRecognizer& recognizer);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void handleTripleTap(ui::GestureRecognizer& recognizer);
    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;

    // The device helpers; each change happens under a configuration lock that was obtained, or not at all.
    void updateExposure(Point pointOfInterest, av::ExposureMode mode);
    void updateFocus(Point pointOfInterest, av::FocusMode mode);
    void lockFocusExposure();
    void setFocusMode(av::FocusMode mode);
    // Exposure metered at the point again, following the scene (continuous automatic exposure).
    void setExposureModeWithPointOfInterest(Point pointOfInterest);
    // Focus, exposure and white balance back to continuous automatic, on the camera in use unless another is given.
    void resetToAuto(std::shared_ptr<av::CaptureDevice> camera = nullptr);

    bool lockedFE() const { return m_lockedFE; }
    void setLockedFE(bool locked) { m_lockedFE = locked; }
    int64_t wb() const { return m_wb; }
    bool anyBoxOut() const { return m_exposureBoxOn || m_focusBoxOn || m_wbOn; }
    const std::shared_ptr<qxMovingButton>& btnExposure() const { return m_btnExposure; }
    const std::shared_ptr<qxMovingButton>& btnFocus() const { return m_btnFocus; }
    const std::shared_ptr<qxMovingButton>& btnWb() const { return m_btnWb; }
    const std::shared_ptr<ui::ImageView>& crosshair() const { return m_crosshair; }
    ui::TapGestureRecognizer& tapRecognizer() const { return *m_tap; }

private:
    CapturePointBoxes(ui::View& screenView, ui::View& holder, ui::View& vholder, Host host);
    void addRecognizers();
    void placeBox(std::shared_ptr<qxMovingButton>& box, uint32_t type, Point point, bool& flag);
    void buildWBView();
    void storePoint(const char* xKey, const char* yKey, Point point);
    // The panel's answer to a tap: YES when it took it.
    bool panelTakesTap(Point location);
    void showCrosshair(Point location);
    // On the camera in use unless another is given.
    template<typename Change>
    void configure(const char* what, Change&& change, std::shared_ptr<av::CaptureDevice> device = nullptr);

    ui::View& m_screenView;
    ui::View& m_holder;
    ui::View& m_vholder;
    Host m_host;
    std::shared_ptr<qxMovingButton> m_btnExposure, m_btnFocus, m_btnWb;
    bool m_exposureBoxOn = false, m_focusBoxOn = false, m_wbOn = false;
    bool m_lockedFE = false;
    int64_t m_wb = 0;
    std::shared_ptr<ui::TapGestureRecognizer> m_tap, m_doubleTap, m_tripleTap;
    std::shared_ptr<ui::ImageView> m_crosshair;
    std::shared_ptr<ui::View> m_wbView;
};
