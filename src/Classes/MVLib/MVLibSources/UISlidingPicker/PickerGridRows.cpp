/*
 * Answers the grid's table: sections come from the owner, and rows come from the layout applied to
 * each section's item count. Each requested row is a reused or new table cell filled with new item
 * cells. The old cells are reported removed, taken off and dropped from the list of all cells; the
 * new ones are then turned against the grid, wired to the shared cell-events object and labelled
 * by index path.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerGridRows.h"

#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

#include <numbers>

using namespace ui;

namespace {

// An item cell turns against the grid's own turn, so its picture stands upright however the grid is turned.
double cellRotation(int64_t orientation)
{
    // Only orientations 2, 3 and 4 turn the cell; any other value leaves it unturned.
    switch (orientation) {
    case 2: return std::numbers::pi;
    case 3: return std::numbers::pi / 2;
    case 4: return -std::numbers::pi / 2;
    default: return 0;
    }
}

}

int PickerGridRows::sections()
{
    auto owner = m_owner.lock();
    return owner ? owner->numberOfSectionsInPicker(m_grid) : 0;
}

// A negative count from the owner becomes 0, so the layout never sees negative items.
int PickerGridRows::itemsIn(int section)
{
    auto owner = m_owner.lock();
    return owner ? std::max(0, owner->pickerViewItemsCountInSection(m_grid, unsigned(section))) : 0;
}

int PickerGridRows::tableViewNumberOfRowsInSection(TableView&, int section) { return m_layout.rows(itemsIn(section)); }

std::shared_ptr<TableViewCell> PickerGridRows::tableViewCellForRowAtIndexPath(TableView& table, IndexPath indexPath)
{
    auto owner = m_owner.lock();
    // With 4 per row and 10 items, row 2 gets 2 cells, for items 8 and 9.
    int count = m_layout.cellsInRow(itemsIn(indexPath.section), indexPath.row);
    int first = m_layout.firstItemOfRow(indexPath.row);
    auto row = std::static_pointer_cast<UIFullScreenPickerTableCell>(
        table.dequeueReusableCell(UIFullScreenPickerTableCell::reuseIdentifier));
    if (!row)
        row = std::make_shared<UIFullScreenPickerTableCell>();
    // The row is sized to the table's width and laid out at once, before any cells are placed in
    // it.
    row->setFrame({0, 0, table.bounds().width(), table.rowHeight()});
    row->layoutIfNeeded();
    // A reused row still holds the cells it showed before; each is reported removed under its old
    // index path before it leaves.
    for (auto& old : row->itemCells()) {
        if (owner && old->indexPath())
            owner->pickerViewRemovedCell(m_grid, *old, *old->indexPath());
        old->removeFromSuperview();
        std::erase(m_allCells, old);
    }
    row->itemCells().clear();
    Size sp = m_grid.orientedCellSpacing();
    Size cs = m_grid.orientedCellSize();
    for (int k = 0; k < count; ++k) {
        Rect frame = m_layout.cellFrame(k, sp, cs.height);
        auto cell = m_grid.makeItemCell(frame, m_grid.titleHeight(), m_grid.aspect());
        cell->setAutoresizingMask(Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleBottomMargin);
        cell->setShowActionMenu(m_grid.showActionMenu());
        cell->setTableCell(row.get());
        m_grid.setupCell(*cell);
        // The frame is set again after the transform, so the turned cell stays where the layout
        // puts it.
        if (double angle = cellRotation(m_grid.orientation()); angle != 0) {
            cell->setTransform(AffineTransform::rotation(angle));
            cell->setFrame(frame);
        }
        cell->setDelegate(m_cellEvents);
        IndexPath item{indexPath.section, first + k};
        cell->setIndexPath(item);
        const std::string place = std::to_string(item.section) + "." + std::to_string(item.row);
        cell->setAccessibilityIdentifier("pickerCell." + place);
        cell->closeImageView().setAccessibilityIdentifier("pickerCorner." + place);
        row->holder().addSubview(cell);
        row->itemCells().push_back(cell);
        m_allCells.push_back(cell);
    }
    // With scrollable groups the holder scrolls over the whole row's width; otherwise its content
    // size is zero. The offset is reset so a reused row starts at its left.
    row->holder().setScrollEnabled(m_grid.scrollableGroups());
    if (m_grid.scrollableGroups())
        row->holder().setContentSize({m_layout.scrollWidth(count, sp), 0});
    else
        row->holder().setContentSize({0, 0});
    row->holder().setContentOffset({0, 0});
    return row;
}
