/*
 * Builds a table row of thumbnail cells: create makes the row, then its cells, each tagged by its
 * position, and cellAt finds a cell again by that tag. setThumbInfos gives each leading cell a
 * record and hides the rest. layoutSubviews spaces the shown cells evenly across the row. A cell's
 * selection comes back through thumbCellDidSelect and goes to the row's delegate with that cell's
 * record.
 */
#include "src/Classes/TurboPreview/ZTTurboThumbsRow.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"

std::shared_ptr<ZTTurboThumbsRow> ZTTurboThumbsRow::create(const std::string& reuseIdentifier)
{
    auto row = std::shared_ptr<ZTTurboThumbsRow>(new ZTTurboThumbsRow(reuseIdentifier));
    // Each cell takes the row as its delegate through shared_from_this, which needs the row to be
    // owned by a shared pointer already, so the cells are made only after construction.
    row->makeCells();
    return row;
}

ZTTurboThumbsRow::ZTTurboThumbsRow(const std::string& reuseIdentifier)
    : TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier)
{
    setBackgroundColor(Color::clear());
}

void ZTTurboThumbsRow::makeCells()
{
    for (int64_t i = 0; i < m_maxCellCount; ++i) {
        auto cell = std::make_shared<ZTTurboThumbsCell>();
        cell->setTag(int(firstCellTag + i));
        cell->setDelegate(std::static_pointer_cast<ZTTurboThumbsRow>(View::shared_from_this()));
        addSubview(cell);
    }
}

ZTTurboThumbsCell* ZTTurboThumbsRow::cellAt(int64_t index)
{
    return dynamic_cast<ZTTurboThumbsCell*>(viewWithTag(int(firstCellTag + index)));
}

int64_t ZTTurboThumbsRow::maxCellCountOfDevice() { return ui::Device::current().isPad() ? 5 : 2; }

int64_t ZTTurboThumbsRow::shownCellCount()
{
    const int64_t most = maxCellCountOfDevice();
    if (!ui::Device::current().isPad())
        return most;
    // An iPad held upright shows one fewer cell: 4 of its 5.
    return ui::isLandscape(ui::Application::shared().statusBarOrientation()) ? most : most - 1;
}

void ZTTurboThumbsRow::layoutSubviews()
{
    TableViewCell::layoutSubviews();
    const int64_t n = shownCellCount();
    // The gaps before, between and after the cells are equal, and the same gap is the top margin:
    // five cells on a row 1024 wide leave (1024 - 900) / 6 ≈ 20.7.
    const double gap = (bounds().width() - double(n) * cellSide) / double(n + 1);
    double x = gap;
    for (int64_t i = 0; i < n; ++i) {
        ZTTurboThumbsCell* cell = cellAt(i);
        cell->setFrame({x, gap, cellSide, cellSide});
        x += cellSide + gap;
        if (i >= int64_t(m_thumbInfos.size()))
            cell->setHidden(true);
    }
}

void ZTTurboThumbsRow::setThumbInfos(std::vector<std::shared_ptr<ZTThumbInfo>> infos)
{
    m_thumbInfos = std::move(infos);
    for (int64_t i = 0; i < m_maxCellCount; ++i) {
        ZTTurboThumbsCell* cell = cellAt(i);
        if (i < int64_t(m_thumbInfos.size())) {
            cell->setHidden(false);
            cell->setThumbInfo(m_thumbInfos[size_t(i)]);
        } else {
            cell->setHidden(true);
        }
    }
}

void ZTTurboThumbsRow::thumbCellDidSelect(ZTTurboThumbsCell& cell, bool selected)
{
    // A tag outside the records, such as a hidden cell's, or a delegate that is gone, sends
    // nothing.
    const int64_t index = cell.tag() - firstCellTag;
    if (index < 0 || index >= int64_t(m_thumbInfos.size()))
        return;
    auto delegate = m_delegate.lock();
    if (!delegate)
        return;
    if (selected)
        delegate->thumbsRowDidSelectThumbWithInfo(*this, m_thumbInfos[size_t(index)]);
    else
        delegate->thumbsRowDidDeSelectThumbWithInfo(*this, m_thumbInfos[size_t(index)]);
}
