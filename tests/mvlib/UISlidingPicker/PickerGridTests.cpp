/*
 * Exercises the full-screen picker grid through a small delegate that supplies group sizes and
 * titles and logs each cell the grid adds or removes. Each test starts from a 320 by 480 grid with
 * 100-point cells and 5-point spacing inside the test window. After changing its inputs, each test
 * calls reloadData and then reads the layout through the grid and its row holder. The layout cases
 * change the shared device orientation, so TearDown turns it back to portrait for the tests that
 * follow.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

#include "platform/ui/app/Device.h"
#include "tests/support/UiTest.h"

namespace pickergridtests {

using namespace ui;

namespace {

struct Groups : UIFullScreenPickerViewDelegate {
    std::vector<int> sizes{10};
    std::vector<std::string> log;
    int numberOfSectionsInPicker(UIFullScreenPickerView&) override { return int(sizes.size()); }
    int pickerViewItemsCountInSection(UIFullScreenPickerView&, unsigned section) override
    {
        // Sections past the end of sizes report no items, so a grid asking beyond the configured
        // groups sees them as empty.
        return section < sizes.size() ? sizes[section] : 0;
    }
    std::string pickerViewSectionTitle(UIFullScreenPickerView&, unsigned section) override
    {
        return "Group " + std::to_string(section);
    }
    void pickerViewAddedCell(UIFullScreenPickerView&, UIPickerViewCell&, IndexPath path) override
    {
        // Only the row of each path is logged, so with a single group the entries read as item
        // numbers.
        log.push_back("added " + std::to_string(path.row));
    }
    void pickerViewRemovedCell(UIFullScreenPickerView&, UIPickerViewCell&, IndexPath path) override
    {
        log.push_back("removed " + std::to_string(path.row));
    }
    void updateWithScreenPreloadCount() override {}
    std::shared_ptr<UIPickerItem> getPickerItemAtIndexPath(std::optional<IndexPath>) override { return nullptr; }
};

class PickerGridTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        grid = UIFullScreenPickerView::create({0, 0, 320, 480}, 1);
        grid->setDelegate(groups);
        grid->setCellSize({100, 100});
        grid->setCellSpacing({5, 5});
        window->addSubview(grid);
    }
    void TearDown() override
    {
        // Device::current() lasts beyond each test, and the layout cases leave it in landscape.
        Device::current().setOrientation(DeviceOrientation::Portrait);
        UiTest::TearDown();
    }
    std::vector<int> cellsPerRow()
    {
        std::vector<int> counts;
        // Each visible table row is a UIFullScreenPickerTableCell holding that row's item cells;
        // the counts come back in the order the holder lists its visible rows.
        for (auto* row : grid->holder().visibleCells())
            counts.push_back(int(static_cast<UIFullScreenPickerTableCell*>(row)->itemCells().size()));
        return counts;
    }
    std::shared_ptr<UIFullScreenPickerView> grid;
    std::shared_ptr<Groups> groups = std::make_shared<Groups>();
};

}

TEST_F(PickerGridTest, CellsPerRowAndRowHeightsByWidthThumbSizeAndHowTheDeviceIsHeld)
{
    struct Case {
        double width;
        Size cell;
        int thumbSize;
        DeviceOrientation device;
        int perRow;
        float margin;
        double rowHeight;
        Rect firstCell;
    };
    // The expected values fit margin = (width − n·cellWidth − (n − 1)·5) / 2, e.g. (320 − 300 −
    // 10) / 2 = 5 and (768 − 700 − 30) / 2 = 19, with a row height of cell height plus 10. A cell
    // wider than the grid gives one per row and no margin, and a thumb size of 2 gives one cell
    // per row, 320 − 2·5 = 310 wide.
    for (auto c : std::initializer_list<Case>{
             {320, {100, 100}, 0, DeviceOrientation::Portrait, 3, 5, 110, {5, 5, 100, 100}},
             // Held in landscape, rows and cells both use the cell size less 50 points, so rows never overlap.
             {320, {100, 100}, 0, DeviceOrientation::LandscapeLeft, 5, 25, 60, {25, 5, 50, 50}},
             {320, {400, 100}, 0, DeviceOrientation::Portrait, 1, 0, 110, {0, 5, 400, 100}},
             {320, {100, 100}, 2, DeviceOrientation::Portrait, 1, 5, 110, {5, 5, 310, 100}},
             {768, {100, 100}, 0, DeviceOrientation::Portrait, 7, 19, 110, {19, 5, 100, 100}}}) {
        Device::current().setOrientation(c.device);
        grid->setFrame({0, 0, c.width, 480});
        grid->setCellSize(c.cell);
        grid->setThumbSize(c.thumbSize);
        grid->reloadData();
        EXPECT_EQ(grid->lineSize(), c.perRow) << c.width << " " << c.cell.width;
        EXPECT_EQ(grid->leftMargin(), c.margin) << c.width << " " << c.cell.width;
        EXPECT_EQ(grid->holder().rowHeight(), c.rowHeight);
        auto* first = grid->getCellAtIndexPath(IndexPath{0, 0});
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->frame(), c.firstCell);
        for (auto* row : grid->holder().visibleCells())   // no cell reaches into the next row
            for (auto& cell : static_cast<UIFullScreenPickerTableCell*>(row)->itemCells())
                EXPECT_LE(cell->frame().maxY(), c.rowHeight);
    }
}

TEST_F(PickerGridTest, TenItemsAtThreePerRowFillFourRows)
{
    grid->reloadData();
    // Four rows of 110 points fit in the 480-point height, so all ten items are on screen and the
    // last visible path is item 9.
    EXPECT_EQ(cellsPerRow(), (std::vector<int>{3, 3, 3, 1}));
    EXPECT_EQ(grid->lastVisibleIndexPath(), (IndexPath{0, 9}));
    EXPECT_EQ(grid->firstVisibleIndexPath(), (IndexPath{0, 0}));
}

TEST_F(PickerGridTest, HeadersOnlyWithTwoGroupsOrMore)
{
    grid->reloadData();
    // A single group gets no header at all.
    EXPECT_EQ(grid->holder().headerViewForSection(0), nullptr);
    groups->sizes = {2, 2};
    grid->reloadData();
    auto* header = grid->holder().headerViewForSection(1);
    ASSERT_NE(header, nullptr);
    // Headers are 20 points high, and their first subview is the label carrying the delegate's
    // title.
    EXPECT_EQ(header->frame().height(), 20);
    ASSERT_FALSE(header->subviews().empty());
    EXPECT_EQ(static_cast<Label*>(header->subviews().front().get())->text(), "Group 1");
    grid->setShowGroupsTitles(false);
    grid->reloadData();
    EXPECT_EQ(grid->holder().headerViewForSection(1), nullptr);
}

TEST_F(PickerGridTest, AnItemScrolledOffScreenHasNoCellAndTakesNoImage)
{
    // 300 items make 100 rows of 110 points, while the 480-point grid shows only rows 0 to 4 at
    // first.
    groups->sizes = {300};
    grid->reloadData();
    auto* cell = grid->getCellAtIndexPath(IndexPath{0, 1});
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(grid->getCellAtIndexPath(IndexPath{0, 185}), nullptr);
    // Item 185 lies in row 61, far below the screen; the test later checks that the image was not
    // kept for when its cell appears.
    grid->setImage(Image(Bitmap(2, 2)), IndexPath{0, 185});   // nothing to show it in
    // 110 · 60 = 6600 points puts row 60 at the top; its first item is 60 · 3 = 180, and
    // selectedIndex here equals that row, 60.
    grid->setScrollPosition(110 * 60);
    EXPECT_EQ(grid->getCellAtIndexPath(IndexPath{0, 1}), nullptr);
    EXPECT_EQ(grid->firstVisibleIndexPath(), (IndexPath{0, 180}));
    EXPECT_EQ(grid->selectedIndex(), 60);
    ASSERT_NE(grid->getCellAtIndexPath(IndexPath{0, 185}), nullptr);
    EXPECT_TRUE(grid->getCellAtIndexPath(IndexPath{0, 185})->imageView().image().isNull());
    EXPECT_EQ(grid->numberOfVisibleCellsLoaded(), 0);
}

TEST_F(PickerGridTest, ARebuiltRowReportsItsOldCellsRemovedBeforeTheNewOnesAdded)
{
    groups->sizes = {300};
    grid->reloadData();
    advance(0);
    EXPECT_EQ(groups->log.front(), "added 0");
    groups->log.clear();
    grid->setScrollPosition(110 * 10);   // rows 0.. go back to the pool and come back as rows 10..
    advance(0);
    auto firstAdded =
        std::find_if(groups->log.begin(), groups->log.end(), [](auto& line) { return line.starts_with("added"); });
    ASSERT_NE(firstAdded, groups->log.end());
    EXPECT_TRUE(std::all_of(groups->log.begin(), firstAdded, [](auto& line) { return line.starts_with("removed"); }));
    EXPECT_EQ(groups->log.front(), "removed 0");
    // Row 10 starts at item 10 · 3 = 30, so the first new cell added is item 30.
    EXPECT_EQ(*firstAdded, "added 30");
    // Every row holds three item cells, so all pooled cells equal the visible rows times three.
    EXPECT_EQ(grid->allCells().size(), 3u * grid->holder().visibleCells().size());
}

TEST_F(PickerGridTest, ScriptsRevealACellByItsFlatIndex)
{
    groups->sizes = {4, 200};
    grid->reloadData();
    // Flat index 154 skips the 4 items of group 0 and lands on item 150 of group 1, whose
    // identifier carries both numbers.
    View* cell = grid->revealCellAtIndex(4 + 150);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->accessibilityIdentifier(), "pickerCell.1.150");
    EXPECT_EQ(grid->numberOfIndexedCells(), 204);
    // 4 + 200 = 204 items make 203 the last flat index, so 204 yields no cell.
    EXPECT_EQ(grid->revealCellAtIndex(204), nullptr);
}

}
