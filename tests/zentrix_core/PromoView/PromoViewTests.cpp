/*
 * Tests the promo view's layout, its fade-in, how taps reach the delegate and how long the view
 * stays alive after it is hidden. The fixture runs the main run loop on a manual clock, so
 * `advance(PromoView::fadeDuration)` completes a fade exactly. The view is built from a 640 x 960
 * picture in a 393 x 852 window and starts at alpha 0 until `showInView` fades it in.
 */
#include "src/Classes/PromoView/PromoView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ImageView.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestImages.h"

namespace promoviewtests {

namespace {

// Records each option reported, in order; `m_responds` is what the view asks before it reports
// anything.
class Answers : public PromoViewDelegate {
public:
    explicit Answers(bool responds) : m_responds(responds) {}
    bool respondsToPromoSelectedOption() const override { return m_responds; }
    void promoSelectedOption(int option) override { options.push_back(option); }
    std::vector<int> options;

private:
    bool m_responds;
};

class PromoViewTest : public TempHome {
protected:
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<PromoView> promo;

    void SetUp() override
    {
        TempHome::SetUp();
        dispatch::RunLoop::main().useManualClock();
        window = std::make_shared<ui::Window>(Rect{0, 0, 393, 852});
        window->makeKeyAndVisible();
        // 640 x 960 shown at half size gives the 320 x 480 image view checked below.
        promo = PromoView::create(window->bounds(), Image(testimages::solidBitmap(640, 960, 30, 30, 90)));
    }

    void TearDown() override
    {
        promo.reset();
        window.reset();
        // Pending run-loop work is flushed while the manual clock still applies, before the real
        // clock comes back for the next test.
        dispatch::RunLoop::main().drain();
        dispatch::RunLoop::main().useRealClock();
        TempHome::TearDown();
    }
};

}

TEST_F(PromoViewTest, ThePictureShowsAtHalfItsSizeWithTheThreeAreasAtItsFoot)
{
    // Centred: (393 - 320) / 2 = 36.5 across and (852 - 480) / 2 = 186 down.
    EXPECT_EQ(promo->dlgIV().frame(), (Rect{(393 - 320) / 2.0, (852 - 480) / 2.0, 320, 480}));
    // Frames are within the 480-high picture: 48-high rows at 322, 372 and 422, 2 apart, the last
    // ending at 470.
    EXPECT_EQ(promo->buyBtn().frame(), (Rect{0, 322, 320, 48}));
    EXPECT_EQ(promo->laterBtn().frame(), (Rect{0, 372, 320, 48}));
    EXPECT_EQ(promo->exitBtn().frame(), (Rect{0, 422, 320, 48}));
    EXPECT_EQ(promo->alpha(), 0);
}

TEST_F(PromoViewTest, ATapReportsItsAreaOnlyToADelegateThatAnswers)
{
    promo->showInView(*window);
    dispatch::RunLoop::main().advance(PromoView::fadeDuration);
    EXPECT_EQ(promo->alpha(), 1);
    ASSERT_TRUE(ui::EventInjector::tap(promo->laterBtn()).ok());   // no delegate: nothing

    auto silent = std::make_shared<Answers>(false);
    promo->setDelegate(silent);
    ASSERT_TRUE(ui::EventInjector::tap(promo->buyBtn()).ok());
    EXPECT_TRUE(silent->options.empty());

    auto answers = std::make_shared<Answers>(true);
    promo->setDelegate(answers);
    for (ui::Button* button : {&promo->buyBtn(), &promo->laterBtn(), &promo->exitBtn()})
        ASSERT_TRUE(ui::EventInjector::tap(*button).ok());
    EXPECT_EQ(answers->options, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(promo->superview(), window.get());   // hiding is the caller's
}

TEST_F(PromoViewTest, HidingRightAfterShowingEndsRemoved)
{
    std::weak_ptr<PromoView> weak = promo;
    promo->showInView(*window);
    promo->hide();
    promo.reset();
    // The view holds itself alive while its fade-out runs, even with the test's last strong
    // reference gone.
    ASSERT_TRUE(weak.lock());   // kept for its animation
    dispatch::RunLoop::main().advance(PromoView::fadeDuration);
    EXPECT_TRUE(weak.expired());
}

}
