#include "src/Classes/SettingsView/SettingsView.h"

#include "platform/av/capture/DiscoverySession.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Device.h"
#include "platform/ui/ImageNamed.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextMetrics.h"
#include "src/Classes/CaptureScreen.h"
#include "src/Classes/DeviceClass.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/SettingsTable.h"
#include "src/Classes/SettingsView/SettingsModelName.h"
#include "src/Classes/ZentrixAppDelegate.h"
#include "src/qxapps/qxapps.h"

#include <cctype>
#include <set>

namespace {

bool isPad() { return ui::Device::current().isPad(); }
std::string language() { return Bundle::main().language(); }
bool phoneIn(std::initializer_list<const char*> languages)
{
    if (isPad())
        return false;
    for (const char* l : languages)
        if (language() == l)
            return true;
    return false;
}

const Color groupedBackground = Color::white(0.95);
const Color cellBackground = Color::white(1);
const Color secondaryLabel = Color::rgba(60.0 / 255, 60.0 / 255, 67.0 / 255, 0.6);

// Support and application icons show with rounded corners.
void roundIconCorners(ui::ImageView& icon)
{
    icon.layer().setCornerRadius(5);
    icon.layer().setMasksToBounds(true);
    icon.layer().setBorderWidth(0);
}
}

SettingsView::Host SettingsView::applicationHost()
{
    auto capture = [](const std::function<void(CaptureScreen&)>& call) {
        if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
            if (const auto& screen = app->viewController())
                call(*screen);
    };
    Host host;
    host.machine = [] { return machineIdentifier(); };
    host.frontCameraAvailable = [] {
        return !av::DiscoverySession::discoverySession(
                    {av::DeviceType::BuiltInWideAngleCamera, av::DeviceType::BuiltInTrueDepthCamera},
                    av::MediaType::Video, av::DevicePosition::Front)
                    .devices()
                    .empty();
    };
    host.setCaptureScreenVisible = [capture](bool visible) {
        capture([visible](CaptureScreen& s) { s.setIsVisible(visible); });
    };
    host.setLaunchIn48MP = [capture](bool launch) {
        capture([launch](CaptureScreen& s) { s.setLaunchIn48MP(launch); });
    };
    host.captureSessionNeedsRefresh = [capture] {
        capture([](CaptureScreen& s) { s.setCaptureSessionNeedsRefresh(true); });
    };
    host.startLocationUpdates = [capture] {
        capture([](CaptureScreen& s) {
            s.setLocationPermission(true);
            s.startUpdatingGPS();
        });
    };
    host.isReachable = [](const std::string& name) {
        ZentrixAppDelegate* app = ZentrixAppDelegate::current();
        return app && app->isReachable(name);
    };
    host.registerForNotifications = [] {
        if (ZentrixAppDelegate* app = ZentrixAppDelegate::current())
            app->registerForRemoteNotifications();
    };
    host.otherApps = qxapps::getApps;
    host.otherAppIcon = qxapps::cachedIconPath;
    return host;
}

std::shared_ptr<SettingsView> SettingsView::create(const std::string& nibName, Host host)
{
    return std::make_shared<SettingsView>(nibName, std::move(host));
}

SettingsView::SettingsView(const std::string& nibName, Host host) : ui::ViewController(nibName), m_host(std::move(host))
{
}

SettingsView::~SettingsView()
{
    if (m_helpObserver)
        NotificationCenter::defaultCenter().removeObserver(*m_helpObserver);
}

std::shared_ptr<SettingsView> SettingsView::self()
{
    return std::static_pointer_cast<SettingsView>(shared_from_this());
}

UserDefaults& SettingsView::defaults() const { return UserDefaults::standardUserDefaults(); }

uint32_t SettingsView::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMask::Portrait; }

std::string SettingsView::rowIdentifier(const std::string& titleKey)
{
    return "settings-row-" + controlIdentifier(titleKey).substr(9);
}

std::string SettingsView::controlIdentifier(const std::string& titleKey)
{
    std::string slug;
    for (char c : titleKey) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            slug += char(std::tolower(static_cast<unsigned char>(c)));
        else if (!slug.empty() && slug.back() != '-')
            slug += '-';
    }
    while (!slug.empty() && slug.back() == '-')
        slug.pop_back();
    return "settings-" + slug;
}

// Loading -------------------------------------------------------------------------------------------------

void SettingsView::loadView()
{
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    root->setBackgroundColor(groupedBackground);
    m_table = std::make_shared<ui::TableView>(Rect{}, ui::TableViewStyle::Grouped);
    m_table->setAccessibilityIdentifier("settings-table");
    root->addSubview(m_table);

    m_pickerBar = std::make_shared<ui::View>();
    m_pickerBar->setBackgroundColor(Color::white(0.97));
    m_pickerDone = ui::Button::create(ui::ButtonType::System);
    m_pickerDone->setAccessibilityIdentifier("settings-picker-done");
    m_pickerBar->addSubview(m_pickerDone);
    m_picker = std::make_shared<ui::PickerView>();
    m_picker->setAccessibilityIdentifier("settings-picker");
    for (auto* view : {m_pickerBar.get(), static_cast<ui::View*>(m_picker.get())}) {
        view->setHidden(true);
        root->addSubview(view->shared_from_this());
    }
    m_animatorView = std::make_shared<ui::View>();
    m_animatorView->setBackgroundColor(Color::white(0, 0.2));
    m_animatorView->setHidden(true);
    root->addSubview(m_animatorView);
    setView(root);
}

void SettingsView::viewDidLoad()
{
    configureNavigationBar();
    m_locPermission = false;
    m_deviceClass = deviceClassForMachine(m_host.machine ? m_host.machine() : machineIdentifier());

    std::weak_ptr<SettingsView> weak = self();
    m_pickerDone->setTitle(localized("Done"), ui::ControlState::Normal);
    m_pickerDone->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->doneClicked();
    });
    m_table->setBackgroundColor(groupedBackground);
    m_table->setUserInteractionEnabled(true);
    m_picker->setDataSource(weak);
    m_picker->setDelegate(weak);
    m_dismissHelp = false;

    m_deviceString = settingsModelName(m_host.machine ? m_host.machine() : machineIdentifier());
    buildRows();
    m_table->setDataSource(weak);
    m_table->setDelegate(weak);
    layoutViews();
}

void SettingsView::buildRows()
{
    const settingsrows::Device device{m_deviceClass, m_deviceString, true};
    m_sections = settingsrows::settingsSections(device, defaults());

    const settingsrows::RearOptions rear = settingsrows::rearCameraOptions(m_deviceString, device.rearCameraAvailable);
    m_resolutionOptions = rear.options;
    if (rear.defaultIndex && defaults().integerForKey(keys::resolutionChanged) == 0)
        defaults().setInteger(*rear.defaultIndex, keys::resolutionScale);
    if (m_isProRawSupported)
        m_resolutionOptions.push_back(settingsrows::proRawOption);
    synchronize();

    // Support stays second to last even without a list of other applications.
    m_otherApps = m_host.otherApps ? m_host.otherApps() : plist::Array{};
}

void SettingsView::configureNavigationBar()
{
    setTitle(localized("Settings"));
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    ui::NavigationBar& bar = navigation->navigationBar();
    bar.titleLabel().setText(title());
    if (!m_doneButton) {
        m_doneButton = ui::Button::create(ui::ButtonType::System);
        m_doneButton->setTitle("Done", ui::ControlState::Normal);
        m_doneButton->titleLabel().setFont(Font::boldSystemFont(16));
        m_doneButton->setAccessibilityIdentifier("settings-done");
        std::weak_ptr<SettingsView> weak = self();
        m_doneButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
            if (auto screen = weak.lock())
                screen->dismissAnimated();
        });
    }
    // The button belongs to this screen: each opening puts it on the bar of the navigation that shows it.
    if (m_doneButton->superview() != &bar) {
        m_doneButton->removeFromSuperview();
        bar.addSubview(m_doneButton);
    }
    m_doneButton->setFrame({bar.bounds().width() - 70, 0, 60, ui::NavigationBar::height});
    m_doneButton->setHidden(false);
}

void SettingsView::viewWillLayoutSubviews() { layoutViews(); }

void SettingsView::layoutViews()
{
    if (!m_table)
        return;
    const Rect b = view().bounds();
    // The bar lies over the top of the screen.
    m_table->setFrame({0, ui::NavigationBar::height, b.width(), b.height() - ui::NavigationBar::height});
    const double pickerHeight = 216;
    m_picker->setFrame({0, b.height() - pickerHeight, b.width(), pickerHeight});
    m_pickerBar->setFrame(
        {0, b.height() - pickerHeight - ui::NavigationBar::height, b.width(), ui::NavigationBar::height});
    m_pickerDone->setFrame({b.width() - 80, 0, 70, ui::NavigationBar::height});
    m_animatorView->setFrame(b);
}

void SettingsView::refreshSizes()
{
    // Where the Turbo recorder keeps its movies.
    m_turboModeSize = settingsrows::turboFilesSizeMB(paths::documents());
    m_sessionSize = settingsrows::folderSizeMB(paths::library() / "photos");
}

// Life cycle ----------------------------------------------------------------------------------------------

void SettingsView::viewWillAppear(bool)
{
    configureNavigationBar();
    if (!m_helpObserver) {
        std::weak_ptr<SettingsView> weak = self();
        m_helpObserver = NotificationCenter::defaultCenter().addObserver(
            HelpTextViewController::helpDismissedNotification, nullptr, [weak](const Notification&) {
                if (auto screen = weak.lock())
                    screen->m_dismissHelp = false;
            });
    }
    ui::Application::shared().setStatusBarHidden(true);
    if (!m_picker->isHidden())
        doneClicked();
    refreshSizes();
    m_table->reloadData();
    m_isVisible = true;
}

void SettingsView::viewDidAppear(bool) { setupDatePickerForReminder(); }

void SettingsView::viewWillDisappear(bool)
{
    if (defaults().integerForKey(keys::resolutionScale) != settingsrows::proRawResolutionIndex
        && m_host.setLaunchIn48MP)
        m_host.setLaunchIn48MP(false);
    if (m_host.captureSessionNeedsRefresh)
        m_host.captureSessionNeedsRefresh();
    m_animatorView->setHidden(false);
    if (m_doneButton)
        m_doneButton->setHidden(true);
}

void SettingsView::viewDidDisappear(bool) { m_animatorView->setHidden(true); }

void SettingsView::dismissAnimated()
{
    m_animatorView->setHidden(false);
    std::weak_ptr<SettingsView> weak = self();
    dispatch::mainQueue().after(closingDelay, [weak] {
        if (auto screen = weak.lock())
            screen->backButtonClicked();
    });
}

void SettingsView::backButtonClicked()
{
    if (m_host.setCaptureScreenVisible)
        m_host.setCaptureScreenVisible(true);
    if (m_reminderPanel)
        m_reminderPanel->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    m_isVisible = false;
    if (ui::NavigationController* navigation = navigationController())
        navigation->dismissViewController(true);
    else
        dismissViewController(true);
}

void SettingsView::doneClicked()
{
    m_picker->setHidden(true);
    m_pickerBar->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    m_table->selectRow(std::nullopt);
    m_table->setContentInset({0, 0, 0, 0});
}

// Rows ----------------------------------------------------------------------------------------------------

const settingsrows::Row* SettingsView::row(ui::IndexPath indexPath) const
{
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return nullptr;
    const auto& rows = m_sections[size_t(indexPath.section)].rows;
    return indexPath.row >= 0 && indexPath.row < int(rows.size()) ? &rows[size_t(indexPath.row)] : nullptr;
}

std::optional<ui::IndexPath> SettingsView::indexPathOfRow(const std::string& titleKey) const
{
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t r = 0; r < m_sections[s].rows.size(); ++r)
            if (m_sections[s].rows[r].titleKey == titleKey)
                return ui::IndexPath{int(s), int(r)};
    return std::nullopt;
}

std::optional<std::string> SettingsView::selectedRowTitle() const
{
    auto selected = m_table->indexPathForSelectedRow();
    const settingsrows::Row* r = selected ? row(*selected) : nullptr;
    return r ? std::optional(r->titleKey) : std::nullopt;
}

int SettingsView::numberOfSectionsInTableView(ui::TableView&) { return int(m_sections.size()) + 1; }

int SettingsView::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    if (section == int(m_sections.size()))
        return int(m_otherApps.size());
    return section >= 0 && section < int(m_sections.size()) ? int(m_sections[size_t(section)].rows.size()) : 0;
}

std::optional<double> SettingsView::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    return indexPath.section == 1 && indexPath.row == 3 && language() == "es" ? 60 : 44;
}

namespace {

std::string headerText(const std::vector<settingsrows::Section>& sections, int section)
{
    return section < int(sections.size()) ? sections[size_t(section)].header : settingsrows::otherAppsHeader;
}

}

std::optional<double> SettingsView::tableViewHeightForHeaderInSection(ui::TableView& table, int section)
{
    const std::string text = headerText(m_sections, section);
    (void)table;
    return ui::measureText(text, Font::named("HelveticaNeue-Bold", 17), 290, 0).height + 15;
}

std::shared_ptr<ui::View> SettingsView::tableViewViewForHeaderInSection(ui::TableView& table, int section)
{
    const double height = *tableViewHeightForHeaderInSection(table, section);
    auto header = std::make_shared<ui::View>(Rect{0, 0, table.bounds().width(), height});
    auto label = std::make_shared<ui::Label>(Rect{16, 0, table.bounds().width() - 16, height});
    label->setFont(Font::boldSystemFont(18));
    label->setNumberOfLines(0);
    label->setText(headerText(m_sections, section));
    header->addSubview(label);
    return header;
}

std::optional<ui::IndexPath> SettingsView::tableViewWillSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (indexPath.section != 0)
        return indexPath;
    static const std::set<std::string> selectable = {
        "Delay Between Pics", "Launch Reminder",          "Picture Limit",
        "Shooting Mode",      "Zentrix Quick User Guide", "Choose Language"};
    const settingsrows::Row* r = row(indexPath);
    return r && selectable.contains(r->titleKey) ? std::optional(indexPath) : std::nullopt;
}

std::shared_ptr<ui::TableViewCell> SettingsView::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                ui::IndexPath indexPath)
{
    // A row that shows nothing at its right lends its whole width to the title.
    static const std::set<std::string> titleOnly = {"Zentrix Quick User Guide", "Launch Reminder",
                                                    "Choose Language",          "Support",
                                                    "Email Comments",           "Review Zentrix"};
    const settingsrows::Row* shown = row(indexPath);
    auto cell = std::make_shared<ui::TableViewCell>(shown && titleOnly.contains(shown->titleKey)
                                                        ? ui::TableViewCellStyle::Default
                                                        : ui::TableViewCellStyle::Value1);
    cell->contentView().setBackgroundColor(cellBackground);
    cell->setBackgroundColor(cellBackground);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    if (indexPath.section == int(m_sections.size())) {
        const plist::Value& entry = m_otherApps[size_t(indexPath.row)];
        const std::string appleID = entry["appleid"].stringOr("");
        cell->textLabel().setText(entry["appname"].stringOr(""));
        if (m_host.otherAppIcon)
            if (auto icon = m_host.otherAppIcon(appleID))
                if (Result<Image> image = Image::withContentsOfFile(*icon, 2))
                    cell->imageView().setImage(*image);
        roundIconCorners(cell->imageView());
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
        cell->setAccessibilityIdentifier("settings-app-" + appleID);
    } else if (const settingsrows::Row* r = row(indexPath)) {
        cell->setAccessibilityIdentifier(rowIdentifier(r->titleKey));
        if (isSettingsSection(indexPath.section)) {
            fillSettingsCell(*cell, *r);
        } else {
            cell->textLabel().setText(localized(r->titleKey));
            if (r->detail) {
                cell->imageView().setImage(ui::imageNamed(*r->detail));
                roundIconCorners(cell->imageView());
            }
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Default);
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
    setRoundedCorners(roundedCornersOfRow(indexPath.row, tableViewNumberOfRowsInSection(table, indexPath.section)),
                      *cell);
    return cell;
}
