/*
 * Tests the sliding picker strip: which items get thumbnails as it scrolls, which cells it keeps,
 * selection badges and totals, crop buttons for wide items, and the show and hide animation
 * states. StripOwner stands in as the delegate, answering every thumbnail request with a 2 by 2
 * image and recording each request, each totals update and each hide. Each test puts a picker
 * inside a 393 by 400 host view with background loading off. showItems then gives the picker its
 * items and shows it, advancing a second so the show animation finishes before the test acts.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UISlidingPicker.h"

#include "platform/ui/controls/Button.h"
#include "tests/support/UiTest.h"

namespace slidingpickertests {

using namespace ui;
using State = UISlidingPicker::AnimationState;

namespace {

struct StripOwner : UISlidingPickerDelegate {
    std::vector<int> asked;
    std::vector<std::pair<int, int>> askedCropped;   // (index, crop step) of each question
    std::vector<std::string> told;
    struct Totals {
        double duration;
        unsigned photos, videos;
    };
    std::vector<Totals> totals;
    Image slidingPickerGetThumbForItemAtIndex(UISlidingPicker&, int index, int cropping) override
    {
        asked.push_back(index);
        askedCropped.emplace_back(index, cropping);
        return Image(Bitmap(2, 2));
    }
    // Every place is selectable, so selection in these tests is limited only by the picker itself.
    bool slidingPickerCanSelectItemAtSelectionIndex(UISlidingPicker&, unsigned) override { return true; }
    // The badge of place p is p + 1 pixels wide, so a test can read the place off the cell.
    std::optional<Image> slidingPickerImageForSelectingItemAtSelectionIndex(UISlidingPicker&, unsigned place) override
    {
        return Image(Bitmap(int(place) + 1, 1));
    }
    void slidingPickerSelectionDataUpdated(UISlidingPicker&, double duration, unsigned photos, unsigned videos) override
    {
        // Each totals update is kept, so a test reads the latest one from the back.
        totals.push_back({duration, photos, videos});
    }
    void slidingPickerDidHide(UISlidingPicker&) override { told.push_back("hidden"); }
};

class SlidingPickerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        host = std::make_shared<View>(Rect{0, 0, 393, 400});
        window->addSubview(host);
        picker = UISlidingPicker::create(100, 5);
        picker->setDelegate(owner);
        // Thumbnails for the loaded range are then set during the call that changes the range,
        // which lets the range test read images right after setPosition.
        picker->setBackgroundLoad(false);
    }
    void TearDown() override
    {
        picker.reset();
        UiTest::TearDown();
    }
    // `count` items with the given aspect ratios (1 when not given); the strip is 320 points wide.
    void showItems(int count, std::vector<float> aspects = {}, std::vector<int> videos = {}, int animation = 2)
    {
        std::vector<std::shared_ptr<UIPickerItem>> items;
        for (int i = 0; i < count; ++i) {
            auto item = std::make_shared<UIPickerItem>();
            // Listed indexes become 10-second videos; the rest are photos with no duration.
            bool video = std::find(videos.begin(), videos.end(), i) != videos.end();
            item->setType(video ? UIPickerItem::typeVideo : UIPickerItem::typePhoto);
            item->setDuration(video ? 10 : 0);
            item->setAspectRatio(size_t(i) < aspects.size() ? aspects[size_t(i)] : 1);
            // Every item sits in group 0 at its own row.
            item->setIndexPath(IndexPath{0, i});
            items.push_back(item);
        }
        picker->setItems(items, {});
        // The 330-point-wide rect gives a 320-point strip; advance(1) lets the show animation end.
        picker->showWithRect({10, 100, 330, 100}, *host, animation, 0);
        advance(1);
    }
    std::shared_ptr<View> host;
    std::shared_ptr<UISlidingPicker> picker;
    std::shared_ptr<StripOwner> owner = std::make_shared<StripOwner>();
};

}

TEST_F(SlidingPickerTest, TheLoadedRangeIsAScreenEachSidePlusThePreloadAhead)
{
    showItems(100);
    EXPECT_EQ(picker->pickerView().frame().width(), 320);
    // With cells 105 points apart, 320 points show items 0 to 3, and the range holds those four.
    EXPECT_EQ(picker->pickerView().visibleRange(), (PickerRange{0, 4}));
    EXPECT_EQ(picker->screenRange(), (PickerRange{0, 8}));
    EXPECT_EQ(picker->loadedRange(), (PickerRange{0, 8}));
    picker->pickerView().setPosition(3);
    EXPECT_EQ(picker->loadedRange(), (PickerRange{0, 20}));   // 3 + 4 + (20 - 8)
    picker->pickerView().setPosition(300);                    // a jump: the screen window narrows to 2 cells
    EXPECT_EQ(picker->screenRange(), (PickerRange{0, 8}));
    picker->pickerView().setPosition(302);
    EXPECT_EQ(picker->screenRange(), (PickerRange{0, 10}));
    // Item 5 is inside the loaded range and got a thumbnail; item 30 is outside it and has none.
    EXPECT_FALSE(picker->items()[5]->image().isNull());
    EXPECT_TRUE(picker->items()[30]->image().isNull());
}

TEST_F(SlidingPickerTest, TheStripKeepsCellsOnlyForTheItemsInView)
{
    showItems(100);
    picker->pickerView().setPosition(1050);   // items 10 .. 13
    auto& cells = picker->pickerView().loadedCells();
    ASSERT_EQ(cells.size(), 4u);
    EXPECT_EQ(cells.front()->tag(), 10);
    // Cells sit at their item index times 105, so item 13 is at 1365.
    EXPECT_EQ(cells.back()->frame().x(), 13 * 105);
    EXPECT_NE(picker->pickerView().getCellAtIndex(12), nullptr);
    // Item 3 is far off screen and has no cell.
    EXPECT_EQ(picker->pickerView().getCellAtIndex(3), nullptr);
}

TEST_F(SlidingPickerTest, WithoutADelegateNothingCanBeSelected)
{
    showItems(5);
    picker->setDelegate({});
    // With no delegate to ask, the selection stays empty.
    picker->setItemSelected(true, 1);
    EXPECT_TRUE(picker->selectedIndexes().empty());
}

// The crop buttons come up either side below the wide item last selected; their presses step its crop within
// -1 .. 1 and ask for its thumbnail afresh at each step.
TEST_F(SlidingPickerTest, WideSelectedItemsGetCropButtonsThatStepWithinLimits)
{
    // Aspect ratios above 1 make items 0 and 2 wide; item 1 is tall and gets no buttons.
    showItems(3, {1.5f, 0.6f, 1.8f});
    picker->setItemSelected(true, 1);
    EXPECT_TRUE(picker->upButton().isHidden());
    for (int wide : {0, 2}) {
        SCOPED_TRACE(wide);
        picker->setItemSelected(true, wide);
        ASSERT_FALSE(picker->upButton().isHidden());
        ASSERT_FALSE(picker->downButton().isHidden());
        View& cellView = *picker->pickerView().getCellAtIndex(wide);
        const Rect cell = cellView.bounds();
        const Point cellCentre = cellView.convertPointTo({cell.midX(), cell.midY()}, nullptr);
        const Point up = picker->upButton().superview()->convertPointTo(picker->upButton().center(), nullptr);
        const Point down = picker->downButton().superview()->convertPointTo(picker->downButton().center(), nullptr);
        // Each button centre sits 0.4 of the cell's width from the cell's centre, both on one
        // level below the strip's bottom.
        EXPECT_DOUBLE_EQ(cellCentre.x - up.x, cell.width() * 0.4);
        EXPECT_DOUBLE_EQ(down.x - cellCentre.x, cell.width() * 0.4);
        EXPECT_EQ(up.y, down.y);
        EXPECT_GT(up.y, picker->pickerView().convertPointTo({0, picker->pickerView().bounds().maxY()}, nullptr).y);

        owner->askedCropped.clear();
        // Pressed through their own actions: placed below the strip, they lie mostly outside the holder.
        for (Button* button : {&picker->upButton(), &picker->upButton(), &picker->downButton(), &picker->downButton(),
                               &picker->downButton()}) {
            // advance(0) runs the work that each press queues before the next press.
            button->sendActionsForControlEvents(ControlEvent::TouchUpInside);
            advance(0);
        }
        // Starting at 0: up gives 1, up again stays at the limit 1, then down steps to 0 and −1
        // and stays at −1; every press asks for the thumbnail, even at a limit.
        EXPECT_EQ(owner->askedCropped,
                  (std::vector<std::pair<int, int>>{{wide, 1}, {wide, 1}, {wide, 0}, {wide, -1}, {wide, -1}}));
        EXPECT_EQ(picker->items()[size_t(wide)]->cropping(), -1);
        EXPECT_EQ(picker->items()[1]->cropping(), 0);
    }
    EXPECT_EQ(picker->items()[0]->cropping(), -1);   // untouched once another item took the buttons
    picker->pickerView().setPosition(1);             // any scroll puts the buttons away
    EXPECT_TRUE(picker->upButton().isHidden());
    EXPECT_TRUE(picker->downButton().isHidden());
}

TEST_F(SlidingPickerTest, DeselectingRenumbersTheBadgesOfTheItemsAfterIt)
{
    showItems(5, {}, {2});
    for (int index : {0, 1, 2})
        picker->setItemSelected(true, index);
    auto badgeWidth = [&](int index) {
        return picker->pickerView().getCellAtIndex(index)->selectionImageView().image().pixelWidth();
    };
    // Item 2 took place 2, whose badge is 3 pixels wide.
    EXPECT_EQ(badgeWidth(2), 3);
    picker->setItemSelected(false, 0);
    EXPECT_EQ(picker->selectedIndexes(), (std::vector<int>{1, 2}));
    EXPECT_TRUE(picker->pickerView().getCellAtIndex(0)->selectionImageView().isHidden());
    // With item 0 gone, items 1 and 2 move up to places 0 and 1, with badges 1 and 2 pixels wide.
    EXPECT_EQ(badgeWidth(1), 1);
    EXPECT_EQ(badgeWidth(2), 2);
    picker->setItemSelected(true, 3);
    ASSERT_FALSE(owner->totals.empty());
    auto last = owner->totals.back();
    // Items 1 and 3 are photos and item 2 is the 10-second video; 18 s leaves 8 s for the two
    // photos.
    EXPECT_EQ(last.duration, 18);
    EXPECT_EQ(last.photos, 2u);
    EXPECT_EQ(last.videos, 1u);
}

TEST_F(SlidingPickerTest, SlidesInFromTheLeftAndBackOutEmptyingTheSelection)
{
    showItems(5, {}, {}, 1);
    // Animation style 1 slides the picker in from the left.
    EXPECT_EQ(picker->animationState(), State::Shown);
    EXPECT_EQ(picker->holderView().frame().x(), 10 - 60);   // half = (100 + 20) / 2
    picker->setItemSelected(true, 2);
    picker->hide(true);
    EXPECT_EQ(picker->animationState(), State::Hiding);
    // Once the hide starts, the holder's frame already ends at x = 0, just off the left edge.
    EXPECT_EQ(picker->holderView().frame().maxX(), 0);
    advance(1);
    EXPECT_EQ(picker->animationState(), State::Hidden);
    // Hiding clears the selection, detaches the holder and tells the delegate exactly once.
    EXPECT_TRUE(picker->selectedIndexes().empty());
    EXPECT_EQ(picker->holderView().superview(), nullptr);
    EXPECT_EQ(owner->told, std::vector<std::string>{"hidden"});
}

TEST_F(SlidingPickerTest, AHideDuringTheShowAnimationWins)
{
    picker->setItems({std::make_shared<UIPickerItem>()}, {});
    picker->showWithRect({10, 100, 330, 100}, *host, 2, 0);
    // Animation style 2 is still running right after the show call.
    EXPECT_EQ(picker->animationState(), State::Showing);
    // An unanimated hide during the show wins; advance(1) lets the show's own end arrive
    // afterwards, and the state must stay Hidden.
    picker->hide(false);
    advance(1);   // the show animation ends after the hide
    EXPECT_EQ(picker->animationState(), State::Hidden);
    picker->showWithRect({10, 100, 330, 100}, *host, 2, 0);   // and the picker can be shown again
    advance(1);
    EXPECT_EQ(picker->animationState(), State::Shown);
}

TEST_F(SlidingPickerTest, AnAnimatedHideDuringTheShowIsIgnoredAndTheCloseButtonStillWorks)
{
    picker->setItems({std::make_shared<UIPickerItem>()}, {});
    picker->showWithRect({10, 100, 330, 100}, *host, 1, 0);
    picker->hide(true);   // only a shown picker slides out
    advance(1);
    EXPECT_EQ(picker->animationState(), State::Shown);
    // The close button's action still hides the picker and detaches the holder, and a later show
    // works again.
    picker->closePicker();
    advance(1);
    EXPECT_EQ(picker->animationState(), State::Hidden);
    EXPECT_EQ(picker->holderView().superview(), nullptr);
    picker->showWithRect({10, 100, 330, 100}, *host, 2, 0);
    advance(1);
    EXPECT_EQ(picker->animationState(), State::Shown);
}

}
