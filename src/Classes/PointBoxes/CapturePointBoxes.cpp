/*
 * Drives the capture screen's manual exposure, focus and white-balance controls. Three tap
 * recognizers on the screen view either meter at the tap, lock there, or bring out the movable
 * boxes, each after the host's manual panel has had its chance to take the tap. The boxes report
 * back through the delegate methods, which move the camera's points of interest, switch its modes
 * and save the box positions in the user defaults. Every camera change goes through configure,
 * which takes the device's configuration lock first and skips the change when it cannot. Objects
 * are made only through create, because the recognizers, boxes and buttons all hold weak
 * references to it.
 */
#include "src/Classes/PointBoxes/CapturePointBoxes.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/views/BasicAnimation.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Keys.h"

#include <algorithm>
#include <cmath>

namespace {

// Side of a box on a pad; phones derive theirs from phoneBoxBase and the screen scale in boxSize.
constexpr double padBoxSize = 150;
constexpr float phoneBoxBase = 75;
constexpr double blinkRepeatCount = 4294967296.0;
constexpr double wbButtonSide = 44;
// Wide enough for the lock and close buttons side by side, each wbButtonSide square.
const Rect wbViewFrame{20, 90, 2 * wbButtonSide, wbButtonSide};
constexpr const char* wbLockedPicture = "028-wb-locked.png";
constexpr const char* wbUnlockedPicture = "028-wb-unlocked.png";

// A box dropped beyond the picture still reports; the camera refuses (raises on) a point outside its frame.
Point insidePicture(Point point) { return {std::clamp(point.x, 0.0, 1.0), std::clamp(point.y, 0.0, 1.0)}; }

}

std::shared_ptr<CapturePointBoxes> CapturePointBoxes::create(ui::View& screenView, ui::View& holder, ui::View& vholder,
                                                             Host host)
{
    // The constructor is private and this is the only way in: weak_from_this is empty until a
    // shared_ptr owns the object, so addRecognizers (and later buildHiddenBoxes) can only run
    // after this line.
    auto boxes =
        std::shared_ptr<CapturePointBoxes>(new CapturePointBoxes(screenView, holder, vholder, std::move(host)));
    boxes->addRecognizers();
    return boxes;
}

CapturePointBoxes::CapturePointBoxes(ui::View& screenView, ui::View& holder, ui::View& vholder, Host host)
    : m_screenView(screenView), m_holder(holder), m_vholder(vholder), m_host(std::move(host))
{
}

double CapturePointBoxes::boxSize()
{
    if (ui::Device::current().isPad())
        return padBoxSize;
    // Scale is floored at 2, so a 1x screen gets the same size as a 2x one: scale 1 or 2 gives
    // floor(75·2·0.5) = 75, scale 3 gives floor(112.5) = 112.
    const float scale = std::max(float(ui::Screen::main().scale()), 2.0f);
    return std::floor(phoneBoxBase * scale * 0.5f);
}

// Placing --------------------------------------------------------------------------------------------------

void CapturePointBoxes::buildHiddenBoxes()
{
    const double size = boxSize();
    // All three boxes start stacked on one frame; placeBox moves each to the tapped point before
    // it is shown.
    const Rect frame{250, 250, size, size};
    m_btnExposure = qxMovingButton::create(frame, qxMovingButton::exposure);
    m_btnFocus = qxMovingButton::create(frame, qxMovingButton::focus);
    m_btnWb = qxMovingButton::create(frame, qxMovingButton::whiteBalance);
    for (const auto& box : {m_btnExposure, m_btnFocus, m_btnWb}) {
        // Weak, so a box does not keep this object alive through its delegate.
        box->setDelegate(weak_from_this());
        box->setHidden(true);
        m_holder.addSubview(box);
    }
    buildWBView();
}

void CapturePointBoxes::buildWBView()
{
    m_wbView = std::make_shared<ui::View>(wbViewFrame);
    m_wbView->setAccessibilityIdentifier("wbView");
    m_wbView->setHidden(true);
    std::weak_ptr<CapturePointBoxes> weak = weak_from_this();
    auto lock = ui::Button::create(ui::ButtonType::Custom, {0, 0, wbButtonSide, wbButtonSide});
    // The tag is how wbChange finds this button again to swap its picture.
    lock->setTag(wbLockButtonTag);
    lock->setAccessibilityIdentifier("wbLockButton");
    lock->setImage(ui::imageNamed(wbUnlockedPicture), ui::ControlState::Normal);
    // Weak capture: the button's action must not keep the boxes alive, and does nothing once they
    // are gone.
    lock->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto boxes = weak.lock())
            boxes->wbChange();
    });
    auto close = ui::Button::create(ui::ButtonType::Custom, {wbButtonSide, 0, wbButtonSide, wbButtonSide});
    close->setAccessibilityIdentifier("wbCloseButton");
    close->setImage(ui::imageNamed("314-close-window.png"), ui::ControlState::Normal);
    close->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control& sender) {
        if (auto boxes = weak.lock())
            boxes->wbClosed(sender);
    });
    m_wbView->addSubview(lock);
    m_wbView->addSubview(close);
    m_holder.addSubview(m_wbView);
}

void CapturePointBoxes::wbChange()
{
    // m_wb holds only 0 (automatic) or 1 (locked); each press flips it, and the picture follows
    // even when the camera cannot take the mode.
    m_wb = m_wb == 0 ? 1 : 0;
    const bool locked = m_wb == 1;
    if (ui::View* button = m_wbView ? m_wbView->viewWithTag(wbLockButtonTag) : nullptr)
        if (auto* lock = dynamic_cast<ui::Button*>(button))
            lock->setImage(ui::imageNamed(locked ? wbLockedPicture : wbUnlockedPicture), ui::ControlState::Normal);
    const av::WhiteBalanceMode mode =
        locked ? av::WhiteBalanceMode::Locked : av::WhiteBalanceMode::ContinuousAutoWhiteBalance;
    auto device = m_host.currentCaptureDevice();
    // An unsupported mode is skipped quietly; the configure call's own lock failure is only
    // logged.
    if (device && device->isWhiteBalanceModeSupported(mode))
        configure("white balance", [&](av::CaptureDevice& camera) { camera.setWhiteBalanceMode(mode); });
}

void CapturePointBoxes::wbClosed(ui::View&) { wbClosed(); }

void CapturePointBoxes::addExposureBox(Point point)
{
    auto device = m_host.currentCaptureDevice();
    // A box is offered only when the camera can both lock and follow automatically, since the box
    // toggles between exactly those two modes.
    if (!device || !device->isExposureModeSupported(av::ExposureMode::Locked)
        || !device->isExposureModeSupported(av::ExposureMode::ContinuousAutoExposure))
        return;
    placeBox(m_btnExposure, qxMovingButton::exposure, point, m_exposureBoxOn);
}

void CapturePointBoxes::addFocusBox(Point point)
{
    auto device = m_host.currentCaptureDevice();
    if (!device || !device->isFocusModeSupported(av::FocusMode::Locked)
        || !device->isFocusModeSupported(av::FocusMode::ContinuousAutoFocus))
        return;
    placeBox(m_btnFocus, qxMovingButton::focus, point, m_focusBoxOn);
}

void CapturePointBoxes::addWBBoxAtPoint(Point point)
{
    auto device = m_host.currentCaptureDevice();
    if (!device || !device->isWhiteBalanceModeSupported(av::WhiteBalanceMode::Locked)
        || !device->isWhiteBalanceModeSupported(av::WhiteBalanceMode::ContinuousAutoWhiteBalance))
        return;
    // The white-balance box comes with its lock/close view, raised above the boxes so its buttons
    // stay tappable.
    placeBox(m_btnWb, qxMovingButton::whiteBalance, point, m_wbOn);
    if (m_wbView) {
        m_wbView->setHidden(false);
        m_holder.bringSubviewToFront(*m_wbView);
    }
}

void CapturePointBoxes::placeBox(std::shared_ptr<qxMovingButton>& box, uint32_t type, Point point, bool& flag)
{
    const double size = boxSize();
    // Centres the box on the point: with size 112 and a tap at (200, 300) the frame starts at
    // (144, 244).
    const Rect frame{std::floor(float(point.x - size / 2)), std::floor(float(point.y - size / 2)), size, size};
    // A box dropped by removeBoxes or a close is null and is made afresh; one still held is reused
    // and moved.
    if (box) {
        box->setFrame(frame);
        // The reused box forgets its last drag so it does not resume from the old spot.
        box->forgetLastTouch();
        box->setHidden(false);
    } else {
        box = qxMovingButton::create(frame, type);
    }
    box->setTransform(m_host.boxTurn());
    box->setDelegate(weak_from_this());
    // After a double tap or a locked focus report, new exposure and focus boxes start locked;
    // white balance keeps its own state in m_wb.
    if (type != qxMovingButton::whiteBalance && m_lockedFE)
        box->lockControl();
    // The box keeps the camera's point of interest for where it sits, not the screen point.
    box->setRelativePos(m_host.pointOfInterest(point));
    m_holder.addSubview(box);
    // Sets the caller's on-flag, which anyBoxOut reads to stop single taps from metering while a
    // box is out.
    flag = true;
}

void CapturePointBoxes::removeBoxes()
{
    for (auto* box : {&m_btnExposure, &m_btnWb, &m_btnFocus}) {
        if (*box)
            (*box)->removeFromSuperview();
        // Dropping the pointer, not only hiding it, makes the next placeBox build a new box.
        box->reset();
    }
    m_exposureBoxOn = m_focusBoxOn = m_wbOn = false;
    if (m_wbView)
        m_wbView->setHidden(true);
}

// Reports ----------------------------------------------------------------------------------------------------

void CapturePointBoxes::storePoint(const char* xKey, const char* yKey, Point point)
{
    // The screen point, not the camera's, is stored, cut to whole points; a failed save is logged
    // and otherwise ignored.
    defaults().setInteger(int64_t(point.x), xKey);
    defaults().setInteger(int64_t(point.y), yKey);
    if (Result<void> saved = defaults().synchronize(); !saved)
        zlog::error("box position not saved: ", saved.error().message);
}

void CapturePointBoxes::exposureUpdated(Point point, bool locked)
{
    const Point interest = m_host.pointOfInterest(point);
    if (m_btnExposure)
        m_btnExposure->setRelativePos(interest);
    // Saving on every report keeps the stored position matching the box's last drag.
    storePoint(keys::manualControlsExposureX, keys::manualControlsExposureY, point);
    updateExposure(interest, locked ? av::ExposureMode::Locked : av::ExposureMode::ContinuousAutoExposure);
}

void CapturePointBoxes::focusUpdated(Point point, bool locked)
{
    const Point interest = m_host.pointOfInterest(point);
    if (m_btnFocus)
        m_btnFocus->setRelativePos(interest);
    storePoint(keys::manualControlsFocusX, keys::manualControlsFocusY, point);
    // Only the focus report records the lock; placeBox and the lockedFE accessor read it.
    m_lockedFE = locked;
    updateFocus(interest, locked ? av::FocusMode::Locked : av::FocusMode::ContinuousAutoFocus);
}

void CapturePointBoxes::wbUpdated(Point point, bool locked)
{
    if (m_btnWb)
        m_btnWb->setRelativePos(m_host.pointOfInterest(point));
    // Keeps m_wb in step with the box, so the next wbChange flips from the box's state.
    m_wb = locked ? 1 : 0;
    const av::WhiteBalanceMode mode =
        locked ? av::WhiteBalanceMode::Locked : av::WhiteBalanceMode::ContinuousAutoWhiteBalance;
    auto device = m_host.currentCaptureDevice();
    if (device && device->isWhiteBalanceModeSupported(mode))
        configure("white balance", [&](av::CaptureDevice& camera) { camera.setWhiteBalanceMode(mode); });
    storePoint(keys::manualControlsWbX, keys::manualControlsWbY, point);
}

void CapturePointBoxes::exposureClosed()
{
    if (m_btnExposure)
        m_btnExposure->setHidden(true);
    // Drops the box as well as hiding it; placing it again builds a new one.
    m_btnExposure.reset();
    m_exposureBoxOn = false;
}

void CapturePointBoxes::focusClosed()
{
    // With no focus box nothing changes, its on-flag included.
    if (!m_btnFocus)
        return;
    m_btnFocus->setHidden(true);
    m_btnFocus.reset();
    m_focusBoxOn = false;
}

void CapturePointBoxes::wbClosed()
{
    if (m_btnWb)
        m_btnWb->setHidden(true);
    m_btnWb.reset();
    m_wbOn = false;
    // Closing the white-balance box also puts its lock/close view away.
    if (m_wbView)
        m_wbView->setHidden(true);
}

// Taps -------------------------------------------------------------------------------------------------------

void CapturePointBoxes::addRecognizers()
{
    std::weak_ptr<CapturePointBoxes> weak = weak_from_this();
    // Each recognizer captures only the weak pointer and a member pointer, so the screen view
    // holding the recognizers does not keep this object alive.
    auto make = [&](int taps, void (CapturePointBoxes::*handler)(ui::GestureRecognizer&)) {
        auto recognizer = std::make_shared<ui::TapGestureRecognizer>([weak, handler](ui::GestureRecognizer& tap) {
            if (auto self = weak.lock())
                (self.get()->*handler)(tap);
        });
        recognizer->setNumberOfTapsRequired(taps);
        recognizer->setNumberOfTouchesRequired(1);
        recognizer->setDelegate(weak);
        m_screenView.addGestureRecognizer(recognizer);
        return recognizer;
    };
    m_tap = make(1, &CapturePointBoxes::handleTapFrom);
    m_doubleTap = make(2, &CapturePointBoxes::handleDoubleTap);
    m_tripleTap = make(3, &CapturePointBoxes::handleTripleTap);
    // The single tap waits for the double to fail and the double for the triple, so a triple tap
    // runs only handleTripleTap, at the cost of a short delay before a single tap acts.
    m_tap->requireGestureRecognizerToFail(m_doubleTap);
    m_doubleTap->requireGestureRecognizerToFail(m_tripleTap);
}

bool CapturePointBoxes::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer&, const ui::Touch& touch)
{
    // A touch on a button, or on anything inside one, goes to the button, never to the preview
    // taps.
    for (ui::View* view = touch.view(); view; view = view->superview())
        if (dynamic_cast<ui::Button*>(view))
            return false;
    const Point location = touch.locationInView(&m_vholder);
    // A strip topRestrictedHeight points tall across the whole screen width, measured in vholder,
    // never takes taps.
    const Rect top{0, 0, ui::Screen::main().bounds().width(), topRestrictedHeight};
    return !top.contains(location);
}

bool CapturePointBoxes::panelTakesTap(Point location)
{
    ui::View* panel = m_host.panel();
    // A locked panel swallows every tap: focus and exposure are locked where they are and the
    // panel is hidden.
    if (m_host.panelLocked()) {
        lockFocusExposure();
        if (panel)
            panel->setHidden(true);
        return true;
    }
    // An open panel also consumes the tap; one outside its frame closes it, one inside leaves it
    // open.
    if (panel && !panel->isHidden()) {
        if (!panel->frame().contains(location))
            panel->setHidden(true);
        return true;
    }
    return false;
}

void CapturePointBoxes::handleTapFrom(ui::GestureRecognizer& recognizer)
{
    const Point location = recognizer.locationInView(&m_screenView);
    const double y = location.y;
    // The single tap acts only in a band: below the manual button, at least 70 points below the
    // preview's top and more than 50 above the shutter; with the preview at y 100 and the shutter
    // at 700 that is y 170 to 650, further narrowed by the manual button's bottom.
    if (y < m_host.manualControlButtonFrame().maxY() || y < m_host.previewFrame().y() + singleTapPreviewMargin
        || y > m_host.captureButtonFrame().y() - singleTapShutterMargin)
        return;
    // Until the panel exists the taps have no state to act on.
    if (!m_host.panel())
        return;
    if (panelTakesTap(location))
        return;
    // Runs before the box check, so with a box out a tap still takes the manual state back to
    // unlocked and automatic.
    m_host.updateManualButtonStateForlockFocusExposureWithLock(false);
    // While any box is out, the boxes set the points; the tap does no metering of its own.
    if (anyBoxOut())
        return;
    showCrosshair(location);
    const Point interest = m_host.pointOfInterest(location);
    updateExposure(interest, av::ExposureMode::ContinuousAutoExposure);
    updateFocus(interest, av::FocusMode::ContinuousAutoFocus);
}

void CapturePointBoxes::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    const Point location = recognizer.locationInView(&m_screenView);
    const Rect preview = m_host.previewFrame();
    // Double and triple taps are bounded by the preview itself, without the single tap's margins.
    if (location.y < m_host.manualControlButtonFrame().maxY() || location.y < preview.y()
        || location.y > preview.maxY())
        return;
    if (!m_host.panel())
        return;
    if (panelTakesTap(location))
        return;
    const Point interest = m_host.pointOfInterest(location);
    updateExposure(interest, av::ExposureMode::Locked);
    updateFocus(interest, av::FocusMode::Locked);
    m_host.updateManualButtonStateForlockFocusExposureWithLock(true);
    // Remembered so boxes brought out later start locked (see placeBox).
    m_lockedFE = true;
}

void CapturePointBoxes::handleTripleTap(ui::GestureRecognizer& recognizer)
{
    const Point location = recognizer.locationInView(&m_screenView);
    const Rect preview = m_host.previewFrame();
    if (location.y < m_host.manualControlButtonFrame().maxY() || location.y < preview.y()
        || location.y > preview.maxY())
        return;
    if (!m_host.panel())
        return;
    if (panelTakesTap(location))
        return;
    m_host.updateManualButtonStateForlockFocusExposureWithLock(false);
    // Each box appears only if the camera supports both its modes, so a triple tap may bring out
    // fewer than three.
    addExposureBox(location);
    addFocusBox(location);
    addWBBoxAtPoint(location);
}

void CapturePointBoxes::showCrosshair(Point location)
{
    // Only one crosshair at a time; a new tap removes the previous one.
    if (m_crosshair)
        m_crosshair->removeFromSuperview();
    m_crosshair = std::make_shared<ui::ImageView>(ui::imageNamed("293-one-tap-focus-exposure.png"));
    m_crosshair->setAccessibilityIdentifier("crosshair");
    m_crosshair->setCenter(location);
    m_screenView.addSubview(m_crosshair);
    // Fades from fully visible to clear in crosshairBlinkDuration and back, repeating until the
    // view is removed.
    ui::BasicAnimation blink = ui::BasicAnimation::make("opacity", 1, 0, crosshairBlinkDuration);
    blink.timing = ui::TimingFunction::Linear;
    blink.autoreverses = true;
    blink.repeatCount = blinkRepeatCount;
    m_crosshair->layer().addAnimation(blink, "blink");
    std::weak_ptr<ui::ImageView> weak = m_crosshair;
    // Removal after crosshairDuration holds only a weak pointer, so the pending call does not keep
    // the crosshair alive.
    dispatch::mainQueue().after(crosshairDuration, [weak] {
        if (auto crosshair = weak.lock())
            crosshair->removeFromSuperview();
    });
}

// Device helpers ---------------------------------------------------------------------------------------------

template<typename Change>
void CapturePointBoxes::configure(const char* what, Change&& change, std::shared_ptr<av::CaptureDevice> device)
{
    // With no device given, the camera in use at the moment of the call is used.
    if (!device)
        device = m_host.currentCaptureDevice();
    if (!device)
        return;
    // configuration stays in scope until change returns, so every change runs under the obtained
    // lock; when it cannot be had the change is skipped with a warning.
    auto configuration = av::DeviceConfiguration::lock(*device);
    if (!configuration) {
        zlog::warning("Camera not configured (", what, "): ", configuration.error().message);
        return;
    }
    change(*device);
}

void CapturePointBoxes::updateExposure(Point pointOfInterest, av::ExposureMode mode)
{
    auto device = m_host.currentCaptureDevice();
    // Support is checked before locking, so an unsupported mode or point leaves the camera
    // untouched.
    if (!device || !device->isExposurePointOfInterestSupported() || !device->isExposureModeSupported(mode))
        return;
    configure("exposure point", [&](av::CaptureDevice& camera) {
        // insidePicture clamps each coordinate to 0…1: a drop at (1.2, -0.1) becomes (1, 0).
        camera.setExposurePointOfInterest(insidePicture(pointOfInterest));
        camera.setExposureMode(mode);
    });
}

void CapturePointBoxes::updateFocus(Point pointOfInterest, av::FocusMode mode)
{
    auto device = m_host.currentCaptureDevice();
    if (!device || !device->isFocusPointOfInterestSupported() || !device->isFocusModeSupported(mode))
        return;
    configure("focus point", [&](av::CaptureDevice& camera) {
        camera.setFocusPointOfInterest(insidePicture(pointOfInterest));
        camera.setFocusMode(mode);
    });
}

void CapturePointBoxes::lockFocusExposure()
{
    auto device = m_host.currentCaptureDevice();
    if (!device)
        return;
    // Each lock is configured separately, so a camera that locks only one of the two still gets
    // that one.
    if (device->isExposureModeSupported(av::ExposureMode::Locked))
        configure("exposure lock", [](av::CaptureDevice& camera) { camera.setExposureMode(av::ExposureMode::Locked); });
    if (device->isFocusModeSupported(av::FocusMode::Locked))
        configure("focus lock", [](av::CaptureDevice& camera) { camera.setFocusMode(av::FocusMode::Locked); });
}

void CapturePointBoxes::setFocusMode(av::FocusMode mode)
{
    auto device = m_host.currentCaptureDevice();
    if (!device || !device->isFocusModeSupported(mode))
        return;
    configure("focus mode", [mode](av::CaptureDevice& camera) { camera.setFocusMode(mode); });
}

void CapturePointBoxes::setExposureModeWithPointOfInterest(Point pointOfInterest)
{
    // Support is checked inside the lock here, so with no camera nothing happens, and either step
    // may be skipped alone.
    configure("exposure point", [&](av::CaptureDevice& camera) {
        if (camera.isExposurePointOfInterestSupported())
            camera.setExposurePointOfInterest(insidePicture(pointOfInterest));
        if (camera.isExposureModeSupported(av::ExposureMode::ContinuousAutoExposure))
            camera.setExposureMode(av::ExposureMode::ContinuousAutoExposure);
    });
}

void CapturePointBoxes::resetToAuto(std::shared_ptr<av::CaptureDevice> camera)
{
    // One lock covers all three modes; each is set only where the given camera, or the one in use,
    // supports it.
    configure(
        "automatic modes",
        [](av::CaptureDevice& camera) {
            if (camera.isFocusModeSupported(av::FocusMode::ContinuousAutoFocus))
                camera.setFocusMode(av::FocusMode::ContinuousAutoFocus);
            if (camera.isExposureModeSupported(av::ExposureMode::ContinuousAutoExposure))
                camera.setExposureMode(av::ExposureMode::ContinuousAutoExposure);
            if (camera.isWhiteBalanceModeSupported(av::WhiteBalanceMode::ContinuousAutoWhiteBalance))
                camera.setWhiteBalanceMode(av::WhiteBalanceMode::ContinuousAutoWhiteBalance);
        },
        std::move(camera));
}
