#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/ui/controls/Button.h"
#include "src/Classes/Capture/CaptureHelpHook.h"
#include "src/Classes/Keys.h"

namespace capturehelphooktests {

namespace {

class CaptureHelpHookTest : public CaptureScreenTest {
protected:
    std::shared_ptr<ui::View> holder = std::make_shared<ui::View>(Rect{0, 0, 393, 852});
    CaptureHelpHook hook{holder};

    bool overlayInHolder() const
    {
        return hook.helpView() && hook.helpView()->superview() == holder.get()
            && holder->subviews().back() == hook.helpView();
    }
};

}

// The first clean end of shooting puts the empty overlay in front and keeps that it did; every later end, like
// closeHelp, takes it away, and no end brings it back.
TEST_F(CaptureHelpHookTest, TheOverlayComesOnceAndCloseHelpTakesItAway)
{
    hook.shootingEnded(false);
    ASSERT_TRUE(overlayInHolder());
    EXPECT_TRUE(defaults().boolForKey(keys::helpDisplayed690));
    EXPECT_EQ(hook.helpView()->frame().size, Size{}) << "it covers nothing a finger aims at";
    EXPECT_FALSE(hook.helpView()->accessibilityIdentifier().empty());

    auto overlay = hook.helpView();
    hook.closeHelp();
    EXPECT_FALSE(hook.helpView());
    EXPECT_EQ(overlay->superview(), nullptr);
    hook.closeHelp();   // nothing left to close

    hook.shootingEnded(false);
    EXPECT_FALSE(hook.helpView()) << "once ever";
    EXPECT_TRUE(holder->subviews().empty());
}

TEST_F(CaptureHelpHookTest, NothingAfterACaptureErrorOrInStealthMode)
{
    hook.shootingEnded(true);
    EXPECT_FALSE(hook.helpView());
    defaults().setBool(true, keys::stealthModeIsOn);
    hook.shootingEnded(false);
    EXPECT_FALSE(hook.helpView());
    EXPECT_FALSE(defaults().boolForKey(keys::helpDisplayed690)) << "still to come";

    defaults().setBool(false, keys::stealthModeIsOn);
    hook.shootingEnded(false);
    EXPECT_TRUE(overlayInHolder());
}

}
