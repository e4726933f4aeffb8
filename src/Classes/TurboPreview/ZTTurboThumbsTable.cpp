#include "src/Classes/TurboPreview/ZTTurboThumbsTable.h"

#include "platform/av/media/asset/Asset.h"
#include "platform/av/media/asset/AssetImageGenerator.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Beneath.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/graphics/ImageEncoding.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "src/Classes/Capture/Session/VideoPreviewLayer.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double rowSpacing = 10;
}

std::shared_ptr<ZTTurboThumbsTable> ZTTurboThumbsTable::create(const Rect& frame)
{
    // A walk of the movie owns the table on a global queue while it runs: whichever lets go last, the table and its
    // views are torn down on the main thread.
    auto table = dispatch::destroyedOnMainThread(new ZTTurboThumbsTable());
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

void ZTTurboThumbsTable::populateGridWithThumbsFromFileAtPath(const std::filesystem::path& movie, double fps,
                                                              int64_t framesCount)
{
    // A walk still going belongs to the movie shown before: it ends at its next frame, and what it still sends
    // is dropped, so the table holds this movie's records alone.
    const uint64_t walk = ++m_walk;
    m_shouldStopLoadingCells = false;
    m_turboThumbsCount = framesCount;
    m_thumbInfos.clear();
    m_tableView->reloadData();
    if (!m_spinner) {
        m_spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::White);
        m_spinner->setFrame({0, 0, spinnerSide, spinnerSide});
        m_spinner->setAccessibilityIdentifier("turboThumbsSpinner");
    }
    const Rect bounds = m_tableView->bounds();
    m_spinner->setCenter({bounds.midX(), bounds.midY()});
    m_tableView->addSubview(m_spinner);
    m_spinner->startAnimating();
    m_loading = true;
    dispatch::globalQueue(dispatch::Priority::Background)
        .async([weak = weak_from_this(), movie, fps, folder = paths::library() / thumbnailsFolderName, walk] {
            if (auto table = weak.lock())
                table->walkMovie(movie, fps, folder, walk);
        });
}

void ZTTurboThumbsTable::walkMovie(const std::filesystem::path& movie, double fps, const std::filesystem::path& folder,
                                   uint64_t walk)
{
    // One walk at a time: a new one waits for the one it ends, so that the older never writes a thumbnail over
    // the newer's file of the same number.
    std::lock_guard walking(m_walking);
    (void)beneath::makeOwnFolder(folder);   // a folder that cannot be made shows as thumbnails missing
    auto asset = av::Asset::create(movie);
    auto generator = av::AssetImageGenerator::create(asset);
    generator->setRequestedTimeToleranceBefore(MediaTime::zero());
    generator->setRequestedTimeToleranceAfter(MediaTime::zero());
    const double duration = asset->duration().seconds();
    // A rate or duration that is no number walks nothing rather than for ever.
    const double frames = std::isfinite(duration * fps) && fps > 0 ? duration * fps : 0;
    for (int64_t t = 0; double(t) < frames && !m_shouldStopLoadingCells && m_walk == walk; ++t) {
        auto info = std::make_shared<ZTThumbInfo>();
        info->thumbPath = (folder / (std::to_string(t) + ".jpg")).string();
        info->thumbTimeInSeconds = double(t) / fps;
        // The record names a picture: it is written, so a row shows the frame rather than an empty cell.
        auto frame = generator->copyImageAtTime(MediaTime::makeWithSeconds(info->thumbTimeInSeconds, 60000));
        if (!frame || !frame->image) {
            zlog::warning("Turbo: no picture for frame ", t, " of ", movie.string(), ": ",
                          frame ? std::string("none") : frame.error().message);
        } else if (auto jpeg = imageJPEGRepresentation(imageFromFrame(*frame->image), 0.8); !jpeg) {
            zlog::warning("Turbo: frame ", t, " not encoded: ", jpeg.error().message);
        } else if (Result<void> written = files::writeAtomically(info->thumbPath, *jpeg); !written) {
            zlog::warning("Turbo: frame ", t, " not written: ", written.error().message);
        }
        dispatch::mainQueue().async([weak = weak_from_this(), info, walk] {
            if (auto table = weak.lock(); table && table->m_walk == walk)
                table->addLoadedRecord(info);
        });
    }
    dispatch::mainQueue().async([weak = weak_from_this(), walk] {
        if (auto table = weak.lock(); table && table->m_walk == walk)
            table->loadingEnded();
    });
}

void ZTTurboThumbsTable::addLoadedRecord(std::shared_ptr<ZTThumbInfo> info)
{
    if (m_shouldStopLoadingCells)
        return;
    m_thumbInfos.push_back(std::move(info));
    if (m_thumbInfos.size() % 10 != 0)
        return;
    m_spinner->removeFromSuperview();
    m_tableView->reloadData();
}

void ZTTurboThumbsTable::loadingEnded()
{
    // The records past the last tenth are shown too.
    m_loading = false;
    m_spinner->removeFromSuperview();
    m_tableView->reloadData();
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
