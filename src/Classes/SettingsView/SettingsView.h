#pragma once
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlistValue.h"
#include "platform/services/MailComposer.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "src/Classes/SettingsScreen.h"
#include "src/Classes/SettingsView/SettingsConflicts.h"
#include "src/Classes/SettingsView/SettingsRows.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class UserDefaults;

namespace ui {
class Label;
class Button;
class DatePicker;
class SegmentedControl;
class Switch;
}

// The Settings screen (SettingsView): a table of every capture, general and storage setting, the two sizes,
// the support rows and the maker's other applications, with the value picker, the reminder panel and the
// language sheet. Made once per process; the rows are built when its view loads, each cell reads its setting
// when it is drawn and each control writes its setting at once. Main thread.
class SettingsView : public ui::ViewController,
                     public SettingsScreen,
                     public ui::TableViewDataSource,
                     public ui::TableViewDelegate,
                     public ui::AlertViewDelegate,
                     public ui::PickerViewDataSource,
                     public ui::PickerViewDelegate,
                     public StoreProductSheetDelegate,
                     public MailComposerDelegate {
public:
    // What the screen needs of the capture screen and the shell.
    struct Host {
        std::function<std::string()> machine;
        std::function<bool()> frontCameraAvailable;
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
    // The host that reaches the running application's capture screen.
    static Host applicationHost();

    static constexpr double closingDelay = 0.2;
    static constexpr double locationPermissionDelay = 1.0;
    static constexpr double reminderPreset = 3600;
    // The smallest a row title shrinks to, as a share of its font size.
    static constexpr double titleMinimumScale = 0.7;
    static constexpr int createFoldersTag = 12397;
    static constexpr int dimScreenTag = 12497;
    static constexpr int burstAlertTag = 147852;
    static constexpr int dimScreenAlertTag = 147851;
    static constexpr int gpsAlertTag = 2222;

    static std::shared_ptr<SettingsView> create(const std::string& nibName, Host host);
    SettingsView(const std::string& nibName, Host host);
    ~SettingsView() override;

    // SettingsScreen
    std::shared_ptr<ui::ViewController> viewController() override { return shared_from_this(); }
    void setIsProRawSupported(bool supported) override { m_isProRawSupported = supported; }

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
    void backButtonClicked();
    // Closes the value picker.
    void doneClicked();

    // The rows as built, by section; the last section lists the other applications.
    const std::vector<settingsrows::Section>& sections() const { return m_sections; }
    const plist::Array& otherApps() const { return m_otherApps; }
    const std::vector<std::string>& resolutionOptions() const { return m_resolutionOptions; }
    const std::optional<std::string>& deviceString() const { return m_deviceString; }
    ui::TableView& tableView() { return *m_table; }
    ui::PickerView& picker() { return *m_picker; }
    ui::View& reminderPanel() { return *m_reminderPanel; }
    ui::DatePicker& reminderDatePicker() { return *m_reminderDate; }
    bool isVisible() const { return m_isVisible; }
    bool locationPermissionPending() const { return m_locPermission; }
    bool helpShown() const { return m_dismissHelp; }
    // The index path of a row by its untranslated title, or none when the device has no such row.
    std::optional<ui::IndexPath> indexPathOfRow(const std::string& titleKey) const;
    // The accessibility identifier of a row's cell and of its control.
    static std::string rowIdentifier(const std::string& titleKey);
    static std::string controlIdentifier(const std::string& titleKey);

    // Table
    int numberOfSectionsInTableView(ui::TableView&) override;
    int tableViewNumberOfRowsInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    std::optional<double> tableViewHeightForHeaderInSection(ui::TableView&, int section) override;
    std::shared_ptr<ui::View> tableViewViewForHeaderInSection(ui::TableView&, int section) override;
    std::optional<ui::IndexPath> tableViewWillSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;
    // Masks the cell to a rectangle of the table's width and the cell's height whose given corners
    // (ui::RectCorner) are rounded by 10 points; no corner masks it to the plain rectangle.
    void setRoundedCorners(unsigned corners, ui::TableViewCell& cell);
    // The corners a row rounds: the first row's top, the last row's bottom, all four for a row alone.
    static unsigned roundedCornersOfRow(int row, int rowCount);
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override;

    // Alerts, picker, store sheet, mail
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    int pickerViewNumberOfRows(ui::PickerView&) override;
    std::string pickerViewTitleForRow(ui::PickerView&, int row) override;
    void pickerViewDidSelectRow(ui::PickerView&, int row) override;
    void productViewControllerDidFinish(StoreProductSheet&) override;
    void mailComposeControllerDidFinish(MailComposer&, MailComposeResult, const std::optional<Error>&) override;

    // The reminder panel's buttons.
    void cancelReminder();
    void selectReminder();
    // Stores the interface language of the next start.
    void changeLanguageTo(const std::string& code);

private:
    struct ControlRow;
    static const ControlRow* controlRow(const std::string& titleKey);
    UserDefaults& defaults() const;
    std::shared_ptr<SettingsView> self();
    bool isSettingsSection(int section) const { return section < int(m_sections.size()) - 1; }
    const settingsrows::Row* row(ui::IndexPath indexPath) const;
    std::optional<std::string> selectedRowTitle() const;

    // Building
    void configureNavigationBar();
    void buildRows();
    void fillSettingsCell(ui::TableViewCell& cell, const settingsrows::Row& row);
    void addSwitch(ui::TableViewCell& cell, const std::string& titleKey, bool on);
    std::shared_ptr<ui::SegmentedControl> addSegments(ui::TableViewCell& cell, const std::string& titleKey,
                                                      const std::vector<std::string>& titles, int64_t selected);
    Rect segmentFrame(const std::string& titleKey, size_t segments) const;
    // `frame` moved clear of the row's title.
    Rect clearOfTitle(Rect frame, const ui::Label& title) const;
    void refreshSizes();
    void layoutViews();

    // Changes (one per control)
    void controlChanged(const std::string& titleKey, ui::Control& control);
    void plainChange(const ControlRow& row, ui::Control& control);
    void resolutionChanged(int index);
    void turboModeChanged(bool on);
    void modeChanged(settingsconflicts::Change change, const char* key, const char* event, bool on);
    void updateRawModeTo(bool on);
    void defaultCameraChanged(int index);
    void createFoldersChanged(bool on);
    void gpsChanged(bool on);
    void dimScreenChanged(bool on);
    void askQuestions(const std::vector<settingsconflicts::Question>& questions);
    void answerQuestion(int tag, bool accepted);
    void resolutionCheck();
    void storeResolution(int index);
    void turnControlBack(int tag);
    void synchronize();
    void reloadTable();

    // Row actions
    void openPicker(ui::IndexPath indexPath);
    void setupDatePickerForReminder();
    void openReminder();
    void openLanguageSheet();
    void openHelp();
    void sendSupportMail();
    void displayComposerSheet();
    void launchMailAppOnDevice();
    void reviewApp();
    void goToApp(ui::IndexPath indexPath);
    void shootingModeChosen(int index);
    void showAlert(const std::string& title, const std::string& message, std::optional<int> tag,
                   const std::string& cancel, std::vector<std::string> others = {});

    Host m_host;
    std::vector<settingsrows::Section> m_sections;   // the settings sections and Support
    plist::Array m_otherApps;
    std::vector<std::string> m_resolutionOptions;
    std::optional<std::string> m_deviceString;
    int m_deviceClass = 0;
    uint64_t m_sessionSize = 0;
    uint64_t m_turboModeSize = 0;
    bool m_isProRawSupported = false;
    bool m_isVisible = false;
    bool m_locPermission = false;
    bool m_dismissHelp = false;

    std::shared_ptr<ui::TableView> m_table;
    std::shared_ptr<ui::PickerView> m_picker;
    std::shared_ptr<ui::View> m_pickerBar;
    std::shared_ptr<ui::Button> m_pickerDone;
    std::shared_ptr<ui::View> m_animatorView;
    std::shared_ptr<ui::Button> m_doneButton;
    std::shared_ptr<ui::View> m_reminderPanel;
    std::shared_ptr<ui::DatePicker> m_reminderDate;
    std::optional<NotificationCenter::Token> m_helpObserver;
    std::shared_ptr<StoreProductSheet> m_productSheet;
    std::weak_ptr<ui::ViewController> m_mailSheet;

    // The controls of the rows the answers to the questions turn back; rebound whenever their row is drawn.
    std::shared_ptr<ui::Switch> m_livePhotosSwitch, m_rawPhotosSwitch, m_portraitDepthSwitch, m_turboSwitch,
        m_timeStamSwitch;
    std::shared_ptr<ui::SegmentedControl> m_resolutionSegment, m_defaultCameraSegment, m_previewAspectSegment;

    // The questions of one Turbo change, answered together; the resolution that stands until RAW is accepted
    // for 48 MP.
    std::vector<int> m_turboQuestions;
    std::optional<int64_t> m_resolutionBefore48MP;
};
