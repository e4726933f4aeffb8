#pragma once
#include "platform/ui/views/View.h"

#include <memory>

namespace dispatch {
class Timer;
}

namespace ui {

class PanGestureRecognizer;
class ScrollView;

// What a scroll view tells its delegate. Every method is a notice whose absence changes nothing, except
// `viewForZoomingInScrollView`: without a view there is no zooming.
class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool /*willDecelerate*/) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual View* viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewDidZoom(ScrollView&) {}
};

// A window onto content larger than itself: the content offset is the bounds' origin. A finger drags the
// content; when it lifts moving, the content glides to a stop (or to the nearest page with paging), in steps on
// the run loop's clock. Offsets that a person reaches stay within the content size plus the insets; code may
// set any offset.
class ScrollView : public View {
public:
    static constexpr double decelerationRate = 0.998;   // velocity kept per millisecond of gliding
    static constexpr double frameInterval = 1.0 / 60;
    static constexpr double animationDuration = 0.3;

    explicit ScrollView(const Rect& frame = {});
    ~ScrollView() override;

    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset, bool animated = false);
    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    // The offsets a person can reach: from minus the top-left insets to the content's end plus the insets.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    void setDelegate(std::weak_ptr<ScrollViewDelegate> delegate) { m_delegate = std::move(delegate); }
    std::shared_ptr<ScrollViewDelegate> delegate() const { return m_delegate.lock(); }

    bool isPagingEnabled() const { return m_pagingEnabled; }
    void setPagingEnabled(bool paging) { m_pagingEnabled = paging; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool enabled);
    bool bounces() const { return m_bounces; }
    void setBounces(bool bounces) { m_bounces = bounces; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool bounce) { m_alwaysBounceVertical = bounce; }
    bool showsHorizontalScrollIndicator() const { return m_showsHorizontalIndicator; }
    void setShowsHorizontalScrollIndicator(bool shows) { m_showsHorizontalIndicator = shows; }
    bool showsVerticalScrollIndicator() const { return m_showsVerticalIndicator; }
    void setShowsVerticalScrollIndicator(bool shows) { m_showsVerticalIndicator = shows; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // Zoom of the delegate's zooming view, kept within the minimum and maximum scale.
    double zoomScale() const { return m_zoomScale; }
    void setZoomScale(double scale);
    double minimumZoomScale() const { return m_minimumZoomScale; }
    void setMinimumZoomScale(double scale) { m_minimumZoomScale = scale; }
    double maximumZoomScale() const { return m_maximumZoomScale; }
    void setMaximumZoomScale(double scale) { m_maximumZoomScale = scale; }

    // Brings `rect` (content coordinates) into view with as little movement as possible.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // Stops gliding and animated scrolling where the content is now.
    void stopScrolling();

    PanGestureRecognizer& panGestureRecognizer() const { return *m_pan; }
    void setFrame(const Rect& frame) override;

protected:
    // Runs after every change of the offset, before the delegate hears of it (tables place their rows here).
    virtual void contentOffsetDidChange() {}

private:
    void onPan();
    void startGliding(Point velocity);
    void glideStep();
    void animateStep();
    Point clamped(Point offset) const;
    Point pageAlignedTarget(Point from, Point velocity) const;
    void applyOffset(Point offset);

    Size m_contentSize;
    EdgeInsets m_contentInset;
    std::weak_ptr<ScrollViewDelegate> m_delegate;
    std::shared_ptr<PanGestureRecognizer> m_pan;
    std::shared_ptr<dispatch::Timer> m_timer;
    Point m_dragStartOffset;
    Point m_velocity;   // points per second while gliding
    Point m_animationFrom, m_animationTo;
    double m_animationStart = 0;
    double m_lastStepTime = 0;
    bool m_pagingTarget = false;   // gliding towards a page rather than by velocity
    double m_zoomScale = 1;
    double m_minimumZoomScale = 1;
    double m_maximumZoomScale = 1;
    Size m_unzoomedContentSize;
    bool m_pagingEnabled = false;
    bool m_scrollEnabled = true;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_showsHorizontalIndicator = true;
    bool m_showsVerticalIndicator = true;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_animating = false;
};

}
