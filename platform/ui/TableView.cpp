/*
 * Fills the table at its first layout by asking the data source for every row's cell in one pass,
 * then stacks the cells top to bottom in index-path order. Heights come from the delegate or fall
 * back to the row height. Each layout records row rects, which taps use to find and select a row.
 * reloadData discards the cells and clears the loaded flag, so the next layout asks again.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

namespace ui {

TableView::TableView(const Rect& frame, TableViewStyle style)
    : View(frame)
    , m_style(style)
{
    setBackgroundColor(Color::white(1));
    setClipsToBounds(true);
}

void TableView::setDataSource(std::weak_ptr<TableViewDataSource> dataSource)
{
    m_dataSource = std::move(dataSource);
    reloadData();
}

void TableView::setDelegate(std::weak_ptr<TableViewDelegate> delegate)
{
    m_delegate = std::move(delegate);
    setNeedsLayout();
}

void TableView::setRowHeight(double height)
{
    m_rowHeight = height;
    setNeedsLayout();
}

void TableView::setEditing(bool editing)
{
    m_editing = editing;
    setNeedsLayout();
}

void TableView::reloadData()
{
    // Only cells with a reuse identifier go back to the pool; the rest are dropped along with the
    // map.
    for (auto& [indexPath, cell] : m_cells) {
        cell->removeFromSuperview();
        if (!cell->reuseIdentifier().empty())
            m_reusable.push_back(cell);
    }
    m_cells.clear();
    // Rects are cleared too, so hit tests find no row until the next layout.
    m_rowRects.clear();
    m_loaded = false;
    setNeedsLayout();
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier)
{
    auto it = std::find_if(m_reusable.begin(), m_reusable.end(),
                           [&](auto& cell) { return cell->reuseIdentifier() == identifier; });
    if (it == m_reusable.end())
        return nullptr;
    auto cell = *it;
    // Removing it stops the same cell from being handed out twice.
    m_reusable.erase(it);
    return cell;
}

void TableView::loadRowsIfNeeded()
{
    if (m_loaded)
        return;
    auto dataSource = m_dataSource.lock();
    if (!dataSource)
        return;
    // This is set only once a data source is reachable, so a table without one tries again at each
    // layout.
    m_loaded = true;
    int sections = dataSource->numberOfSectionsInTableView(*this);
    for (int section = 0; section < sections; ++section) {
        int rows = dataSource->tableViewNumberOfRowsInSection(*this, section);
        for (int row = 0; row < rows; ++row) {
            IndexPath indexPath{section, row};
            // A null cell leaves its row with no cell, no rect and no place in the stack.
            if (auto cell = dataSource->tableViewCellForRowAtIndexPath(*this, indexPath)) {
                m_cells[indexPath] = cell;
                addSubview(cell);
            }
        }
    }
}

void TableView::layoutSubviews()
{
    View::layoutSubviews();
    loadRowsIfNeeded();
    auto delegate = m_delegate.lock();
    double y = 0;
    m_rowRects.clear();
    for (auto& [indexPath, cell] : m_cells) {
        double height = m_rowHeight;
        if (delegate)
            height = delegate->tableViewHeightForRowAtIndexPath(*this, indexPath).value_or(m_rowHeight);
        Rect rect{0, y, bounds().width(), height};
        m_rowRects[indexPath] = rect;
        cell->setFrame(rect);
        bool indents = m_editing;
        // While editing, every row indents when there is no delegate. With a delegate, only rows
        // whose editing style isn't None and that the delegate lets indent are indented.
        if (indents && delegate)
            indents = delegate->tableViewEditingStyleForRowAtIndexPath(*this, indexPath) != TableViewCellEditingStyle::None
                && delegate->tableViewShouldIndentWhileEditingRowAtIndexPath(*this, indexPath);
        cell->setIndentation(indents ? editingIndentation : 0);
        // Rows stack without gaps: heights 44 then 60 put rows at y 0 and y 44, and a third row at
        // 104.
        y += height;
    }
}

TableViewCell* TableView::cellForRowAtIndexPath(IndexPath indexPath) const
{
    auto it = m_cells.find(indexPath);
    return it == m_cells.end() ? nullptr : it->second.get();
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(Point point) const
{
    for (auto& [indexPath, rect] : m_rowRects)
        if (rect.contains(point))
            return indexPath;
    return std::nullopt;
}

Rect TableView::rectForRowAtIndexPath(IndexPath indexPath) const
{
    auto it = m_rowRects.find(indexPath);
    return it == m_rowRects.end() ? Rect{} : it->second;
}

void TableView::selectRow(std::optional<IndexPath> indexPath)
{
    if (m_selected)
        if (auto* cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(false);
    m_selected = indexPath;
    if (m_selected)
        if (auto* cell = cellForRowAtIndexPath(*m_selected))
            cell->setSelected(true);
}

void TableView::touchesEnded(const Touches& touches)
{
    // Only the first touch counts, and taps while editing neither select a row nor reach the
    // delegate.
    auto indexPath = indexPathForRowAtPoint(touches.front()->locationInView(this));
    if (!indexPath || m_editing)
        return;
    selectRow(indexPath);
    if (auto delegate = m_delegate.lock())
        delegate->tableViewDidSelectRowAtIndexPath(*this, *indexPath);
}

}
