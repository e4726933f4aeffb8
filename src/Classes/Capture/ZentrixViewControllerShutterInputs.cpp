// The capture screen's shutter inputs other than the capture button: the nib's start/stop button, the volume
// buttons, the older still-image output's photos, and the haptic tap.
#include "src/Classes/Capture/ZentrixViewController.h"

#include "platform/av/media/AudioSession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImpactFeedbackGenerator.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"

void ZentrixViewController::updateStartStopButton()
{
    checkAndToggleFrontFlash(true);
    const bool pad = isPad();
    m_nib.btnStop->setImage(ui::imageNamed(pad ? "010-stop-ipad.png" : "010-stop.png"), ui::ControlState::Normal);
    m_nib.btnStop->setImage(ui::imageNamed(pad ? "010-stop-ipad-active@2x~ipad.png" : "010-stop-active.png"),
                            ui::ControlState::Highlighted);
}

void ZentrixViewController::startStopButtonTouchDownEvent()
{
    // A burst starts as the finger comes down; a run already going is left as it is, not given a second
    // stream of shots.
    if (defaults().integerForKey(keys::shootingMode) != ShootingRun::modeBurst || !canStartCapture()
        || sessionRunning())
        return;
    startCapturingPhotos();
}

void ZentrixViewController::startStopButtonTouchUpOutsideEvent() { m_nib.vholder->setUserInteractionEnabled(true); }

void ZentrixViewController::resetSavedImagesCount() { m_shooting->run().resetSavedImagesCount(); }

void ZentrixViewController::addVolumeButtonHandlerEvents()
{
    std::weak_ptr<ZentrixViewController> weak = self();
    m_lifeObservers.push_back(NotificationCenter::defaultCenter().addObserver(
        av::AudioSession::systemVolumeDidChangeNotification, nullptr, [weak](const Notification& notification) {
            // Posted on the changing thread: the screen is reached on its own.
            dispatch::mainQueue().async([weak, notification] {
                if (auto screen = weak.lock())
                    screen->volumeChanged(notification);
            });
        }));
}

void ZentrixViewController::photoCapturedWithSampleBuffer(const std::shared_ptr<av::SampleBuffer>& sampleBuffer,
                                                          const std::optional<Error>& error)
{
    m_shooting->photos().photoCapturedWithSampleBuffer(sampleBuffer, error);
}

void ZentrixViewController::provideHapticFeedback()
{
    ui::ImpactFeedbackGenerator generator(ui::FeedbackStyle::Soft);
    generator.prepare();
    generator.impactOccurred();
}
