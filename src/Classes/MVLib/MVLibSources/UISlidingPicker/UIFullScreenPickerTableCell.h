#pragma once
#include "platform/ui/views/ScrollView.h"
#include "platform/ui/views/TableViewCell.h"
#include "src/Classes/MVLib/MVLibSources/UISlidingPicker/UIPickerViewCell.h"

#include <memory>
#include <vector>

// One row of the picker grid: a scroll view filling the row that carries the row's item cells, left to right.
class UIFullScreenPickerTableCell : public ui::TableViewCell {
public:
    static constexpr const char* reuseIdentifier = "cell";
    UIFullScreenPickerTableCell();

    ui::ScrollView& holder() const { return *m_holder; }
    std::vector<std::shared_ptr<UIPickerViewCell>>& itemCells() { return m_itemCells; }

private:
    std::shared_ptr<ui::ScrollView> m_holder;
    std::vector<std::shared_ptr<UIPickerViewCell>> m_itemCells;
};
