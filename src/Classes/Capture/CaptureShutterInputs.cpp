/*
 * Drives the capture screen's hidden start/stop button, the volume button notifications and the
 * haptic tap, using the torch, the holder view and the two callbacks in Parts. The volume
 * observer's token is kept, so a new registration or the destructor removes the earlier one, and
 * at most one is registered at a time.
 */
#include "src/Classes/Capture/CaptureShutterInputs.h"

#include "platform/av/media/playback/AudioSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/events/ImpactFeedbackGenerator.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Capture/Session/CaptureTorch.h"
#include "src/Classes/Capture/Shooting/ShootingRun.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"

CaptureShutterInputs::CaptureShutterInputs(Parts parts) : m_parts(std::move(parts)) {}

CaptureShutterInputs::~CaptureShutterInputs()
{
    // Removes the observer so that the notification center stops calling a closure once the inputs
    // are gone.
    if (m_volumeObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_volumeObserver);
}

void CaptureShutterInputs::updateStartStopButton()
{
    // The front camera's screen flash is switched before the button takes its stop look.
    m_parts.torch.checkAndToggleFrontFlash(true);
    const bool pad = isPad();
    ui::Button& button = *m_parts.startStopButton;
    // The iPad and iPhone image sets have different names, for the normal and the highlighted
    // state alike.
    button.setImage(ui::imageNamed(pad ? "010-stop-ipad.png" : "010-stop.png"), ui::ControlState::Normal);
    button.setImage(ui::imageNamed(pad ? "010-stop-ipad-active@2x~ipad.png" : "010-stop-active.png"),
                    ui::ControlState::Highlighted);
}

void CaptureShutterInputs::startStopButtonTouchDownEvent()
{
    // A burst starts as the finger comes down; a run already going is left as it is, not given a second
    // stream of shots.
    if (defaults().integerForKey(keys::shootingMode) != ShootingRun::modeBurst || !m_parts.mayStartBurst())
        return;
    m_parts.startCapturingPhotos();
}

// Gives the holder its touches back when the finger slides off the button.
void CaptureShutterInputs::startStopButtonTouchUpOutsideEvent() { m_parts.holder->setUserInteractionEnabled(true); }

void CaptureShutterInputs::addVolumeButtonHandlerEvents(std::function<void(const Notification&)> volumeChanged)
{
    // Replaces any earlier observer, so repeated calls do not stack handlers.
    if (m_volumeObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_volumeObserver);
    m_volumeObserver = NotificationCenter::defaultCenter().addObserver(
        av::AudioSession::systemVolumeDidChangeNotification, nullptr,
        [volumeChanged = std::move(volumeChanged)](const Notification& notification) {
            // Posted on the changing thread: the screen is reached on its own.
            dispatch::mainQueue().async([volumeChanged, notification] { volumeChanged(notification); });
        });
}

void CaptureShutterInputs::provideHapticFeedback()
{
    // A new generator is made and prepared for each tap.
    ui::ImpactFeedbackGenerator generator(ui::FeedbackStyle::Soft);
    generator.prepare();
    generator.impactOccurred();
}
