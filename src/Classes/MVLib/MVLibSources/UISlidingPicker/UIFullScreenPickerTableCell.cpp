/*
 * Builds the grid's row cell: a clear scroll view over the whole content view that resizes with it
 * and carries the row's item cells.
 */
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIFullScreenPickerTableCell.h"

UIFullScreenPickerTableCell::UIFullScreenPickerTableCell()
    : ui::TableViewCell(ui::TableViewCellStyle::Default, reuseIdentifier), m_holder(std::make_shared<ui::ScrollView>())
{
    setBackgroundColor(Color::clear());
    m_holder->setFrame(contentView().bounds());
    m_holder->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_holder->setBackgroundColor(Color::clear());
    contentView().addSubview(m_holder);
}
