#pragma once
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include <memory>

class UIFullScreenPickerView;
class UIFullScreenPickerViewDelegate;

// The full-screen grid's item cells' events as its owner hears them: each cell's tap, double tap, long press or
// corner becomes the owner's message about the cell's item, told by index path; a cell that has none is ignored.
class PickerCellEvents : public UIPickerViewCellDelegate {
public:
    // `grid` is the sender the owner is told about, and outlives this.
    explicit PickerCellEvents(UIFullScreenPickerView& grid) : m_grid(grid) {}

    void setOwner(std::weak_ptr<UIFullScreenPickerViewDelegate> owner) { m_owner = std::move(owner); }

    void toggleSelectCell(UIPickerViewCell& cell) override;
    void selectCell(UIPickerViewCell& cell) override;
    void actionCell(UIPickerViewCell& cell) override;
    void modeCell(UIPickerViewCell& cell) override;
    void removeCell(UIPickerViewCell& cell) override;
    void showMenu(UIPickerViewCell& cell) override;

private:
    template<typename Event>
    void tell(UIPickerViewCell& cell, Event event);

    UIFullScreenPickerView& m_grid;
    std::weak_ptr<UIFullScreenPickerViewDelegate> m_owner;
};
