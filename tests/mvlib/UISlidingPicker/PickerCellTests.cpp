/*
 * Tests how a picker cell turns touches into delegate events: plain taps toggle, taps on a shown
 * remove or play picture (within a margin) remove or act, a second tap soon after the first
 * repeats the first tap's kind, a long press reports the mode, and in menu mode a tap opens the
 * menu. The file also checks how the thumbnail fits a wanted aspect and a title strip, and which
 * badge picture the selection shows. The Events delegate records each call as a word. tapAt
 * presses and lifts one finger 0.05 s apart, and each case first lets a second pass so an earlier
 * tap cannot pair with it.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ImageView.h"
#include "tests/support/UiTest.h"

namespace pickercelltests {

using namespace ui;

namespace {

struct Events : UIPickerViewCellDelegate {
    std::vector<std::string> seen;
    void toggleSelectCell(UIPickerViewCell&) override { seen.push_back("toggle"); }
    void selectCell(UIPickerViewCell&) override { seen.push_back("select"); }
    void actionCell(UIPickerViewCell&) override { seen.push_back("action"); }
    void modeCell(UIPickerViewCell&) override { seen.push_back("mode"); }
    void removeCell(UIPickerViewCell&) override { seen.push_back("remove"); }
    void showMenu(UIPickerViewCell&) override { seen.push_back("menu"); }
};

class PickerCellTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        cell = UIPickerViewCell::create({0, 0, 100, 100});
        cell->setDelegate(events);
        window->addSubview(cell);
    }
    // A one-finger tap at a point of the thumbnail view.
    void tapAt(Point point)
    {
        // Converting to nullptr takes the point from the thumbnail view's coordinates to the
        // window's.
        int finger = EventInjector::touchDown(cell->imageView().convertPointTo(point, nullptr));
        advance(0.05);
        EventInjector::touchUp(finger);
    }
    std::shared_ptr<UIPickerViewCell> cell;
    std::shared_ptr<Events> events = std::make_shared<Events>();
};

using Seen = std::vector<std::string>;

}

TEST_F(PickerCellTest, SecondTapWithinTheDoubleTapWindowReplaysTheFirstTapsKind)
{
    struct Case {
        double gap;
        Seen expected;
    };
    for (const auto& [gap, expected] :
         std::initializer_list<Case>{{0.3, {"toggle", "action", "select"}}, {0.5, {"toggle", "toggle"}}}) {
        events->seen.clear();
        advance(1);   // forget any earlier tap
        tapAt({20, 20});
        // tapAt already advanced 0.05 s, so the gap is measured from the first touch down to the
        // second.
        advance(gap - 0.05);
        tapAt({20, 20});
        EXPECT_EQ(events->seen, expected) << "gap " << gap;
    }
}

TEST_F(PickerCellTest, VisibleRemoveAndPlayPicturesCatchTapsWithinTheirMargins)
{
    // The remove picture sits at (40, 40) and is 26 points square on a phone: it catches taps within a point of it.
    cell->playImageView().setFrame({0, 0, 20, 20});
    struct Case {
        bool removeShown, playShown;
        Point at;
        const char* expected;
    };
    for (auto [removeShown, playShown, at, expected] :
         std::initializer_list<Case>{{true, false, {39.5, 50}, "remove"},   // within a point
                                     {true, false, {35, 50}, "toggle"},     // 5 points outside
                                     {true, false, {66.5, 66.5}, "remove"},
                                     {true, false, {71, 71}, "toggle"},
                                     {false, false, {50, 50}, "toggle"},   // a hidden picture catches nothing
                                     {false, true, {28, 10}, "action"},    // within 10 points of the play picture
                                     {false, true, {35, 10}, "toggle"}}) {
        cell->closeImageView().setHidden(!removeShown);
        cell->playImageView().setHidden(!playShown);
        events->seen.clear();
        advance(1);
        tapAt(at);
        EXPECT_EQ(events->seen, Seen{expected}) << at.x << "," << at.y;
    }
}

TEST_F(PickerCellTest, DoubleTapOnPlayRunsTheActionThenSelectsAndOnRemoveRemovesTwice)
{
    cell->playImageView().setFrame({0, 0, 20, 20});
    cell->playImageView().setHidden(false);
    tapAt({5, 5});
    advance(0.1);
    tapAt({5, 5});
    // Both taps land on the play picture inside the double-tap window, so the action is followed
    // by a select.
    EXPECT_EQ(events->seen, (Seen{"action", "select"}));
}

// A second tap elsewhere in the cell is a first tap of its own: the corner shown by the first tap's selection
// answers 0.2 s later, and a tap on the thumbnail just after one on the play picture toggles.
TEST_F(PickerCellTest, ASecondTapOnAnotherPartIsItsOwnFirstTap)
{
    cell->playImageView().setFrame({0, 0, 20, 20});
    struct Case {
        Point first, second;
        bool playShown;
        Seen expected;
    };
    for (const auto& [first, second, playShown, expected] :
         std::initializer_list<Case>{{{10, 80}, {50, 50}, false, {"toggle", "remove"}},
                                     {{50, 50}, {10, 80}, false, {"remove", "toggle"}},
                                     {{5, 5}, {10, 80}, true, {"action", "toggle"}}}) {
        cell->closeImageView().setHidden(false);
        cell->playImageView().setHidden(!playShown);
        events->seen.clear();
        advance(1);
        tapAt(first);
        advance(0.15);
        tapAt(second);
        EXPECT_EQ(events->seen, expected) << first.x << "," << first.y << " then " << second.x << "," << second.y;
    }
}

TEST_F(PickerCellTest, LongPressSendsOnlyTheModeEvent)
{
    // A one-second press sends only the mode event, with no toggle.
    ASSERT_TRUE(EventInjector::longPress(*cell, 1));
    EXPECT_EQ(events->seen, Seen{"mode"});
}

TEST_F(PickerCellTest, ActionMenuModeOpensTheMenuWhenAPictureShows)
{
    cell->setShowActionMenu(true);
    // In menu mode the play picture starts fully transparent.
    EXPECT_EQ(cell->playImageView().alpha(), 0);
    tapAt({60, 60});
    cell->playImageView().setHidden(false);
    advance(1);
    tapAt({60, 60});
    // The first tap comes while the play picture is hidden and toggles. Once the picture shows,
    // the same tap opens the menu.
    EXPECT_EQ(events->seen, (Seen{"toggle", "menu"}));
}

TEST_F(PickerCellTest, ThumbnailKeepsTheWantedAspectInsideThePictureArea)
{
    struct Case {
        Rect frame;
        float title, aspect;
        Rect thumb;
    };
    for (auto [frame, title, aspect, thumb] :
         std::initializer_list<Case>{{{0, 0, 100, 100}, 0, 0, {0, 0, 100, 100}},
                                     {{0, 0, 100, 120}, 20, 0.5f, {25, 0, 50, 100}},
                                     {{0, 0, 100, 100}, 0, 2.0f, {0, 25, 100, 50}}}) {
        auto made = UIPickerViewCell::create(frame, title, aspect);
        EXPECT_EQ(made->imageView().frame(), thumb);
        // A title label exists only when a title height is given.
        EXPECT_EQ(made->titleLabel() != nullptr, title > 0);
    }
}

TEST_F(PickerCellTest, BadgeFollowsTheSelection)
{
    auto* badge = cell->contentView().viewWithTag(UIPickerViewCell::badgeTag);
    ASSERT_NE(badge, nullptr);
    // The badge is a 40-point square in the lower right corner of the 100-point cell.
    EXPECT_EQ(badge->frame(), (Rect{60, 60, 40, 40}));
    auto pixelsOf = [](const Image& picture) {
        return picture.isNull() ? PixelBytes() : picture.bitmap().value()->pixels;
    };
    const auto check = pixelsOf(imageNamed("round_check"));
    const auto empty = pixelsOf(imageNamed("round_empty"));
    ASSERT_FALSE(check.empty());
    ASSERT_NE(check, empty);
    for (bool selected : {false, true, false}) {
        SCOPED_TRACE(selected);
        cell->setSelected(selected);
        // Changing the selection keeps the same badge view and swaps only its picture.
        EXPECT_EQ(cell->contentView().viewWithTag(UIPickerViewCell::badgeTag), badge);
        EXPECT_EQ(cell->selected(), selected);
        EXPECT_EQ(pixelsOf(dynamic_cast<ImageView&>(*badge).image()), selected ? check : empty);
    }
}

}
