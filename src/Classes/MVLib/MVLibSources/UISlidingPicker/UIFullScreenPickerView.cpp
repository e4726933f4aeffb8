/*
 * Runs the picker grid on a table view turned by a fixed angle for the opening orientation. The
 * rows come from a separate data source, m_rows, whose row layout maps an item's index path to a
 * table row and a column. Item cells are looked up only in rows the table shows. Showing a row
 * queues added-cell and update reports to the delegate for a later main-queue turn. Scrolling
 * reports to the delegate and tracks the nearest row, on which cell paging settles. Reloads keep
 * the framed item in view when it still exists.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/views/Label.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

// The grid turns with how the picker was opened; its item cells turn back (PickerGridRows).
double gridRotation(int64_t orientation)
{
    // Orientation 2 is a half turn, and 3 and 4 are quarter turns in opposite directions; 1 and
    // any other value give 0, which build() leaves without a transform.
    switch (orientation) {
    case 2: return std::numbers::pi;
    case 3: return -std::numbers::pi / 2;
    case 4: return std::numbers::pi / 2;
    default: return 0;
    }
}

}

// Two-step creation: build() calls shared_from_this(), which cannot work inside the constructor,
// so the grid is owned by a shared pointer before build runs.
std::shared_ptr<UIFullScreenPickerView> UIFullScreenPickerView::create(const Rect& frame, int64_t orientation)
{
    auto grid = std::shared_ptr<UIFullScreenPickerView>(new UIFullScreenPickerView(frame, orientation));
    grid->build();
    return grid;
}

// The table's frame starts at the origin with the grid's size, so it fills the grid's own bounds
// rather than copying the grid's position in its parent.
UIFullScreenPickerView::UIFullScreenPickerView(const Rect& frame, int64_t orientation)
    : View(frame),
      m_holder(std::make_shared<TableView>(Rect{0, 0, frame.width(), frame.height()})),
      m_orientation(orientation)
{
}

void UIFullScreenPickerView::build()
{
    // The rotation goes on the grid view itself, so the table inside scrolls along the turned
    // axis.
    if (double angle = gridRotation(m_orientation); angle != 0)
        setTransform(AffineTransform::rotation(angle));
    m_holder->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_holder->setPagingEnabled(false);
    m_holder->setSeparatorColor(Color::clear());
    m_holder->setAllowsSelection(false);
    m_holder->setBackgroundColor(Color::clear());
    m_holder->setAccessibilityIdentifier("pickerGrid");
    // The table holds the grid as delegate through a pointer cast from this object, which needs
    // the owner that create gave it; the rows object answers as data source.
    auto self = std::static_pointer_cast<UIFullScreenPickerView>(shared_from_this());
    m_holder->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_holder->setDataSource(m_rows);
    addSubview(m_holder);
}

void UIFullScreenPickerView::setFrame(const Rect& frame)
{
    // Only a real change of bounds size asks the delegate to recompute how many items a screen
    // holds; moving the grid without resizing sends nothing.
    Size old = bounds().size;
    View::setFrame(frame);
    if (bounds().size != old)
        if (auto delegate = m_delegate.lock())
            delegate->updateWithScreenPreloadCount();
}

Size UIFullScreenPickerView::orientedCellSize() const
{
    // The device's own orientation decides here, not m_orientation; e.g. a 120×120 cell shrinks to
    // 70×70 in either landscape.
    auto device = Device::current().orientation();
    if (device == DeviceOrientation::LandscapeLeft || device == DeviceOrientation::LandscapeRight)
        return {m_cellSize.width - 50, m_cellSize.height - 50};
    return m_cellSize;
}

Size UIFullScreenPickerView::orientedCellSpacing() const
{
    // For orientations 3 and 4 the spacing's width and height swap, e.g. {5, 10} becomes {10, 5}.
    if (m_orientation == 3 || m_orientation == 4)
        return {m_cellSpacing.height, m_cellSpacing.width};
    return m_cellSpacing;
}

double UIFullScreenPickerView::pitch() const
{
    // Row pitch is cell height plus spacing above and below, passed through float; e.g. 100-point
    // cells with 5-point spacing give 110, the same sum the table uses as row height.
    return double(float(orientedCellSize().height + 2 * orientedCellSpacing().height));
}

void UIFullScreenPickerView::updateTableParams()
{
    Size cs = orientedCellSize(), sp = orientedCellSpacing();
    // The layout is worked out from the table's current width, so items per row and the left
    // margin follow a resize only when this runs again, as every reloadData does.
    m_rows->setLayout(PickerRowLayout::forWidth(m_holder->bounds().width(), cs, sp, m_thumbSize, m_scrollableGroups));
    // The start and end margins become the table's top and bottom content insets.
    m_holder->setContentInset({m_startMargin, 0, m_endMargin, 0});
    m_holder->setRowHeight(cs.height + 2 * sp.height);
}

void UIFullScreenPickerView::reloadData()
{
    // Clears the frame border and its remembered index path before the rows are rebuilt.
    showFrameViewItemAtIndexPath(std::nullopt);
    updateTableParams();
    m_holder->reloadData();
}

void UIFullScreenPickerView::reloadDataFromBeginning()
{
    // The framed path is copied first because reloadData clears it. If its section and row still
    // exist, the table centers that row without animation; otherwise it goes to the top, offset
    // minus the top inset.
    auto framed = m_cellBorderIndexPath;
    reloadData();
    if (framed && m_holder->numberOfSections() > framed->section) {
        IndexPath row = m_rows->layout().rowOf(*framed);
        if (row.row < m_holder->numberOfRowsInSection(row.section)) {
            m_holder->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
            return;
        }
    }
    m_holder->setContentOffset({0, -m_holder->contentInset().top});
}

void UIFullScreenPickerView::reloadDataFromEnding()
{
    // As reloadDataFromBeginning, except that with no framed item left it scrolls to the bottom.
    auto framed = m_cellBorderIndexPath;
    reloadData();
    if (framed && m_holder->numberOfSections() > framed->section) {
        IndexPath row = m_rows->layout().rowOf(*framed);
        if (row.row < m_holder->numberOfRowsInSection(row.section)) {
            m_holder->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
            return;
        }
    }
    m_holder->numberOfSections();   // measures the content
    // The bottom offset is content height minus visible height, never below minus the top inset;
    // e.g. content 300 high in a 500-point view gives −200, and with no inset max picks 0, so
    // short content stays at its start.
    double end = m_holder->contentSize().height - m_holder->bounds().height();
    m_holder->setContentOffset({0, std::max(end, -m_holder->contentInset().top)});
}

float UIFullScreenPickerView::position() const { return float(m_holder->contentOffset().y); }

void UIFullScreenPickerView::setScrollPosition(float position) { m_holder->setContentOffset({0, position}); }

std::optional<double> UIFullScreenPickerView::tableViewHeightForHeaderInSection(TableView&, int)
{
    // Headers need the titles option and at least two sections; they are 30 points high on a pad
    // and 20 otherwise.
    if (!m_showGroupsTitles || m_rows->sections() < 2)
        return 0;
    return Device::current().isPad() ? 30 : 20;
}

std::shared_ptr<View> UIFullScreenPickerView::tableViewViewForHeaderInSection(TableView& table, int section)
{
    double height = *tableViewHeightForHeaderInSection(table, section);
    auto delegate = m_delegate.lock();
    // A zero height or a delegate that is gone means no header view.
    if (height == 0 || !delegate)
        return nullptr;
    double width = table.bounds().width();
    // A half-transparent black strip holds a white, shadowed, left-aligned label inset 10 points,
    // its font size following the device as the height does.
    auto header = std::make_shared<View>(Rect{0, 0, width, height});
    header->setBackgroundColor(Color{0, 0, 0, 0.5});
    auto label = std::make_shared<Label>(Rect{10, 0, width, height});
    label->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    label->setBackgroundColor(Color::clear());
    label->setFont(Font::named("TradeGothicLTCom-BdCn20", Device::current().isPad() ? 20 : 13));
    label->setTextAlignment(TextAlignment::Left);
    label->setTextColor(Color::white(1));
    label->setShadowColor(Color::black());
    label->setShadowOffset({1, 1});
    label->setText(delegate->pickerViewSectionTitle(*this, unsigned(section)));
    header->addSubview(label);
    return header;
}

std::shared_ptr<UIPickerViewCell> UIFullScreenPickerView::makeItemCell(const Rect& frame, float titleHeight,
                                                                       float aspect)
{
    return UIPickerViewCell::create(frame, titleHeight, aspect);
}

void UIFullScreenPickerView::tableViewWillDisplayCell(TableView&, TableViewCell& tableCell, IndexPath)
{
    // The cast relies on every row the data source gives the table being a
    // UIFullScreenPickerTableCell.
    auto& row = static_cast<UIFullScreenPickerTableCell&>(tableCell);
    // Item cells are captured weakly, so cells of a row rebuilt or dropped before the queued block
    // runs are skipped.
    std::vector<std::weak_ptr<UIPickerViewCell>> cells(row.itemCells().begin(), row.itemCells().end());
    std::weak_ptr<UIFullScreenPickerView> weak = std::static_pointer_cast<UIFullScreenPickerView>(shared_from_this());
    // After the table has placed the row.
    dispatch::mainQueue().async([weak, cells] {
        auto self = weak.lock();
        if (!self)
            return;
        for (auto& weakCell : cells) {
            auto cell = weakCell.lock();
            // The delegate is locked again for each cell and after each report, since a report may
            // release it; a cell whose index path was cleared is skipped.
            auto delegate = self->m_delegate.lock();
            if (!cell || !delegate || !cell->indexPath())
                continue;
            delegate->pickerViewAddedCell(*self, *cell, *cell->indexPath());
            if ((delegate = self->m_delegate.lock()))
                delegate->pickerViewWillUpdateCell(*self, cell.get(), *cell->indexPath());
        }
    });
}

void UIFullScreenPickerView::scrollViewDidScroll(ScrollView&)
{
    // Takes the nearest row: offset plus start margin plus half a pitch, floored; e.g. offset 160,
    // margin 0 and pitch 110 give floor(215 / 110) = 1.
    m_selectedIndex = int(std::floor((m_holder->contentOffset().y + m_startMargin + pitch() / 2) / pitch()));
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidScroll(*this);
}

void UIFullScreenPickerView::settleOnRow()
{
    // Reverses the scroll formula and animates there, e.g. row 1 at pitch 110 and margin 0 lands
    // on offset 110.
    if (m_cellPaging)
        m_holder->setContentOffset({0, m_selectedIndex * pitch() - m_startMargin}, true);
}

void UIFullScreenPickerView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate)
{
    // A drag that ends with momentum settles only when the deceleration finishes.
    if (!willDecelerate)
        settleOnRow();
}

void UIFullScreenPickerView::scrollViewDidEndDecelerating(ScrollView&) { settleOnRow(); }

UIPickerViewCell* UIFullScreenPickerView::getCellAtIndexPath(std::optional<IndexPath> indexPath)
{
    // The layout maps the item's path to its row and column. Null comes back for no path, a
    // negative row, a row not on screen, or a column past the row's cells.
    if (!indexPath || indexPath->row < 0)
        return nullptr;
    IndexPath rowPath = m_rows->layout().rowOf(*indexPath);
    size_t column = m_rows->layout().columnOf(*indexPath);
    auto visible = m_holder->indexPathsForVisibleRows();
    if (std::find(visible.begin(), visible.end(), rowPath) == visible.end())
        return nullptr;
    auto* row = static_cast<UIFullScreenPickerTableCell*>(m_holder->cellForRowAtIndexPath(rowPath));
    if (!row || row->itemCells().size() <= column)
        return nullptr;
    return row->itemCells()[column].get();
}

std::optional<IndexPath> UIFullScreenPickerView::firstVisibleIndexPath()
{
    auto visible = m_holder->indexPathsForVisibleRows();
    if (visible.empty())
        return std::nullopt;
    // The first item cell of the first visible row, which may sit partly above the screen; null
    // when no row shows or the row has no item cells.
    auto* row = static_cast<UIFullScreenPickerTableCell*>(m_holder->cellForRowAtIndexPath(visible.front()));
    if (!row || row->itemCells().empty())
        return std::nullopt;
    return row->itemCells().front()->indexPath();
}

std::optional<IndexPath> UIFullScreenPickerView::lastVisibleIndexPath()
{
    auto visible = m_holder->indexPathsForVisibleRows();
    if (visible.empty())
        return std::nullopt;
    // The last item cell of the last visible row, with the same null cases.
    auto* row = static_cast<UIFullScreenPickerTableCell*>(m_holder->cellForRowAtIndexPath(visible.back()));
    if (!row || row->itemCells().empty())
        return std::nullopt;
    return row->itemCells().back()->indexPath();
}

int UIFullScreenPickerView::numberOfVisibleCellsLoaded()
{
    int loaded = 0;
    // Counts visible item cells whose image view holds an image.
    for (auto* tableCell : m_holder->visibleCells())
        for (auto& cell : static_cast<UIFullScreenPickerTableCell*>(tableCell)->itemCells())
            loaded += cell->imageView().image() ? 1 : 0;
    return loaded;
}

bool UIFullScreenPickerView::visibleCellsAllLoaded()
{
    int cells = 0;
    for (auto* tableCell : m_holder->visibleCells())
        cells += int(static_cast<UIFullScreenPickerTableCell*>(tableCell)->itemCells().size());
    // Requiring at least one cell makes an empty screen count as not loaded.
    return cells > 0 && numberOfVisibleCellsLoaded() == cells;
}

void UIFullScreenPickerView::setVisibleCellsRemoveButtonsHidden(bool hidden)
{
    auto delegate = m_delegate.lock();
    for (auto* tableCell : m_holder->visibleCells())
        for (auto& cell : static_cast<UIFullScreenPickerTableCell*>(tableCell)->itemCells()) {
            // Along with the remove button, the play badge shows only for video items at a
            // thumbnail size other than 0, and the cell's selecting state takes the same value as
            // hidden.
            cell->closeImageView().setHidden(hidden);
            auto item = delegate ? delegate->getPickerItemAtIndexPath(cell->indexPath()) : nullptr;
            cell->playImageView().setHidden(m_thumbSize == 0 || !item || !item->isVideo());
            cell->setSelecting(hidden);
        }
}

void UIFullScreenPickerView::updateCellAtIndexPath(IndexPath indexPath)
{
    // Reports even when the item is off screen, passing a null cell and the asked path.
    auto* cell = getCellAtIndexPath(indexPath);
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewWillUpdateCell(*this, cell, cell && cell->indexPath() ? *cell->indexPath() : indexPath);
}

void UIFullScreenPickerView::setImage(const Image& image, std::optional<IndexPath> indexPath)
{
    // An image for an item not on screen goes nowhere; this keeps nothing for later.
    if (auto* cell = getCellAtIndexPath(indexPath))
        cell->imageView().setImage(image);
}

void UIFullScreenPickerView::clearCellImages()
{
    // Clears every item cell the rows hold, on screen or not.
    for (auto& cell : m_rows->allCells())
        cell->imageView().setImage({});
}

void UIFullScreenPickerView::showFrameViewItemAtIndexPath(std::optional<IndexPath> indexPath)
{
    // At most one cell is framed: the old one is unselected first, and a new path is remembered
    // only if its cell is on screen now.
    if (auto* framed = getCellAtIndexPath(m_cellBorderIndexPath))
        framed->setSelected(false);
    m_cellBorderIndexPath.reset();
    if (auto* cell = getCellAtIndexPath(indexPath)) {
        cell->setSelected(true);
        m_cellBorderIndexPath = indexPath;
    }
}

int UIFullScreenPickerView::numberOfIndexedCells()
{
    int total = 0;
    // The total over all sections is the range of flat indexes that scripts address.
    for (int section = 0; section < m_rows->sections(); ++section)
        total += m_rows->itemsIn(section);
    return total;
}

View* UIFullScreenPickerView::revealCellAtIndex(int index)
{
    if (index < 0)
        return nullptr;
    // Subtracts section sizes to turn a flat index into section and item; e.g. sections of 4 and 6
    // items put index 7 at section 1, item 3.
    for (int section = 0; section < m_rows->sections(); ++section) {
        int items = m_rows->itemsIn(section);
        if (index < items) {
            IndexPath item{section, index};
            // An item not on screen has its row centered without animation before the cell is
            // looked up again.
            if (!getCellAtIndexPath(item)) {
                m_holder->scrollToRowAtIndexPath(m_rows->layout().rowOf(item), TableViewScrollPosition::Middle, false);
                dispatch::RunLoop::main().drain();   // the added-cell reports of the rows that came in
            }
            return getCellAtIndexPath(item);
        }
        index -= items;
    }
    // An index at or past the total finds no cell.
    return nullptr;
}
