/*
 * Checks the two ways RoundBlackButton is built. fromInterface keeps a frame's origin and width
 * but fixes the height. withIconType gives a standard-size button whose icon and left image inset
 * depend on the type number. The last case switches the device model before building, so that
 * button takes larger metrics.
 */
#include "src/RoundBlackButton.h"

#include "platform/ui/app/Device.h"
#include "tests/support/UiTest.h"

namespace roundblackbuttontests {

using namespace ui;

namespace {

using RoundBlackButtonTest = UiTest;

}

TEST_F(RoundBlackButtonTest, AnInterfaceFramesWidthStaysAndTheHeightIsFixed)
{
    auto button = RoundBlackButton::fromInterface({5, 6, 80, 33});
    EXPECT_EQ(button->frame(), (Rect{5, 6, 80, 20}));
    EXPECT_NEAR(button->layer().cornerRadius(), 7, 1e-6);
    EXPECT_EQ(button->layer().borderWidth(), 1);
    EXPECT_EQ(button->layer().borderColor(), Color::white(1));
    EXPECT_TRUE(button->clipsToBounds());
    EXPECT_NEAR(button->backgroundColor().red, 0.1568627506494522, 1e-12);
    EXPECT_EQ(button->backgroundColor().alpha, 0.75);
    EXPECT_EQ(button->titleLabel().font().pointSize(), 12);
    EXPECT_EQ(button->titleColorForState(ControlState::Highlighted), Color::white(1));
    EXPECT_TRUE(button->showsTouchWhenHighlighted());
    // A zero-size frame does not keep its zero width: it comes out 31 wide, the same width every
    // icon button gets below.
    EXPECT_EQ(RoundBlackButton::fromInterface({0, 0, 0, 0})->frame().width(), 31);
}

TEST_F(RoundBlackButtonTest, IconsByType)
{
    struct Case {
        int type;
        bool hasIcon;
        double inset;
    };
    // Types 5 and 9 give a button with no normal-state image rather than failing. Only type 1
    // shifts its image, by a left inset of 5.
    for (auto [type, hasIcon, inset] : std::initializer_list<Case>{{0, true, 0},
                                                                   {1, true, 5},
                                                                   {2, true, 0},
                                                                   {3, true, 0},
                                                                   {4, true, 0},
                                                                   {5, false, 0},
                                                                   {6, true, 0},
                                                                   {9, false, 0}}) {
        auto button = RoundBlackButton::withIconType(type);
        EXPECT_EQ(button->frame(), (Rect{0, 0, 31, 20})) << type;
        EXPECT_EQ(!button->imageForState(ControlState::Normal).isNull(), hasIcon) << type;
        EXPECT_EQ(button->imageEdgeInsets().left, inset) << type;
    }
    // FlashOff is checked selected on its own, since the table looks only at the normal-state
    // image.
    auto flash = RoundBlackButton::withIconType(RoundBlackButton::FlashOff);
    flash->setSelected(true);
    EXPECT_FALSE(flash->currentImage().isNull());

    // After this the device model stays switched, so Close comes out at 62 by 40, border 2 and
    // radius 14, twice the 31 by 20, 1 and 7 of the phone buttons.
    DeviceModel::apply(*DeviceModel::find("iPad13,4"));
    auto pad = RoundBlackButton::withIconType(RoundBlackButton::Close);
    EXPECT_EQ(pad->frame(), (Rect{0, 0, 62, 40}));
    EXPECT_EQ(pad->imageEdgeInsets().top, 10.5);
    EXPECT_EQ(pad->layer().borderWidth(), 2);
    EXPECT_NEAR(pad->layer().cornerRadius(), 14, 1e-6);
}

}
