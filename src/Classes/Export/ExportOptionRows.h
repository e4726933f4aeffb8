#pragma once
#include "platform/ui/views/TableView.h"
#include "src/Classes/Export/ExportVideoLists.h"

#include <functional>
#include <memory>

// The three rows of the export-as-video panel (resolution, frame rate, picture order), each showing its stored
// choice; a touched row asks for the wheel of its list.
class ExportOptionRows : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    explicit ExportOptionRows(std::function<void(ExportVideoLists::List)> rowSelected)
        : m_rowSelected(std::move(rowSelected))
    {
    }

    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    const std::function<void(ExportVideoLists::List)> m_rowSelected;
    ExportVideoLists m_lists;
};
