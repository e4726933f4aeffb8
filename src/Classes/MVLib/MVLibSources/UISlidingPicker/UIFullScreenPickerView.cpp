#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <numbers>

using namespace ui;

namespace {

double rotationFor(int64_t orientation, bool forCell)
{
    switch (orientation) {
    case 2: return std::numbers::pi;
    case 3: return forCell ? std::numbers::pi / 2 : -std::numbers::pi / 2;
    case 4: return forCell ? -std::numbers::pi / 2 : std::numbers::pi / 2;
    default: return 0;
    }
}

}

std::shared_ptr<UIFullScreenPickerView> UIFullScreenPickerView::create(const Rect& frame, int64_t orientation)
{
    auto grid = std::shared_ptr<UIFullScreenPickerView>(new UIFullScreenPickerView(frame, orientation));
    grid->build();
    return grid;
}

UIFullScreenPickerView::UIFullScreenPickerView(const Rect& frame, int64_t orientation)
    : View(frame),
      m_holder(std::make_shared<TableView>(Rect{0, 0, frame.width(), frame.height()})),
      m_orientation(orientation)
{
}

void UIFullScreenPickerView::build()
{
    if (double angle = rotationFor(m_orientation, false); angle != 0)
        setTransform(AffineTransform::rotation(angle));
    m_holder->setAutoresizingMask(Autoresizing::FlexibleWidth | Autoresizing::FlexibleHeight);
    m_holder->setPagingEnabled(false);
    m_holder->setSeparatorColor(Color::clear());
    m_holder->setAllowsSelection(false);
    m_holder->setBackgroundColor(Color::clear());
    m_holder->setAccessibilityIdentifier("pickerGrid");
    auto self = std::static_pointer_cast<UIFullScreenPickerView>(shared_from_this());
    m_holder->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    m_holder->setDataSource(std::static_pointer_cast<TableViewDataSource>(self));
    addSubview(m_holder);
}

void UIFullScreenPickerView::setFrame(const Rect& frame)
{
    Size old = bounds().size;
    View::setFrame(frame);
    if (bounds().size != old)
        if (auto delegate = m_delegate.lock())
            delegate->updateWithScreenPreloadCount();
}

Size UIFullScreenPickerView::orientedCellSize() const
{
    auto device = Device::current().orientation();
    if (device == DeviceOrientation::LandscapeLeft || device == DeviceOrientation::LandscapeRight)
        return {m_cellSize.width - 50, m_cellSize.height - 50};
    return m_cellSize;
}

Size UIFullScreenPickerView::orientedCellSpacing() const
{
    if (m_orientation == 3 || m_orientation == 4)
        return {m_cellSpacing.height, m_cellSpacing.width};
    return m_cellSpacing;
}

double UIFullScreenPickerView::pitch() const
{
    return double(float(orientedCellSize().height + 2 * orientedCellSpacing().height));
}

void UIFullScreenPickerView::updateTableParams()
{
    double width = m_holder->bounds().width();
    Size cs = orientedCellSize(), sp = orientedCellSpacing();
    if (m_scrollableGroups)
        m_itemCountInCellMax = 10000;
    else if (m_thumbSize == 2)
        m_itemCountInCellMax = 1;
    else
        m_itemCountInCellMax = std::max(1, int(std::floor(float((width + sp.width) / (cs.width + sp.width)))));
    m_cellWidth = m_thumbSize == 2 ? width - 2 * sp.width : cs.width;
    double rowWidth = m_itemCountInCellMax * (m_cellWidth + sp.width) - sp.width;
    m_leftMargin = float(std::max(0.0, std::floor((width - rowWidth) / 2)));
    m_holder->setContentInset({m_startMargin, 0, m_endMargin, 0});
    m_holder->setRowHeight(cs.height + 2 * sp.height);
}

void UIFullScreenPickerView::reloadData()
{
    showFrameViewItemAtIndexPath(std::nullopt);
    updateTableParams();
    m_holder->reloadData();
}

void UIFullScreenPickerView::reloadDataFromBeginning()
{
    auto framed = m_cellBorderIndexPath;
    reloadData();
    if (framed && m_holder->numberOfSections() > framed->section) {
        IndexPath row{framed->section, framed->row / m_itemCountInCellMax};
        if (row.row < m_holder->numberOfRowsInSection(row.section)) {
            m_holder->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
            return;
        }
    }
    m_holder->setContentOffset({0, -m_holder->contentInset().top});
}

void UIFullScreenPickerView::reloadDataFromEnding()
{
    auto framed = m_cellBorderIndexPath;
    reloadData();
    if (framed && m_holder->numberOfSections() > framed->section) {
        IndexPath row{framed->section, framed->row / m_itemCountInCellMax};
        if (row.row < m_holder->numberOfRowsInSection(row.section)) {
            m_holder->scrollToRowAtIndexPath(row, TableViewScrollPosition::Middle, false);
            return;
        }
    }
    m_holder->numberOfSections();   // measures the content
    double end = m_holder->contentSize().height - m_holder->bounds().height();
    m_holder->setContentOffset({0, std::max(end, -m_holder->contentInset().top)});
}

float UIFullScreenPickerView::position() const { return float(m_holder->contentOffset().y); }

void UIFullScreenPickerView::setScrollPosition(float position) { m_holder->setContentOffset({0, position}); }

int UIFullScreenPickerView::itemsIn(int section)
{
    auto delegate = m_delegate.lock();
    return delegate ? std::max(0, delegate->pickerViewItemsCountInSection(*this, unsigned(section))) : 0;
}

int UIFullScreenPickerView::cellsInRow(int section, int row)
{
    int items = itemsIn(section);
    if (items == 0)
        return 0;
    int rows = (items + m_itemCountInCellMax - 1) / m_itemCountInCellMax;
    int rest = items % m_itemCountInCellMax;
    return row == rows - 1 && rest > 0 ? rest : m_itemCountInCellMax;
}

int UIFullScreenPickerView::numberOfSectionsInTableView(TableView&)
{
    auto delegate = m_delegate.lock();
    return delegate ? delegate->numberOfSectionsInPicker(*this) : 0;
}

int UIFullScreenPickerView::tableViewNumberOfRowsInSection(TableView&, int section)
{
    return (itemsIn(section) + m_itemCountInCellMax - 1) / m_itemCountInCellMax;
}

std::optional<double> UIFullScreenPickerView::tableViewHeightForHeaderInSection(TableView& table, int)
{
    if (!m_showGroupsTitles || numberOfSectionsInTableView(table) < 2)
        return 0;
    return Device::current().isPad() ? 30 : 20;
}

std::shared_ptr<View> UIFullScreenPickerView::tableViewViewForHeaderInSection(TableView& table, int section)
{
    double height = *tableViewHeightForHeaderInSection(table, section);
    auto delegate = m_delegate.lock();
    if (height == 0 || !delegate)
        return nullptr;
    double width = table.bounds().width();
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

std::shared_ptr<TableViewCell> UIFullScreenPickerView::tableViewCellForRowAtIndexPath(TableView& table,
                                                                                      IndexPath indexPath)
{
    auto delegate = m_delegate.lock();
    int count = cellsInRow(indexPath.section, indexPath.row);
    int first = indexPath.row * m_itemCountInCellMax;
    auto row = std::static_pointer_cast<UIFullScreenPickerTableCell>(
        table.dequeueReusableCell(UIFullScreenPickerTableCell::reuseIdentifier));
    if (!row)
        row = std::make_shared<UIFullScreenPickerTableCell>();
    row->setFrame({0, 0, table.bounds().width(), table.rowHeight()});
    row->layoutIfNeeded();
    for (auto& old : row->itemCells()) {
        if (delegate && old->indexPath())
            delegate->pickerViewRemovedCell(*this, *old, *old->indexPath());
        old->removeFromSuperview();
        std::erase(m_allCells, old);
    }
    row->itemCells().clear();
    Size sp = orientedCellSpacing();
    Size cs = orientedCellSize();
    for (int k = 0; k < count; ++k) {
        Rect frame{m_leftMargin + (m_cellWidth + sp.width) * k, sp.height, m_cellWidth, cs.height};
        auto cell = makeItemCell(frame, m_titleHeight, m_aspect);
        cell->setAutoresizingMask(Autoresizing::FlexibleRightMargin | Autoresizing::FlexibleBottomMargin);
        cell->setShowActionMenu(m_showActionMenu);
        cell->setTableCell(row.get());
        setupCell(*cell);
        if (double angle = rotationFor(m_orientation, true); angle != 0) {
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
    row->holder().setScrollEnabled(m_scrollableGroups);
    if (m_scrollableGroups)
        row->holder().setContentSize({(count - 1) * sp.width + count * m_cellWidth + 2 * m_leftMargin, 0});
    else
        row->holder().setContentSize({0, 0});
    row->holder().setContentOffset({0, 0});
    return row;
}

void UIFullScreenPickerView::tableViewWillDisplayCell(TableView&, TableViewCell& tableCell, IndexPath)
{
    auto& row = static_cast<UIFullScreenPickerTableCell&>(tableCell);
    std::vector<std::weak_ptr<UIPickerViewCell>> cells(row.itemCells().begin(), row.itemCells().end());
    std::weak_ptr<UIFullScreenPickerView> weak = std::static_pointer_cast<UIFullScreenPickerView>(shared_from_this());
    // After the table has placed the row.
    dispatch::mainQueue().async([weak, cells] {
        auto self = weak.lock();
        if (!self)
            return;
        for (auto& weakCell : cells) {
            auto cell = weakCell.lock();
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
    m_selectedIndex = int(std::floor((m_holder->contentOffset().y + m_startMargin + pitch() / 2) / pitch()));
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidScroll(*this);
}

void UIFullScreenPickerView::settleOnRow()
{
    if (m_cellPaging)
        m_holder->setContentOffset({0, m_selectedIndex * pitch() - m_startMargin}, true);
}

void UIFullScreenPickerView::scrollViewDidEndDragging(ScrollView&, bool willDecelerate)
{
    if (!willDecelerate)
        settleOnRow();
}

void UIFullScreenPickerView::scrollViewDidEndDecelerating(ScrollView&) { settleOnRow(); }

UIPickerViewCell* UIFullScreenPickerView::getCellAtIndexPath(std::optional<IndexPath> indexPath)
{
    if (!indexPath || indexPath->row < 0)
        return nullptr;
    IndexPath rowPath{indexPath->section, indexPath->row / m_itemCountInCellMax};
    size_t column = size_t(indexPath->row % m_itemCountInCellMax);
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
    auto* row = static_cast<UIFullScreenPickerTableCell*>(m_holder->cellForRowAtIndexPath(visible.back()));
    if (!row || row->itemCells().empty())
        return std::nullopt;
    return row->itemCells().back()->indexPath();
}

int UIFullScreenPickerView::numberOfVisibleCellsLoaded()
{
    int loaded = 0;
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
    return cells > 0 && numberOfVisibleCellsLoaded() == cells;
}

void UIFullScreenPickerView::setVisibleCellsRemoveButtonsHidden(bool hidden)
{
    auto delegate = m_delegate.lock();
    for (auto* tableCell : m_holder->visibleCells())
        for (auto& cell : static_cast<UIFullScreenPickerTableCell*>(tableCell)->itemCells()) {
            cell->closeImageView().setHidden(hidden);
            auto item = delegate ? delegate->getPickerItemAtIndexPath(cell->indexPath()) : nullptr;
            cell->playImageView().setHidden(m_thumbSize == 0 || !item || !item->isVideo());
            cell->setSelecting(hidden);
        }
}

void UIFullScreenPickerView::updateCellAtIndexPath(IndexPath indexPath)
{
    auto* cell = getCellAtIndexPath(indexPath);
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewWillUpdateCell(*this, cell, cell && cell->indexPath() ? *cell->indexPath() : indexPath);
}

void UIFullScreenPickerView::setImage(const Image& image, std::optional<IndexPath> indexPath)
{
    if (auto* cell = getCellAtIndexPath(indexPath))
        cell->imageView().setImage(image);
}

void UIFullScreenPickerView::clearCellImages()
{
    for (auto& cell : m_allCells)
        cell->imageView().setImage({});
}

void UIFullScreenPickerView::showFrameViewItemAtIndexPath(std::optional<IndexPath> indexPath)
{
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
    for (int section = 0; section < numberOfSectionsInTableView(*m_holder); ++section)
        total += itemsIn(section);
    return total;
}

View* UIFullScreenPickerView::revealCellAtIndex(int index)
{
    if (index < 0)
        return nullptr;
    for (int section = 0; section < numberOfSectionsInTableView(*m_holder); ++section) {
        int items = itemsIn(section);
        if (index < items) {
            IndexPath item{section, index};
            if (!getCellAtIndexPath(item)) {
                m_holder->scrollToRowAtIndexPath({section, index / m_itemCountInCellMax},
                                                 TableViewScrollPosition::Middle, false);
                dispatch::RunLoop::main().drain();   // the added-cell reports of the rows that came in
            }
            return getCellAtIndexPath(item);
        }
        index -= items;
    }
    return nullptr;
}
