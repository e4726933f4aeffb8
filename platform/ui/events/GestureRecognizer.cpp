/*
 * Settles competing gesture recognisers. GestureArena keeps a process-wide list of weak references
 * to the recognisers in the current gesture. setState passes a start request through the delegate
 * and through requirements, parking it as pending while a required recogniser is still possible.
 * transition applies a state: recognising fails pending waiters and conflicting rivals, and
 * failing lets waiters re-check. resetFinished returns finished recognisers to Possible and drops
 * idle ones; timers call it after firing.
 */
#include "platform/ui/events/GestureRecognizer.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/events/GestureArena.h"
#include "platform/ui/views/View.h"

#include <algorithm>

namespace ui {

namespace {

// The references are weak, so taking part never keeps a recogniser alive, and expired entries are
// pruned in resetFinished.
std::vector<std::weak_ptr<GestureRecognizer>>& participants()
{
    // Never destroyed: a view torn down at the very end of the process may still end the gestures under way.
    static auto* list = new std::vector<std::weak_ptr<GestureRecognizer>>;
    return *list;
}

// Strong copies keep each recogniser alive while a loop runs transitions, whose actions may change
// the list or drop owners.
std::vector<std::shared_ptr<GestureRecognizer>> liveParticipants()
{
    std::vector<std::shared_ptr<GestureRecognizer>> live;
    for (auto& weak : participants())
        if (auto r = weak.lock())
            live.push_back(r);
    return live;
}

bool isTerminal(GestureRecognizer::State state)
{
    using S = GestureRecognizer::State;
    return state == S::Ended || state == S::Cancelled || state == S::Failed;
}

}

void GestureArena::join(const std::shared_ptr<GestureRecognizer>& recognizer)
{
    // A recogniser is never listed twice.
    if (!isTakingPart(*recognizer))
        participants().push_back(recognizer);
}

bool GestureArena::isTakingPart(const GestureRecognizer& recognizer)
{
    for (auto& weak : participants())
        if (weak.lock().get() == &recognizer)
            return true;
    return false;
}

bool GestureArena::together(GestureRecognizer& a, GestureRecognizer& b)
{
    auto aDelegate = a.m_delegate.lock();
    auto bDelegate = b.m_delegate.lock();
    // Either delegate's consent is enough, and each delegate is asked with its own recogniser
    // first.
    return (aDelegate && aDelegate->gestureRecognizerShouldRecognizeSimultaneously(a, b))
        || (bDelegate && bDelegate->gestureRecognizerShouldRecognizeSimultaneously(b, a));
}

void GestureArena::preventOthers(GestureRecognizer& winner)
{
    // Only rivals still Possible are failed; ones that have already begun keep going. Each failure
    // re-enters requirementFailed.
    for (auto& other : liveParticipants())
        if (other.get() != &winner && other->m_state == GestureRecognizer::State::Possible && !together(winner, *other))
            other->transition(GestureRecognizer::State::Failed, false);
}

bool GestureArena::anotherHasRecognised(GestureRecognizer& recognizer)
{
    using S = GestureRecognizer::State;
    for (auto& other : liveParticipants())
        if (other.get() != &recognizer
            && (other->m_state == S::Began || other->m_state == S::Changed || other->m_state == S::Ended)
            && !together(recognizer, *other))
            return true;
    return false;
}

void GestureArena::requirementFailed(GestureRecognizer&)
{
    for (auto& waiting : liveParticipants()) {
        // Each pending, still-Possible recogniser re-checks its requirements. On Wait it stays
        // parked; on Go, if no rival has recognised, it enters its parked state as recognised;
        // otherwise it fails.
        if (!waiting->m_pending || waiting->m_state != GestureRecognizer::State::Possible)
            continue;
        auto verdict = waiting->requirements();
        if (verdict == GestureRecognizer::Requirements::Wait)
            continue;
        waiting->m_pending = false;
        if (verdict == GestureRecognizer::Requirements::Go && !anotherHasRecognised(*waiting))
            waiting->transition(waiting->m_pendingState, true);
        else
            waiting->transition(GestureRecognizer::State::Failed, false);
    }
}

void GestureArena::requirementRecognised(GestureRecognizer& recognised)
{
    for (auto& waiting : liveParticipants()) {
        if (!waiting->m_pending)
            continue;
        // Pending recognisers that listed the recognised one fail; other pending ones stay parked.
        for (auto& weak : waiting->m_requiredToFail)
            if (weak.lock().get() == &recognised) {
                waiting->m_pending = false;
                waiting->transition(GestureRecognizer::State::Failed, false);
                break;
            }
    }
}

void GestureArena::resetFinished()
{
    // First pass: finished recognisers that hold no touches and are not pending go back to
    // Possible. Second pass: expired entries and idle ones leave the list; one with a running
    // timer stays.
    for (auto& r : liveParticipants())
        if (isTerminal(r->m_state) && !r->m_pending && r->m_touches.empty())
            r->resetToPossible();
    auto& list = participants();
    list.erase(std::remove_if(list.begin(), list.end(),
                              [](auto& weak) {
                                  auto r = weak.lock();
                                  return !r
                                      || (r->m_state == GestureRecognizer::State::Possible && !r->m_pending
                                          && r->m_touches.empty() && !r->m_timer);
                              }),
               list.end());
}

GestureRecognizer::GestureRecognizer(Action action) { addTarget(std::move(action)); }

GestureRecognizer::~GestureRecognizer()
{
    if (m_timer)
        m_timer->invalidate();
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Disabling mid-gesture ends it: Began or Changed becomes Cancelled, which fires actions,
    // while Possible becomes Failed if the recogniser is in the arena.
    if (enabled)
        return;
    if (m_state == State::Began || m_state == State::Changed)
        transition(State::Cancelled, false);
    else if (m_state == State::Possible && GestureArena::isTakingPart(*this))
        transition(State::Failed, false);
    m_touches.clear();
    GestureArena::resetFinished();
}

void GestureRecognizer::requireGestureRecognizerToFail(const std::shared_ptr<GestureRecognizer>& other)
{
    // A null recogniser or this one is ignored; duplicates are kept.
    if (other && other.get() != this)
        m_requiredToFail.push_back(other);
}

Point GestureRecognizer::locationInView(const View* view) const
{
    Window* window = m_view ? m_view->window() : nullptr;
    // m_lastLocation is in window coordinates; without a window it is returned unconverted.
    if (!window)
        return m_lastLocation;
    return window->convertPointTo(m_lastLocation, view);
}

Point GestureRecognizer::locationOfTouch(size_t index, const View* view) const
{
    // An index past the touches gives the centroid instead.
    if (index >= m_touches.size())
        return locationInView(view);
    return m_touches[index]->locationInView(view);
}

void GestureRecognizer::touchesCancelled(const Touches&)
{
    setState(m_state == State::Possible ? State::Failed : State::Cancelled);
}

bool GestureRecognizer::acceptsTouch(const Touch& touch, View& hitView)
{
    // A pending recogniser takes no new touches until it is settled.
    if (!m_enabled || m_state != State::Possible || m_pending)
        return false;
    // An enabled Control that was hit wins over this recogniser, unless the control is the
    // recogniser's own view.
    if (yieldsToControls() && &hitView != m_view)
        if (auto* control = dynamic_cast<Control*>(&hitView); control && control->isEnabled())
            return false;
    auto delegate = m_delegate.lock();
    return !delegate || delegate->gestureRecognizerShouldReceiveTouch(*this, touch);
}

// Whether the recognisers this one waits for let it recognise now, make it wait, or make it fail (one of them
// has recognised). Those that took no part in the gesture count as failed.
GestureRecognizer::Requirements GestureRecognizer::requirements() const
{
    bool waiting = false;
    for (auto& weak : m_requiredToFail) {
        auto required = weak.lock();
        // A required recogniser that is Cancelled or Failed, gone, or not in the arena never
        // blocks.
        if (!required || !GestureArena::isTakingPart(*required))
            continue;
        State state = required->m_state;
        if (state == State::Began || state == State::Changed || state == State::Ended)
            return Requirements::Fail;
        if (state == State::Possible)
            waiting = true;
    }
    return waiting ? Requirements::Wait : Requirements::Go;
}

void GestureRecognizer::setState(State state)
{
    // Repeating a state is ignored, except Changed, which fires the actions on every update.
    if (state == m_state && state != State::Changed)
        return;
    bool starting = m_state == State::Possible && (state == State::Began || state == Recognized);
    if (!starting) {
        transition(state, false);
        return;
    }
    // A parked start is already waiting, so another start request is dropped.
    if (m_pending)
        return;
    auto delegate = m_delegate.lock();
    if (delegate && !delegate->gestureRecognizerShouldBegin(*this)) {
        transition(State::Failed, false);
        return;
    }
    switch (requirements()) {
    case Requirements::Fail: transition(State::Failed, false); return;
    case Requirements::Wait:
        m_pending = true;
        m_pendingState = state;
        return;
    case Requirements::Go: transition(state, true); return;
    }
}

void GestureRecognizer::transition(State state, bool recognisedFromPossible)
{
    // The recogniser holds a reference to itself, so an action that drops its last owner cannot
    // destroy it mid-call.
    auto keep = shared_from_this();
    m_state = state;
    if (recognisedFromPossible) {
        stopTimer();
        GestureArena::requirementRecognised(*this);
        GestureArena::preventOthers(*this);
        // Touches already delivered to views are cancelled before the actions run.
        if (m_cancelsTouchesInView)
            cancelTouchesInView();
        fireActions();
        return;
    }
    if (state == State::Failed) {
        // Failing clears any parked start and fires no actions.
        m_pending = false;
        stopTimer();
        GestureArena::requirementFailed(*this);
        return;
    }
    if (state == State::Changed || state == State::Ended || state == State::Cancelled)
        fireActions();
    if (state == State::Ended || state == State::Cancelled)
        stopTimer();
}

void GestureRecognizer::cancelTouchesInView()
{
    for (auto& touch : m_touches) {
        // Only touches already delivered are cancelled, and the flag is cleared so each one is
        // cancelled once.
        if (!touch->m_deliveredToView)
            continue;
        touch->m_deliveredToView = false;
        if (auto view = touch->m_view.lock())
            view->touchesCancelled({touch});
    }
}

void GestureRecognizer::fireActions()
{
    // The actions are copied, so an action may add or remove targets while the others run.
    auto actions = m_actions;
    for (auto& action : actions)
        action(*this);
}

void GestureRecognizer::resetToPossible()
{
    stopTimer();
    m_state = State::Possible;
    m_pending = false;
    m_touches.clear();
    reset();
}

// The centroid of the held touches; for example, (0, 0) and (100, 50) give (50, 25). With no
// touches, the last location is kept.
void GestureRecognizer::noteLocation()
{
    if (m_touches.empty())
        return;
    Point sum;
    for (auto& touch : m_touches) {
        sum.x += touch->m_location.x;
        sum.y += touch->m_location.y;
    }
    m_lastLocation = {sum.x / double(m_touches.size()), sum.y / double(m_touches.size())};
}

void GestureRecognizer::startTimer(double seconds, std::function<void()> fire)
{
    // Only one timer runs at a time, and starting another replaces it.
    stopTimer();
    std::weak_ptr<GestureRecognizer> weak = weak_from_this();
    m_timer = dispatch::Timer::scheduled(seconds, false, [weak, fire = std::move(fire)](dispatch::Timer&) {
        auto self = weak.lock();
        if (!self)
            return;
        // m_timer is cleared before `fire`, so `fire` can start a new timer. The timer captures a
        // weak reference, so it never keeps the recogniser alive.
        self->m_timer.reset();
        fire();
        GestureArena::resetFinished();
    });
}

void GestureRecognizer::stopTimer()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
}

}
