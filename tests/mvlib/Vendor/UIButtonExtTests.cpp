/*
 * Checks the button helpers: setting titles and title colours for the states named by a bit mask,
 * the default title colours, and the ready-made button with its insets, background, title and
 * action. The last test renders a button with and without the border flag and compares the pixels.
 */
#include "src/Classes/MVLib/MVLibSources/Vendor/UIButtonExt.h"

#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/events/EventInjector.h"
#include "tests/support/UiTest.h"

namespace uibuttonexttests {

using namespace ui;

namespace {

using ButtonHelpers = UiTest;

}

TEST_F(ButtonHelpers, TheMaskNamesTheStatesThatTakeTheValue)
{
    auto button = Button::create();
    // An integer property-list value becomes its decimal text on both masked states.
    UIButtonExt::setTitleExt(*button, plist::Value(int64_t(5)), UIButtonExt::Normal | UIButtonExt::Highlighted);
    EXPECT_EQ(button->titleForState(ControlState::Normal), "5");
    EXPECT_EQ(button->titleForState(ControlState::Highlighted), "5");
    button->setTitle("kept", ControlState::Selected);
    // An empty value sets an empty title only on the masked Disabled state; Selected keeps its own
    // title.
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
        // A fresh button for each bit keeps each case free of colours set in an earlier one.
        auto fresh = Button::create();
        UIButtonExt::setTitleColorExt(*fresh, Color::rgba(1, 0, 0), bit);
        EXPECT_EQ(fresh->titleColorForState(state), Color::rgba(1, 0, 0)) << bit;
        for (uint32_t other : {ControlState::Highlighted, ControlState::Selected, ControlState::Disabled}) {
            // Only bits other than Normal are checked against the other states, confirming that
            // the colour went to the masked state alone.
            if (other != state && state != ControlState::Normal) {
                EXPECT_NE(fresh->titleColorForState(other), Color::rgba(1, 0, 0)) << bit << " " << other;
            }
        }
    }
}

// White titles, dimmed to 0.7 normally and to 0.3 disabled: each as a drawn title shows it, within one step of
// an 8-bit channel.
TEST_F(ButtonHelpers, DefaultTitleColoursAreWhitesDimmedAtRestAndDisabled)
{
    auto button = Button::create();
    UIButtonExt::setDefaultTitleColorsForStates(*button);
    struct Case {
        uint32_t state;
        double alpha;
    };
    for (auto [state, alpha] : std::initializer_list<Case>{{ControlState::Normal, 0.7},
                                                           {ControlState::Highlighted, 1},
                                                           {ControlState::Selected, 1},
                                                           {ControlState::Disabled, 0.3}}) {
        SCOPED_TRACE(state);
        std::optional<Color> colour = button->titleColorForState(state);
        ASSERT_TRUE(colour.has_value());
        for (double channel : {colour->red, colour->green, colour->blue})
            EXPECT_NEAR(channel, 1, 0.5 / 255);
        EXPECT_NEAR(colour->alpha, alpha, 0.5 / 255);
    }
}

TEST_F(ButtonHelpers, TheReadyMadeButtonIsInsetAndActs)
{
    int pressed = 0;
    auto button = UIButtonExt::buttonWithFrame(
        {20, 30, 60, 40}, Autoresizing::FlexibleWidth, {4, 6}, "Go", Image(), [&](Control&) { ++pressed; }, true,
        false);
    // The pair (4, 6) comes back as insets {6, 4, 6, 4}: the second value first and third, the
    // first value second and fourth.
    EXPECT_EQ(button->imageEdgeInsets(), (EdgeInsets{6, 4, 6, 4}));
    EXPECT_EQ(button->backgroundColor(), Color::black().withAlpha(0.5));
    EXPECT_TRUE(button->isExclusiveTouch());
    for (uint32_t state :
         {ControlState::Normal, ControlState::Highlighted, ControlState::Selected, ControlState::Disabled}) {
        EXPECT_EQ(button->titleForState(state), "Go");
        EXPECT_EQ(button->titleShadowColorForState(state), Color::clear());
    }
    window->addSubview(button);
    // A real tap on the button inside the window runs the action once.
    ASSERT_TRUE(EventInjector::tap(*button));
    EXPECT_EQ(pressed, 1);
    // With the last two flags the other way round, the background is clear.
    EXPECT_EQ(UIButtonExt::buttonWithFrame({}, 0, {}, "", Image(), {}, false, true)->backgroundColor(), Color::clear());
}

// The border flag is accepted for its callers' sake: a button asked for a border is drawn as one that is not.
TEST_F(ButtonHelpers, TheBorderFlagDrawsTheSameButton)
{
    std::vector<Image> drawn;
    for (bool showBorder : {false, true}) {
        auto button = UIButtonExt::buttonWithFrame({0, 0, 60, 40}, 0, {4, 6}, "Go", Image(), {}, showBorder, false);
        window->addSubview(button);
        window->layoutIfNeeded();
        // Each button is laid out in the window and rendered at scale 1 before it is removed, so
        // both images come from the same conditions.
        drawn.push_back(Renderer::renderView(*button, 1));
        button->removeFromSuperview();
    }
    ASSERT_FALSE(drawn[0].isNull());
    EXPECT_EQ(drawn[0].size(), drawn[1].size());
    // Equal sizes and equal pixel data mean the border flag changed nothing that is drawn.
    EXPECT_EQ((*drawn[0].bitmap())->pixels, (*drawn[1].bitmap())->pixels);
}

}
