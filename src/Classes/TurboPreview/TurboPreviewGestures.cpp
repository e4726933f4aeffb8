/*
 * Turns touches on the preview into calls on the Host: stepping, jumping to a frame, showing or
 * hiding the chrome, and switching fast-forward on and off. Swipes, taps, a double tap and a long
 * press go on the root view, and a one-finger pan goes on the strip's head view. The recognizers
 * reach this object only through weak pointers, so a gesture that comes after it is gone does
 * nothing. The delegate methods keep touches on the strip for the pan and let a swipe step a
 * zoomed pane only at its edge.
 */
#include "src/Classes/TurboPreview/TurboPreviewGestures.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/SwipeGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "src/Classes/TurboPreview/TurboFrameMath.h"
#include "src/Classes/TurboPreview/TurboPreviewLayout.h"

#include <algorithm>

std::shared_ptr<TurboPreviewGestures> TurboPreviewGestures::create(ui::View& root, TurboPreviewLayout& layout,
                                                                   Host host)
{
    // weak_from_this is empty until a shared_ptr owns the object, so the recognizers are wired
    // only after it is made.
    auto gestures = std::shared_ptr<TurboPreviewGestures>(new TurboPreviewGestures(root, layout, std::move(host)));
    gestures->addGestureRecognizers();
    return gestures;
}

TurboPreviewGestures::TurboPreviewGestures(ui::View& root, TurboPreviewLayout& layout, Host host)
    : m_root(root), m_layout(layout), m_host(std::move(host))
{
}

TurboPreviewGestures::~TurboPreviewGestures()
{
    // A running fast-forward timer would otherwise keep firing after this object is gone.
    if (m_forwardTimer)
        m_forwardTimer->invalidate();
}

void TurboPreviewGestures::addGestureRecognizers()
{
    std::weak_ptr<TurboPreviewGestures> weak = weak_from_this();
    // Wraps a member handler so that it runs only while this object still exists.
    auto act = [weak](void (TurboPreviewGestures::*handler)(ui::GestureRecognizer&)) {
        return [weak, handler](ui::GestureRecognizer& recognizer) {
            if (auto gestures = weak.lock())
                ((*gestures).*handler)(recognizer);
        };
    };
    // A left swipe steps to the next frame; a right swipe steps to the previous one.
    auto swipe = [weak](bool next) {
        return [weak, next](ui::GestureRecognizer&) {
            if (auto gestures = weak.lock())
                gestures->m_host.step(next);
        };
    };
    auto swipeLeft = std::make_shared<ui::SwipeGestureRecognizer>(swipe(true));
    swipeLeft->setDirection(ui::SwipeDirection::Left);
    auto swipeRight = std::make_shared<ui::SwipeGestureRecognizer>(swipe(false));
    swipeRight->setDirection(ui::SwipeDirection::Right);
    auto doubleTap = std::make_shared<ui::TapGestureRecognizer>(act(&TurboPreviewGestures::handleDoubleTap));
    doubleTap->setNumberOfTapsRequired(2);
    auto singleTap = std::make_shared<ui::TapGestureRecognizer>(act(&TurboPreviewGestures::handleSingleTap));
    // The first tap of a double tap would otherwise be taken as a single tap, which makes the double tap fail.
    singleTap->requireGestureRecognizerToFail(doubleTap);
    auto press = std::make_shared<ui::LongPressGestureRecognizer>(act(&TurboPreviewGestures::longPress));
    // A one-second hold starts fast-forward.
    press->setMinimumPressDuration(1.0);
    auto pan = std::make_shared<ui::PanGestureRecognizer>(act(&TurboPreviewGestures::handlePan));
    pan->setMinimumNumberOfTouches(1);
    pan->setMaximumNumberOfTouches(1);
    m_swipeLeftGesture = swipeLeft;
    m_swipeRightGesture = swipeRight;
    m_doubleTap = doubleTap;
    m_singleTap = singleTap;
    m_longPress = press;
    m_panGesture = pan;
    // The pan is left out here because it belongs on the strip's head view, not the root.
    for (const auto& recognizer : {m_swipeLeftGesture, m_swipeRightGesture, m_doubleTap, m_singleTap, m_longPress}) {
        recognizer->setDelegate(weak);
        m_root.addGestureRecognizer(recognizer);
    }
    m_panGesture->setDelegate(weak);
    m_layout.thumbsHeadView().addGestureRecognizer(m_panGesture);
}

void TurboPreviewGestures::handleSingleTap(ui::GestureRecognizer& recognizer)
{
    if (recognizer.state() != ui::GestureRecognizer::State::Ended)
        return;
    HorizontalTableView& stripView = m_layout.thumbsTableView();
    const Point inView = recognizer.locationInView(&m_root);
    const Rect strip = stripView.frame();
    // A tap outside the strip, or on a hidden strip, shows or hides the chrome instead of jumping.
    if (!strip.contains(inView) || stripView.isHidden()) {
        m_host.toggleChrome();
        return;
    }
    const double x = recognizer.locationInView(&stripView).x;
    // Taps on the strip's very edges are ignored.
    if (x <= 0 || x >= strip.width())
        return;
    // stripPosition maps the x position to a frame among the frames of the current mode.
    const int64_t f = turboframes::stripPosition(x, strip.width(), m_host.framesInMode());
    const int64_t old = m_host.currentFrame();
    m_host.setCurrentFrame(f);
    // The jump itself does not slide; the swipes after it do, as before it.
    m_host.setFastForward(true);
    m_host.step(f < old);
    m_host.setFastForward(false);
}

void TurboPreviewGestures::handleDoubleTap(ui::GestureRecognizer& recognizer)
{
    ui::ScrollView& pane = m_layout.focusedScrollView();
    // At minimum zoom a double tap zooms fully in; any other zoom goes back to the minimum.
    if (pane.zoomScale() <= pane.minimumZoomScale()) {
        const Point tap = recognizer.locationInView(&pane);
        const double scale = pane.maximumZoomScale();
        pane.setZoomScale(scale);
        // The tapped point comes to the middle of the pane, as far as the zoomed picture reaches.
        const Size size = pane.bounds().size;
        // Worked example: in a 300-wide pane at scale 2, a tap at x 100 gives 200 − 150 = 50. The
        // offset is clamped to [0, 300], because the content is 600 wide.
        pane.setContentOffset({std::clamp(tap.x * scale - size.width / 2, 0.0, size.width * (scale - 1)),
                               std::clamp(tap.y * scale - size.height / 2, 0.0, size.height * (scale - 1))});
    } else {
        pane.setZoomScale(pane.minimumZoomScale());
        pane.setContentMode(ui::ContentMode::Center);
    }
}

void TurboPreviewGestures::longPress(ui::GestureRecognizer& recognizer)
{
    using State = ui::GestureRecognizer::State;
    if (recognizer.state() == State::Began) {
        m_host.setFastForward(true);
        // Only one timer ever runs: a new press stops the old one first.
        if (m_forwardTimer)
            m_forwardTimer->invalidate();
        // Each tick steps forward once. A tick that finds this object gone stops its own timer.
        m_forwardTimer =
            dispatch::Timer::scheduled(fastForwardInterval, true, [weak = weak_from_this()](dispatch::Timer& timer) {
                auto gestures = weak.lock();
                if (!gestures) {
                    timer.invalidate();
                    return;
                }
                gestures->m_host.step(true);
            });
    } else if (recognizer.state() == State::Ended || recognizer.state() == State::Cancelled) {
        stopFastForward();
    }
}

void TurboPreviewGestures::stopFastForward()
{
    if (m_forwardTimer)
        m_forwardTimer->invalidate();
    m_forwardTimer.reset();
    m_host.setFastForward(false);
}

void TurboPreviewGestures::handlePan(ui::GestureRecognizer& recognizer)
{
    using State = ui::GestureRecognizer::State;
    HorizontalTableView& strip = m_layout.thumbsTableView();
    const Point point = recognizer.locationInView(&strip);
    const double width = strip.frame().width();
    switch (recognizer.state()) {
    case State::Began:
        m_host.setFastForward(true);
        m_lastPanPoint = point;
        break;
    case State::Changed:
        // A step comes only when the finger has moved past the last stepping point in that
        // direction and that point lies within the strip. Because the point moves only when a step
        // is taken, a finger held still takes no steps.
        if (point.x > m_lastPanPoint.x && m_lastPanPoint.x < width) {
            m_host.setCurrentFrame(turboframes::stripPosition(point.x, width, m_host.framesInMode()));
            m_host.step(true);
            m_lastPanPoint = point;
        } else if (point.x < m_lastPanPoint.x && m_lastPanPoint.x > 0) {
            m_host.setCurrentFrame(turboframes::stripPosition(point.x, width, m_host.framesInMode()));
            m_host.step(false);
            m_lastPanPoint = point;
        }
        break;
    case State::Ended:
    case State::Cancelled:
    case State::Failed:
        m_host.setFastForward(false);
        // Once the pan ends, the point is reset so the next pan starts fresh, and the head is
        // placed at the frame reached.
        m_lastPanPoint = {0, 0};
        m_host.placeHead();
        break;
    default: break;
    }
}

bool TurboPreviewGestures::gestureRecognizerShouldReceiveTouch(ui::GestureRecognizer& recognizer,
                                                               const ui::Touch& touch)
{
    // Touches on the strip itself go only to the pan, so taps and swipes there never fire.
    if (touch.view() == &m_layout.thumbsTableView())
        return &recognizer == m_panGesture.get();
    const ui::ScrollView& pane = m_layout.focusedScrollView();
    // When zoomed in, a left swipe counts only with the content scrolled to its right edge, and a
    // right swipe only at its left edge. Otherwise the pane scrolls the zoomed picture.
    if (pane.zoomScale() > 1) {
        if (&recognizer == m_swipeLeftGesture.get())
            return pane.contentSize().width <= pane.contentOffset().x + pane.frame().width();
        if (&recognizer == m_swipeRightGesture.get())
            return pane.contentOffset().x <= 0;
    }
    return true;
}

// A pane's own scrolling sees a swipe's finger first: the swipe still steps, with the pane at rest when it shows
// the whole frame and, zoomed in, at the edge `gestureRecognizerShouldReceiveTouch` asks for.
bool TurboPreviewGestures::gestureRecognizerShouldRecognizeSimultaneously(ui::GestureRecognizer& recognizer,
                                                                          ui::GestureRecognizer&)
{
    // Only the two swipes run alongside other recognizers.
    return &recognizer == m_swipeLeftGesture.get() || &recognizer == m_swipeRightGesture.get();
}
