#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/ui/events/GestureRecognizer.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace dispatch {
class Timer;
}
class TurboPreviewLayout;

// The Turbo preview's gestures: swipes step a frame, a long press runs forward through the frames, a tap on the
// strip jumps next to the frame it points at and elsewhere hides or shows the bars and the strip, a drag of the
// head scrubs, and a double tap zooms the focused pane. Swipes wait while a zoomed pane can still scroll that
// way. Main thread.
class TurboPreviewGestures : public ui::GestureRecognizerDelegate,
                             public std::enable_shared_from_this<TurboPreviewGestures> {
public:
    static constexpr double fastForwardInterval = 0.1;

    // What the gestures ask of the screen.
    struct Host {
        // Shows the next (true) or previous frame of the current mode; false when there is none.
        std::function<bool(bool next)> step;
        // The position, 1-based, that the next step starts from.
        std::function<int64_t()> currentFrame;
        std::function<void(int64_t position)> setCurrentFrame;
        std::function<int64_t()> framesInMode;
        // Steps that run fast do not slide the panes.
        std::function<void(bool fast)> setFastForward;
        // Hides the bars, the strip, the head and the counter when shown, and shows them when hidden.
        std::function<void()> toggleChrome;
        // The head over the strip where the position is.
        std::function<void()> placeHead;
    };

    // Adds the recognizers to the screen's view and, the drag, to the head.
    static std::shared_ptr<TurboPreviewGestures> create(ui::View& root, TurboPreviewLayout& layout, Host host);
    ~TurboPreviewGestures() override;

    // A long press that runs ends with the screen.
    void stopFastForward();

    bool gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer, const ui::Touch& touch) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                        ui::GestureRecognizer& other) override;

private:
    TurboPreviewGestures(ui::View& root, TurboPreviewLayout& layout, Host host);
    void addGestureRecognizers();
    void handleSingleTap(ui::GestureRecognizer& recognizer);
    void handleDoubleTap(ui::GestureRecognizer& recognizer);
    void longPress(ui::GestureRecognizer& recognizer);
    void handlePan(ui::GestureRecognizer& recognizer);

    ui::View& m_root;
    TurboPreviewLayout& m_layout;
    Host m_host;
    std::shared_ptr<ui::GestureRecognizer> m_swipeRightGesture, m_swipeLeftGesture, m_panGesture, m_singleTap,
        m_doubleTap, m_longPress;
    std::shared_ptr<dispatch::Timer> m_forwardTimer;
    Point m_lastPanPoint;
};
