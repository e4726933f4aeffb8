#pragma once
#include "platform/ui/views/Label.h"

#include <memory>
#include <string>
#include <vector>

namespace ui {

class PickerView;

class PickerViewDataSource {
public:
    virtual ~PickerViewDataSource() = default;
    virtual int pickerViewNumberOfRows(PickerView&) = 0;
    virtual std::string pickerViewTitleForRow(PickerView&, int row) = 0;
};

class PickerViewDelegate {
public:
    virtual ~PickerViewDelegate() = default;
    // The wheel stopped on `row`.
    virtual void pickerViewDidSelectRow(PickerView&, int /*row*/) {}
};

// A one-wheel picker: the chosen row sits in the middle band, its neighbours above and below. A tap above or
// below the band turns the wheel by one row.
class PickerView : public View {
public:
    static constexpr double rowHeight = 45;
    explicit PickerView(const Rect& frame = {});

    void setDataSource(std::weak_ptr<PickerViewDataSource> dataSource) { m_dataSource = std::move(dataSource); }
    void setDelegate(std::weak_ptr<PickerViewDelegate> delegate) { m_delegate = std::move(delegate); }
    void reloadAllComponents();
    int numberOfRows() const { return int(m_titles.size()); }
    const std::vector<std::string>& titles() const { return m_titles; }
    // -1 while there are no rows.
    int selectedRow() const { return m_selected; }
    // Moves the wheel without telling the delegate; a row out of range is clamped.
    void selectRow(int row, bool animated);
    // What a person does: turns the wheel until `row` stops in the middle, and the delegate hears of it.
    void spinToRow(int row);

    void layoutSubviews() override;
    void touchesEnded(const Touches& touches) override;

private:
    void rebuildLabels();
    std::weak_ptr<PickerViewDataSource> m_dataSource;
    std::weak_ptr<PickerViewDelegate> m_delegate;
    std::vector<std::string> m_titles;
    std::vector<std::shared_ptr<Label>> m_labels;
    int m_selected = -1;
};

}
