#pragma once
#include "platform/foundation/NotificationCenter.h"

#include <functional>
#include <memory>
#include <optional>

class CaptureTorch;

namespace ui {
class Button;
class View;
}

// The capture screen's shutter inputs other than the capture button: the nib's start/stop button, kept out of
// sight (the stop look once a Turbo recording starts, with the front camera's screen flash; a burst on
// touch-down; the controls' holder released when the finger leaves it), the volume buttons, which are heard but
// take no photo, and the haptic tap. Main thread.
class CaptureShutterInputs {
public:
    struct Parts {
        std::shared_ptr<ui::Button> startStopButton;
        std::shared_ptr<ui::View> holder;
        CaptureTorch& torch;
        // A burst may start now (the camera can shoot and no run is going), and its start.
        std::function<bool()> mayStartBurst;
        std::function<void()> startCapturingPhotos;
    };
    explicit CaptureShutterInputs(Parts parts);
    ~CaptureShutterInputs();
    CaptureShutterInputs(const CaptureShutterInputs&) = delete;
    CaptureShutterInputs& operator=(const CaptureShutterInputs&) = delete;

    void updateStartStopButton();
    void startStopButtonTouchDownEvent();
    void startStopButtonTouchUpOutsideEvent();

    // Listens to the volume buttons for the life of the inputs; `volumeChanged` is called on the main queue.
    void addVolumeButtonHandlerEvents(std::function<void(const Notification&)> volumeChanged);

    // A soft tap in the hand.
    static void provideHapticFeedback();

private:
    Parts m_parts;
    std::optional<NotificationCenter::Token> m_volumeObserver;
};
