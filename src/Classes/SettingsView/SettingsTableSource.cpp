/*
 * Feeds the Settings table from the host's sections and adds one last section for the other
 * applications; taps go back through the host. The host's last section is Support, and the
 * sections before it are settings sections whose cells the host fills. Support cells and
 * other-application cells are built here with their titles and icons. Every cell gets an
 * accessibility identifier, a frame at its row height, and corners chosen by its place in its
 * section.
 */
#include "src/Classes/SettingsView/SettingsTableSource.h"

#include "platform/foundation/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/MoreView/AppIconCorners.h"
#include "src/Classes/SettingsView/SettingsCellCorners.h"

#include <cctype>
#include <set>

namespace {

std::string language() { return Bundle::main().language(); }
// Always false on an iPad; on a phone, true when the bundle's language is one of `languages`.
bool phoneIn(std::initializer_list<const char*> languages)
{
    if (isPad())
        return false;
    for (const char* l : languages)
        if (language() == l)
            return true;
    return false;
}

const Color cellBackground = Color::white(1);
const Color secondaryLabel = Color::rgba(60.0 / 255, 60.0 / 255, 67.0 / 255, 0.6);

}

std::string SettingsTableSource::rowIdentifier(const std::string& titleKey)
{
    // Drops the nine characters of "settings-" from the control identifier, so "Delay Between
    // Pics" gives "settings-row-delay-between-pics".
    return "settings-row-" + controlIdentifier(titleKey).substr(9);
}

std::string SettingsTableSource::controlIdentifier(const std::string& titleKey)
{
    // Letters and digits are lowercased, and each run of other characters becomes one dash, with
    // none at the start: "Delay Between Pics" becomes "delay-between-pics".
    std::string slug;
    for (char c : titleKey) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            slug += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    // A title that ends in spaces or punctuation would leave a trailing dash, so it is removed.
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return "settings-" + slug;
}

const settingsrows::Row* SettingsTableSource::row(ui::IndexPath indexPath) const
{
    // An out-of-range path gives nullptr, and so does any path in the other-applications section.
    const auto& sections = m_host.sections();
    if (indexPath.section < 0 || indexPath.section >= int(sections.size()))
        return nullptr;
    const auto& rows = sections[size_t(indexPath.section)].rows;
    return indexPath.row >= 0 && indexPath.row < int(rows.size()) ? &rows[size_t(indexPath.row)] : nullptr;
}

int SettingsTableSource::numberOfSectionsInTableView(ui::TableView&) { return int(m_host.sections().size()) + 1; }

int SettingsTableSource::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    const auto& sections = m_host.sections();
    // The extra last section has one row per other application; any other out-of-range section has
    // no rows.
    if (section == int(sections.size()))
        return int(m_host.otherApps().size());
    return section >= 0 && section < int(sections.size()) ? int(sections[size_t(section)].rows.size()) : 0;
}

std::optional<double> SettingsTableSource::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Every row is 44 high, except section 1, row 3, which is 60 when the bundle's language is
    // "es".
    return indexPath.section == 1 && indexPath.row == 3 && language() == "es" ? 60 : 44;
}

namespace {

std::string headerText(const std::vector<settingsrows::Section>& sections, int section)
{
    // A section past the host's can only be the other-applications section, which takes its fixed
    // header.
    return section < int(sections.size()) ? sections[size_t(section)].header : settingsrows::otherAppsHeader;
}

}

std::optional<double> SettingsTableSource::tableViewHeightForHeaderInSection(ui::TableView& table, int section)
{
    const std::string text = headerText(m_host.sections(), section);
    (void)table;
    // The header's text is measured at a width of 290 and given 15 more, so a long header takes
    // the lines it needs.
    return ui::measureText(text, Font::named("HelveticaNeue-Bold", 17), 290, 0).height + 15;
}

std::shared_ptr<ui::View> SettingsTableSource::tableViewViewForHeaderInSection(ui::TableView& table, int section)
{
    // The label starts 16 in from the left, spans the header's full height, and wraps over any
    // number of lines.
    const double height = *tableViewHeightForHeaderInSection(table, section);
    auto header = std::make_shared<ui::View>(Rect{0, 0, table.bounds().width(), height});
    auto label = std::make_shared<ui::Label>(Rect{16, 0, table.bounds().width() - 16, height});
    label->setFont(Font::boldSystemFont(18));
    label->setNumberOfLines(0);
    label->setText(headerText(m_host.sections(), section));
    header->addSubview(label);
    return header;
}

std::optional<ui::IndexPath> SettingsTableSource::tableViewWillSelectRowAtIndexPath(ui::TableView&,
                                                                                    ui::IndexPath indexPath)
{
    // Every row outside the first section takes a tap. In the first section only the titles listed
    // here do; the other rows return nullopt and are not selected.
    if (indexPath.section != 0)
        return indexPath;
    static const std::set<std::string> selectable = {
        "Delay Between Pics", "Launch Reminder",          "Picture Limit",
        "Shooting Mode",      "Zentrix Quick User Guide", "Choose Language"};
    const settingsrows::Row* r = row(indexPath);
    return r && selectable.contains(r->titleKey) ? std::optional(indexPath) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell> SettingsTableSource::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                       ui::IndexPath indexPath)
{
    // A row that shows nothing at its right lends its whole width to the title.
    static const std::set<std::string> titleOnly = {"Zentrix Quick User Guide", "Launch Reminder",
                                                    "Choose Language",          "Support",
                                                    "Email Comments",           "Review Zentrix"};
    const settingsrows::Row* shown = row(indexPath);
    // Value1 keeps room for a detail at the right. Other-application rows have no Row, so they
    // take Value1.
    auto cell = std::make_shared<ui::TableViewCell>(shown && titleOnly.contains(shown->titleKey)
                                                        ? ui::TableViewCellStyle::Default
                                                        : ui::TableViewCellStyle::Value1);
    cell->contentView().setBackgroundColor(cellBackground);
    cell->setBackgroundColor(cellBackground);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    // Other-application row: its index points into the host's array, and the entry gives the name
    // and the identifier used for the icon and the accessibility identifier.
    if (indexPath.section == int(m_host.sections().size())) {
        const plist::Value& entry = m_host.otherApps()[size_t(indexPath.row)];
        const std::string appleID = entry["appleid"].stringOr("");
        cell->textLabel().setText(entry["appname"].stringOr(""));
        // An icon shows only when the host has the lookup, the lookup finds a file, and the file
        // loads; the image is read at scale 2.
        if (m_host.otherAppIcon)
            if (auto icon = m_host.otherAppIcon(appleID))
                if (Result<Image> image = Image::withContentsOfFile(*icon, 2))
                    cell->imageView().setImage(*image);
        roundIconCorners(cell->imageView());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
        cell->setAccessibilityIdentifier("settings-app-" + appleID);
    } else if (const settingsrows::Row* r = row(indexPath)) {
        cell->setAccessibilityIdentifier(rowIdentifier(r->titleKey));
        // The host fills settings-section cells. Only Support, the host's last section, is built
        // here, and its detail names an image shown as the icon.
        if (isSettingsSection(indexPath.section)) {
            m_host.fillSettingsCell(*cell, *r);
        } else {
            cell->textLabel().setText(localized(r->titleKey));
            if (r->detail) {
                cell->imageView().setImage(ui::imageNamed(*r->detail));
                roundIconCorners(cell->imageView());
            }
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
            // On a phone in Italian or French, a Support row with an icon lets its title wrap onto
            // more lines.
            if (r->detail && phoneIn({"it", "fr"}))
                cell->textLabel().setNumberOfLines(0);
        }
    }
    cell->textLabel().setTextColor(Color::black());
    cell->detailTextLabel().setTextColor(secondaryLabel);
    cell->setClipsToBounds(true);
    // The cell is built at the size the table gives it, so that its mask covers it.
    const double height = tableViewHeightForRowAtIndexPath(table, indexPath).value_or(table.rowHeight());
    cell->setFrame({0, 0, table.bounds().width(), height});
    // The corners are chosen from the row's index and its section's row count, at the table's
    // width.
    SettingsCellCorners::setRoundedCorners(SettingsCellCorners::roundedCornersOfRow(
                                               indexPath.row, tableViewNumberOfRowsInSection(table, indexPath.section)),
                                           *cell, table.bounds().width());
    return cell;
}

void SettingsTableSource::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    // Only taps that tableViewWillSelectRowAtIndexPath lets through arrive here; the screen
    // decides what each one does.
    m_host.rowSelected(indexPath);
}
