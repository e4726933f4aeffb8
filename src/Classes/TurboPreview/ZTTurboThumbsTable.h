#pragma once
#include "platform/ui/views/TableView.h"
#include "src/Classes/Review/ReviewTurboTable.h"
#include "src/Classes/TurboPreview/ZTTurboThumbsRow.h"

#include <filesystem>
#include <memory>
#include <vector>

// The review screen's grid of a Turbo recording's thumbnails: rows of ZTTurboThumbsRow over the thumbnail
// files of a folder ("/%d.jpg" from 0). The screen takes it with ReviewImages::setTurboTable, adds its table
// where the grid goes and hears of marks through the row delegate it sets. Rows made while loading is stopped
// read no pictures and stay empty.
class ZTTurboThumbsTable : public ReviewTurboTable, public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    static std::shared_ptr<ZTTurboThumbsTable> create(const Rect& frame);

    // ReviewTurboTable
    std::shared_ptr<ui::View> tableView() override { return m_tableView; }
    void setShouldStopLoadingCells(bool stop) override { m_shouldStopLoadingCells = stop; }

    ui::TableView& table() const { return *m_tableView; }
    void setRowDelegate(std::weak_ptr<ZTTurboThumbsRowDelegate> delegate) { m_rowDelegate = std::move(delegate); }
    // One record for each of the `count` thumbnails of the folder; the table shows them from the top.
    void populateGridWithThumbsFromFolder(const std::filesystem::path& thumbsFolderPath, int count);
    const std::vector<std::shared_ptr<ZTThumbInfo>>& thumbInfos() const { return m_thumbInfos; }
    // Records on one row.
    int64_t recordsPerRow() const;

    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;

private:
    ZTTurboThumbsTable() = default;

    std::shared_ptr<ui::TableView> m_tableView;
    std::vector<std::shared_ptr<ZTThumbInfo>> m_thumbInfos;
    std::weak_ptr<ZTTurboThumbsRowDelegate> m_rowDelegate;
    bool m_shouldStopLoadingCells = false;
};
