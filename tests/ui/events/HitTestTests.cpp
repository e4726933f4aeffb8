/*
 * Checks window->hitTest on a three-level tree. `back` is 200 x 200 at the window origin, `front`
 * sits at (50, 50) inside it, and `inner` sits at (10, 10) inside `front`, so `inner` covers
 * window points 60 to 80; `at` queries a window point.
 */
#include "tests/support/UiTest.h"

#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"

namespace hittesttests {

using namespace ui;

namespace {

class HitTesting : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        back = std::make_shared<View>(Rect{0, 0, 200, 200});
        front = std::make_shared<View>(Rect{50, 50, 100, 100});
        inner = std::make_shared<View>(Rect{10, 10, 20, 20});
        window->addSubview(back);
        back->addSubview(front);
        front->addSubview(inner);
    }
    View* at(double x, double y) { return window->hitTest({x, y}); }

    std::shared_ptr<View> back, front, inner;
};

}

TEST_F(HitTesting, FindsTheDeepestFrontmostView)
{
    // (65, 65) falls inside inner's 60..80, (100, 100) only inside front, and (300, 300) inside no
    // subview, so the window itself is returned.
    EXPECT_EQ(at(65, 65), inner.get());
    EXPECT_EQ(at(100, 100), front.get());
    EXPECT_EQ(at(10, 10), back.get());
    EXPECT_EQ(at(300, 300), window.get());
}

TEST_F(HitTesting, HiddenTransparentAndNonInteractiveViewsLetTheTouchFallThrough)
{
    struct Case {
        const char* what;
        std::function<void(View&)> make;
    };
    // Each case puts a cover over the whole tree, checks that it is hit, disables it one way, and
    // removes it so the next case starts from the same tree.
    for (const auto& c : std::vector<Case>{{"hidden", [](View& v) { v.setHidden(true); }},
                                           {"transparent", [](View& v) { v.setAlpha(0); }},
                                           {"not interactive", [](View& v) { v.setUserInteractionEnabled(false); }}}) {
        SCOPED_TRACE(c.what);
        auto cover = std::make_shared<View>(Rect{0, 0, 200, 200});
        window->addSubview(cover);
        EXPECT_EQ(at(65, 65), cover.get());
        c.make(*cover);
        EXPECT_EQ(at(65, 65), inner.get());
        cover->removeFromSuperview();
    }
}

TEST_F(HitTesting, ANonInteractiveViewHidesItsSubviewsToo)
{
    front->setUserInteractionEnabled(false);
    // Inner lies under the point, but as a subview of the non-interactive front it is skipped, so
    // the touch falls to back.
    EXPECT_EQ(at(65, 65), back.get());
}

TEST_F(HitTesting, SubviewsOutsideTheirSuperviewsBoundsAreNotHit)
{
    auto outside = std::make_shared<View>(Rect{90, 90, 40, 40});   // pokes out of `front` (100 x 100)
    front->addSubview(outside);
    EXPECT_EQ(at(145, 145), outside.get());
    // Outside spans window 140..180. (145, 145) is still within front's bounds (50..150), but
    // (170, 170) is not, so it reaches back.
    EXPECT_EQ(at(170, 170), back.get());
}

TEST_F(HitTesting, TransformsAreFollowed)
{
    // Turned half a turn about its centre, the inner view moves to the far corner of `front`.
    front->setTransform(AffineTransform::rotation(M_PI));
    EXPECT_EQ(at(65, 65), front.get());
    // Rotating by pi about front's centre (50, 50) maps front's (10, 10) to (90, 90), so inner now
    // covers window 120..140 and its origin lands at 50 + 90 = 140.
    EXPECT_EQ(at(125, 125), inner.get());
    EXPECT_NEAR(inner->convertPointTo({0, 0}, window.get()).x, 140, 1e-9);
}

TEST_F(HitTesting, LabelsTakeNoTouchesButButtonsDo)
{
    auto label = std::make_shared<Label>(Rect{0, 0, 30, 30});
    auto button = Button::create(ButtonType::Custom, Rect{0, 0, 30, 30});
    inner->addSubview(label);
    // A label over inner does not take the hit, but a button at the same place does.
    EXPECT_EQ(at(65, 65), inner.get());
    inner->addSubview(button);
    EXPECT_EQ(at(65, 65), button.get());
}

}
