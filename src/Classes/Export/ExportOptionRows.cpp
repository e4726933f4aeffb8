/*
 * Serves the export panel's table: three fixed rows, each showing a localized title and, as detail
 * text, its list's stored choice. A touched row's list is passed to the callback.
 */
#include "src/Classes/Export/ExportOptionRows.h"

#include "platform/foundation/Bundle.h"
#include "platform/ui/views/TableViewCell.h"

#include <algorithm>

namespace {

using List = ExportVideoLists::List;

struct Row {
    const char* title;
    List list;
};

// Table order: row 0 is resolution, row 1 frame rate, row 2 picture sequence.
constexpr Row rows[] = {
    {"Resolution", List::Resolution}, {"Frame Rate", List::FrameRate}, {"Picture Sequence", List::PicSequence}};

// Clamped, so a row outside 0..2 maps to the nearer end; row 5, for example, gives picture
// sequence.
const Row& rowAt(ui::IndexPath indexPath) { return rows[std::clamp(indexPath.row, 0, 2)]; }

}

int ExportOptionRows::tableViewNumberOfRowsInSection(ui::TableView&, int) { return 3; }

std::shared_ptr<ui::TableViewCell> ExportOptionRows::tableViewCellForRowAtIndexPath(ui::TableView&,
                                                                                    ui::IndexPath indexPath)
{
    const Row& row = rowAt(indexPath);
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->setBackgroundColor(Color::black());
    cell->textLabel().setText(localized(row.title));
    cell->textLabel().setTextColor(Color::white(1, 1));
    // The detail is the list's text at its stored index, read afresh each time a cell is
    // requested.
    cell->detailTextLabel().setText(m_lists.texts(row.list)[size_t(m_lists.storedRow(row.list))]);
    cell->detailTextLabel().setTextColor(Color::white(1, 1));
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // The list's key is appended to "exportOption".
    cell->setAccessibilityIdentifier(std::string("exportOption") + ExportVideoLists::key(row.list));
    return cell;
}

void ExportOptionRows::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Passes only the list on; showing the wheel is left to the callback.
    m_rowSelected(rowAt(indexPath).list);
}
