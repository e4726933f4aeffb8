/*
 * Tests the horizontal table, which lays columns side by side in a scroll view and asks its
 * delegate for the column count, the width and each column's view. Column views taken off screen
 * go into a pool for reuse. The fixture makes a 320 by 100 table whose delegate gives 30 columns,
 * each 80 wide, and records every index it is asked for, then runs one layout pass. laidOut lists
 * the page slots that currently hold a view.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/HorizontalTableView.h"

#include "tests/support/UiTest.h"

namespace horizontaltableviewtests {

using namespace ui;

namespace {

struct Columns : HorizontalTableViewDelegate {
    std::vector<unsigned> asked;
    unsigned numberOfColumnsForTableView(HorizontalTableView&) override { return 30; }
    float columnWidthForTableView(HorizontalTableView&) override { return 80; }
    // A pooled view is reused when there is one, else a new view is made. Its 10-point height does
    // not last: the table sets the frame itself, as the 100-high frame checked at index 12 shows.
    std::shared_ptr<View> tableViewViewForIndex(HorizontalTableView& table, unsigned index) override
    {
        asked.push_back(index);
        auto view = table.dequeueColumnView();
        return view ? view : std::make_shared<View>(Rect{0, 0, 80, 10});
    }
};

class HorizontalTableTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = HorizontalTableView::create({0, 0, 320, 100});
        table->setDelegate(columns);
        window->addSubview(table);
        // Columns are placed only by the layout pass that follows the refresh.
        table->refreshData();
        table->layoutIfNeeded();
    }
    std::vector<int> laidOut() const
    {
        std::vector<int> indexes;
        // pageViews holds one slot per column and leaves a slot null when that column is not laid
        // out.
        for (size_t i = 0; i < table->pageViews().size(); ++i)
            if (table->pageViews()[i])
                indexes.push_back(int(i));
        return indexes;
    }
    std::shared_ptr<HorizontalTableView> table;
    std::shared_ptr<Columns> columns = std::make_shared<Columns>();
};

}

TEST_F(HorizontalTableTest, OnlyColumnsNearTheCurrentOneAreLaidOutTheRestArePooled)
{
    // 320 / 80 gives 4 columns on the screen, and 2 more past them are laid out.
    EXPECT_EQ(laidOut(), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // 30 columns x 80 = 2400 wide.
    EXPECT_EQ(table->scrollView().contentSize(), (Size{2400, 100}));
    table->setPhysicalPageIndex(10);
    EXPECT_EQ(table->currentPageIndex(), 10u);
    // Around column 10, the slots from 8 to 15 are filled: two columns before it and the screenful
    // ahead.
    EXPECT_EQ(laidOut(), (std::vector<int>{8, 9, 10, 11, 12, 13, 14, 15}));
    // Column 12 starts at 12 x 80 = 960.
    EXPECT_EQ(table->pageViews()[12]->frame(), (Rect{960, 0, 80, 100}));
    // Pooled views are taken out of the view tree.
    for (auto& view : table->columnPool())
        EXPECT_EQ(view->superview(), nullptr);
}

TEST_F(HorizontalTableTest, NavigationMovesByFiveColumnsWithinTheFirst)
{
    struct Case {
        size_t from;
        size_t to;
    };
    // Moving left goes back five columns, 12 to 7, but stops at column 0, so from 3 it goes to 0.
    for (auto [from, to] : std::initializer_list<Case>{{3, 0}, {12, 7}}) {
        table->setPhysicalPageIndex(from);
        table->navigateLeft();
        advance(1);
        EXPECT_EQ(table->currentPageIndex(), to) << from;
    }
    table->setPhysicalPageIndex(25);   // 25 + 4 columns on screen < 30: one more group to the right
    table->navigateRight();
    advance(1);
    EXPECT_EQ(table->currentPageIndex(), 30u);   // may pass the last full screen
}

TEST_F(HorizontalTableTest, ThePoolHandsOutTheLastViewPutIn)
{
    auto a = std::make_shared<View>(), b = std::make_shared<View>();
    auto pooled = table->columnPool().size();
    table->queueColumnView(a);
    table->queueColumnView(b);
    // The pool hands views back last in, first out.
    EXPECT_EQ(table->dequeueColumnView(), b);
    EXPECT_EQ(table->dequeueColumnView(), a);
    // Taking out both views leaves the pool at its earlier size.
    EXPECT_EQ(table->columnPool().size(), pooled);
}

// Columns that share the table's width, as the Turbo preview's strip does: a table made wider (the screen turned)
// has its columns asked and made anew at the new width, not left at the width of the first layout.
TEST_F(HorizontalTableTest, AWiderOrNarrowerTableAsksTheColumnWidthAgain)
{
    struct Filling : HorizontalTableViewDelegate {
        unsigned numberOfColumnsForTableView(HorizontalTableView&) override { return 4; }
        // Each of the 4 columns gets a quarter of the table's current width.
        float columnWidthForTableView(HorizontalTableView& table) override { return float(table.bounds().width() / 4); }
        std::shared_ptr<View> tableViewViewForIndex(HorizontalTableView& table, unsigned) override
        {
            auto view = table.dequeueColumnView();
            if (!view)
                view = std::make_shared<View>();
            view->setFrame({0, 0, table.columnWidth(), table.bounds().height()});
            return view;
        }
    };
    auto filling = std::make_shared<Filling>();
    table->setDelegate(filling);
    table->refreshData();
    table->layoutIfNeeded();
    for (double width : {640.0, 320.0}) {
        table->setFrame({0, 0, width, 100});
        table->layoutIfNeeded();
        // At 640 wide each column is 160; back at 320 each is 80.
        EXPECT_DOUBLE_EQ(table->columnWidth(), width / 4);
        EXPECT_EQ(table->scrollView().contentSize(), (Size{width, 100}));
        ASSERT_EQ(laidOut(), (std::vector<int>{0, 1, 2, 3}));
        // The last of the 4 columns starts three quarters of the way across.
        EXPECT_EQ(table->pageViews()[3]->frame(), (Rect{width * 3 / 4, 0, width / 4, 100})) << width;
    }
}

TEST(HorizontalTable, WithoutADelegateThereAreNoColumns)
{
    // Without a delegate the table has no pages and a column width of 0, and a refresh lays out no
    // views.
    auto table = HorizontalTableView::create({0, 0, 320, 100});
    EXPECT_EQ(table->numberOfPages(), 0u);
    EXPECT_EQ(table->columnWidth(), 0);
    table->refreshData();
    table->layoutIfNeeded();
    EXPECT_TRUE(table->pageViews().empty());
}

}
