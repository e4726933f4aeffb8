/*
 * Turns the capture screen's torch button into flash and torch settings on the current camera. A
 * tap or a panel choice writes a TorchState into CaptureControls, and the button picture is
 * redrawn from it. updateTorchState then applies that state to the device, logs it and hides the
 * panel. Where the front camera has no usable torch, a white view at full screen brightness lights
 * the face, and taking it down restores the brightness kept in CaptureState.
 * initializeFrontFlashView must run before that view can appear, and buildTorchFlashPanel before
 * the panel can be shown.
 */
#include "src/Classes/Capture/Session/CaptureTorch.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/DeviceConfiguration.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/SymbolImage.h"
#include "platform/ui/drawing/SystemColors.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "platform/ui/views/View.h"
#include "src/Classes/AnalyticsEvents.h"
#include "src/Classes/Capture/CaptureControls.h"
#include "src/Classes/Capture/CaptureState.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Keys.h"

#include <array>

namespace {

constexpr std::array<const char*, 4> torchAnalyticsValues = {"Off", "Auto", "On", "AlwaysOn"};
constexpr double panelButtonWidth = 45;
constexpr double panelTitleSize = 10;
constexpr double panelSymbolSize = 15;
constexpr double torchPanelPressDuration = 0.5;

struct PanelChoice {
    int64_t tag;
    const char* symbol;   // the torch button's own picture for that state
    const char* title;    // the Turbo choices, which have no picture of their own
    const char* identifier;
};

// Left to right on the panel; each tag is the TorchState number the choice writes, and it is also
// set as the button's tag.
constexpr std::array<PanelChoice, 6> panelChoices = {{
    {0, "bolt.slash.fill", nullptr, "torchPanelOff"},
    {1, "bolt.badge.automatic", nullptr, "torchPanelAuto"},
    {2, "bolt.fill", nullptr, "torchPanelOn"},
    {3, "bolt.badge.checkmark", nullptr, "torchPanelTorch"},
    {CaptureTorch::turboTorchOn, nullptr, "Torch", "torchPanelTurboTorch"},
    {CaptureTorch::turboTorchAutomatic, nullptr, "Torch A", "torchPanelTurboAuto"},
}};
}

// Session, controls and state are kept by reference and must outlive this object; only the views
// are owned.
CaptureTorch::CaptureTorch(CaptureSessionManager& session, CaptureControls& controls, CaptureState& state, Views views)
    : m_session(session), m_controls(controls), m_state(state), m_views(std::move(views))
{
}

void CaptureTorch::torchButtonTapped()
{
    // Example: Light (3) becomes (3 + 1) % 4 = 0, flash off. The state is written first because
    // both the picture and updateTorchState read it back from the controls.
    m_controls.setTorchState(nextTorchState(m_controls.torchState()));
    m_controls.updateTorchButtonImage();
    updateTorchState();
}

void CaptureTorch::updateTorchState()
{
    const TorchState state = m_controls.torchState();
    // Turbo numbers (1001, 1002) fail the index check, so choosing them logs no event.
    if (const auto index = size_t(state); index < torchAnalyticsValues.size())
        Analytics::shared().logEvent(kEventFlashChanged, {{kParamTorchState, torchAnalyticsValues[index]}});
    switch (state) {
    case TorchState::FlashOff:
        setupFlashMode(av::FlashMode::Off);
        switchTorch(false);
        break;
    case TorchState::FlashAuto:
        switchTorch(false);
        setupFlashMode(av::FlashMode::Auto);
        break;
    case TorchState::FlashOn:
        switchTorch(false);
        setupFlashMode(av::FlashMode::On);
        break;
    case TorchState::Light:
        setupFlashMode(av::FlashMode::Off);
        switchTorch(true);
        break;
    default:
        // A Turbo choice lights nothing before Turbo runs; on the front camera, which Turbo never records with, the
        // white screen of torch state 3 goes.
        if (!m_session.flags().isBackCamera)
            switchTorch(false);
        break;
    }
    // Every state change, from a tap or a panel choice, ends with the panel hidden.
    if (m_views.panel)
        m_views.panel->setHidden(true);
}

void CaptureTorch::updateTorchButton()
{
    // A stored Turbo choice, or any value outside 0 to 3, shows as flash off.
    const int64_t stored = m_session.flags().flashState;
    m_controls.setTorchState(stored >= 0 && stored < 4 ? TorchState(stored) : TorchState::FlashOff);
    m_controls.updateTorchButtonImage();
}

void CaptureTorch::torchFlashViewAction(int64_t tag)
{
    // The session and the user defaults both get the raw number, Turbo values included; a failed
    // save is only logged, and the state change stands.
    m_controls.setTorchState(TorchState(tag));
    m_session.setFlashState(tag);
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    defaults.setInteger(tag, keys::flashState);
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::error("torch state not saved: ", saved.error().message);
}

void CaptureTorch::switchTorch(bool on)
{
    const std::shared_ptr<av::CaptureDevice> camera = m_session.currentCaptureDevice();
    const bool front = !m_session.flags().isBackCamera;
    const av::TorchMode mode = on ? av::TorchMode::On : av::TorchMode::Off;
    // The mode is set while the lock object lives, which lasts to the end of this if-else. A
    // failed lock returns before setTorchOn, so the controls keep their old torch flag.
    if (camera && camera->hasTorch() && camera->isTorchModeSupported(mode)) {
        if (auto configuration = av::DeviceConfiguration::lock(*camera); !configuration) {
            zlog::error("Torch not switched: ", configuration.error().message);
            return;
        } else {
            camera->setTorchMode(mode);
        }
        // A real torch coming on takes the white front-flash view down and restores the
        // brightness.
        if (on)
            checkAndToggleFrontFlash(false);
        m_controls.setTorchOn(on);
        return;
    }
    // A back camera without a usable torch: nothing changes, not even the controls' flag.
    if (!front)
        return;
    m_controls.setTorchOn(on);
    checkAndToggleFrontFlash(on);
}

void CaptureTorch::checkAndToggleFrontFlash(bool on)
{
    // Lighting needs both the request and the front camera in Light; asked on in any other state,
    // it falls to the removal path. Without a view or holder, only the brightness changes.
    if (on && frontFlashAsked()) {
        ui::Screen::main().setBrightness(1.0);
        // At the back of the holder: it lights the face over the preview, and every control of the holder (More
        // among them) and the point boxes stay in front of it, in reach.
        if (m_frontFlashView && m_views.holder)
            m_views.holder->insertSubview(m_frontFlashView, 0);
        return;
    }
    // Asked off, or no longer asked for by the torch state or the camera: it goes, and the screen gets back the
    // brightness it had before.
    if (m_frontFlashView && m_frontFlashView->superview()) {
        // Restored only when the view was up, so repeated off calls leave the brightness alone.
        ui::Screen::main().setBrightness(m_state.actualDeviceBrightness);
        m_frontFlashView->removeFromSuperview();
    }
}

bool CaptureTorch::frontFlashAsked() const
{
    return !m_session.flags().isBackCamera && m_controls.torchState() == TorchState::Light;
}

void CaptureTorch::cameraChanged()
{
    // Only ever takes the view down; moving to the front camera in Light does not put it up here.
    if (!frontFlashAsked())
        checkAndToggleFrontFlash(false);
}

void CaptureTorch::setupFlashMode(av::FlashMode mode)
{
    const std::shared_ptr<av::CaptureDevice> camera = m_session.currentCaptureDevice();
    if (!camera || !camera->isFlashModeSupported(mode))
        return;
    // The lock object lives to the end of the method, so setFlashMode runs under it. With no
    // camera or an unsupported mode, the flash stays as it was.
    auto configuration = av::DeviceConfiguration::lock(*camera);
    if (!configuration) {
        zlog::error("Flash mode not set: ", configuration.error().message);
        return;
    }
    camera->setFlashMode(mode);
}

void CaptureTorch::buildTorchFlashPanel(ui::Button& torchButton)
{
    // The panel view must exist: it is dereferenced without a check.
    ui::View& panel = *m_views.panel;
    panel.setBackgroundColor(Color::black().withAlpha(0.6));
    double x = 0;
    for (const PanelChoice& choice : panelChoices) {
        // Buttons sit side by side, 45 wide, at the panel's full height: the sixth starts at x =
        // 225 and the row spans 270.
        auto button = ui::Button::create(ui::ButtonType::System, {x, 0, panelButtonWidth, panel.frame().height()});
        x += panelButtonWidth;
        button->setTag(int(choice.tag));
        button->setTintColor(Color::white(1));
        button->setAccessibilityIdentifier(choice.identifier);
        if (choice.symbol)
            button->setImage(ui::systemSymbolImage(choice.symbol, panelSymbolSize), ui::ControlState::Normal);
        else {
            button->setTitle(choice.title, ui::ControlState::Normal);
            button->titleLabel().setFont(Font::systemFont(panelTitleSize));
        }
        // The tag read at tap time is the choice's TorchState number, which is then stored, drawn
        // and applied in that order.
        button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control& sender) {
            torchFlashViewAction(sender.tag());
            m_controls.updateTorchButtonImage();
            updateTorchState();   // hides the panel; a Turbo choice changes nothing else until Turbo runs
        });
        panel.addSubview(button);
    }
    auto press = std::make_shared<ui::LongPressGestureRecognizer>([this](ui::GestureRecognizer& recognizer) {
        // Only the Began state acts, so one long press toggles the panel once, not again when it
        // ends.
        if (recognizer.state() == ui::GestureRecognizer::State::Began)
            showTorchFlashPanel();
    });
    press->setMinimumPressDuration(torchPanelPressDuration);
    torchButton.addGestureRecognizer(press);
}

void CaptureTorch::showTorchFlashPanel()
{
    ui::View& panel = *m_views.panel;
    panel.setHidden(!panel.isHidden());
    // Raised above its siblings when shown, so no other control covers it.
    if (!panel.isHidden() && panel.superview())
        panel.superview()->bringSubviewToFront(panel);
}

void CaptureTorch::initializeFrontFlashView()
{
    // Sized to the screen's bounds at the time of this call and not added to any view;
    // checkAndToggleFrontFlash adds and removes it.
    m_frontFlashView = std::make_shared<ui::View>(ui::Screen::main().bounds());
    m_frontFlashView->setBackgroundColor(Color::white(1));
    m_frontFlashView->setAlpha(frontFlashAlpha);
    m_frontFlashView->setAccessibilityIdentifier("frontFlashView");
    m_frontFlashView->setUserInteractionEnabled(false);   // a light, not a control: taps reach the preview
}
