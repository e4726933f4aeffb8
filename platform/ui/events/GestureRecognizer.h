#pragma once
#include "platform/foundation/Geometry.h"
#include "platform/ui/events/Touch.h"

#include <functional>
#include <memory>
#include <vector>

namespace dispatch {
class Timer;
}

namespace ui {

class GestureRecognizer;
class View;

// Optional answers a recogniser's owner may give.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer&) { return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch&) { return true; }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer&, GestureRecognizer&)
    {
        return false;
    }
};

// Turns the touches on a view into one gesture. Recognisers that see the same touches compete: the first to
// recognise makes the others fail (unless a delegate lets both go on), and one that must wait for another to
// fail holds its recognition until that one has failed. Timeouts run on the main run loop's clock.
class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    enum class State { Possible, Began, Changed, Ended, Cancelled, Failed };
    static constexpr State Recognized = State::Ended;
    using Action = std::function<void(GestureRecognizer&)>;

    GestureRecognizer() = default;
    explicit GestureRecognizer(Action action);
    virtual ~GestureRecognizer();
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addTarget(Action action) { m_actions.push_back(std::move(action)); }
    State state() const { return m_state; }
    View* view() const { return m_view; }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool cancels) { m_cancelsTouchesInView = cancels; }
    void setDelegate(std::weak_ptr<GestureRecognizerDelegate> delegate) { m_delegate = std::move(delegate); }

    // This recogniser recognises only once `other` has failed.
    void requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other);

    // The centre of the touches (the last one seen once they have lifted), in `view`'s coordinates.
    Point locationInView(const View* view) const;
    size_t numberOfTouches() const { return m_touches.size(); }
    Point locationOfTouch(size_t index, const View* view) const;

protected:
    virtual void touchesBegan(const Touches&) {}
    virtual void touchesMoved(const Touches&) {}
    virtual void touchesEnded(const Touches&) {}
    virtual void touchesCancelled(const Touches&);
    // Back to the possible state: forget what the last gesture left.
    virtual void reset() {}
    // A single-tap recogniser on a view above a control leaves that control's touches alone.
    virtual bool yieldsToControls() const { return false; }

    void setState(State state);
    const Touches& touches() const { return m_touches; }
    // Runs `fire` after `seconds` on the run loop's clock unless the recogniser is reset first.
    void startTimer(double seconds, std::function<void()> fire);
    void stopTimer();
    Point windowLocation() const { return m_lastLocation; }

private:
    friend class View;
    friend class Window;
    friend class GestureArena;
    bool acceptsTouch(const Touch& touch, View& hitView);
    void transition(State state, bool recognisedFromPossible);
    enum class Requirements { Go, Wait, Fail };
    Requirements requirements() const;
    void cancelTouchesInView();
    void fireActions();
    void resetToPossible();
    void noteLocation();

    std::vector<Action> m_actions;
    View* m_view = nullptr;
    State m_state = State::Possible;
    State m_pendingState = State::Possible;   // a recognition held back until required failures
    bool m_pending = false;
    bool m_enabled = true;
    bool m_cancelsTouchesInView = true;
    std::weak_ptr<GestureRecognizerDelegate> m_delegate;
    std::vector<std::weak_ptr<GestureRecognizer>> m_requiredToFail;
    Touches m_touches;
    Point m_lastLocation;   // window coordinates
    std::shared_ptr<dispatch::Timer> m_timer;
};

}
