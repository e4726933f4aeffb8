#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlistValue.h"
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/views/TableView.h"
#include "src/Classes/SettingsView/SettingsControls.h"
#include "src/Classes/SettingsView/SettingsReminder.h"
#include "src/Classes/SettingsView/SettingsRows.h"
#include "src/Classes/SettingsView/SettingsScreen.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class SettingsLanguageSheet;
class SettingsReminder;
class SettingsSizes;
class SettingsSupport;
class SettingsTableSource;
class SettingsValuePicker;
class UserDefaults;

namespace ui {
class Button;
class DatePicker;
}

// The Settings screen (SettingsView): a table of every capture, general and storage setting, the two sizes,
// the support rows and the maker's other applications, with the value picker, the reminder panel and the
// language sheet. Made once per process; the rows are built when its view loads, each cell reads its setting
// when it is drawn and each control writes its setting at once. The screen is the facade of its parts
// (SettingsView/): the table (SettingsTableSource), the controls and their questions (SettingsControls), the
// value picker (SettingsValuePicker), the Support rows (SettingsSupport), the launch reminder
// (SettingsReminder) and the language sheet (SettingsLanguageSheet) each reach it through their Host; the two sizes
// are counted away from the main thread (SettingsSizes) and shown when they come; what a tapped row opens is decided
// here, and the screen's alerts are answered here by tag. Main thread.
class SettingsView : public ui::ViewController, public SettingsScreen, public ui::AlertViewDelegate {
public:
    // What the screen needs of the device, the capture screen and the shell; the application hands it in.
    struct Host {
        std::function<std::string()> machine;
        std::function<bool()> frontCameraAvailable;
        // The photo (width, height) the back camera takes when asked for a width; without it every resolution of
        // the model is offered.
        std::function<std::pair<int32_t, int32_t>(int32_t width)> rearPhotoFor;
        std::function<void(bool)> setCaptureScreenVisible;
        std::function<void(bool)> setLaunchIn48MP;
        // The capture session is rebuilt from the settings when the capture screen next appears.
        std::function<void()> captureSessionNeedsRefresh;
        // Location permission is asked for and the capture screen starts tagging.
        std::function<void()> startLocationUpdates;
        std::function<bool(const std::string& hostName)> isReachable;
        // The maker's other applications: dictionaries with at least "appname" and "appleid".
        std::function<plist::Array()> otherApps;
        std::function<std::optional<std::string>(const std::string& appleID)> otherAppIcon;
        std::function<void()> registerForNotifications;
    };

    static constexpr double closingDelay = 0.2;
    static constexpr double reminderPreset = SettingsReminder::reminderPreset;
    static constexpr int burstAlertTag = 147852;
    // The controls' own (SettingsControls).
    static constexpr double locationPermissionDelay = SettingsControls::locationPermissionDelay;
    static constexpr double titleMinimumScale = SettingsControls::titleMinimumScale;
    static constexpr int createFoldersTag = SettingsControls::createFoldersTag;
    static constexpr int dimScreenTag = SettingsControls::dimScreenTag;
    static constexpr int dimScreenAlertTag = SettingsControls::dimScreenAlertTag;
    static constexpr int gpsAlertTag = SettingsControls::gpsAlertTag;

    static std::shared_ptr<SettingsView> create(const std::string& nibName, Host host);
    SettingsView(const std::string& nibName, Host host);
    ~SettingsView() override;

    // SettingsScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void setIsProRawSupported(bool supported) override { m_isProRawSupported = supported; }
    void showStoredSettings() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void viewWillLayoutSubviews() override;
    bool shouldAutorotate() const override { return false; }
    uint32_t supportedInterfaceOrientations() const override;

    // The Done button: closes after a moment.
    void dismissAnimated();
    // Closes the screen; `back` is enabled again.
    void backButtonClicked();
    // Closes the screen while it is up, unless the location question or the guide is what covers it. Nothing
    // sends it: the screen stays open while the application is inactive.
    void willResignActive();
    // Closes the value picker.
    void doneClicked();

    // The rows as built, by section; the last section lists the other applications.
    const std::vector<settingsrows::Section>& sections() const { return m_sections; }
    const plist::Array& otherApps() const { return m_otherApps; }
    const std::vector<std::string>& resolutionOptions() const { return m_resolutionOptions; }
    const std::optional<std::string>& deviceString() const { return m_deviceString; }
    ui::TableView& tableView() { return *m_table; }
    // The parts, once the view is loaded.
    SettingsTableSource& tableSource() { return *m_tableSource; }
    SettingsSupport& support() { return *m_support; }
    ui::PickerView& picker() { return *m_picker; }
    ui::View& reminderPanel() { return m_reminder->reminderPanel(); }
    ui::DatePicker& reminderDatePicker() { return m_reminder->reminderDatePicker(); }
    bool isVisible() const { return m_isVisible; }
    // The two sizes, counted away from the main thread at each appearance.
    const SettingsSizes& sizes() const { return *m_sizes; }
    bool locationPermissionPending() const { return m_controls && m_controls->locationPermissionPending(); }
    bool helpShown() const { return m_dismissHelp; }
    // The bar item `back`, which closes the screen: disabled while the reminder panel is open. The screen's
    // navigation bar shows Done in its place, so it is on no bar.
    ui::Button& backItem() { return *m_back; }
    // The index path of a row by its untranslated title, or none when the device has no such row.
    std::optional<ui::IndexPath> indexPathOfRow(const std::string& titleKey) const;
    // The accessibility identifier of a row's cell and of its control.
    static std::string rowIdentifier(const std::string& titleKey);
    static std::string controlIdentifier(const std::string& titleKey);

    // The screen's alerts, told apart by tag.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    // The reminder panel's buttons.
    void cancelReminder();
    void selectReminder();
    // Stores the interface language of the next start.
    void changeLanguageTo(const std::string& code);

private:
    UserDefaults& defaults() const;
    std::shared_ptr<SettingsView> self();
    settingsrows::Row* row(ui::IndexPath indexPath);

    // Building
    void makeParts();
    void configureNavigationBar();
    void buildRows();
    void refreshSizes();
    void showSizes();
    void layoutViews();
    void synchronize();

    // Row actions
    void rowSelected(ui::IndexPath indexPath);
    void setupDatePickerForReminder();
    void openReminder();
    void openHelp();
    void showAlert(const std::string& title, const std::string& message, std::optional<int> tag,
                   const std::string& cancel, std::vector<std::string> others = {});

    Host m_host;
    std::vector<settingsrows::Section> m_sections;   // the settings sections and Support
    plist::Array m_otherApps;
    std::vector<std::string> m_resolutionOptions;
    std::optional<std::string> m_deviceString;
    std::string m_machine;   // the device's machine identifier, "iPhone15,2"
    int m_deviceClass = 0;
    bool m_isProRawSupported = false;
    bool m_isVisible = false;
    bool m_dismissHelp = false;

    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::PickerView> m_picker;
    std::shared_ptr<ui::View> m_pickerBar;
    std::shared_ptr<ui::Button> m_pickerDone;
    std::shared_ptr<ui::View> m_animatorView;
    std::shared_ptr<ui::Button> m_doneButton;
    std::shared_ptr<ui::Button> m_back;
    std::optional<NotificationCenter::Token> m_helpObserver;
    std::shared_ptr<SettingsControls> m_controls;
    std::shared_ptr<SettingsTableSource> m_tableSource;
    std::shared_ptr<SettingsValuePicker> m_valuePicker;
    std::shared_ptr<SettingsSupport> m_support;
    std::shared_ptr<SettingsReminder> m_reminder;
    std::shared_ptr<SettingsLanguageSheet> m_languages;
    std::shared_ptr<SettingsSizes> m_sizes;
};
