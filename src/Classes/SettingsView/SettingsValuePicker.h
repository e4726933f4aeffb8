#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/SettingsView/SettingsRows.h"

// The Settings screen's value picker under the table: the delay between pictures, the picture limit and the
// shooting mode of the selected row, each choice stored at once and shown in its row. Main thread.
class SettingsValuePicker : public ui::PickerViewDataSource, public ui::PickerViewDelegate {
public:
    // What the picker needs of the Settings screen.
    struct Host {
        // The row selected in the table and its index path; the row can be changed.
        std::function<settingsrows::Row*()> selectedRow;
        std::function<std::optional<ui::IndexPath>()> selectedIndexPath;
        std::function<std::optional<ui::IndexPath>(const std::string& titleKey)> indexPathOfRow;
        std::function<settingsrows::Row*(ui::IndexPath indexPath)> row;
        // Choosing Burst explains it first (answered with burstAnswered); the dim screen's switch goes off when
        // the mode no longer allows it.
        std::function<void()> showBurstAlert;
        std::function<void()> turnDimScreenSwitchOff;
    };

    SettingsValuePicker(Host host, ui::TableView& table, ui::PickerView& picker, ui::View& bar);

    // Whether a row's value is chosen with the picker.
    static bool hasList(const std::string& titleKey);
    // Opens the picker on the row's value, the table moved up to show the row above it.
    void open(ui::IndexPath indexPath);
    // Closes the picker and lets the table take touches again.
    void close();
    // Cancel on the Burst explanation keeps shooting continuous.
    void burstAnswered(bool cancelled);

    int pickerViewNumberOfRows(ui::PickerView&) override;
    std::string pickerViewTitleForRow(ui::PickerView&, int row) override;
    void pickerViewDidSelectRow(ui::PickerView&, int row) override;

private:
    void shootingModeChosen(int index);

    Host m_host;
    ui::TableView& m_table;
    ui::PickerView& m_picker;
    ui::View& m_bar;
};
