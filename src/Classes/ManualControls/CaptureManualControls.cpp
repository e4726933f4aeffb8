/*
 * Drives the capture screen's manual-control button and the panel it opens. The button's state is
 * kept in CaptureControls: 0 automatic, 1 set by hand, 2 locked. Each change here pairs a state
 * with a button symbol. The panel is made once, either hidden by the delayed schedulePanelCreation
 * or shown by the first press, and placed between the screen's top and bottom controls. The shared
 * point boxes handle the return to automatic modes, and they also open the exposure, focus and
 * white-balance boxes at positions stored in the defaults and close them again.
 */
#include "src/Classes/ManualControls/CaptureManualControls.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Keys.h"

#include <algorithm>
#include <vector>

CaptureManualControls::CaptureManualControls(ui::View& root, CaptureControls& controls,
                                             std::shared_ptr<CapturePointBoxes> boxes,
                                             std::function<std::shared_ptr<av::CaptureDevice>()> currentCaptureDevice)
    : m_root(root),
      m_controls(controls),
      m_boxes(std::move(boxes)),
      m_currentCaptureDevice(std::move(currentCaptureDevice))
{
}

void CaptureManualControls::schedulePanelCreation()
{
    std::weak_ptr<CaptureManualControls> weak = weak_from_this();
    // Runs after panelCreationDelay seconds on the main queue; the weak reference lets a destroyed
    // controller skip it, and a panel the button already made is kept.
    dispatch::mainQueue().after(panelCreationDelay, [weak] {
        auto self = weak.lock();
        if (!self || self->m_panel)
            return;
        self->makePanel(false);
        self->m_panel->setHidden(true);
    });
}

void CaptureManualControls::makePanel(bool centredHigher)
{
    // Made at full size, then resized and centred by placePanel; the panel's delegate is a weak
    // reference to this object.
    m_panel = ManualControlsView::create({0, 0, ManualControlsView::width, ManualControlsView::height});
    placePanel(centredHigher);
    m_panel->setDelegate(weak_from_this());
    m_root.addSubview(m_panel);
}

std::pair<double, double> CaptureManualControls::roomBetweenControls() const
{
    const Rect bounds = m_root.bounds();
    auto onRoot = [&](const ui::View& view) { return view.convertRectTo(view.bounds(), &m_root); };
    // Starts from the whole screen and narrows to below the lowest top-row button and above the
    // highest of the shutter, library and More buttons; null buttons are skipped.
    double top = bounds.minY();
    double bottom = bounds.maxY();
    std::vector<ui::View*> topRow = {m_controls.infoButton().get()};
    for (const auto& button : m_controls.topButtons())
        topRow.push_back(button.get());
    for (const ui::View* view : topRow)
        if (view)
            top = std::max(top, onRoot(*view).maxY());
    const std::vector<const ui::View*> bottomRow = {m_controls.captureButton().get(), m_controls.libraryButton().get(),
                                                    m_moreButton.get()};
    for (const ui::View* view : bottomRow)
        if (view)
            bottom = std::min(bottom, onRoot(*view).minY());
    // A gap under the compact height, as when frames overlap before layout, gives the whole screen
    // instead.
    if (bottom - top < ManualControlsView::compactHeight)
        return {bounds.minY(), bounds.maxY()};
    return {top, bottom};
}

void CaptureManualControls::placePanel(bool lifted)
{
    if (!m_panel)
        return;
    const Rect bounds = m_root.bounds();
    const auto [top, bottom] = roomBetweenControls();
    // The room inside both margins: top 100 and bottom 700 give 590. Full height is used when it
    // fits there, compact height otherwise, and the width never exceeds the screen less two
    // margins.
    const double room = bottom - top - 2 * panelMargin;
    const Size size{std::min(ManualControlsView::width, bounds.width() - 2 * panelMargin),
                    room >= ManualControlsView::height ? ManualControlsView::height
                                                       : ManualControlsView::compactHeight};
    Point centre{bounds.midX(), bounds.midY() - (lifted ? panelLift : 0)};
    // When the lifted centre would push an edge past the margins, the panel centres in the room
    // between the controls instead.
    if (centre.y - size.height / 2 < top + panelMargin || centre.y + size.height / 2 > bottom - panelMargin)
        centre.y = (top + bottom) / 2;
    m_panel->setBounds({0, 0, size.width, size.height});
    m_panel->setCenter(centre);
}

void CaptureManualControls::manualControlButtonPressed()
{
    Analytics::shared().logEvent(kEventManualControl);
    // A panel the button makes shows at once; only one that was already there is shown or hidden by the press.
    const bool made = !m_panel;
    if (made)
        makePanel(true);
    // Read before the reset below, which may change the state.
    m_panel->setIsFocusExposureLocked(m_controls.manualControlState() == 2);
    m_panel->setVideoDevice(m_currentCaptureDevice());
    m_panel->refreshDataFromCurrentDevice();
    // A press in state 1 or 2 only returns to automatic: the panel's visibility stays as it was.
    if (m_controls.manualControlState() != 0) {
        m_controls.setManualControlState(0);
        resetManualCameraControlstoAuto();
        setButtonSymbol("plusminus", 36, 18);
        return;
    }
    m_root.bringSubviewToFront(*m_panel);
    if (!made)
        m_panel->setHidden(!m_panel->isHidden());
}

void CaptureManualControls::updateManualButtonStateForlockFocusExposureWithLock(bool lock)
{
    if (lock) {
        m_controls.setManualControlState(2);
        setButtonSymbol("lock", 36, 18);
        return;
    }
    m_controls.setManualControlState(0);
    setButtonSymbol("plusminus", 36, 18);
    resetManualCameraControlstoAuto();
}

void CaptureManualControls::resetManualCameraControlstoAuto() { m_boxes->resetToAuto(); }

// Only a non-null camera that was left is reset, but the lock is cleared in any case.
void CaptureManualControls::cameraChanged(const std::shared_ptr<av::CaptureDevice>& left)
{
    if (m_controls.manualControlState() != 0) {
        if (left)
            m_boxes->resetToAuto(left);
        m_boxes->setLockedFE(false);
        m_controls.setManualControlState(0);
        setButtonSymbol("plusminus", 36, 18);
    }
    if (!m_panel)
        return;
    m_panel->setIsFocusExposureLocked(false);
    m_panel->setVideoDevice(m_currentCaptureDevice());
    // A hidden panel is not refreshed here; the next press refreshes it.
    if (!m_panel->isHidden())
        m_panel->refreshDataFromCurrentDevice();
}

void CaptureManualControls::showManualControls()
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    auto stored = [&](const char* x, const char* y) {
        return Point{double(defaults.integerForKey(x)), double(defaults.integerForKey(y))};
    };
    m_boxes->addExposureBox(stored(keys::manualControlsExposureX, keys::manualControlsExposureY));
    m_boxes->addFocusBox(stored(keys::manualControlsFocusX, keys::manualControlsFocusY));
    m_boxes->addWBBoxAtPoint(stored(keys::manualControlsWbX, keys::manualControlsWbY));
}

void CaptureManualControls::hideManualControls()
{
    m_boxes->wbClosed();
    m_boxes->exposureClosed();
    m_boxes->focusClosed();
}

void CaptureManualControls::manualContrlDidUpdateValues(ManualControlsView&)
{
    m_controls.setManualControlState(1);
    setButtonSymbol("lightspectrum.horizontal", 36, 18);
}

void CaptureManualControls::manualContrlDidLock(ManualControlsView& panel)
{
    if (panel.isManualControlViewLocked()) {
        m_controls.setManualControlState(2);
        setButtonSymbol("lock", 36, 18);
    } else {
        m_controls.setManualControlState(0);
        // Unlocking here sets a 14-point symbol on both idioms, where the other paths use 36 and
        // 18.
        setButtonSymbol("plusminus", 14, 14);
    }
}

void CaptureManualControls::setButtonSymbol(const char* symbol, double padSize, double phoneSize)
{
    // Does nothing when the controls have no manual-control button; the symbol uses padSize on an
    // iPad and phoneSize otherwise.
    if (auto& button = m_controls.manualControlButton())
        button->setImage(
            ui::systemSymbolImage(symbol, ui::Device::current().isPad() ? padSize : phoneSize).asTemplate(),
            ui::ControlState::Normal);
}
