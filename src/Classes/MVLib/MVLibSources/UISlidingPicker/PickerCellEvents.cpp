/*
 * Turns each cell callback into one call on the owner that names the grid and the cell's index
 * path.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/PickerCellEvents.h"

#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerView.h"

// `event` is a member pointer into UIFullScreenPickerViewDelegate, so each public method differs
// only in the message it names. The owner is locked just for the call, and nothing is sent once it
// is gone or when the cell has no index path.
template<typename Event>
void PickerCellEvents::tell(UIPickerViewCell& cell, Event event)
{
    auto owner = m_owner.lock();
    if (owner && cell.indexPath())
        ((*owner).*event)(m_grid, *cell.indexPath());
}

void PickerCellEvents::toggleSelectCell(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewDidToggleSelectingItemAtIndexPath);
}
void PickerCellEvents::selectCell(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewDidSelectItemAtIndexPath);
}
void PickerCellEvents::actionCell(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewDidActionItemAtIndexPath);
}
void PickerCellEvents::modeCell(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewDidModeItemAtIndexPath);
}
void PickerCellEvents::removeCell(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewDidRemoveItemAtIndexPath);
}
void PickerCellEvents::showMenu(UIPickerViewCell& cell)
{
    tell(cell, &UIFullScreenPickerViewDelegate::pickerViewShowMenuForItemAtIndexPath);
}
