/*
 * Tests gesture recognisers on a 393 x 600 area placed 100 points down the test window, driven by
 * injected touches while the run-loop clock is advanced by hand. The fixture's addTap attaches a
 * tap recogniser to the area. When it fires, it appends its name and the first four characters of
 * the run loop's current time to `fired`, and stores the touch location, in the area's
 * coordinates, in `where`. Tests chain requireGestureRecognizerToFail so that shorter taps wait
 * for longer ones. They also cover delegate filtering, buttons under recognisers, long-press
 * cancellation, pan translation, pinch scale and swipe direction.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/events/LongPressGestureRecognizer.h"
#include "platform/ui/events/PanGestureRecognizer.h"
#include "platform/ui/events/PinchGestureRecognizer.h"
#include "platform/ui/events/SwipeGestureRecognizer.h"
#include "platform/ui/events/TapGestureRecognizer.h"

#include <string>
#include <vector>

namespace gesturetests {

using namespace ui;

namespace {

class Gestures : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        // Because the area starts at window y 100, window and area coordinates differ by 100 in y,
        // which the delegate test below relies on.
        area = std::make_shared<View>(Rect{0, 100, 393, 600});
        window->addSubview(area);
    }

    std::shared_ptr<TapGestureRecognizer> addTap(int taps, std::string name)
    {
        auto tap = std::make_shared<TapGestureRecognizer>([this, name](GestureRecognizer& r) {
            // to_string of a double such as 0.35 gives "0.350000", so substr(0, 4) keeps "0.35";
            // this only stays readable for times below 10 seconds.
            fired.push_back(name + "@" + std::to_string(dispatch::RunLoop::main().now()).substr(0, 4));
            where = r.locationInView(area.get());
        });
        tap->setNumberOfTapsRequired(taps);
        area->addGestureRecognizer(tap);
        return tap;
    }

    std::shared_ptr<View> area;
    std::vector<std::string> fired;
    Point where;
};

}

TEST_F(Gestures, SingleTapWaitsForTheDoubleTapToFailOnTheClock)
{
    auto single = addTap(1, "single");
    auto twice = addTap(2, "double");
    auto thrice = addTap(3, "triple");
    // The chain makes the single tap wait for the double to fail and the double wait for the
    // triple, so each count fires only once no longer count can still arrive.
    single->requireGestureRecognizerToFail(twice);
    twice->requireGestureRecognizerToFail(thrice);

    ASSERT_TRUE(EventInjector::tap(*area));
    // Just inside the interval a second tap could still come, so no recogniser has resolved; 0.02
    // later the double has failed and the single fires.
    advance(TapGestureRecognizer::maximumIntervalBetweenTaps - 0.01);
    EXPECT_TRUE(fired.empty());   // the double tap may still come
    advance(0.02);
    EXPECT_EQ(fired, (std::vector<std::string>{"single@0.35"}));
    EXPECT_EQ(where.y, 300);   // the centre of the area, in its coordinates

    fired.clear();
    // After two taps the double recogniser must still wait out the interval for a third, so
    // nothing fires at 0.2 and it fires by 0.4.
    ASSERT_TRUE(EventInjector::tap(*area, 2));
    advance(0.2);
    EXPECT_TRUE(fired.empty());   // now it waits for the triple tap
    advance(0.2);
    EXPECT_EQ(fired, (std::vector<std::string>{"double@0.71"}));

    fired.clear();
    ASSERT_TRUE(EventInjector::tap(*area, 3));
    // The triple recogniser requires nothing else to fail, so it fires on the last touch-up; the
    // second advance checks that the single and double never fire afterwards.
    EXPECT_EQ(fired, (std::vector<std::string>{"triple@0.76"}));   // nothing longer to wait for
    advance(1);
    EXPECT_EQ(fired.size(), 1u);
}

TEST_F(Gestures, TapsTooFarApartAreTwoSingleTaps)
{
    auto single = addTap(1, "single");
    auto twice = addTap(2, "double");
    single->requireGestureRecognizerToFail(twice);
    ASSERT_TRUE(EventInjector::tap(*area));
    advance(0.5);
    ASSERT_TRUE(EventInjector::tap(*area));
    advance(0.5);
    // The two stamps differ by the 0.5 advanced between taps, so each tap resolved on its own as a
    // single.
    EXPECT_EQ(fired, (std::vector<std::string>{"single@0.35", "single@0.85"}));
}

TEST_F(Gestures, TheDelegateFiltersTouches)
{
    struct TopStripFilter : GestureRecognizerDelegate {
        View* area = nullptr;
        bool gestureRecognizerShouldReceiveTouch(GestureRecognizer&, const Touch& touch) override
        {
            // Touches less than 80 points below the area's top are refused. At window y 150 the
            // first touch is 50 into the area and is dropped; 250 gives 150 and is taken.
            return touch.locationInView(area).y >= 80;
        }
    };
    auto filter = std::make_shared<TopStripFilter>();
    filter->area = area.get();
    auto tap = addTap(1, "tap");
    tap->setDelegate(filter);
    EventInjector::touchUp(EventInjector::touchDown({100, 150}));   // 50 points into the area
    EventInjector::touchUp(EventInjector::touchDown({100, 250}));
    EXPECT_EQ(fired, (std::vector<std::string>{"tap@0.00"}));
}

TEST_F(Gestures, ASingleTapAboveAButtonLeavesTheButtonItsTap)
{
    addTap(1, "tap");
    auto button = Button::create(ButtonType::Custom, Rect{10, 10, 80, 40});
    int pressed = 0;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { ++pressed; });
    area->addSubview(button);
    // The button handles the touch itself, and the area's single-tap recogniser does not fire on
    // top of it.
    ASSERT_TRUE(EventInjector::tap(*button));
    EXPECT_EQ(pressed, 1);
    EXPECT_TRUE(fired.empty());
}

TEST_F(Gestures, ALongPressCancelsTheButtonsTouchAndReportsItsPhases)
{
    auto button = Button::create(ButtonType::Custom, Rect{100, 100, 70, 70});
    area->addSubview(button);
    std::vector<std::string> events;
    button->addAction(ControlEvent::TouchUpInside, [&](Control&) { events.push_back("up inside"); });
    button->addAction(ControlEvent::TouchCancel, [&](Control&) { events.push_back("cancel"); });
    auto press = std::make_shared<LongPressGestureRecognizer>([&](GestureRecognizer& r) {
        events.push_back(r.state() == GestureRecognizer::State::Began ? "began" : "ended");
    });
    // With a 0.2 second minimum, 0.19 seconds in is too early and the button is still highlighted;
    // 0.21 seconds in the press has begun.
    press->setMinimumPressDuration(0.2);
    button->addGestureRecognizer(press);

    int finger = EventInjector::touchDown(EventInjector::screenCenter(*button));
    advance(0.19);
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(button->isHighlighted());
    advance(0.02);
    EventInjector::touchUp(finger);
    // Beginning the long press cancels the button's touch first, so "cancel" precedes "began", and
    // no "up inside" follows the lift.
    EXPECT_EQ(events, (std::vector<std::string>{"cancel", "began", "ended"}));
    EXPECT_FALSE(button->isHighlighted());

    // A quick tap is a plain press.
    events.clear();
    ASSERT_TRUE(EventInjector::tap(*button));
    // A tap shorter than the minimum duration is a plain press; the extra second shows the long
    // press never fires late.
    advance(1);
    EXPECT_EQ(events, (std::vector<std::string>{"up inside"}));
}

TEST_F(Gestures, PanFollowsTheFingerAfterItsHysteresis)
{
    std::vector<Point> translations;
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
        translations.push_back(static_cast<PanGestureRecognizer&>(r).translationInView(area.get()));
    });
    area->addGestureRecognizer(pan);
    int finger = EventInjector::touchDown({100, 200});
    // A 5-point move stays inside the pan's hysteresis, so nothing begins yet.
    EventInjector::touchMove(finger, {105, 200});
    EXPECT_TRUE(translations.empty());
    EventInjector::touchMove(finger, {130, 240});
    EventInjector::touchUp(finger);
    ASSERT_EQ(translations.size(), 2u);   // began and ended
    // The translation counts from the touch-down point (100, 200), not from where the pan began:
    // 130 - 100 = 30 and 240 - 200 = 40.
    EXPECT_EQ(translations.back(), (Point{30, 40}));
}

TEST_F(Gestures, ADraggedViewThatFollowsTheFingerMovesAsFarAsTheFinger)
{
    auto knob = std::make_shared<View>(Rect{50, 50, 60, 60});
    area->addSubview(knob);
    auto pan = std::make_shared<PanGestureRecognizer>([&](GestureRecognizer& r) {
        auto& panning = static_cast<PanGestureRecognizer&>(r);
        Point moved = panning.translationInView(area.get());
        knob->setCenter({knob->center().x + moved.x, knob->center().y + moved.y});
        // Resetting the translation after each step makes the next callback report only the new
        // movement, so summing the steps into the centre does not count earlier movement twice.
        panning.setTranslation({0, 0}, area.get());
    });
    knob->addGestureRecognizer(pan);
    ASSERT_TRUE(EventInjector::drag(*knob, {30, 30}, {130, 30}, 10));
    // The knob's centre starts at 50 + 30 = 80, and the 100-point drag along x moves it to 180.
    EXPECT_NEAR(knob->center().x, 80 + 100, 1e-9);
    EXPECT_NEAR(knob->center().y, 80, 1e-9);
}

TEST_F(Gestures, PinchAndSwipe)
{
    double scale = 0;
    auto pinch = std::make_shared<PinchGestureRecognizer>(
        [&](GestureRecognizer& r) { scale = static_cast<PinchGestureRecognizer&>(r).scale(); });
    area->addGestureRecognizer(pinch);
    ASSERT_TRUE(EventInjector::pinch(*area, 2));
    EXPECT_NEAR(scale, 2, 1e-9);

    // After removal only the swipe recogniser is attached to the area for the drags below.
    area->removeGestureRecognizer(*pinch);
    int swipes = 0;
    auto swipe = std::make_shared<SwipeGestureRecognizer>([&](GestureRecognizer&) { ++swipes; });
    swipe->setDirection(SwipeDirection::Left);
    area->addGestureRecognizer(swipe);
    ASSERT_TRUE(EventInjector::drag(*area, {300, 300}, {100, 310}));   // leftwards
    ASSERT_TRUE(EventInjector::drag(*area, {100, 300}, {300, 300}));   // the wrong way
    // Only the leftward drag counts, even though it also drifts 10 points downwards.
    EXPECT_EQ(swipes, 1);
}

}
