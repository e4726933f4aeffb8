#pragma once
#include "platform/ui/views/TableViewCell.h"
#include "src/Classes/TurboPreview/ZTTurboThumbsCell.h"

#include <memory>
#include <vector>

class ZTTurboThumbsRow;

class ZTTurboThumbsRowDelegate {
public:
    virtual ~ZTTurboThumbsRowDelegate() = default;
    virtual void thumbsRowDidSelectThumbWithInfo(ZTTurboThumbsRow&, const std::shared_ptr<ZTThumbInfo>&) {}
    virtual void thumbsRowDidDeSelectThumbWithInfo(ZTTurboThumbsRow&, const std::shared_ptr<ZTThumbInfo>&) {}
};

// A table row of Turbo thumbnails side by side with equal gaps: five at most on an iPad (four while it is
// held upright), two on a phone. Cell i carries tag 100 + i; cells without a record are hidden.
class ZTTurboThumbsRow : public ui::TableViewCell, public ZTTurboThumbsCellDelegate {
public:
    static constexpr const char* reuseIdentifier = "turboCellID";
    static constexpr int firstCellTag = 100;
    static constexpr double cellSide = 180;

    static std::shared_ptr<ZTTurboThumbsRow>
    create(const std::string& reuseIdentifier = ZTTurboThumbsRow::reuseIdentifier);

    int64_t maxCellCount() const { return m_maxCellCount; }
    // The cells a row shows now, as the device is held.
    static int64_t shownCellCount();
    const std::vector<std::shared_ptr<ZTThumbInfo>>& thumbInfos() const { return m_thumbInfos; }
    void setThumbInfos(std::vector<std::shared_ptr<ZTThumbInfo>> infos);
    void setDelegate(std::weak_ptr<ZTTurboThumbsRowDelegate> delegate) { m_delegate = std::move(delegate); }
    ZTTurboThumbsCell* cellAt(int64_t index);

    void thumbCellDidSelect(ZTTurboThumbsCell& cell, bool selected) override;
    void layoutSubviews() override;

private:
    explicit ZTTurboThumbsRow(const std::string& reuseIdentifier);
    static int64_t maxCellCountOfDevice();
    void makeCells();

    std::vector<std::shared_ptr<ZTThumbInfo>> m_thumbInfos;
    int64_t m_maxCellCount = maxCellCountOfDevice();
    std::weak_ptr<ZTTurboThumbsRowDelegate> m_delegate;
};
