#include "src/Classes/TurboPreview/ZTTurboThumbsTable.h"

#include <algorithm>

namespace {
constexpr double rowSpacing = 10;
}

std::shared_ptr<ZTTurboThumbsTable> ZTTurboThumbsTable::create(const Rect& frame)
{
    auto table = std::shared_ptr<ZTTurboThumbsTable>(new ZTTurboThumbsTable());
    table->m_tableView = std::make_shared<ui::TableView>(frame);
    table->m_tableView->setBackgroundColor(Color::clear());
    table->m_tableView->setSeparatorColor(Color::clear());
    table->m_tableView->setAllowsSelection(false);
    table->m_tableView->setRowHeight(ZTTurboThumbsRow::cellSide + 2 * rowSpacing);
    table->m_tableView->setAccessibilityIdentifier("turboThumbsTable");
    table->m_tableView->setDataSource(table);
    table->m_tableView->setDelegate(table);
    return table;
}

void ZTTurboThumbsTable::populateGridWithThumbsFromFolder(const std::filesystem::path& thumbsFolderPath, int count)
{
    m_thumbInfos.clear();
    for (int i = 0; i < count; ++i) {
        auto info = std::make_shared<ZTThumbInfo>();
        info->thumbPath = thumbsFolderPath.string() + "/" + std::to_string(i) + ".jpg";
        m_thumbInfos.push_back(std::move(info));
    }
    m_shouldStopLoadingCells = false;
    m_tableView->reloadData();
    m_tableView->setContentOffset({0, 0});
}

int64_t ZTTurboThumbsTable::recordsPerRow() const { return std::max<int64_t>(1, ZTTurboThumbsRow::shownCellCount()); }

int ZTTurboThumbsTable::tableViewNumberOfRowsInSection(ui::TableView&, int)
{
    const int64_t perRow = recordsPerRow();
    return int((int64_t(m_thumbInfos.size()) + perRow - 1) / perRow);
}

std::shared_ptr<ui::TableViewCell> ZTTurboThumbsTable::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                      ui::IndexPath indexPath)
{
    auto row =
        std::dynamic_pointer_cast<ZTTurboThumbsRow>(table.dequeueReusableCell(ZTTurboThumbsRow::reuseIdentifier));
    if (!row)
        row = ZTTurboThumbsRow::create();
    row->setDelegate(m_rowDelegate);
    if (m_shouldStopLoadingCells) {
        row->setThumbInfos({});
        return row;
    }
    const int64_t perRow = recordsPerRow();
    const size_t first = size_t(int64_t(indexPath.row) * perRow);
    const size_t last = std::min(m_thumbInfos.size(), first + size_t(perRow));
    row->setThumbInfos({m_thumbInfos.begin() + long(first), m_thumbInfos.begin() + long(last)});
    return row;
}
