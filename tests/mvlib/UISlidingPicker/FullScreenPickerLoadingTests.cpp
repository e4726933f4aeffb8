#include "tests/mvlib/UISlidingPicker/FullScreenPickerFixture.h"

namespace fullscreenpickerloadingtests {

using namespace ui;

// The owner view shows one row of ten 32-point cells, so a scroll position of 32 x r shows items 10r .. 10r + 9.

TEST_F(FullScreenPickerTest, TheLoadedRangeLeansTheWayTheGridScrolls)
{
    showItems(100);
    struct Case {
        float from, to;
        PickerRange loaded;
    };
    for (auto [from, to, loaded] :
         std::initializer_list<Case>{{90, 96, {30, 30}},        // slow, towards later items: all the preload ahead
                                     {0, 96, {20, 30}},         // fast: half before, half after
                                     {102, 96, {10, 30}},       // slow, back towards earlier items
                                     {282, 288, {90, 10}}}) {   // never past the last item
        picker->setScrollPosition(from);
        picker->setScrollPosition(to);
        EXPECT_EQ(picker->loadedRange(), loaded) << from << " -> " << to;
    }
}

// One request at a time and one answer held back while a slow scroll down brings new items into view: the new
// visible items go before the preloaded items that were waiting already and before the new ones further on.
TEST_F(FullScreenPickerTest, VisibleItemsJumpTheLineOfWaitingRequests)
{
    picker->setMaxLoadingAtOnce(1);
    picker->setPreloadCount(5);
    showItems(100);
    ASSERT_FALSE(delegate->asked.empty());
    const PickerRange loadedBefore = picker->loadedRange();
    const int held = delegate->asked.back();
    delegate->asked.clear();
    picker->setScrollPosition(20);   // slow steps: the preload lies ahead
    picker->setScrollPosition(40);
    advance(0);
    const PickerRange visible = picker->visibleRange();
    ASSERT_GT(visible.end(), loadedBefore.end());            // some visible items are new
    ASSERT_GT(picker->loadedRange().end(), visible.end());   // and some wanted items lie beyond the view
    picker->gotImage(Image(Bitmap(1, 1)), held);
    advance(0);
    for (size_t answered = 0; answered < delegate->asked.size() && answered < 100; ++answered) {
        picker->gotImage(Image(Bitmap(1, 1)), delegate->asked[answered]);
        advance(0);
    }
    const auto& asked = delegate->asked;
    ASSERT_FALSE(asked.empty());
    const auto firstHidden =
        std::find_if(asked.begin(), asked.end(), [&](int index) { return !visible.contains(index); });
    EXPECT_TRUE(std::none_of(firstHidden, asked.end(), [&](int index) { return visible.contains(index); }))
        << ::testing::PrintToString(asked);
    for (int index = visible.location; index < visible.end(); ++index)
        EXPECT_TRUE(index == held || std::find(asked.begin(), asked.end(), index) != asked.end()) << index;
}

TEST_F(FullScreenPickerTest, RequestsGoOutOneAtATimeVisibleOnesFirst)
{
    picker->setMaxLoadingAtOnce(1);
    picker->setPreloadCount(9);
    owner->setFrame({0, 0, 192, 31});   // six cells a row, one row in view: items 0..5 visible
    picker->setAllowLoadImages(false);
    showItems(40);
    picker->setScrollPosition(0.5f);   // a slow scroll down: the loaded range is 0..14
    advance(0);
    ASSERT_TRUE(delegate->asked.empty());
    picker->setAllowLoadImages(true);   // the whole range is asked for afresh
    advance(0);
    for (int answered = 0; answered < 15; ++answered) {
        // The six cells on the screen are all drawn once the sixth visible answer (the seventh) is in.
        EXPECT_EQ(picker->pickerView().visibleCellsAllLoaded(), answered >= 7) << answered;
        ASSERT_EQ(int(delegate->asked.size()), answered + 1);
        picker->gotImage(Image(Bitmap(1, 1)), delegate->asked.back());
        advance(0);
    }
    std::vector<int> expected{14, 0, 1, 2, 3, 4, 5, 13, 12, 11, 10, 9, 8, 7, 6};
    EXPECT_EQ(delegate->asked, expected);
    EXPECT_TRUE(picker->spinner().isHidden());
}

TEST_F(FullScreenPickerTest, LateAnswersFreeTheirPlaceButStoreNothing)
{
    picker->setMaxLoadingAtOnce(1);
    showItems(100);
    ASSERT_FALSE(delegate->asked.empty());
    int first = delegate->asked.front();
    picker->setScrollPosition(288);   // the item leaves the loaded range before its answer
    advance(0);
    size_t askedBefore = delegate->asked.size();
    picker->gotImage(Image(Bitmap(1, 1)), first);
    advance(0);
    EXPECT_TRUE(picker->itemAtIndex(size_t(first))->image().isNull());
    EXPECT_EQ(delegate->asked.size(), askedBefore + 1);   // the freed place went to the next request
}

TEST_F(FullScreenPickerTest, AKeptThumbnailShowsAgainWithoutAQuestion)
{
    picker->setMaxLoadingAtOnce(100);
    showItems(100);
    for (int index : std::vector<int>(delegate->asked))
        picker->gotImage(Image(Bitmap(1, 1)), index);
    advance(0);
    EXPECT_FALSE(picker->itemAtIndex(3)->image().isNull());
    picker->setScrollPosition(32);   // row 0 scrolls out of view but item 3 stays loaded
    picker->setScrollPosition(31);
    picker->setScrollPosition(0);
    advance(0);
    delegate->asked.clear();
    advance(0);
    auto* cell = picker->pickerView().getCellAtIndexPath(IndexPath{0, 3});
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->imageView().image().isNull());
    EXPECT_TRUE(std::find(delegate->asked.begin(), delegate->asked.end(), 3) == delegate->asked.end());
}

TEST_F(FullScreenPickerTest, WithLoadingOffNothingNewIsAskedButAnswersAreTaken)
{
    picker->setMaxLoadingAtOnce(100);
    showItems(100);
    ASSERT_EQ(delegate->asked.size(), 10u);
    picker->setAllowLoadImages(false);
    picker->setScrollPosition(1);   // items 10..29 come into the loaded range
    advance(0);
    EXPECT_EQ(delegate->asked.size(), 10u);
    picker->gotImage(Image(Bitmap(1, 1)), 3);
    advance(0);
    EXPECT_FALSE(picker->itemAtIndex(3)->image().isNull());
}

TEST_F(FullScreenPickerTest, SpinnerWhileNothingVisibleIsLoadedAndNoItemsWhenEmpty)
{
    showItems(30);
    EXPECT_FALSE(picker->spinner().isHidden());
    EXPECT_TRUE(picker->noItemsLabel().isHidden());
    ASSERT_FALSE(delegate->asked.empty());
    picker->gotImage(Image(Bitmap(1, 1)), delegate->asked.front());
    advance(0);
    EXPECT_TRUE(picker->spinner().isHidden());
    showItems(0);
    EXPECT_TRUE(picker->spinner().isHidden());
    EXPECT_FALSE(picker->noItemsLabel().isHidden());
    EXPECT_EQ(picker->noItemsLabel().text(), "No items");
}

TEST_F(FullScreenPickerTest, WithoutADelegateRequestsEndAtOnce)
{
    picker->setDelegate({});
    picker->setMaxLoadingAtOnce(1);
    showItems(30);
    advance(0);
    EXPECT_TRUE(picker->requests().outstanding().empty());
    EXPECT_TRUE(picker->requests().waiting().empty());
    EXPECT_FALSE(picker->spinner().isHidden());
}

TEST_F(FullScreenPickerTest, BackgroundQuestionsComeOffTheMainThreadAndAnswersLand)
{
    struct Background : PickerOwner {
        std::atomic<bool> offMain{true};
        void fullPickerGetThumbForItemAtIndex(UIFullScreenPicker& picker, unsigned index, int) override
        {
            offMain = offMain && !dispatch::isMainThread();
            picker.gotImage(Image(Bitmap(1, 1)), int(index));
        }
    };
    auto background = std::make_shared<Background>();
    picker->setDelegate(background);
    picker->setBackgroundLoad(true);
    showItems(30);
    ASSERT_TRUE(dispatch::RunLoop::main().runUntil(
        [&] { return picker->itemAtIndex(0)->image() && picker->requests().outstanding().empty(); }));
    EXPECT_TRUE(background->offMain);
}

TEST_F(FullScreenPickerTest, AnEmptyAnswerClearsTheThumbnailAndFreesItsPlace)
{
    picker->setMaxLoadingAtOnce(1);
    showItems(100);
    ASSERT_FALSE(delegate->asked.empty());
    int first = delegate->asked.front();
    picker->gotImage(Image(Bitmap(1, 1)), first);
    advance(0);
    auto* cell = picker->pickerView().getCellAtIndexPath(IndexPath{0, first});
    ASSERT_NE(cell, nullptr);
    ASSERT_FALSE(cell->imageView().image().isNull());
    picker->gotImage(Image(), first);   // a late, empty answer for the same item
    int second = delegate->asked.back();
    picker->gotImage(Image(), second);
    advance(0);
    EXPECT_TRUE(picker->itemAtIndex(size_t(first))->image().isNull());
    EXPECT_TRUE(cell->imageView().image().isNull());
    EXPECT_TRUE(picker->itemAtIndex(size_t(second))->image().isNull());
    EXPECT_GT(delegate->asked.size(), 2u);   // the empty answer still let the next request go out
}

}
