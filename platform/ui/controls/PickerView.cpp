/*
 * Builds a one-wheel picker from a weakly held data source. reloadAllComponents copies the titles,
 * pulls the selection back into range and rebuilds one label per row. Layout shifts every label so
 * that the selected row sits in the middle. selectRow only recolours the labels and relays them
 * out, while spinToRow also notifies the delegate, and taps reach the wheel through spinToRow.
 */
#include "platform/ui/controls/PickerView.h"

#include "platform/ui/events/Touch.h"

#include <algorithm>

namespace ui {

PickerView::PickerView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Color::white(0.83));
    setClipsToBounds(true);
}

void PickerView::reloadAllComponents()
{
    m_titles.clear();
    if (auto source = m_dataSource.lock()) {
        // A negative row count is treated as zero.
        const int rows = std::max(0, source->pickerViewNumberOfRows(*this));
        for (int row = 0; row < rows; ++row)
            m_titles.push_back(source->pickerViewTitleForRow(*this, row));
    }
    // The old selection is kept where it can be: from -1 with 5 rows it becomes 0; from 7 with 3
    // rows it becomes 2.
    m_selected = m_titles.empty() ? -1 : std::clamp(m_selected, 0, int(m_titles.size()) - 1);
    rebuildLabels();
    setNeedsLayout();
}

void PickerView::selectRow(int row, bool)
{
    m_selected = m_titles.empty() ? -1 : std::clamp(row, 0, int(m_titles.size()) - 1);
    for (size_t i = 0; i < m_labels.size(); ++i)
        m_labels[i]->setTextColor(int(i) == m_selected ? Color::black() : Color::white(0.45));
    setNeedsLayout();
}

void PickerView::spinToRow(int row)
{
    selectRow(row, true);
    // With no rows the selection is -1, and the delegate is not told.
    if (m_selected < 0)
        return;
    if (auto delegate = m_delegate.lock())
        delegate->pickerViewDidSelectRow(*this, m_selected);
}

void PickerView::rebuildLabels()
{
    for (auto& label : m_labels)
        label->removeFromSuperview();
    m_labels.clear();
    for (int row = 0; row < numberOfRows(); ++row) {
        auto label = std::make_shared<Label>();
        label->setText(m_titles[size_t(row)]);
        label->setTextAlignment(TextAlignment::Center);
        label->setFont(Font::boldSystemFont(20));
        label->setTextColor(row == m_selected ? Color::black() : Color::white(0.45));
        addSubview(label);
        m_labels.push_back(label);
    }
}

void PickerView::layoutSubviews()
{
    const double middle = bounds().height() / 2 - rowHeight / 2;
    // Offsets are measured from the selected row: in a view 200 high the band starts at 100 - 22.5
    // = 77.5, so with row 2 selected, row 0 sits at 77.5 - 90 = -12.5.
    for (size_t row = 0; row < m_labels.size(); ++row)
        m_labels[row]->setFrame({0, middle + (double(row) - m_selected) * rowHeight, bounds().width(), rowHeight});
}

void PickerView::touchesEnded(const Touches& touches)
{
    if (m_selected < 0 || touches.empty())
        return;
    const double y = touches.front()->locationInView(this).y;
    const double middle = bounds().height() / 2;
    // A tap inside the middle band does nothing; a tap above it goes back one row and a tap below
    // goes forward one, stopping at either end.
    if (y < middle - rowHeight / 2 && m_selected > 0)
        spinToRow(m_selected - 1);
    else if (y > middle + rowHeight / 2 && m_selected + 1 < numberOfRows())
        spinToRow(m_selected + 1);
}

}
