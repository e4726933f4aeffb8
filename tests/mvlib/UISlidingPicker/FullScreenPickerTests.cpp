/*
 * Tests for the full-screen picker's presentation and selection: the show and hide animation
 * states, the rounded pill showing, the grid hook for subclasses, cell decorations such as the
 * play picture, remove buttons and overlays, the toolbar's secondary button picture, selection
 * rules and the totals sent to the owner, and the video preview on a cell's action. Most tests run
 * on the FullScreenPickerTest fixture's picker, owner view and recording delegate, using showItems
 * to fill the grid and advance to run time forward. What the picker reports is read back from the
 * delegate's told strings and totals. One test builds its own subclassed picker on the plain
 * UiTest fixture instead.
 */
#include "tests/mvlib/UISlidingPicker/FullScreenPickerFixture.h"

#include "platform/graphics/BitmapContext.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"
#include "src/Classes/MVLib/MVLibSources/Vendor/UIImageExt.h"

namespace fullscreenpickertests {

using namespace ui;
using State = UIFullScreenPicker::AnimationState;

namespace {

// Pictures are compared by their raw pixel bytes. A null picture gives an empty byte set, so a
// missing asset shows up as empty instead of reaching into an absent bitmap.
PixelBytes pixelsOf(const Image& picture) { return picture.isNull() ? PixelBytes() : picture.bitmap().value()->pixels; }

// A picker whose grid has a title strip under each cell, made through the grid hook.
struct TitledPicker : UIFullScreenPicker {
    TitledPicker() : UIFullScreenPicker(1) {}
    // The picker is built only after construction, so the pickerViewClass override is already in
    // effect when the grid is made. A virtual call made from inside the base constructor would
    // reach only the base version.
    static std::shared_ptr<TitledPicker> make()
    {
        auto picker = std::make_shared<TitledPicker>();
        picker->build();
        return picker;
    }
    // The 20-point title strip set here is what the overlay rectangles in the subclass test are
    // placed above.
    std::shared_ptr<UIFullScreenPickerView> pickerViewClass(const Rect& frame, int64_t orientation) const override
    {
        auto grid = UIFullScreenPickerView::create(frame, orientation);
        grid->setTitleHeight(20);
        return grid;
    }
};

}

// The rounded showing makes the holder a pill around the rectangle: type 1 grows it sideways by half its height
// and slides it in from the left, type 2 grows it by the margin as well and fades it in; the bar goes and the
// close button sits at the pill's right end. Other types show nothing.
TEST_F(FullScreenPickerTest, TheRoundedShowingIsAPillAroundTheRectangleWithTheCloseButtonAtItsEnd)
{
    const Rect shown{10, 100, 300, 60};
    struct Case {
        int type;
        Rect holder, grid;
    };
    // Type 1 grows the 60-high rectangle by half its height, 30, on each side: x 10 - 30 = -20 and
    // width 300 + 60 = 360, with the grid 30 points in. Type 2 first adds a 10-point margin,
    // giving {0, 90, 320, 80}, then adds the same 30 on each side: {-30, 90, 380, 80}.
    for (const Case& c :
         {Case{1, {-20, 100, 360, 60}, {30, 0, 300, 60}}, Case{2, {-30, 90, 380, 80}, {40, 10, 290, 60}}}) {
        picker->showWithRect(shown, *owner, c.type, 0);
        EXPECT_EQ(picker->animationState(), State::Showing) << c.type;
        // 0.6 s runs past the show animation, so the state has reached Shown before the frames are
        // read.
        advance(0.6);
        EXPECT_EQ(picker->animationState(), State::Shown) << c.type;
        EXPECT_EQ(picker->holderView().frame(), c.holder) << c.type;
        EXPECT_EQ(picker->pickerView().frame(), c.grid) << c.type;
        // A corner radius of half the holder's height turns both ends into semicircles, which is
        // what makes the pill.
        EXPECT_EQ(picker->holderView().layer().cornerRadius(), c.holder.height() / 2) << c.type;
        EXPECT_TRUE(picker->toolbar().isHidden());
        EXPECT_EQ(picker->closeButton().superview(), &picker->holderView());
        // The centre lies 0.3 of the height in from the right end. For type 1 that is 360 - 18 =
        // 342, at y 30.
        EXPECT_EQ(picker->closeButton().center(),
                  (Point{c.holder.width() - 0.3 * c.holder.height(), c.holder.height() / 2}))
            << c.type;
        // Hiding without animation returns the picker to Hidden at once, so the next case's show
        // is not ignored.
        picker->hide(false);
    }
    picker->showWithRect(shown, *owner, 0, 0);
    EXPECT_EQ(picker->animationState(), State::Showing);
    EXPECT_EQ(picker->holderView().superview(), nullptr);
}

// A subclass's grid hook gives the picker its own grid; an overlay's corner rectangle keeps the picture's
// proportions at 0.6 of the cell's height and sits above the grid's title strip.
TEST_F(UiTest, ASubclassMakesItsOwnGridAndOverlaysSitAboveItsTitles)
{
    auto picker = TitledPicker::make();
    EXPECT_EQ(picker->pickerView().titleHeight(), 20);
    BitmapContext tall({25, 50});
    const Image picture = tall.makeImage();
    // The overlay is 0.6 x 100 = 60 high and 60 x 25 / 50 = 30 wide. Its top is 100 - 20 title -
    // 60 - 2 = 18. true puts it 2 points in from the left edge; false puts it 2 in from the right,
    // at 100 - 30 - 2 = 68.
    EXPECT_EQ(picker->getControlRectForCellRect({0, 0, 100, 100}, picture, true), (Rect{2, 18, 30, 60}));
    EXPECT_EQ(picker->getControlRectForCellRect({0, 0, 100, 100}, picture, false), (Rect{68, 18, 30, 60}));
}

// A video's cell shows the play picture in its lower left corner, unless the thumbnails are tiny; a photo's cell
// shows none.
TEST_F(FullScreenPickerTest, VideoCellsShowThePlayPictureInTheirCorner)
{
    const auto play = pixelsOf(UIImageExt::sizedImageNamed("play.png", false));
    // Without this guard, a missing play asset would give empty bytes and the equality checks
    // below would pass trivially.
    ASSERT_FALSE(play.empty());
    // Size 1 shows the play picture and size 0, the tiny thumbnails, hides it. The frame is
    // checked in both cases.
    for (int thumbSize : {1, 0}) {
        SCOPED_TRACE(thumbSize);
        picker->setThumbSize(thumbSize);
        showItems(6, {2});
        UIPickerViewCell* video = picker->pickerView().getCellAtIndexPath(IndexPath{0, 2});
        UIPickerViewCell* photo = picker->pickerView().getCellAtIndexPath(IndexPath{0, 1});
        ASSERT_TRUE(video && photo);
        EXPECT_EQ(pixelsOf(video->playImageView().image()), play);
        const double height = video->bounds().height();
        // The play picture is 25 points square, 2 points in from the left and 2 points above the
        // grid's title strip.
        EXPECT_EQ(video->playImageView().frame(),
                  (Rect{2, height - 25 - 2 - picker->pickerView().titleHeight(), 25, 25}));
        EXPECT_EQ(video->playImageView().isHidden(), thumbSize == 0);
        EXPECT_TRUE(photo->playImageView().isHidden());
    }
}

// The toolbar's secondary button shows the selecting picture in selecting mode, else the thumbnail size's.
TEST_F(FullScreenPickerTest, TheSecondaryButtonsPictureFollowsTheModeAndTheThumbnailSize)
{
    showItems(3);
    // Reads the picture the secondary button shows in its normal state.
    auto shown = [&] { return pixelsOf(picker->secondaryActionButton().imageForState(ControlState::Normal)); };
    struct Case {
        bool selecting;
        int thumbSize;
        const char* picture;
    };
    for (const Case& c : std::initializer_list<Case>{{false, 0, "Tiny-Thumbs.png"},
                                                     {false, 1, "Med-Thumbs.png"},
                                                     {false, 2, "Big-Thumbs.png"},
                                                     {true, 0, "sel_edit_pr.png"},
                                                     {true, 2, "sel_edit_pr.png"}}) {
        SCOPED_TRACE(c.picture);
        picker->setSelecting(c.selecting);
        picker->setThumbSize(c.thumbSize);
        picker->toggleThumbSize();   // the button's own action: the owner decides the size, the picture follows
        const auto expected = pixelsOf(UIImageExt::imageNamedNC(c.picture));
        // Guards against a missing asset, for which empty bytes would match an empty button
        // picture.
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(shown(), expected);
    }
}

TEST_F(FullScreenPickerTest, ARefusedSelectionChangesNothingYetTheClickIsTold)
{
    showItems(5);
    delegate->allowSelect = false;
    // The owner refuses the selection, so nothing is selected. The click is still reported and no
    // totals are sent.
    picker->setItemSelected(true, 3);
    EXPECT_TRUE(picker->selectedIndexes().empty());
    EXPECT_EQ(delegate->told, std::vector<std::string>{"clicked 3"});
    EXPECT_TRUE(delegate->totals.empty());
}

TEST_F(FullScreenPickerTest, DeselectingKeepsTheOrderOfTheRestAndRefreshesTheCellsThatMoved)
{
    showItems(10, {9}, {7, 2, 9});
    for (int index : {7, 2, 9})
        picker->pickerView().getCellAtIndexPath(IndexPath{0, index})->setSelected(true);
    picker->setItemSelected(false, 7);
    EXPECT_EQ(picker->selectedIndexes(), (std::vector<int>{2, 9}));
    EXPECT_FALSE(picker->pickerView().getCellAtIndexPath(IndexPath{0, 7})->selected());
    ASSERT_EQ(delegate->totals.size(), 1u);
    // What remains is item 2, a photo counted as 4 s, and item 9, a video counted as 12.5 s.
    EXPECT_EQ(delegate->totals[0].duration, 4 + 12.5);
    // Item 9 moves from place 2 to place 1 in the selection; that is the cell whose refresh this
    // covers.
    EXPECT_EQ(picker->selectionIndexOfCellAtIndex(9), 1u);
    EXPECT_EQ(picker->selectionIndexOfCellAtIndex(7), UIFullScreenPicker::notFound);
}

TEST_F(FullScreenPickerTest, SelectionTotalsCountPhotosAsFourSeconds)
{
    showItems(5, {1});
    for (int index : {0, 1, 2, 3})
        picker->setItemSelected(true, index);
    ASSERT_FALSE(delegate->totals.empty());
    auto last = delegate->totals.back();
    // Three photos at 4 s each plus the one video at 12.5 s: 12 + 12.5 = 24.5.
    EXPECT_EQ(last.duration, 24.5);
    EXPECT_EQ(last.photos, 3u);
    EXPECT_EQ(last.videos, 1u);
}

TEST_F(FullScreenPickerTest, SelectAllAsksNobodyAndSendsNoTotals)
{
    showItems(5);
    delegate->allowSelect = false;
    // Selecting all skips the owner's veto that refused the single selection above.
    picker->selectAllItems();
    EXPECT_EQ(picker->selectedIndexes(), (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(delegate->totals.empty());
    picker->setSelecting(true);   // entering selecting mode starts from nothing
    EXPECT_TRUE(picker->selectedIndexes().empty());
    picker->selectAllItems();
    picker->setSelecting(true);   // no change of mode: the selection stays
    EXPECT_EQ(picker->selectedIndexes().size(), 5u);
}

TEST_F(FullScreenPickerTest, WithoutADelegateNothingCanBeSelected)
{
    picker->setDelegate({});
    showItems(3);
    picker->toggleItemSelectionAtIndex(1);
    EXPECT_TRUE(picker->selectedIndexes().empty());
}

TEST_F(FullScreenPickerTest, TappingACellTogglesItsItem)
{
    showItems(20);
    picker->toolbar().setHidden(true);   // the bar lies over the one row this owner view shows
    advance(1);                          // the layout pass places the rows
    // The cell is revealed before the tap so it lies on the screen.
    auto* cell = picker->pickerView().revealCellAtIndex(4);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(EventInjector::tap(*cell));
    EXPECT_EQ(picker->selectedIndexes(), std::vector<int>{4});
    EXPECT_TRUE(static_cast<UIPickerViewCell*>(cell)->selected());
}

TEST_F(FullScreenPickerTest, ACellsCornerButtonIsReachedByItsIdentifier)
{
    owner->setFrame({0, 0, 320, 120});
    picker->pickerView().setCellSize({100, 100});
    picker->setAllowRemove(true);
    showItems(3);
    picker->toolbar().setHidden(true);
    advance(1);
    // The identifier ends in section 0, item 1, which matches the "remove 1" the owner is told.
    ui::View* corner = EventInjector::findView("pickerCorner.0.1");
    ASSERT_NE(corner, nullptr);
    Result<void> tapped = EventInjector::tap(*corner);
    ASSERT_TRUE(tapped) << tapped.error().message;
    EXPECT_EQ(delegate->told, std::vector<std::string>{"remove 1"});
    // Tapping the remove corner does not select the item.
    EXPECT_TRUE(picker->selectedIndexes().empty());
}

TEST_F(FullScreenPickerTest, ShowAndHideFollowTheirStates)
{
    showItems(0);   // shown at once (type 0)
    EXPECT_EQ(picker->animationState(), State::Shown);
    picker->hide(false);
    EXPECT_EQ(picker->animationState(), State::Hidden);
    EXPECT_EQ(picker->holderView().superview(), nullptr);

    picker->showInView(*owner, 2);
    EXPECT_EQ(picker->animationState(), State::Showing);
    picker->hide(true);              // during the show animation: ignored
    picker->showInView(*owner, 1);   // not hidden: ignored
    advance(0.3);
    EXPECT_EQ(picker->animationState(), State::Shown);
    EXPECT_FALSE(picker->toolbar().isHidden());
    picker->hide(true);
    EXPECT_EQ(picker->animationState(), State::Hiding);
    // The picker reports itself hidden as soon as hiding starts, while the state is still Hiding.
    EXPECT_TRUE(picker->isHidden());
    advance(0.3);
    EXPECT_EQ(picker->animationState(), State::Hidden);
    ASSERT_FALSE(delegate->told.empty());
    // The owner is told "hidden" only once the hide animation has ended.
    EXPECT_EQ(delegate->told.back(), "hidden");

    picker->showInView(*owner, 7);   // no such animation: showing for ever, nothing shown
    EXPECT_EQ(picker->animationState(), State::Showing);
    EXPECT_EQ(picker->holderView().superview(), nullptr);
}

TEST_F(FullScreenPickerTest, ARectangleHidesTheToolbarAndTheCloseAnswerDecides)
{
    picker->showWithRectNoClose({0, 0, 200, 32}, *owner, 0, 0);
    EXPECT_TRUE(picker->toolbar().isHidden());
    // A false answer from the owner vetoes the close, and the picker stays Shown.
    delegate->closeAnswer = false;
    picker->closePicker();
    EXPECT_EQ(picker->animationState(), State::Shown);
    delegate->closeAnswer = std::nullopt;   // no answer: the picker closes
    picker->closePicker();
    EXPECT_EQ(picker->animationState(), State::Hidden);
}

TEST_F(FullScreenPickerTest, RemoveButtonsFollowTheOwnersAnswerElseAllowRemove)
{
    showItems(3, {}, {1});
    struct Case {
        std::optional<bool> answer;
        bool allow, selecting, hides, onlySelected;
        int index;
        bool shown;
    };
    // The cases run in order and share the picker's state; the mode is changed only when a case
    // needs a different one. The shown result follows the owner's answer when there is one, else
    // allowRemove.
    for (auto c :
         std::initializer_list<Case>{{std::nullopt, true, false, true, false, 0, true},
                                     {std::nullopt, false, false, true, false, 0, false},
                                     {false, true, false, true, false, 0, false},
                                     {true, false, false, true, false, 0, true},
                                     {true, false, true, true, false, 0, false},    // hidden while selecting
                                     {true, false, true, false, false, 0, true},    // ... unless told not to hide
                                     {true, false, false, false, true, 0, false},   // only for selected items
                                     {true, false, false, false, true, 1, true}}) {
        delegate->removeAnswer = c.answer;
        picker->setAllowRemove(c.allow);
        picker->setHidesRemoveButtonsInSelectingMode(c.hides);
        picker->setShowRemoveButtonsOnlyForSelected(c.onlySelected);
        if (picker->selecting() != c.selecting) {
            picker->setSelecting(c.selecting);
            // Entering selecting mode clears the selection, so item 1 is selected again without
            // telling the owner. This keeps index 1 selected for the onlySelected cases.
            picker->setItemSelectedSilenced(true, 1);
        }
        // Each case uses a fresh cell, so no close picture state carries over from the case
        // before.
        auto cell = UIPickerViewCell::create();
        picker->updateCloseButtonForCell(*cell, c.index);
        EXPECT_EQ(!cell->closeImageView().isHidden(), c.shown)
            << c.answer.value_or(-1) << c.allow << c.selecting << c.hides << c.onlySelected << c.index;
    }
}

TEST_F(FullScreenPickerTest, ASecondActionOnThePlayingCellOnlyStopsIt)
{
    showItems(3, {0});
    auto item = picker->itemAtIndex(0);
    item->setUrl("/nowhere/movie.mov");
    picker->pickerViewDidActionItemAtIndexPath(picker->pickerView(), IndexPath{0, 0});
    ASSERT_NE(picker->playingCell(), nullptr);
    // While the cell plays, its play picture is made fully transparent.
    EXPECT_EQ(picker->playingCell()->playImageView().alpha(), 0);
    picker->pickerViewDidActionItemAtIndexPath(picker->pickerView(), IndexPath{0, 0});
    // The second action on the playing cell only stops it: the owner has still been told of just
    // the first action.
    EXPECT_EQ(picker->playingCell(), nullptr);
    EXPECT_EQ(delegate->told, std::vector<std::string>{"action 0"});
    // A file that cannot play is reported ended, which stops the preview.
    picker->pickerViewDidActionItemAtIndexPath(picker->pickerView(), IndexPath{0, 0});
    // The time lets the failure to play be reported as an ended preview, which clears the playing
    // cell.
    advance(0.3);
    EXPECT_EQ(picker->playingCell(), nullptr);
}

}
