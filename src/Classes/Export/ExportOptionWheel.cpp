/*
 * Builds a hidden panel holding a picker, with Done and Cancel above it. The picker shows one
 * list's texts at a time; each row change writes its index to user defaults under that list's key
 * and then calls chosen, and either button calls closed. Creation must go through create, because
 * build calls shared_from_this, which needs an owning shared_ptr.
 */
#include "src/Classes/Export/ExportOptionWheel.h"

#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "src/Classes/Export/ExportPanelButton.h"

#include <algorithm>

std::shared_ptr<ExportOptionWheel> ExportOptionWheel::create(const Rect& frame, std::function<void()> chosen,
                                                             std::function<void()> closed)
{
    // The callbacks are stored before build wires them to the picker and buttons.
    auto wheel = std::make_shared<ExportOptionWheel>(frame);
    wheel->m_chosen = std::move(chosen);
    wheel->m_closed = std::move(closed);
    wheel->build();
    return wheel;
}

void ExportOptionWheel::build()
{
    // The wheel serves as its picker's data source and delegate through this shared pointer.
    auto self = std::static_pointer_cast<ExportOptionWheel>(shared_from_this());
    setBackgroundColor(Color::white(0.15, 1));
    setHidden(true);
    m_pickerView = std::make_shared<ui::PickerView>();
    m_pickerView->setAccessibilityIdentifier("exportOptionsPicker");
    m_pickerView->setDataSource(self);
    m_pickerView->setDelegate(self);
    m_btnDone = exportPanelButton({}, "Done", "exportPickerDone");
    m_btnCancel = exportPanelButton({}, "Cancel", "exportPickerCancel");
    for (auto& button : {m_btnDone, m_btnCancel})
        button->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { m_closed(); });
    addSubview(m_pickerView);
    addSubview(m_btnDone);
    addSubview(m_btnCancel);
    // Lays out at once so the subviews fit the initial frame.
    layoutSubviews();
}

Rect ExportOptionWheel::frameIn(const Rect& bounds, double preferredTop)
{
    // Top is the smaller of preferredTop and bounds height minus fullHeight, never below 0. E.g.
    // with preferredTop 100, a difference of 36 gives a top of 36, and a difference of 236 leaves
    // it at 100.
    const double top = std::clamp(bounds.height() - fullHeight, 0.0, preferredTop);
    // The height is fullHeight, cut to the space below top and never negative.
    return {0, top, bounds.width(), std::max(0.0, std::min(fullHeight, bounds.height() - top))};
}

void ExportOptionWheel::layoutSubviews()
{
    ui::View::layoutSubviews();
    constexpr double buttonWidth = 90, margin = 10;
    const Rect b = bounds();
    m_btnCancel->setFrame({margin, 0, buttonWidth, barHeight});
    m_btnDone->setFrame({b.width() - buttonWidth - margin, 0, buttonWidth, barHeight});
    // The picker fills the space below the bar; a panel shorter than the bar gives it zero height.
    m_pickerView->setFrame({0, barHeight, b.width(), std::max(0.0, b.height() - barHeight)});
}

void ExportOptionWheel::showList(ExportVideoLists::List list)
{
    m_list = list;
    // Reloading makes the row count and titles come from the new list.
    m_pickerView->reloadAllComponents();
}

int ExportOptionWheel::pickerViewNumberOfRows(ui::PickerView&) { return int(m_lists.texts(m_list).size()); }

std::string ExportOptionWheel::pickerViewTitleForRow(ui::PickerView&, int row)
{
    return m_lists.texts(m_list)[size_t(row)];
}

void ExportOptionWheel::pickerViewDidSelectRow(ui::PickerView&, int row)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    // The row index itself is stored under the current list's key.
    defaults.setInteger(row, ExportVideoLists::key(m_list));
    // A failed save is only logged; chosen is called either way.
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::warning("export options not saved: ", saved.error().message);
    m_chosen();
}
