/*
 * Checks the UIButtonExt helpers on plain buttons made with Button::create. The setters take a
 * bitmask of UIButtonExt state bits and write the value into each matching control state, leaving
 * every other state as it was. The default title colours are compared exactly against values
 * rounded to single precision. The ready-made button's insets, background, titles and shadows are
 * read back, and it is tapped in the window to show that its action runs.
 */
#include "src/Classes/MVLib/MVLibSources/UIElements/UIButtonExt.h"

#include "platform/ui/EventInjector.h"
#include "tests/support/UiTest.h"

namespace uibuttonexttests {

using namespace ui;

namespace {

using ButtonHelpers = UiTest;

}

TEST_F(ButtonHelpers, TheMaskNamesTheStatesThatTakeTheValue)
{
    auto button = Button::create();
    // The int64 value 5 is turned into the text "5" for each state in the mask.
    UIButtonExt::setTitleExt(*button, plist::Value(int64_t(5)), UIButtonExt::Normal | UIButtonExt::Highlighted);
    EXPECT_EQ(button->titleForState(ControlState::Normal), "5");
    EXPECT_EQ(button->titleForState(ControlState::Highlighted), "5");
    button->setTitle("kept", ControlState::Selected);
    // An empty value writes an empty title to Disabled, while Selected, which is outside the mask,
    // keeps its title.
    UIButtonExt::setTitleExt(*button, plist::Value(), UIButtonExt::Disabled);
    EXPECT_EQ(button->titleForState(ControlState::Selected), "kept");
    EXPECT_EQ(button->titleForState(ControlState::Disabled), "");

    struct Case {
        uint32_t bit;
        uint32_t state;
    };
    for (auto [bit, state] : std::initializer_list<Case>{{UIButtonExt::Normal, ControlState::Normal},
                                                         {UIButtonExt::Highlighted, ControlState::Highlighted},
                                                         {UIButtonExt::Selected, ControlState::Selected},
                                                         {UIButtonExt::Disabled, ControlState::Disabled}}) {
        auto fresh = Button::create();
        UIButtonExt::setTitleColorExt(*fresh, Color::rgba(1, 0, 0), bit);
        EXPECT_EQ(fresh->titleColorForState(state), Color::rgba(1, 0, 0)) << bit;
        // For each bit other than Normal, no other non-Normal state may pick up the red; a state
        // is never compared against itself.
        for (uint32_t other : {ControlState::Highlighted, ControlState::Selected, ControlState::Disabled}) {
            if (other != state && state != ControlState::Normal) {
                EXPECT_NE(fresh->titleColorForState(other), Color::rgba(1, 0, 0)) << bit << " " << other;
            }
        }
    }
}

TEST_F(ButtonHelpers, DefaultTitleColoursAreSinglePrecisionWhites)
{
    auto button = Button::create();
    UIButtonExt::setDefaultTitleColorsForStates(*button);
    // 0.699999988079071 and, below, 0.30000001192092896 are what 0.7 and 0.3 become once stored as
    // float and widened to double, so exact equality holds.
    EXPECT_EQ(button->titleColorForState(ControlState::Normal)->alpha, 0.699999988079071);
    EXPECT_EQ(button->titleColorForState(ControlState::Highlighted), Color::white(1));
    EXPECT_EQ(button->titleColorForState(ControlState::Selected), Color::white(1));
    EXPECT_EQ(button->titleColorForState(ControlState::Disabled)->alpha, 0.30000001192092896);
}

TEST_F(ButtonHelpers, TheReadyMadeButtonIsInsetAndActs)
{
    int pressed = 0;
    auto button = UIButtonExt::buttonWithFrame(
        {20, 30, 60, 40}, Autoresizing::FlexibleWidth, {4, 6}, "Go", Image(), [&](Control&) { ++pressed; }, true,
        false);
    // The {4, 6} argument shows up as the insets {6, 4, 6, 4}.
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{6, 4, 6, 4}));
    EXPECT_EQ(button->backgroundColor(), Color::black().withAlpha(0.5));
    EXPECT_TRUE(button->isExclusiveTouch());
    EXPECT_EQ(button->layer().borderWidth(), 0);   // the border flag does nothing
    for (uint32_t state :
         {ControlState::Normal, ControlState::Highlighted, ControlState::Selected, ControlState::Disabled}) {
        EXPECT_EQ(button->titleForState(state), "Go");
        EXPECT_EQ(button->titleShadowColorForState(state), Color::clear());
    }
    // The button must be in the window before a tap can be injected into it.
    window->addSubview(button);
    ASSERT_TRUE(EventInjector::tap(*button));
    EXPECT_EQ(pressed, 1);
    // With the two trailing flags set to false and true the background is clear, not the
    // half-transparent black above.
    EXPECT_EQ(UIButtonExt::buttonWithFrame({}, 0, {}, "", Image(), {}, false, true)->backgroundColor(), Color::clear());
}

}
