/*
 * Tests a 320 x 480 TableView with 50-point rows. Source serves as both data source and delegate:
 * 3 sections of 20 rows, 30-point headers in sections 1 and 2, a count of cells created, and a log
 * of index paths about to be displayed. Tests check which rows have cells, cell reuse while
 * scrolling, reloads, and scroll-to-row offsets with and without insets. Two fixture-free tests
 * lay out Value1 cells and compare label edges with measured text widths.
 */
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/views/TableView.h"
#include "tests/support/UiTest.h"

namespace tableviewtests {

using namespace ui;

namespace {

// 3 sections of 20 rows, 50 points each; headers of 30 in sections 1 and 2.
struct Source : TableViewDataSource, TableViewDelegate {
    // Counts only newly created cells, so reuse through dequeue leaves it unchanged.
    int made = 0;
    std::vector<IndexPath> displayed;
    int numberOfSectionsInTableView(TableView&) override { return 3; }
    int tableViewNumberOfRowsInSection(TableView&, int) override { return 20; }
    std::shared_ptr<TableViewCell> tableViewCellForRowAtIndexPath(TableView& table, IndexPath) override
    {
        // A null result means no cell is waiting for reuse. The new cell gets the identifier "row"
        // so it can be dequeued later.
        auto cell = table.dequeueReusableCell("row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "row");
            ++made;
        }
        return cell;
    }
    std::optional<double> tableViewHeightForHeaderInSection(TableView&, int section) override
    {
        // Zero gives section 0 no header space, so the content height is 3 * 20 * 50 + 2 * 30 =
        // 3060.
        return section == 0 ? 0 : 30;
    }
    std::shared_ptr<View> tableViewViewForHeaderInSection(TableView&, int section) override
    {
        auto view = std::make_shared<View>();
        view->setTag(100 + section);
        return view;
    }
    void tableViewWillDisplayCell(TableView&, TableViewCell&, IndexPath indexPath) override
    {
        displayed.push_back(indexPath);
    }
};

class TableViewTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        table = std::make_shared<TableView>(Rect{0, 0, 320, 480});
        table->setRowHeight(50);
        table->setDelegate(source);
        table->setDataSource(source);
        window->addSubview(table);
    }
    std::shared_ptr<TableView> table;
    std::shared_ptr<Source> source = std::make_shared<Source>();
};

}

TEST_F(TableViewTest, OnlyRowsMeetingTheVisibleAreaHaveCells)
{
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_EQ(visible.size(), 10u);   // 480 / 50 = 9.6 rows
    EXPECT_EQ(visible.front(), (IndexPath{0, 0}));
    EXPECT_EQ(visible.back(), (IndexPath{0, 9}));
    EXPECT_EQ(table->contentSize().height, 3 * 20 * 50 + 2 * 30);

    table->setContentOffset({0, 990});   // rows 19 of section 0, then the header of 1 at 1000..1030
    visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(visible.front(), (IndexPath{0, 19}));
    EXPECT_EQ(visible.back(), (IndexPath{1, 8}));   // 1030 + 9 * 50 = 1480 > 1470
    ASSERT_NE(table->headerViewForSection(1), nullptr);
    // Section 0 ends at 20 * 50 = 1000, so section 1's header starts there and spans the full
    // width.
    EXPECT_EQ(table->headerViewForSection(1)->frame(), (Rect{0, 1000, 320, 30}));
    // Row 0 of section 0 lies far above the offset, so it has no cell.
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0}), nullptr);
}

TEST_F(TableViewTest, CellsThatScrollOutAreReusedForRowsThatScrollIn)
{
    table->indexPathsForVisibleRows();
    // The first screen needs 10 cells.
    EXPECT_EQ(source->made, 10);
    // Scrolling 2500 points in 25-point steps creates at most 12 cells, because rows scrolling out
    // hand their cells to rows scrolling in.
    for (double y = 0; y <= 2500; y += 25)
        table->setContentOffset({0, y});
    EXPECT_LE(source->made, 12);
    // Each visible row has exactly one cell, placed directly in the table.
    EXPECT_EQ(table->visibleCells().size(), table->indexPathsForVisibleRows().size());
    for (auto* cell : table->visibleCells())
        EXPECT_EQ(cell->superview(), table.get());
    // Every row that came into view was announced once per arrival, in the order it arrived while scrolling down.
    EXPECT_TRUE(std::is_sorted(source->displayed.begin(), source->displayed.end()));
}

TEST_F(TableViewTest, ReloadAsksAgainForTheRowsInView)
{
    table->setContentOffset({0, 200});
    table->indexPathsForVisibleRows();
    source->displayed.clear();
    // Offset 200 makes row 4 (200 / 50) the first visible row. The reload must announce exactly
    // the rows now in view, in order, once each.
    table->reloadData();
    auto visible = table->indexPathsForVisibleRows();
    EXPECT_EQ(source->displayed, visible);
    ASSERT_FALSE(visible.empty());
    EXPECT_EQ(visible.front(), (IndexPath{0, 4}));
}

TEST_F(TableViewTest, ScrollToRowPlacesItByPositionWithinTheContent)
{
    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double offset;
    };
    // Row 10 spans 500..550. Top puts 500 at the top; Middle centres 525 in the 480-point view;
    // Bottom puts 550 at the bottom. Row 1 centred would need a negative offset, so it clamps to
    // 0. The last row's top at 3010 clamps to 3060 - 480 = 2580.
    for (auto [row, position, offset] :
         std::initializer_list<Case>{{{0, 10}, TableViewScrollPosition::Top, 500},
                                     {{0, 10}, TableViewScrollPosition::Middle, 500 + 25 - 240},
                                     {{0, 10}, TableViewScrollPosition::Bottom, 550 - 480},
                                     {{0, 1}, TableViewScrollPosition::Middle, 0},             // never above the top
                                     {{2, 19}, TableViewScrollPosition::Top, 3060 - 480}}) {   // never past the end
        table->scrollToRowAtIndexPath(row, position, false);
        EXPECT_EQ(table->contentOffset().y, offset) << row.section << "/" << row.row;
    }
}

TEST_F(TableViewTest, ContentInsetLetsTheFirstRowSitBelowTheTop)
{
    table->setContentInset({40, 0, 0, 0});
    table->setContentOffset({0, -40});
    auto visible = table->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // At offset -40 rows start 40 points down. The remaining 440 points show rows 0..8, since 440
    // / 50 = 8.8.
    EXPECT_EQ(visible.back(), (IndexPath{0, 8}));   // 440 points of rows
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->convertPointTo({0, 0}, nullptr), (Point{0, 40}));
}

// With a bar over the top and a panel over the bottom, a row scrolled to a position lies in the part left in view.
TEST_F(TableViewTest, ScrollToRowPlacesItWithinTheAreaTheInsetsLeave)
{
    table->setContentInset({40, 0, 260, 0});   // 180 points of 480 in view, from 40 down
    struct Case {
        IndexPath row;
        TableViewScrollPosition position;
        double offset;
    };
    for (auto [row, position, offset] :
         std::initializer_list<Case>{{{0, 10}, TableViewScrollPosition::Top, 500 - 40},
                                     {{0, 10}, TableViewScrollPosition::Middle, 525 - 90 - 40},
                                     {{0, 10}, TableViewScrollPosition::Bottom, 550 - 180 - 40},
                                     {{0, 0}, TableViewScrollPosition::Top, -40},
                                     {{2, 19}, TableViewScrollPosition::Bottom, 3060 - 180 - 40}}) {
        table->scrollToRowAtIndexPath(row, position, false);
        EXPECT_EQ(table->contentOffset().y, offset) << row.section << "/" << row.row;
    }
}

TEST(TableViewCellLayout, ASideBySideTitleTakesTheRoomTheDetailOrAControlLeaves)
{
    const std::string title = "Turbo Mode Session Size";
    struct Case {
        const char* name;
        std::string detail;
        std::optional<double> controlX;   // a control placed in the row at this x
        double titleRight;
        double detailLeft;
    };
    // Rounding up matches the label width the cell gives its detail text.
    const double detailWidth = std::ceil(measureText("0.0MB", Font::systemFont(17)).width);
    for (const Case& c : std::initializer_list<Case>{
             {"nothing at the right", "", std::nullopt, 375, 375},
             {"a short detail", "0.0MB", std::nullopt, 375 - detailWidth - 8, 375 - detailWidth},
             {"a switch", "", 320.0, 312, 312},
             {"a switch and a detail", "0.0MB", 320.0, 312 - detailWidth - 8, 312 - detailWidth},
         }) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1);
        cell->setFrame({0, 0, 390, 44});
        cell->textLabel().setText(title);
        cell->detailTextLabel().setText(c.detail);
        if (c.controlX)
            cell->addSubview(std::make_shared<View>(Rect{*c.controlX, 6, 51, 31}));
        // layoutSubviews is called directly because the cell is in no window.
        cell->layoutSubviews();
        EXPECT_DOUBLE_EQ(cell->textLabel().frame().x(), 15);
        // The title ends 8 points before the detail, or before the control at x 320 when there is
        // no detail; with neither, it reaches 375, which is 15 points in from the right.
        EXPECT_DOUBLE_EQ(cell->textLabel().frame().maxX(), c.titleRight);
        EXPECT_DOUBLE_EQ(cell->detailTextLabel().frame().x(), c.detailLeft);
    }
}

// A row that leads somewhere shows its chevron at the right; a checked row its tick; the detail stays clear of it.
TEST(TableViewCellLayout, AnAccessoryIsDrawnAtTheRightAndTheDetailMakesRoomForIt)
{
    const double detailWidth = std::ceil(measureText("Continuous", Font::systemFont(17)).width);
    struct Case {
        const char* name;
        TableViewCellAccessoryType accessory;
        bool drawn;
        double detailRight;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"none", TableViewCellAccessoryType::None, false, 375},
             {"disclosure indicator", TableViewCellAccessoryType::DisclosureIndicator, true, 345},
             {"checkmark", TableViewCellAccessoryType::Checkmark, true, 345},
         }) {
        SCOPED_TRACE(c.name);
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Value1);
        cell->setFrame({0, 0, 390, 44});
        cell->textLabel().setText("Shooting Mode");
        cell->detailTextLabel().setText("Continuous");
        cell->setAccessoryType(c.accessory);
        cell->layoutIfNeeded();
        // An accessory takes 30 points at the right, so the detail ends at 345 instead of 375
        // without being narrowed.
        EXPECT_DOUBLE_EQ(cell->detailTextLabel().frame().maxX(), c.detailRight);
        EXPECT_DOUBLE_EQ(cell->detailTextLabel().frame().width(), detailWidth);
        cell->detailTextLabel().setText("");   // only the accessory may mark its place
        const Image drawn = Renderer::renderView(*cell, 1);
        const Bitmap& bitmap = **drawn.bitmap();
        int marked = 0;   // pixels of the accessory's place that are not the white background
        // Counts pixels in the 24 x 24 square at x 362..385, y 10..33 whose first byte is below
        // 230; more than 10 counts as an accessory drawn there.
        for (int y = 10; y < 34; ++y)
            for (int x = 362; x < 386; ++x)
                marked += bitmap.pixel(x, y)[0] < 230;
        EXPECT_EQ(marked > 10, c.drawn) << marked;
    }
}

}
