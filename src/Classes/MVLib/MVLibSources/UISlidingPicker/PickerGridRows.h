#pragma once
#include "platform/ui/views/TableView.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerCellEvents.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerRowLayout.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include <memory>
#include <vector>

class UIFullScreenPickerView;
class UIFullScreenPickerViewDelegate;

// The picker grid's rows as its table asks for them: how many sections and rows there are, and each row built
// anew with item cells placed by the row layout. It owns the layout, every item cell the rows hold and the part
// that tells the cells' events to the owner (PickerCellEvents). A rebuilt row's old cells are reported removed
// to the grid's owner at once; the grid reports the new ones added once the table has placed the row.
class PickerGridRows : public ui::TableViewDataSource {
public:
    // `grid` is the sender the owner is told about and gives the cells their look; it outlives this.
    explicit PickerGridRows(UIFullScreenPickerView& grid) : m_grid(grid) {}

    void setOwner(const std::weak_ptr<UIFullScreenPickerViewDelegate>& owner)
    {
        m_owner = owner;
        m_cellEvents->setOwner(owner);
    }
    const PickerRowLayout& layout() const { return m_layout; }
    void setLayout(const PickerRowLayout& layout) { m_layout = layout; }

    // The owner's groups and their sizes (none without an owner).
    int sections();
    int itemsIn(int section);
    // Every item cell the table's rows hold now.
    const std::vector<std::shared_ptr<UIPickerViewCell>>& allCells() const { return m_allCells; }

    int numberOfSectionsInTableView(ui::TableView&) override { return sections(); }
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    UIFullScreenPickerView& m_grid;
    std::weak_ptr<UIFullScreenPickerViewDelegate> m_owner;
    const std::shared_ptr<PickerCellEvents> m_cellEvents = std::make_shared<PickerCellEvents>(m_grid);
    PickerRowLayout m_layout;
    std::vector<std::shared_ptr<UIPickerViewCell>> m_allCells;
};
