/*
 * Tests a 300 x 400 ScrollView at the window origin with 4000 points of content height. Recorder,
 * as its delegate, logs drag, deceleration and animation callbacks as strings in `events`, and
 * supplies the view to zoom. Drags are injected and the run-loop clock is advanced to watch
 * gliding, paging and animated offsets.
 */
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ScrollView.h"
#include "tests/support/UiTest.h"

namespace scrollviewtests {

using namespace ui;

namespace {

struct Recorder : ScrollViewDelegate {
    std::vector<std::string> events;
    std::shared_ptr<View> zooming;
    void scrollViewWillBeginDragging(ScrollView&) override { events.push_back("begin"); }
    // The flag tells a release that will glide on from one that stops at once.
    void scrollViewDidEndDragging(ScrollView&, bool decelerate) override
    {
        events.push_back(decelerate ? "end-dragging-glide" : "end-dragging");
    }
    void scrollViewDidEndDecelerating(ScrollView&) override { events.push_back("end-decelerating"); }
    void scrollViewDidEndScrollingAnimation(ScrollView&) override { events.push_back("end-animation"); }
    View* viewForZoomingInScrollView(ScrollView&) override { return zooming.get(); }
};

class ScrollViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        scroll = std::make_shared<ScrollView>(Rect{0, 0, 300, 400});
        scroll->setContentSize({300, 4000});
        scroll->setDelegate(recorder);
        window->addSubview(scroll);
    }
    std::shared_ptr<ScrollView> scroll;
    // The recorder exists from member initialisation, before SetUp passes it to setDelegate.
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

}

TEST_F(ScrollViewTest, ContentOffsetMovesWhatSubviewsShowAndHowPointsConvert)
{
    auto child = std::make_shared<View>(Rect{0, 1000, 50, 50});
    scroll->addSubview(child);
    scroll->setContentOffset({0, 990});
    // In the scroll view's own coordinates the child stays at its content position; in window
    // coordinates it appears at 1000 - 990 = 10.
    EXPECT_EQ(child->convertPointTo({0, 0}, scroll.get()), (Point{0, 1000}));
    EXPECT_EQ(child->convertPointTo({0, 0}, nullptr), (Point{0, 10}));
}

TEST_F(ScrollViewTest, InsetsWidenTheReachableOffsets)
{
    scroll->setContentInset({20, 0, 30, 0});
    EXPECT_EQ(scroll->minimumContentOffset(), (Point{0, -20}));
    // The top inset allows an offset of -20; the bottom one raises the maximum to 4000 + 30 - 400
    // = 3630.
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, 4000 + 30 - 400}));
    scroll->setContentSize({300, 100});   // shorter than the view: no room to scroll past the top inset
    // 100 + 30 - 400 would be below the minimum, so the maximum equals the minimum, -20.
    EXPECT_EQ(scroll->maximumContentOffset(), (Point{0, -20}));
}

TEST_F(ScrollViewTest, ADragFollowsTheFingerAndAFlickGlidesOnTheRunLoopClockToAStop)
{
    // An upward drag of 100 points in 5 steps scrolls the content down.
    ASSERT_TRUE(EventInjector::drag(*scroll, {150, 300}, {150, 200}, 5));
    double afterDrag = scroll->contentOffset().y;
    EXPECT_GT(afterDrag, 80);   // the content moved with the finger, less the recogniser's slop
    ASSERT_FALSE(recorder->events.empty());
    ASSERT_EQ(recorder->events.front(), "begin");
    ASSERT_EQ(recorder->events.back(), "end-dragging-glide");
    EXPECT_TRUE(scroll->isDecelerating());
    advance(0.1);
    // Gliding continues on the run-loop clock after the finger lifts.
    EXPECT_GT(scroll->contentOffset().y, afterDrag);
    advance(10);
    EXPECT_FALSE(scroll->isDecelerating());
    EXPECT_EQ(recorder->events.back(), "end-decelerating");
    double rest = scroll->contentOffset().y;
    advance(1);
    // Once deceleration has ended, further time does not move the offset.
    EXPECT_EQ(scroll->contentOffset().y, rest);
}

TEST_F(ScrollViewTest, GlidingStopsAtTheContentEnd)
{
    scroll->setContentOffset({0, 3500});
    ASSERT_TRUE(EventInjector::drag(*scroll, {150, 3850}, {150, 3550}, 3));   // the view's points are content points
    advance(10);
    // The flick would carry further, but the offset stops at 4000 - 400 = 3600, the largest
    // reachable offset.
    EXPECT_EQ(scroll->contentOffset().y, 3600);
}

TEST_F(ScrollViewTest, PagingSettlesOnWholePages)
{
    scroll->setPagingEnabled(true);
    ASSERT_TRUE(EventInjector::drag(*scroll, {150, 300}, {150, 150}, 5));
    advance(1);
    // A 150-point upward drag settles at 400, one view height down.
    EXPECT_EQ(scroll->contentOffset().y, 400);
    ASSERT_FALSE(recorder->events.empty());
    EXPECT_EQ(recorder->events.back(), "end-decelerating");
}

TEST_F(ScrollViewTest, AnimatedOffsetArrivesAfterTheAnimationAndSaysSo)
{
    scroll->setContentOffset({0, 800}, true);
    // An animated set does not change the offset at once; it reaches 800 within 0.65 seconds, with
    // a single end-animation callback and no drag events.
    EXPECT_EQ(scroll->contentOffset().y, 0);
    advance(0.15);
    EXPECT_GT(scroll->contentOffset().y, 0);
    EXPECT_LT(scroll->contentOffset().y, 800);
    advance(0.5);
    EXPECT_EQ(scroll->contentOffset().y, 800);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"end-animation"});
}

TEST_F(ScrollViewTest, ZoomScalesTheZoomingViewWithinLimits)
{
    recorder->zooming = std::make_shared<View>(Rect{0, 0, 300, 400});
    scroll->addSubview(recorder->zooming);
    scroll->setContentSize({300, 400});
    scroll->setMinimumZoomScale(1);
    scroll->setMaximumZoomScale(3);
    scroll->setZoomScale(2);
    // Scale 2 doubles the 300 x 400 content size and the zooming view's frame.
    EXPECT_EQ(scroll->contentSize(), (Size{600, 800}));
    EXPECT_EQ(recorder->zooming->frame(), (Rect{0, 0, 600, 800}));
    scroll->setZoomScale(10);
    // A scale of 10 is clamped to the maximum of 3, giving 900 x 1200.
    EXPECT_EQ(scroll->zoomScale(), 3);
    EXPECT_EQ(scroll->contentSize(), (Size{900, 1200}));
    recorder->zooming.reset();
    scroll->setZoomScale(1);   // no zooming view: nothing changes
    EXPECT_EQ(scroll->zoomScale(), 3);
}

}
