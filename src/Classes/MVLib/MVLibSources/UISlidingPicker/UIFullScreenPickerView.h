#pragma once
#include "platform/ui/views/IndexedCells.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerGridRows.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerTableCell.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerItem.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class UIFullScreenPickerView;

// What the grid asks of and tells its owner (the full-screen picker). The first seven are required; the rest
// are notices that an owner may leave alone.
class UIFullScreenPickerViewDelegate {
public:
    virtual ~UIFullScreenPickerViewDelegate() = default;
    virtual int numberOfSectionsInPicker(UIFullScreenPickerView&) = 0;
    virtual int pickerViewItemsCountInSection(UIFullScreenPickerView&, unsigned section) = 0;
    virtual std::string pickerViewSectionTitle(UIFullScreenPickerView&, unsigned section) = 0;
    virtual void pickerViewAddedCell(UIFullScreenPickerView&, UIPickerViewCell&, ui::IndexPath) = 0;
    virtual void pickerViewRemovedCell(UIFullScreenPickerView&, UIPickerViewCell&, ui::IndexPath) = 0;
    virtual void updateWithScreenPreloadCount() = 0;
    virtual std::shared_ptr<UIPickerItem> getPickerItemAtIndexPath(std::optional<ui::IndexPath>) = 0;

    virtual void pickerViewDidSelectItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    virtual void pickerViewDidToggleSelectingItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    virtual void pickerViewDidActionItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    virtual void pickerViewDidModeItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    virtual void pickerViewDidRemoveItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    virtual void pickerViewShowMenuForItemAtIndexPath(UIFullScreenPickerView&, ui::IndexPath) {}
    // The item's cell on screen (or null) is to be brought up to date.
    virtual void pickerViewWillUpdateCell(UIFullScreenPickerView&, UIPickerViewCell*, ui::IndexPath) {}
    virtual void pickerViewDidScroll(UIFullScreenPickerView&) {}
};

// The picker's grid: a vertically scrolling table whose rows each show several item cells side by side, one
// table section per group of items, titled when there are two groups or more. Every build of a row makes new
// item cells, reporting the old ones removed first and the new ones added on the next turn of the main queue.
// The rows and their item cells are built by a part of their own, the table's data source, which also owns the
// row layout that the lookup of an item's cell reads.
class UIFullScreenPickerView : public ui::View, public ui::TableViewDelegate, public ui::IndexedCells {
public:
    static std::shared_ptr<UIFullScreenPickerView> create(const Rect& frame, int64_t orientation);

    ui::TableView& holder() const { return *m_holder; }
    void setDelegate(std::weak_ptr<UIFullScreenPickerViewDelegate> delegate)
    {
        m_rows->setOwner(delegate);
        m_delegate = std::move(delegate);
    }

    Size cellSize() const { return m_cellSize; }
    void setCellSize(Size size) { m_cellSize = size; }
    Size cellSpacing() const { return m_cellSpacing; }
    void setCellSpacing(Size spacing) { m_cellSpacing = spacing; }
    int thumbSize() const { return m_thumbSize; }
    void setThumbSize(int size) { m_thumbSize = size; }
    float titleHeight() const { return m_titleHeight; }
    void setTitleHeight(float height) { m_titleHeight = height; }
    float aspect() const { return m_aspect; }
    void setAspect(float aspect) { m_aspect = aspect; }
    int64_t orientation() const { return m_orientation; }
    float startMargin() const { return m_startMargin; }
    void setStartMargin(float margin) { m_startMargin = margin; }
    float endMargin() const { return m_endMargin; }
    void setEndMargin(float margin) { m_endMargin = margin; }
    bool scrollableGroups() const { return m_scrollableGroups; }
    void setScrollableGroups(bool scrollable) { m_scrollableGroups = scrollable; }
    bool showGroupsTitles() const { return m_showGroupsTitles; }
    void setShowGroupsTitles(bool show) { m_showGroupsTitles = show; }
    bool cellPaging() const { return m_cellPaging; }
    void setCellPaging(bool paging) { m_cellPaging = paging; }
    bool showActionMenu() const { return m_showActionMenu; }
    void setShowActionMenu(bool show) { m_showActionMenu = show; }
    int selectedIndex() const { return m_selectedIndex; }
    int lineSize() const { return m_rows->layout().perRow; }
    float leftMargin() const { return m_rows->layout().leftMargin; }

    void setFrame(const Rect& frame) override;
    void reloadData();
    void updateCells() { reloadData(); }
    void reloadDataFromBeginning();
    void reloadDataFromEnding();
    void updateTableParams();
    float position() const;
    void setScrollPosition(float position);
    // With the device held in landscape, cells are 50 points smaller each way; rows and cells both use this.
    Size orientedCellSize() const;
    Size orientedCellSpacing() const;

    std::optional<ui::IndexPath> firstVisibleIndexPath();
    std::optional<ui::IndexPath> lastVisibleIndexPath();
    int numberOfVisibleCellsLoaded();
    // Some item cells are on screen and each of them shows its thumbnail.
    bool visibleCellsAllLoaded();
    void setVisibleCellsRemoveButtonsHidden(bool hidden);
    void updateCellAtIndexPath(ui::IndexPath indexPath);
    UIPickerViewCell* getCellAtIndexPath(std::optional<ui::IndexPath> indexPath);
    void setImage(const Image& image, std::optional<ui::IndexPath> indexPath);
    void clearCellImages();
    void showFrameViewItemAtIndexPath(std::optional<ui::IndexPath> indexPath);
    // Every item cell the table's rows hold now.
    const std::vector<std::shared_ptr<UIPickerViewCell>>& allCells() const { return m_rows->allCells(); }

    // Where subclasses change the cells.
    virtual std::shared_ptr<UIPickerViewCell> makeItemCell(const Rect& frame, float titleHeight, float aspect);
    virtual void setupCell(UIPickerViewCell&) {}

    // Table
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView&, int) override { return 0; }
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int section) override;
    void tableViewWillDisplayCell(ui::TableView&, ui::TableViewCell& cell, ui::IndexPath) override;
    void scrollViewDidScroll(ui::ScrollView&) override;
    void scrollViewDidEndDragging(ui::ScrollView&, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(ui::ScrollView&) override;

    // Scripts: cells by flat item index.
    int numberOfIndexedCells() override;
    ui::View* revealCellAtIndex(int index) override;

protected:
    UIFullScreenPickerView(const Rect& frame, int64_t orientation);

private:
    void build();
    double pitch() const;
    void settleOnRow();

    std::shared_ptr<ui::TableView> m_holder;
    std::weak_ptr<UIFullScreenPickerViewDelegate> m_delegate;
    const std::shared_ptr<PickerGridRows> m_rows = std::make_shared<PickerGridRows>(*this);
    Size m_cellSize{50, 50};
    Size m_cellSpacing{5, 5};
    int m_thumbSize = 0;
    float m_titleHeight = 0;
    float m_aspect = 0;
    int64_t m_orientation;
    float m_startMargin = 0;
    float m_endMargin = 0;
    bool m_scrollableGroups = false;
    bool m_showGroupsTitles = true;
    bool m_cellPaging = false;
    int m_selectedIndex = -1;
    bool m_showActionMenu = false;
    std::optional<ui::IndexPath> m_cellBorderIndexPath;
};
