#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/PlistValue.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/SettingsView/SettingsRows.h"

// The Settings screen's table: the settings sections, Support and the maker's other applications (the last
// section), each row's cell, which rows take a tap, and the taps handed to the screen. Main thread.
class SettingsTableSource : public ui::TableViewDataSource, public ui::TableViewDelegate {
public:
    // What the table needs of the Settings screen.
    struct Host {
        // The settings sections and Support, and the other applications (dictionaries with "appname" and "appleid").
        std::function<const std::vector<settingsrows::Section>&()> sections;
        std::function<const plist::Array&()> otherApps;
        std::function<std::optional<std::string>(const std::string& appleID)> otherAppIcon;
        // The title and control of a row of the settings sections.
        std::function<void(ui::TableViewCell& cell, const settingsrows::Row& row)> fillSettingsCell;
        std::function<void(ui::IndexPath indexPath)> rowSelected;
    };

    explicit SettingsTableSource(Host host) : m_host(std::move(host)) {}

    // The accessibility identifier of a row's cell and of its control.
    static std::string rowIdentifier(const std::string& titleKey);
    static std::string controlIdentifier(const std::string& titleKey);
    // The row at `indexPath` of the settings sections or Support; none for the other applications.
    const settingsrows::Row* row(ui::IndexPath indexPath) const;

    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

private:
    bool isSettingsSection(int section) const { return section < int(m_host.sections().size()) - 1; }

    Host m_host;
};
