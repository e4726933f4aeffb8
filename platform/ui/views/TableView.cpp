/*
 * Lays out table rows and recycles their cells. measureIfNeeded asks the data source and the
 * delegate once for counts and heights, stores every header, row and footer rect stacked down the
 * content, and sets the content size. Changing heights, the delegate, the data or the width clears
 * m_measured, so the next layout measures again. tile runs on every offset change and before each
 * query of visible cells: it gives back cells and supplementary views that left the bounds and
 * asks for ones that entered, keeping m_cells keyed by index path. Given-back cells wait in
 * m_reusable for dequeueReusableCell.
 */
#include "platform/ui/views/TableView.h"

#include <algorithm>

namespace ui {

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), m_style(style)
{
    setBackgroundColor(Color::white(1));
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    // A new data source invalidates everything already shown.
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    // Both copies are kept: the scroll view calls the base delegate, and the table makes its own
    // calls, which can supply heights, so the table is measured again.
    ScrollView::setDelegate(delegate);
    m_tableDelegate = std::move(delegate);
    m_measured = false;
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    m_measured = false;
    setNeedsLayout();
}

void TableView::setSectionHeaderHeight(double height)
{
    m_sectionHeaderHeight = height;
    m_measured = false;
    setNeedsLayout();
}

void TableView::setSectionFooterHeight(double height)
{
    m_sectionFooterHeight = height;
    m_measured = false;
    setNeedsLayout();
}

void TableView::setEditing(bool editing)
{
    m_editing = editing;
    // Only a layout is needed, because layoutSubviews places every cell again, which applies or
    // removes the editing indentation.
    setNeedsLayout();
}

void TableView::giveBack(std::shared_ptr<TableViewCell> cell)
{
    cell->removeFromSuperview();
    // Cells without a reuse identifier are dropped instead of pooled.
    if (!cell->reuseIdentifier().empty())
        m_reusable.push_back(std::move(cell));
}

void TableView::reloadData()
{
    // The moved-from map is cleared because its state after a move is unspecified.
    auto cells = std::move(m_cells);
    m_cells.clear();
    for (auto& [indexPath, cell] : cells)
        giveBack(cell);
    for (auto& [section, view] : m_headers)
        view->removeFromSuperview();
    for (auto& [section, view] : m_footers)
        view->removeFromSuperview();
    m_headers.clear();
    m_footers.clear();
    m_geometry.clear();
    m_measured = false;
    setNeedsLayout();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    auto it = std::find_if(m_reusable.begin(), m_reusable.end(),
                           [&](auto& cell) { return cell->reuseIdentifier() == identifier; });
    // When no pooled cell matches, this returns nullptr, and the data source must make a new cell.
    if (it == m_reusable.end())
        return nullptr;
    auto cell = *it;
    m_reusable.erase(it);
    return cell;
}

void TableView::measureIfNeeded()
{
    if (m_measured)
        return;
    auto dataSource = m_dataSource.lock();
    // Without a data source, m_measured stays false, so the next call tries again.
    if (!dataSource)
        return;
    // Set before the callbacks run, so a callback that queries the table does not start a second
    // measurement.
    m_measured = true;
    auto delegate = m_tableDelegate.lock();
    double width = bounds().width();
    double y = 0;
    m_geometry.clear();
    int sections = dataSource->numberOfSectionsInTableView(*this);
    // Example: header 10, three rows of 44 and footer 0 put the header at y 0 and the rows at 10,
    // 54 and 98; the next section starts at 142.
    for (int section = 0; section < sections; ++section) {
        SectionGeometry geometry;
        double header = m_sectionHeaderHeight;
        if (delegate)
            header = delegate->tableViewHeightForHeaderInSection(*this, section).value_or(header);
        geometry.header = {0, y, width, header};
        y += header;
        int rows = dataSource->tableViewNumberOfRowsInSection(*this, section);
        // A negative row count reserves nothing, and the loop below adds no rows.
        geometry.rows.reserve(size_t(std::max(0, rows)));
        for (int row = 0; row < rows; ++row) {
            double height = m_rowHeight;
            if (delegate)
                height = delegate->tableViewHeightForRowAtIndexPath(*this, {section, row}).value_or(height);
            geometry.rows.push_back({0, y, width, height});
            y += height;
        }
        double footer = m_sectionFooterHeight;
        if (delegate)
            footer = delegate->tableViewHeightForFooterInSection(*this, section).value_or(footer);
        geometry.footer = {0, y, width, footer};
        y += footer;
        m_geometry.push_back(std::move(geometry));
    }
    setContentSize({width, y});
}

int TableView::numberOfSections()
{
    measureIfNeeded();
    return int(m_geometry.size());
}

int TableView::numberOfRowsInSection(int section)
{
    measureIfNeeded();
    // Sections out of range report 0 rows.
    return section >= 0 && section < int(m_geometry.size()) ? int(m_geometry[size_t(section)].rows.size()) : 0;
}

void TableView::placeCell(IndexPath indexPath, TableViewCell& cell)
{
    // The index path must exist in the measured geometry.
    cell.setFrame(m_geometry[size_t(indexPath.section)].rows[size_t(indexPath.row)]);
    bool indents = m_editing;
    // While editing, a row indents only if the delegate gives it an editing style and agrees that
    // it should indent. With no delegate, every row indents.
    if (auto delegate = m_tableDelegate.lock(); indents && delegate)
        indents = delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) != TableViewCellEditingStyle::None
            && delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, indexPath);
    cell.setIndentation(indents ? editingIndentation : 0);
}

// Gives back the cells of rows that left the visible area and asks for the rows that entered it.
void TableView::tile()
{
    // Calls made while tiling, such as a data source asking for visible cells, return here instead
    // of tiling again.
    if (m_tiling)
        return;
    measureIfNeeded();
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    m_tiling = true;
    auto delegate = m_tableDelegate.lock();
    Rect visible = bounds();
    auto inView = [&](const Rect& rect) {
        return rect.height() > 0 && rect.maxY() > visible.minY() && rect.minY() < visible.maxY();
    };
    for (auto it = m_cells.begin(); it != m_cells.end();) {
        auto [section, row] = it->first;
        // A cell stays only if its row still exists after remeasuring and still overlaps the
        // bounds. Rows of zero height count as out of view.
        bool keep = section < int(m_geometry.size()) && row < int(m_geometry[size_t(section)].rows.size())
            && inView(m_geometry[size_t(section)].rows[size_t(row)]);
        if (keep) {
            ++it;
            continue;
        }
        auto cell = it->second;
        it = m_cells.erase(it);
        giveBack(cell);
    }
    // Headers and footers are not pooled: out of view they are removed, and they are asked for
    // again when they return. A null view is simply not shown.
    auto tileSupplementary = [&](std::map<int, std::shared_ptr<View>>& views, int section, const Rect& rect,
                                 bool header) {
        auto found = views.find(section);
        if (!inView(rect)) {
            if (found != views.end()) {
                found->second->removeFromSuperview();
                views.erase(found);
            }
            return;
        }
        if (found == views.end() && delegate) {
            auto view = header ? delegate->tableViewViewForHeaderInSection(*this, section)
                               : delegate->tableViewViewForFooterInSection(*this, section);
            if (!view)
                return;
            found = views.emplace(section, view).first;
            addSubview(view);
        }
        if (found != views.end())
            found->second->setFrame(rect);
    };
    for (int section = 0; section < int(m_geometry.size()); ++section) {
        const auto& geometry = m_geometry[size_t(section)];
        tileSupplementary(m_headers, section, geometry.header, true);
        tileSupplementary(m_footers, section, geometry.footer, false);
        // Sections wholly above or below the bounds are skipped without a search.
        if (geometry.rows.empty() || geometry.rows.back().maxY() <= visible.minY()
            || geometry.rows.front().minY() >= visible.maxY())
            continue;
        // Rows are sorted by y: find the first one that reaches into view.
        auto first = std::lower_bound(geometry.rows.begin(), geometry.rows.end(), visible.minY(),
                                      [](const Rect& row, double y) { return row.maxY() <= y; });
        // Example with rows of 44 from y 0 and a visible top of 100: rows 0 and 1 end at or above
        // 100, so the loop starts at row 2.
        for (auto it = first; it != geometry.rows.end() && it->minY() < visible.maxY(); ++it) {
            IndexPath indexPath{section, int(it - geometry.rows.begin())};
            if (!inView(*it) || m_cells.count(indexPath))
                continue;
            auto cell = dataSource->tableViewCellForRowAtIndexPath(*this, indexPath);
            if (!cell)
                continue;
            m_cells[indexPath] = cell;
            // Cells go in at index 0 of the subviews, ahead of the header and footer views in the
            // list.
            insertSubview(cell, 0);
            placeCell(indexPath, *cell);
            // A recycled cell can carry selection from its last row, so its state is set from
            // m_selected.
            cell->setSelected(m_selected == indexPath);
            if (delegate)
                delegate->tableViewWillDisplayCell(*this, *cell, indexPath);
        }
    }
    m_tiling = false;
}

void TableView::contentOffsetDidChange() { tile(); }

void TableView::setFrame(const Rect& frame)
{
    bool widthChanged = frame.width() != bounds().width();
    ScrollView::setFrame(frame);
    // Rows span the full width, so a new width invalidates the rects; a change of height alone
    // keeps them.
    if (widthChanged)
        m_measured = false;
}

void TableView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    // After remeasuring, kept cells are moved to their new rects before tile decides which of them
    // stay.
    if (!m_measured) {
        measureIfNeeded();
        for (auto& [indexPath, cell] : m_cells)
            placeCell(indexPath, *cell);
    }
    tile();
    // Every visible cell is placed again on each layout, so editing changes reach cells that tile
    // kept.
    for (auto& [indexPath, cell] : m_cells)
        placeCell(indexPath, *cell);
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath)
{
    // Tiles first so that a row just scrolled into view already has its cell; rows out of view
    // give nullptr.
    tile();
    auto it = m_cells.find(indexPath);
    return it == m_cells.end() ? nullptr : it->second.get();
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows()
{
    tile();
    std::vector<IndexPath> paths;
    for (auto& [indexPath, cell] : m_cells)
        paths.push_back(indexPath);
    return paths;
}

std::vector<TableViewCell*> TableView::visibleCells()
{
    tile();
    std::vector<TableViewCell*> cells;
    for (auto& [indexPath, cell] : m_cells)
        cells.push_back(cell.get());
    return cells;
}

View* TableView::headerViewForSection(int section)
{
    tile();
    auto it = m_headers.find(section);
    return it == m_headers.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point)
{
    measureIfNeeded();
    // Searches every row in turn; a point on a header, a footer or a gap gives nullopt.
    for (int section = 0; section < int(m_geometry.size()); ++section) {
        const auto& rows = m_geometry[size_t(section)].rows;
        for (size_t row = 0; row < rows.size(); ++row)
            if (rows[row].contains(point))
                return IndexPath{section, int(row)};
    }
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath)
{
    measureIfNeeded();
    if (indexPath.section < 0 || indexPath.section >= int(m_geometry.size()) || indexPath.row < 0)
        return {};
    const auto& rows = m_geometry[size_t(indexPath.section)].rows;
    return indexPath.row < int(rows.size()) ? rows[size_t(indexPath.row)] : Rect{};
}

Rect TableView::rectForHeaderInSection(int section)
{
    measureIfNeeded();
    return section >= 0 && section < int(m_geometry.size()) ? m_geometry[size_t(section)].header : Rect{};
}

void TableView::scrollToRowAtIndexPath(IndexPath indexPath, TableViewScrollPosition position, bool animated)
{
    Rect row = rectForRowAtIndexPath(indexPath);
    // An invalid index path gives an empty rect with no height, and nothing moves.
    if (row.isEmpty() && row.height() <= 0)
        return;
    // The row is placed within the area that the insets leave in view (the part not under a bar or a panel).
    const EdgeInsets inset = contentInset();
    const double height = bounds().height() - inset.top - inset.bottom;
    Point offset = contentOffset();
    switch (position) {
    case TableViewScrollPosition::Top: offset.y = row.minY() - inset.top; break;
    // Middle centres the row in the area the insets leave. Bounds 600 tall, a top inset of 64, no
    // bottom inset and a row centred at y 1000 give 1000 − 268 − 64 = 668.
    case TableViewScrollPosition::Middle: offset.y = row.midY() - height / 2 - inset.top; break;
    case TableViewScrollPosition::Bottom: offset.y = row.maxY() - height - inset.top; break;
    case TableViewScrollPosition::None: scrollRectToVisible(row, animated); return;
    }
    Point minimum = minimumContentOffset(), maximum = maximumContentOffset();
    // Only y is clamped; x keeps the current offset.
    offset.y = std::clamp(offset.y, minimum.y, maximum.y);
    setContentOffset(offset, animated);
}

void TableView::selectRow(std::optional<IndexPath> indexPath)
{
    // The old cell, if visible, is cleared before the new one is marked. Rows off screen get their
    // state from tile when they appear.
    if (m_selected)
        if (auto it = m_cells.find(*m_selected); it != m_cells.end())
            it->second->setSelected(false);
    m_selected = indexPath;
    if (m_selected)
        if (auto it = m_cells.find(*m_selected); it != m_cells.end())
            it->second->setSelected(true);
}

void TableView::touchesEnded(const Touches& touches)
{
    // Only the first touch is used, and a touch outside every row does nothing.
    auto indexPath = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!indexPath || m_editing || !m_allowsSelection)
        return;
    auto delegate = m_tableDelegate.lock();
    if (delegate)
        indexPath = delegate->tableViewWillSelectRowAtIndexPath(*this, *indexPath);
    if (!indexPath)
        return;
    selectRow(indexPath);
    if (delegate)
        delegate->tableViewDidSelectRowAtIndexPath(*this, *indexPath);
}

// Counts the rows of all sections in order, which is the flat index that revealCellAtIndex takes.
int TableView::numberOfIndexedCells()
{
    int rows = 0;
    for (int section = 0; section < numberOfSections(); ++section)
        rows += numberOfRowsInSection(section);
    return rows;
}

View* TableView::revealCellAtIndex(int index)
{
    // Subtracts each section's row count until the index falls inside a section. With sections of
    // 3 and 5 rows, index 4 becomes section 1, row 1. Negative or too large indices give nullptr.
    for (int section = 0; index >= 0 && section < numberOfSections(); ++section) {
        int rows = numberOfRowsInSection(section);
        if (index < rows) {
            // Scrolling the row into view first lets tile create its cell, which is then returned.
            scrollToRowAtIndexPath({section, index}, TableViewScrollPosition::None, false);
            return cellForRowAtIndexPath({section, index});
        }
        index -= rows;
    }
    return nullptr;
}

}
