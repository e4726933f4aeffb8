/*
 * Scrolls by moving the bounds' origin, which applyOffset does for drags, glides, animations and
 * direct sets alike before running contentOffsetDidChange and telling the delegate. A pan
 * recognizer drives onPan. When the finger lifts fast enough, or whenever paging is on,
 * startGliding schedules a repeating timer that runs glideStep (velocity decaying per millisecond)
 * or animateStep (an eased move to a page or to a requested offset). Only one timer is kept, and
 * stopScrolling, which each new scroll calls first, cancels it and clears the flags. Zooming
 * scales the delegate's view and rebuilds the content size from the unzoomed size.
 */
#include "platform/ui/views/ScrollView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/events/PanGestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace ui {

namespace {
constexpr double restingSpeed = 5;   // points per second below which gliding stops

// Starts fast and finishes slowly: t = 0.5 gives 0.75 of the way.
double easeOut(double t) { return 1 - (1 - t) * (1 - t); }
}

ScrollView::ScrollView(const Rect& frame) : View(frame), m_pan(std::make_shared<PanGestureRecognizer>())
{
    setClipsToBounds(true);
    m_pan->addTarget([this](GestureRecognizer&) { onPan(); });
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    // The timer callbacks capture this, so the timer is invalidated before the view goes away.
    if (m_timer)
        m_timer->invalidate();
}

void ScrollView::setFrame(const Rect& frame)
{
    // If changing the frame moved the bounds' origin, the subclass and the delegate still hear of
    // the new offset.
    Point offset = contentOffset();
    View::setFrame(frame);
    if (contentOffset() != offset)
        applyOffset(contentOffset());
}

void ScrollView::setScrollEnabled(bool enabled)
{
    m_scrollEnabled = enabled;
    m_pan->setEnabled(enabled);
}

void ScrollView::setContentSize(Size size)
{
    m_contentSize = size;
    // Remembers the size at zoom 1, which setZoomScale scales again: at zoom 2, a content size of
    // 800×600 records 400×300.
    m_unzoomedContentSize = {size.width / m_zoomScale, size.height / m_zoomScale};
}

void ScrollView::setContentInset(const EdgeInsets& insets) { m_contentInset = insets; }

Point ScrollView::minimumContentOffset() const { return {-m_contentInset.left, -m_contentInset.top}; }

Point ScrollView::maximumContentOffset() const
{
    Point minimum = minimumContentOffset();
    // Example: content 1000 tall, a bottom inset of 50 and bounds 400 tall give a maximum y of
    // 650. Content shorter than the bounds gives the minimum, so the range never inverts.
    double x = m_contentSize.width + m_contentInset.right - bounds().width();
    double y = m_contentSize.height + m_contentInset.bottom - bounds().height();
    return {std::max(minimum.x, x), std::max(minimum.y, y)};
}

Point ScrollView::clamped(Point offset) const
{
    Point minimum = minimumContentOffset(), maximum = maximumContentOffset();
    return {std::clamp(offset.x, minimum.x, maximum.x), std::clamp(offset.y, minimum.y, maximum.y)};
}

void ScrollView::applyOffset(Point offset)
{
    Rect b = bounds();
    // The bounds are set only when the origin moves, but the subclass hook and the delegate are
    // told either way.
    if (b.origin != offset) {
        b.origin = offset;
        View::setBounds(b);
    }
    contentOffsetDidChange();
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidScroll(*this);
}

void ScrollView::stopScrolling()
{
    if (m_timer) {
        m_timer->invalidate();
        m_timer.reset();
    }
    // m_pagingTarget is left alone here, because animateStep reads it before calling this.
    m_decelerating = false;
    m_animating = false;
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    stopScrolling();
    // Offsets set directly are not clamped.
    if (!animated) {
        applyOffset(offset);
        return;
    }
    // An animated move to where the content already is ends at once, without a timer.
    if (offset == contentOffset()) {
        if (auto delegate = m_delegate.lock())
            delegate->scrollViewDidEndScrollingAnimation(*this);
        return;
    }
    m_animating = true;
    m_animationFrom = contentOffset();
    m_animationTo = offset;
    m_animationStart = dispatch::RunLoop::main().now();
    m_timer = dispatch::Timer::scheduled(frameInterval, true, [this](dispatch::Timer&) { animateStep(); });
}

void ScrollView::animateStep()
{
    // Progress comes from the clock, not from a count of ticks, so a late timer still finishes
    // after animationDuration. For example, 0.15 s in gives t = 0.5.
    double t = std::min(1.0, (dispatch::RunLoop::main().now() - m_animationStart) / animationDuration);
    double k = easeOut(t);
    applyOffset({m_animationFrom.x + (m_animationTo.x - m_animationFrom.x) * k,
                 m_animationFrom.y + (m_animationTo.y - m_animationFrom.y) * k});
    // Because t is capped at 1, the last step lands exactly on m_animationTo.
    if (t < 1)
        return;
    // Read before stopScrolling, so that a paging glide reports the end of decelerating rather
    // than the end of an animation.
    bool paging = m_pagingTarget;
    stopScrolling();
    m_pagingTarget = false;
    if (auto delegate = m_delegate.lock()) {
        if (paging)
            delegate->scrollViewDidEndDecelerating(*this);
        else
            delegate->scrollViewDidEndScrollingAnimation(*this);
    }
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    Point offset = contentOffset();
    Size size = bounds().size;
    // Each axis moves only as far as needed. A rect past the far edge is brought to that edge, but
    // a rect wider than the view keeps its near edge in view. Example: offset 0, width 300 and a
    // rect from 250 to 400 give an offset of 100.
    if (rect.minX() < offset.x)
        offset.x = rect.minX();
    else if (rect.maxX() > offset.x + size.width)
        offset.x = std::min(rect.minX(), rect.maxX() - size.width);
    if (rect.minY() < offset.y)
        offset.y = rect.minY();
    else if (rect.maxY() > offset.y + size.height)
        offset.y = std::min(rect.minY(), rect.maxY() - size.height);
    setContentOffset(clamped(offset), animated);
}

void ScrollView::onPan()
{
    auto state = m_pan->state();
    // Began also falls into the next branch, so the first translation is applied at once.
    if (state == GestureRecognizer::State::Began) {
        stopScrolling();
        m_dragging = true;
        m_dragStartOffset = contentOffset();
        if (auto delegate = m_delegate.lock())
            delegate->scrollViewWillBeginDragging(*this);
    }
    if (state == GestureRecognizer::State::Began || state == GestureRecognizer::State::Changed) {
        Point t = m_pan->translationInView(this);
        // The content follows the finger; a translation is a difference, so the moving bounds cancel out of it.
        Point moved{m_dragStartOffset.x - t.x, m_dragStartOffset.y - t.y};
        // An axis whose content fits stays where it is, unless paging (horizontal) or
        // alwaysBounceVertical (vertical) lets it move.
        if (m_contentSize.width <= bounds().width() && !m_pagingEnabled)
            moved.x = contentOffset().x;
        if (m_contentSize.height <= bounds().height() && !m_alwaysBounceVertical)
            moved.y = contentOffset().y;
        applyOffset(clamped(moved));
        return;
    }
    if (state != GestureRecognizer::State::Ended && state != GestureRecognizer::State::Cancelled)
        return;
    m_dragging = false;
    Point v = m_pan->velocityInView(this);
    // The finger's velocity is negated because the offset moves against the finger.
    Point velocity{-v.x, -v.y};
    // With paging, even a slow lift glides, so the content always settles on a page.
    bool glides = m_pagingEnabled || std::hypot(velocity.x, velocity.y) > restingSpeed;
    if (auto delegate = m_delegate.lock())
        delegate->scrollViewDidEndDragging(*this, glides);
    if (glides)
        startGliding(velocity);
}

Point ScrollView::pageAlignedTarget(Point from, Point velocity) const
{
    // Rounds to the nearest page, or to the next or previous page when the speed passes ten times
    // restingSpeed. Example: width 320 and offset 400 give 320 when slow, 640 above 50 points per
    // second and 320 below −50.
    auto page = [](double offset, double size, double speed, double maximum) {
        // An axis of zero size has no pages, so the offset is kept.
        if (size <= 0)
            return offset;
        double index = std::round(offset / size);
        if (speed > restingSpeed * 10)
            index = std::ceil(offset / size);
        else if (speed < -restingSpeed * 10)
            index = std::floor(offset / size);
        return std::clamp(index * size, 0.0, std::max(0.0, maximum));
    };
    Point maximum = maximumContentOffset();
    return {page(from.x, bounds().width(), velocity.x, maximum.x),
            page(from.y, bounds().height(), velocity.y, maximum.y)};
}

void ScrollView::startGliding(Point velocity)
{
    stopScrolling();
    if (auto delegate = m_delegate.lock(); m_pagingEnabled) {
        (void)delegate;
        // Paging reuses the timed animation, marked with m_pagingTarget so that its end is
        // reported as the end of decelerating.
        Point target = pageAlignedTarget(contentOffset(), velocity);
        m_decelerating = true;
        m_pagingTarget = true;
        m_animating = true;
        m_animationFrom = contentOffset();
        m_animationTo = target;
        m_animationStart = dispatch::RunLoop::main().now();
        m_timer = dispatch::Timer::scheduled(frameInterval, true, [this](dispatch::Timer&) { animateStep(); });
        return;
    }
    m_decelerating = true;
    m_velocity = velocity;
    m_lastStepTime = dispatch::RunLoop::main().now();
    m_timer = dispatch::Timer::scheduled(frameInterval, true, [this](dispatch::Timer&) { glideStep(); });
}

void ScrollView::glideStep()
{
    double now = dispatch::RunLoop::main().now();
    double dt = now - m_lastStepTime;
    m_lastStepTime = now;
    // Velocity decays by decelerationRate per millisecond: a step of 1/60 s keeps about 0.998^16.7
    // ≈ 0.967 of it.
    double keep = std::pow(decelerationRate, dt * 1000);
    m_velocity = {m_velocity.x * keep, m_velocity.y * keep};
    Point wanted{contentOffset().x + m_velocity.x * dt, contentOffset().y + m_velocity.y * dt};
    Point reached = clamped(wanted);
    applyOffset(reached);
    // Gliding ends when it reaches an edge (the clamp changed the position) or when the speed
    // falls below restingSpeed.
    if (reached != wanted || std::hypot(m_velocity.x, m_velocity.y) < restingSpeed) {
        stopScrolling();
        if (auto delegate = m_delegate.lock())
            delegate->scrollViewDidEndDecelerating(*this);
    }
}

void ScrollView::setZoomScale(double scale)
{
    auto delegate = m_delegate.lock();
    View* zooming = delegate ? delegate->viewForZoomingInScrollView(*this) : nullptr;
    // If the delegate gives no zooming view, nothing zooms and the scale is unchanged.
    if (!zooming)
        return;
    scale = std::clamp(scale, m_minimumZoomScale, m_maximumZoomScale);
    if (scale == m_zoomScale)
        return;
    Size unzoomed = m_unzoomedContentSize;
    // If no content size was ever given, the zooming view's own size is taken as the unzoomed
    // size.
    if (unzoomed.isEmpty())
        unzoomed = zooming->bounds().size;
    m_zoomScale = scale;
    zooming->setTransform(AffineTransform::scale(scale, scale));
    Rect frame = zooming->frame();
    // Moves the view so that the scaled frame's top-left corner sits at the content's origin.
    zooming->setCenter({zooming->center().x - frame.x(), zooming->center().y - frame.y()});
    m_contentSize = {unzoomed.width * scale, unzoomed.height * scale};
    m_unzoomedContentSize = unzoomed;
    // The new content size can leave the old offset out of range, so the offset is clamped.
    applyOffset(clamped(contentOffset()));
    delegate->scrollViewDidZoom(*this);
}

}
