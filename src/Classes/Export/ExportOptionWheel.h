#pragma once
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/PickerView.h"
#include "src/Classes/Export/ExportVideoLists.h"

#include <functional>
#include <memory>

// The wheel of one list of the export-as-video panel, with Done and Cancel above it: a turn of the wheel stores
// the choice at once; either button closes it.
class ExportOptionWheel : public ui::View, public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // `chosen` follows each stored choice, `closed` either button.
    static std::shared_ptr<ExportOptionWheel> create(const Rect& frame, std::function<void()> chosen,
                                                     std::function<void()> closed);

    // The wheel turned to the list of a touched row.
    void showList(ExportVideoLists::List list);
    ui::PickerView& pickerView() { return *m_pickerView; }

    int pickerViewNumberOfRows(ui::PickerView&) override;
    std::string pickerViewTitleForRow(ui::PickerView&, int row) override;
    void pickerViewDidSelectRow(ui::PickerView&, int row) override;

    // The bar of Done and Cancel, and the wheel high enough for two rows on either side of the chosen one, so that a
    // short list (the three resolutions) shows whole whichever row is chosen.
    static constexpr double barHeight = 44;
    static constexpr double fullHeight = barHeight + 5 * ui::PickerView::rowHeight;
    // Where the wheel goes in a panel of `bounds`: from `preferredTop` down, raised over what lies above it where the
    // panel is too low for its full height (a small phone held sideways).
    static Rect frameIn(const Rect& bounds, double preferredTop);

    explicit ExportOptionWheel(const Rect& frame) : ui::View(frame) {}
    // Done and Cancel at the ends of the bar, the wheel below them, at any size.
    void layoutSubviews() override;

private:
    void build();

    std::function<void()> m_chosen;
    std::function<void()> m_closed;
    ExportVideoLists m_lists;
    ExportVideoLists::List m_list = ExportVideoLists::List::Resolution;
    std::shared_ptr<ui::PickerView> m_pickerView;
    std::shared_ptr<ui::Button> m_btnDone, m_btnCancel;
};
