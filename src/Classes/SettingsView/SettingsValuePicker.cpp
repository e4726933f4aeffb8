/*
 * Drives the picker wheel for the three rows whose value comes from a list. The wheel keeps no
 * state of its own: each data-source call finds its list through the row now selected in the
 * table. So open must follow the table's selection, and a choice selects the row again after its
 * reload. A choice writes the row's detail and the matching default at once, synchronizes and logs
 * it; a Burst choice also waits for the alert's answer.
 */
#include "src/Classes/SettingsView/SettingsValuePicker.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/Analytics.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SettingsView/SettingsEvents.h"

#include <algorithm>

namespace {

// Rows are matched by title key. Any other title has no list, which is what hasList tests.
const std::vector<std::string>* listFor(const std::string& title)
{
    if (title == "Delay Between Pics")
        return &settingsrows::delayOptions();
    if (title == "Picture Limit")
        return &settingsrows::pictureLimitOptions();
    if (title == "Shooting Mode")
        return &settingsrows::shootingModeNames();
    return nullptr;
}

const std::vector<std::string>* listFor(const settingsrows::Row* row) { return row ? listFor(row->titleKey) : nullptr; }

}

SettingsValuePicker::SettingsValuePicker(Host host, ui::TableView& table, ui::PickerView& picker, ui::View& bar)
    : m_host(std::move(host)), m_table(table), m_picker(picker), m_bar(bar)
{
}

bool SettingsValuePicker::hasList(const std::string& titleKey) { return listFor(titleKey) != nullptr; }

int SettingsValuePicker::pickerViewNumberOfRows(ui::PickerView&)
{
    const auto* list = listFor(m_host.selectedRow());
    return list ? int(list->size()) : 0;
}

std::string SettingsValuePicker::pickerViewTitleForRow(ui::PickerView&, int index)
{
    const settingsrows::Row* row = m_host.selectedRow();
    const auto* list = listFor(row);
    if (!list || index < 0 || index >= int(list->size()))
        return {};
    const std::string& entry = (*list)[size_t(index)];
    // Picture Limit entries are shown as they are; delays and mode names are localized.
    return row->titleKey == "Picture Limit" ? entry : localized(entry);
}

void SettingsValuePicker::open(ui::IndexPath indexPath)
{
    // Reloaded first so the row count and titles belong to the row just selected.
    m_picker.reloadAllComponents();
    m_picker.setHidden(false);
    m_bar.setHidden(false);
    m_table.setUserInteractionEnabled(false);
    // Both dereferences need a row that has a list, and rowSelected opens the picker only after
    // hasList.
    const settingsrows::Row& r = *m_host.row(indexPath);
    const auto& list = *listFor(r.titleKey);
    // A detail the list does not hold (written by another version) opens the wheel at its start.
    auto found = std::find(list.begin(), list.end(), r.detail.value_or(""));
    m_picker.selectRow(found == list.end() ? 0 : int(found - list.begin()), true);
    // A bottom inset of 260 lets the table scroll the row up, clear of the picker and its bar.
    m_table.setContentInset({0, 0, 260, 0});
    m_table.scrollToRowAtIndexPath(indexPath, ui::TableViewScrollPosition::Bottom, true);
}

void SettingsValuePicker::close()
{
    m_picker.setHidden(true);
    m_bar.setHidden(true);
    m_table.setUserInteractionEnabled(true);
    m_table.selectRow(std::nullopt);
    m_table.setContentInset({0, 0, 0, 0});
}

void SettingsValuePicker::pickerViewDidSelectRow(ui::PickerView&, int index)
{
    const auto selected = m_host.selectedIndexPath();
    settingsrows::Row* r = m_host.selectedRow();
    const auto* list = listFor(r);
    // Nothing is stored when no row is selected, the row has no list, or the index is out of
    // range.
    if (!selected || !list || index < 0 || index >= int(list->size()))
        return;
    const std::string& entry = (*list)[size_t(index)];
    if (r->titleKey == "Delay Between Pics") {
        r->detail = entry;
        defaults().setString(entry, keys::delayString);
        synchronizeDefaults("Settings");
        Analytics::shared().logEvent(kEventSelectDelay, {{kParamDelay, entry}});
    } else if (r->titleKey == "Picture Limit") {
        r->detail = entry;
        // The limit is stored as a number, parsed from the entry's text.
        defaults().setInteger(std::stoll(entry), keys::photosLimit);
        synchronizeDefaults("Settings");
        Analytics::shared().logEvent(kEventChangePictureLimit, {{kParamPictureLimit, entry}});
    } else {
        shootingModeChosen(index);
    }
    // Reloading drops the table's selection, and the wheel reads its list through that selection,
    // so the same row is selected again.
    m_table.reloadData();
    m_table.selectRow(selected);
}

void SettingsValuePicker::shootingModeChosen(int index)
{
    // Index 1 is Burst; its explanation comes back through burstAnswered.
    if (index == 1)
        m_host.showBurstAlert();
    // The dim screen works only while shooting continuously.
    if (index != 0 && settings::readBool(defaults(), keys::stealthModeIsOn)) {
        m_host.turnDimScreenSwitchOff();
        defaults().setBool(false, keys::stealthModeIsOn);
    }
    // The row's detail takes the mode's name for the index, and the default stores the index
    // itself, with 0 as continuous.
    if (auto path = m_host.indexPathOfRow("Shooting Mode"))
        m_host.row(*path)->detail = settingsrows::shootingModeName(index);
    defaults().setInteger(index, keys::shootingMode);
    synchronizeDefaults("Settings");
    Analytics::shared().logEvent(kEventSelectShootingMode, {{kParamShootingMode, index}});
}

void SettingsValuePicker::burstAnswered(bool cancelled)
{
    // Cancel puts both the row and the default back to index 0, continuous; OK keeps Burst, which
    // is already stored.
    if (cancelled) {
        if (auto path = m_host.indexPathOfRow("Shooting Mode"))
            m_host.row(*path)->detail = "Continuous";
        defaults().setInteger(0, keys::shootingMode);
        synchronizeDefaults("Settings");
        m_table.reloadData();
    }
    // Closes in either case, which also clears the table's selection.
    close();
}
