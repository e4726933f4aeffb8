#pragma once
#include "platform/ui/views/TableView.h"
#include "src/Classes/Review/ReviewTurboTable.h"
#include "src/Classes/TurboPreview/ZTTurboThumbsRow.h"

#include <atomic>
#include <filesystem>
#include <memory>
#include <mutex>
#include <vector>

namespace ui {
class ActivityIndicatorView;
}

// The review screen's grid of a Turbo recording's thumbnails: rows of ZTTurboThumbsRow over the frames of the
// recording, each written as a thumbnail file ("/%d.jpg" from 0). The screen takes it with ReviewImages::setTurboTable,
// adds its table where the grid goes and hears of marks through the row delegate it sets. Rows made while loading is
// stopped read no pictures and stay empty.
class ZTTurboThumbsTable : public ReviewTurboTable,
                           public ui::TableViewDataSource,
                           public ui::TableViewDelegate,
                           public std::enable_shared_from_this<ZTTurboThumbsTable> {
public:
    static constexpr char thumbnailsFolderName[] = "thumbnails_folder";
    static constexpr double spinnerSide = 35;

    static std::shared_ptr<ZTTurboThumbsTable> create(const Rect& frame);

    // ReviewTurboTable
    std::shared_ptr<ui::View> tableView() override { return m_tableView; }
    void setShouldStopLoadingCells(bool stop) override { m_shouldStopLoadingCells = stop; }
    bool shouldStopLoadingCells() const { return m_shouldStopLoadingCells; }

    ui::TableView& table() const { return *m_tableView; }
    void setRowDelegate(std::weak_ptr<ZTTurboThumbsRowDelegate> delegate) { m_rowDelegate = std::move(delegate); }
    // Walks the movie a frame at a time (t / fps for t = 0, 1, ... below its duration times fps) on the
    // background queue, writing each frame as "<t>.jpg" in the library's "thumbnails_folder" and adding its
    // record; the table shows the records every tenth one and at the end. A spinner turns until the first
    // showing; setShouldStopLoadingCells(true) ends the walk, and so does a new walk, whose records replace its.
    void populateGridWithThumbsFromFileAtPath(const std::filesystem::path& movie, double fps, int64_t framesCount);
    int64_t turboThumbsCount() const { return m_turboThumbsCount; }
    // The walk is under way.
    bool isLoading() const { return m_loading; }
    const std::vector<std::shared_ptr<ZTThumbInfo>>& thumbInfos() const { return m_thumbInfos; }
    // Records on one row.
    int64_t recordsPerRow() const;

    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                      ui::IndexPath indexPath) override;

private:
    ZTTurboThumbsTable() = default;
    void walkMovie(const std::filesystem::path& movie, double fps, const std::filesystem::path& folder, uint64_t walk);
    void addLoadedRecord(std::shared_ptr<ZTThumbInfo> info);
    void loadingEnded();

    std::shared_ptr<ui::TableView> m_tableView;
    std::shared_ptr<ui::ActivityIndicatorView> m_spinner;
    int64_t m_turboThumbsCount = 0;
    bool m_loading = false;
    std::vector<std::shared_ptr<ZTThumbInfo>> m_thumbInfos;
    std::weak_ptr<ZTTurboThumbsRowDelegate> m_rowDelegate;
    // Read by the walk on its queue.
    std::atomic<bool> m_shouldStopLoadingCells = false;
    // The latest walk: an earlier one stops and its records are dropped.
    std::atomic<uint64_t> m_walk = 0;
    std::mutex m_walking;
};
