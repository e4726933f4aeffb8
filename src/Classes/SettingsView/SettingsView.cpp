/*
 * Builds and runs the Settings screen: a grouped table under the navigation bar, a value picker
 * with its Done bar at the bottom, and a translucent overlay shown while the screen closes.
 * viewDidLoad makes the helper parts, which reach back through callbacks that capture this. It
 * then builds the rows and only then connects the table to its source. Taps return through
 * rowSelected and are dispatched by section and title, and alert answers are routed by tag. The
 * capture screen is told through the host when the screen leaves.
 */
#include "src/Classes/SettingsView/SettingsView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "src/Classes/AppDelegate/StandardDefaults.h"
#include "src/Classes/Controls/SettingsTable.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/SettingsView/SettingsLanguageSheet.h"
#include "src/Classes/SettingsView/SettingsModelName.h"
#include "src/Classes/SettingsView/SettingsSizes.h"
#include "src/Classes/SettingsView/SettingsSupport.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"
#include "src/Classes/SettingsView/SettingsValuePicker.h"

namespace {

const Color groupedBackground = Color::white(0.95);
}

// The screen must be made here, owned by a shared_ptr, because self() and every weak callback
// depend on it.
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
    return SettingsTableSource::rowIdentifier(titleKey);
}

std::string SettingsView::controlIdentifier(const std::string& titleKey)
{
    return SettingsTableSource::controlIdentifier(titleKey);
}

// Loading -------------------------------------------------------------------------------------------------

void SettingsView::loadView()
{
    // The root fills the main screen; layoutViews sets the children's frames later.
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
    // The picker and its bar start hidden; the value picker shows them.
    for (auto* view : {m_pickerBar.get(), static_cast<ui::View*>(m_picker.get())}) {
        view->setHidden(true);
        root->addSubview(view->shared_from_this());
    }
    // A black overlay at 20% opacity over everything, shown while the screen is closing.
    m_animatorView = std::make_shared<ui::View>();
    m_animatorView->setBackgroundColor(Color::white(0, 0.2));
    m_animatorView->setHidden(true);
    root->addSubview(m_animatorView);
    m_back = ui::Button::create(ui::ButtonType::System);
    m_back->setAccessibilityIdentifier("settings-back");
    setView(root);
}

void SettingsView::viewDidLoad()
{
    configureNavigationBar();
    // The host's machine identifier, when given, is used instead of the device's, here for the
    // device class and below for the model name.
    m_deviceClass = deviceClassForMachine(m_host.machine ? m_host.machine() : machineIdentifier());

    // The buttons capture a weak pointer, so a tap after the screen is gone does nothing.
    std::weak_ptr<SettingsView> weak = self();
    m_back->setTitle(localized("Back"), ui::ControlState::Normal);
    m_back->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->backButtonClicked();
    });
    m_pickerDone->setTitle(localized("Done"), ui::ControlState::Normal);
    m_pickerDone->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = weak.lock())
            screen->doneClicked();
    });
    m_table->setBackgroundColor(groupedBackground);
    m_table->setUserInteractionEnabled(true);
    // The picker and the table take their sources from makeParts, so makeParts runs first.
    makeParts();
    m_picker->setDataSource(m_valuePicker);
    m_picker->setDelegate(m_valuePicker);
    m_dismissHelp = false;

    m_machine = m_host.machine ? m_host.machine() : machineIdentifier();
    m_deviceString = settingsModelName(m_machine);
    // buildRows needs the model name set just above, and the table needs the rows before it gets
    // its source.
    buildRows();
    m_table->setDataSource(m_tableSource);
    m_table->setDelegate(m_tableSource);
    layoutViews();
}

void SettingsView::makeParts()
{
    // The store, and where the Turbo recorder keeps its movies.
    std::weak_ptr<SettingsView> weak = self();
    // The sizes report back on the main queue, possibly after the screen is gone, so their
    // callback holds a weak pointer.
    m_sizes = SettingsSizes::create(SettingsSizes::storeAndRecording(paths::library() / "photos", paths::documents()),
                                    [weak] {
                                        if (auto screen = weak.lock())
                                            screen->showSizes();
                                    });

    SettingsControls::Host controls;
    // These callbacks capture raw this and read the screen's current state each time they run.
    controls.resolutionOptions = [this]() -> const auto& { return m_resolutionOptions; };
    controls.sessionSize = [this]() -> std::optional<uint64_t> {
        // nullopt until the first count ends.
        return m_sizes->sizes() ? std::optional(m_sizes->sizes()->session) : std::nullopt;
    };
    controls.turboModeSize = [this]() -> std::optional<uint64_t> {
        return m_sizes->sizes() ? std::optional(m_sizes->sizes()->turbo) : std::nullopt;
    };
    controls.frontCameraAvailable = m_host.frontCameraAvailable;
    controls.startLocationUpdates = m_host.startLocationUpdates;
    controls.showAlert = [this](const std::string& title, const std::string& message, std::optional<int> tag,
                                const std::string& cancel, std::vector<std::string> others) {
        showAlert(title, message, tag, cancel, std::move(others));
    };
    m_controls = std::make_shared<SettingsControls>(std::move(controls), *m_table);

    SettingsTableSource::Host table;
    table.sections = [this]() -> const auto& { return m_sections; };
    table.otherApps = [this]() -> const auto& { return m_otherApps; };
    table.otherAppIcon = m_host.otherAppIcon;
    table.fillSettingsCell = [this](ui::TableViewCell& cell, const settingsrows::Row& row) {
        m_controls->fillSettingsCell(cell, row);
    };
    table.rowSelected = [this](ui::IndexPath indexPath) { rowSelected(indexPath); };
    m_tableSource = std::make_shared<SettingsTableSource>(std::move(table));

    SettingsValuePicker::Host picker;
    picker.selectedIndexPath = [this] { return m_table->indexPathForSelectedRow(); };
    // The value picker sees the table's current selection through these, so with no selection it
    // gets no row.
    picker.selectedRow = [this]() -> settingsrows::Row* {
        auto selected = m_table->indexPathForSelectedRow();
        return selected ? row(*selected) : nullptr;
    };
    picker.indexPathOfRow = [this](const std::string& titleKey) { return indexPathOfRow(titleKey); };
    picker.row = [this](ui::IndexPath indexPath) { return row(indexPath); };
    picker.showBurstAlert = [this] {
        showAlert(localized("Burst Mode"),
                  localized("Tap & hold the Burst button to start shooting pics at current interval. Release the Burst "
                            "button to stop."),
                  burstAlertTag, localized("Cancel"), {localized("OK")});
    };
    picker.turnDimScreenSwitchOff = [this] {
        // The dim-screen switch is found by its tag in the view tree; if it is not there, nothing
        // changes.
        if (auto* dim = dynamic_cast<ui::Switch*>(view().viewWithTag(dimScreenTag)))
            dim->setOn(false);
    };
    m_valuePicker = std::make_shared<SettingsValuePicker>(std::move(picker), *m_table, *m_picker, *m_pickerBar);

    // The device name is read when the mail is written, after viewDidLoad has set both the model
    // name and the machine.
    m_support = std::make_shared<SettingsSupport>(
        SettingsSupport::Host{m_host.isReachable, [this] { return m_deviceString.value_or(m_machine); }}, *this,
        *m_table);

    SettingsReminder::Host reminder;
    // While the reminder panel is open, the table and Back take no touches and Done is hidden.
    reminder.panelShown = [this](bool open) {
        m_table->setUserInteractionEnabled(!open);
        m_back->setEnabled(!open);
        if (m_doneButton)
            m_doneButton->setHidden(open);
    };
    reminder.registerForNotifications = m_host.registerForNotifications;
    m_reminder = std::make_shared<SettingsReminder>(std::move(reminder));

    // The language sheet is presented from the navigation controller when there is one, and from
    // this screen otherwise.
    m_languages = std::make_shared<SettingsLanguageSheet>(
        [this] { return navigationController() ? static_cast<ui::ViewController*>(navigationController()) : this; },
        defaults());
}

settingsrows::Row* SettingsView::row(ui::IndexPath indexPath)
{
    // A writable form of the table source's lookup; an out-of-range path, including any
    // other-application path, gives nullptr.
    if (indexPath.section < 0 || indexPath.section >= int(m_sections.size()))
        return nullptr;
    auto& rows = m_sections[size_t(indexPath.section)].rows;
    return indexPath.row >= 0 && indexPath.row < int(rows.size()) ? &rows[size_t(indexPath.row)] : nullptr;
}

void SettingsView::buildRows()
{
    const settingsrows::Device device{m_deviceClass, m_deviceString, true};
    m_sections = settingsrows::settingsSections(device, defaults());

    settingsrows::RearOptions rear = settingsrows::rearCameraOptions(m_deviceString, device.rearCameraAvailable);
    // When the host supplies rearPhotoFor, the rear options pass through offeredRearOptions with
    // it.
    if (m_host.rearPhotoFor)
        rear = settingsrows::offeredRearOptions(std::move(rear), m_host.rearPhotoFor);
    // The resolution row's options. The 48MP option is appended below only when the list's length
    // equals proRawResolutionIndex, so it lands exactly at the index stored for it; any other
    // length leaves it off.
    m_resolutionOptions = rear.options;
    // The capture screen stores the size its camera starts at before this screen can open: a screen the person
    // only looked at writes no setting, so the model's default fills in only where nothing is stored.
    if (rear.defaultIndex && defaults().integerForKey(keys::resolutionChanged) == 0
        && !defaults().hasKey(keys::resolutionScale))
        defaults().setInteger(*rear.defaultIndex, keys::resolutionScale);
    // "48MP" is stored as its index: it follows the four sizes, or is not offered.
    if (m_isProRawSupported && m_resolutionOptions.size() == size_t(settingsrows::proRawResolutionIndex))
        m_resolutionOptions.push_back(settingsrows::proRawOption);
    // Writes out the default resolution set just above, if one was set.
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
    // The screen's own light bar, at every appearance: the user guide pushed over it turns the bar black.
    bar.setBarStyle(ui::BarStyle::Default);
    bar.titleLabel().setText(title());
    // The Done button is made once and kept across openings.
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
    // Layout can be asked for before loadView has made the table; in that case nothing is laid
    // out.
    if (!m_table)
        return;
    const Rect b = view().bounds();
    // The bar lies over the top of the screen.
    m_table->setFrame({0, ui::NavigationBar::height, b.width(), b.height() - ui::NavigationBar::height});
    // The picker takes the bottom 216 points, its bar sits just above it at the navigation bar's
    // height, and the overlay covers the whole view.
    const double pickerHeight = 216;
    m_picker->setFrame({0, b.height() - pickerHeight, b.width(), pickerHeight});
    m_pickerBar->setFrame(
        {0, b.height() - pickerHeight - ui::NavigationBar::height, b.width(), ui::NavigationBar::height});
    m_pickerDone->setFrame({b.width() - 80, 0, 70, ui::NavigationBar::height});
    m_animatorView->setFrame(b);
}

void SettingsView::synchronize() { synchronizeDefaults("Settings", defaults()); }

void SettingsView::showAlert(const std::string& title, const std::string& message, std::optional<int> tag,
                             const std::string& cancel, std::vector<std::string> others)
{
    // Only tagged alerts get this screen as delegate, so only their answers reach
    // alertViewClickedButtonAtIndex.
    std::weak_ptr<ui::AlertViewDelegate> delegate;
    if (tag)
        delegate = self();
    auto alert = std::make_shared<ui::AlertView>(title, message, delegate, cancel, std::move(others));
    if (tag)
        alert->setTag(*tag);
    alert->show();
}

void SettingsView::refreshSizes() { m_sizes->refresh(); }

void SettingsView::showSizes()
{
    // Refills only the two size rows' cells, and only those the table now holds; a row without a
    // cell gets the figures when its cell is next made.
    for (const char* title : {"Session Size", "Turbo Mode Session Size"})
        if (std::optional<ui::IndexPath> path = indexPathOfRow(title))
            if (ui::TableViewCell* cell = m_table->cellForRowAtIndexPath(*path)) {
                m_controls->fillSettingsCell(*cell, *row(*path));
                cell->setNeedsLayout();   // the detail takes the room its figure needs
            }
}

// Life cycle ----------------------------------------------------------------------------------------------

void SettingsView::viewWillAppear(bool)
{
    configureNavigationBar();
    // The help observer is added on the first appearance and removed in the destructor; it clears
    // m_dismissHelp when the guide closes.
    if (!m_helpObserver) {
        std::weak_ptr<SettingsView> weak = self();
        m_helpObserver = NotificationCenter::defaultCenter().addObserver(
            HelpTextViewController::helpDismissedNotification, nullptr, [weak](const Notification&) {
                if (auto screen = weak.lock())
                    screen->m_dismissHelp = false;
            });
    }
    ui::Application::shared().setStatusBarHidden(true);
    // However the screen last closed, it opens uncovered and taking touches.
    m_animatorView->setHidden(true);
    m_table->setUserInteractionEnabled(true);
    // A picker left open is closed, which also clears the selection it read from.
    if (!m_picker->isHidden())
        doneClicked();
    // Sizes are counted again at each appearance; the table reloads now, and the figures follow
    // when the count ends.
    refreshSizes();
    m_table->reloadData();
    m_isVisible = true;
}

void SettingsView::showStoredSettings()
{
    // Before the view loads there is no table to reload.
    if (isViewLoaded())
        m_table->reloadData();
}

// The reminder's date picker is placed once the view has appeared.
void SettingsView::viewDidAppear(bool) { setupDatePickerForReminder(); }

void SettingsView::viewWillDisappear(bool)
{
    // Leaving with any resolution other than the 48MP index turns off launching in 48MP.
    if (defaults().integerForKey(keys::resolutionScale) != settingsrows::proRawResolutionIndex
        && m_host.setLaunchIn48MP)
        m_host.setLaunchIn48MP(false);
    // The capture screen is told that its session needs refreshing.
    if (m_host.captureSessionNeedsRefresh)
        m_host.captureSessionNeedsRefresh();
    // The overlay covers the screen during the closing transition, and viewDidDisappear hides it.
    m_animatorView->setHidden(false);
    if (m_doneButton)
        m_doneButton->setHidden(true);
}

void SettingsView::viewDidDisappear(bool) { m_animatorView->setHidden(true); }

void SettingsView::dismissAnimated()
{
    m_animatorView->setHidden(false);
    std::weak_ptr<SettingsView> weak = self();
    // Closing waits closingDelay with the overlay shown; if the screen is gone by then, nothing
    // happens.
    dispatch::mainQueue().after(closingDelay, [weak] {
        if (auto screen = weak.lock())
            screen->backButtonClicked();
    });
}

void SettingsView::backButtonClicked()
{
    // The capture screen is shown again before the dismissal starts, and the reminder and touches
    // are reset so the next opening starts uncovered.
    if (m_host.setCaptureScreenVisible)
        m_host.setCaptureScreenVisible(true);
    if (m_reminder)
        m_reminder->hide();
    m_table->setUserInteractionEnabled(true);
    m_back->setEnabled(true);
    m_isVisible = false;
    // Inside a navigation controller, that controller is dismissed; otherwise this screen is.
    if (ui::NavigationController* navigation = navigationController())
        navigation->dismissViewController(true);
    else
        dismissViewController(true);
}

void SettingsView::willResignActive()
{
    // The location question and the guide are the screen's own: leaving for them does not close it.
    if (!m_isVisible || locationPermissionPending() || m_dismissHelp)
        return;
    // Past the guard, becoming inactive closes the screen the way Back does.
    zlog::info("settings will resign active");
    m_isVisible = false;
    if (m_reminder)
        m_reminder->hide();
    m_table->setUserInteractionEnabled(true);
    m_back->setEnabled(true);
    backButtonClicked();
}

// Done on the picker bar; it also closes any open picker when other actions need that.
void SettingsView::doneClicked() { m_valuePicker->close(); }

// Rows ----------------------------------------------------------------------------------------------------

std::optional<ui::IndexPath> SettingsView::indexPathOfRow(const std::string& titleKey) const
{
    for (size_t s = 0; s < m_sections.size(); ++s)
        for (size_t r = 0; r < m_sections[s].rows.size(); ++r)
            if (m_sections[s].rows[r].titleKey == titleKey)
                return ui::IndexPath{int(s), int(r)};
    return std::nullopt;
}

// Row actions ------------------------------------------------------------------------------------------

void SettingsView::rowSelected(ui::IndexPath indexPath)
{
    // The table has one more section than m_sections. With three settings sections plus Support,
    // m_sections holds 4 and the table 5: section 4 is other applications and section 3 is
    // Support.
    const int sections = int(m_sections.size()) + 1;
    if (indexPath.section == sections - 1) {
        if (indexPath.row >= 0 && indexPath.row < int(m_otherApps.size()))
            m_support->goToApp(m_otherApps[size_t(indexPath.row)]);
        return;
    }
    const settingsrows::Row* r = row(indexPath);
    if (!r)
        return;
    if (indexPath.section == sections - 2) {
        if (r->titleKey == "Email Comments")
            m_support->sendSupportMail();
        else if (r->titleKey == "Review Zentrix")
            m_support->reviewApp();
        // A Support tap also closes any open picker.
        doneClicked();
        return;
    }
    // Settings-section rows act by title: the guide, picker rows, the reminder and the language
    // sheet; a tap on any other row does nothing here.
    if (r->titleKey == "Zentrix Quick User Guide")
        openHelp();
    else if (SettingsValuePicker::hasList(r->titleKey))
        m_valuePicker->open(indexPath);
    else if (r->titleKey == "Launch Reminder")
        openReminder();
    else if (r->titleKey == "Choose Language")
        m_languages->openLanguageSheet();
}

void SettingsView::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex)
{
    const int tag = alert.tag();
    // On the Burst alert, button 0, the cancel button, counts as cancel.
    if (tag == burstAlertTag)
        return m_valuePicker->burstAnswered(buttonIndex == 0);
    // Every other tag belongs to the controls.
    m_controls->alertAnswered(tag, buttonIndex);
}

// Reminder and language --------------------------------------------------------------------------------------

void SettingsView::setupDatePickerForReminder() { m_reminder->setupDatePickerForReminder(view(), m_table->frame()); }

void SettingsView::openReminder()
{
    // The date picker is placed against the table's current frame before the panel opens.
    setupDatePickerForReminder();
    m_reminder->openReminder();
}

void SettingsView::cancelReminder() { m_reminder->cancelReminder(); }
void SettingsView::selectReminder() { m_reminder->selectReminder(); }
void SettingsView::changeLanguageTo(const std::string& code) { m_languages->changeLanguageTo(code); }

// Guide ---------------------------------------------------------------------------------------------------

void SettingsView::openHelp()
{
    // The guide is pushed, so without a navigation controller nothing opens.
    if (!navigationController())
        return;
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::Settings, m_host.setCaptureScreenVisible);
    // Set before the push, so leaving the app while the guide shows does not close the screen; the
    // help-dismissed notification clears it.
    m_dismissHelp = true;
    navigationController()->pushViewController(guide, true);
}
