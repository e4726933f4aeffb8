/*
 * Builds an alert panel that holds a table of entry fields and keeps it placed for the screen's
 * orientation. The constructor only builds the parts; `finish` then gives the fields to the table
 * as its data source and delegate, adds the table, and registers for orientation and backgrounding
 * notifications. A weak pointer in each observer lets the notification center hold no reference to
 * the alert, and the destructor removes both observers and ends the orientation notifications that
 * `finish` began. Each `create` overload differs only in placeholders, the lock flag and the
 * secure flag passed to the fields.
 */
#include "src/Classes/ValuePrompt/ValuePromptAlert.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"

#include <algorithm>

ValuePromptAlert::ValuePromptAlert(const std::string& title, std::optional<std::string> cancelButtonTitle,
                                   std::optional<std::string> otherButtonTitle, std::string titlePlaceholder,
                                   std::string securePlaceholder, bool forLock, bool shouldSecure)
    : ui::AlertPanelView(title, "\n", std::move(cancelButtonTitle),
                         otherButtonTitle ? std::vector<std::string>{*otherButtonTitle} : std::vector<std::string>{}),
      m_tableView(std::make_shared<ui::TableView>(Rect{}, ui::TableViewStyle::Plain)),
      m_fields(std::make_shared<ValuePromptFields>(std::move(titlePlaceholder), std::move(securePlaceholder), forLock,
                                                   shouldSecure))
{
}

// Needs the alert already in a shared_ptr: the weak pointer captured by the observers and the
// fields handed to the table as a shared data source both depend on it, which is why the
// constructor cannot do this work.
std::shared_ptr<ValuePromptAlert> ValuePromptAlert::finish(std::shared_ptr<ValuePromptAlert> alert,
                                                           std::weak_ptr<ui::AlertPanelViewDelegate> delegate)
{
    alert->setDelegate(std::move(delegate));
    ui::TableView& table = *alert->m_tableView;
    table.setDataSource(alert->m_fields);
    table.setDelegate(alert->m_fields);
    table.setScrollEnabled(false);
    // Rows are 28 high, so the 56-high portrait frame in layoutSubviews shows two rows and the
    // 28-high landscape frame shows one.
    table.layer().setCornerRadius(3);
    table.setEditing(true);
    table.setRowHeight(28);
    table.setBackgroundColor(Color::clear());
    table.setSeparatorColor(Color::clear());
    alert->addSubview(alert->m_tableView);

    std::weak_ptr<ValuePromptAlert> weak = alert;
    auto& device = ui::Device::current();
    alert->m_orientationObserver = NotificationCenter::defaultCenter().addObserver(
        ui::DeviceOrientationDidChangeNotification, nullptr, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->orientationDidChange();
        });
    // Balanced by the end call in the destructor; while it is on, layoutSubviews repositions the
    // panel.
    device.beginGeneratingDeviceOrientationNotifications();
    // While this is false, appGoingToBackground leaves the alert showing.
    alert->m_autoDismiss = false;
    alert->m_backgroundObserver = NotificationCenter::defaultCenter().addObserver(
        ui::ApplicationDidEnterBackgroundNotification, nullptr, [weak](const Notification&) {
            if (auto self = weak.lock())
                self->appGoingToBackground();
        });
    return alert;
}

std::shared_ptr<ValuePromptAlert> ValuePromptAlert::create(const std::string& title,
                                                           std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                                           std::optional<std::string> cancelButtonTitle,
                                                           std::optional<std::string> otherButtonTitle)
{
    // Same as the full overload, with "Title" and "Subtitle" as the placeholders.
    return create(title, std::move(delegate), std::move(cancelButtonTitle), std::move(otherButtonTitle), "Title",
                  "Subtitle");
}

std::shared_ptr<ValuePromptAlert>
ValuePromptAlert::create(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle,
                         const std::string& titleFieldPlaceholder, const std::string& secureFieldPlaceholder)
{
    std::shared_ptr<ValuePromptAlert> alert(new ValuePromptAlert(title, std::move(cancelButtonTitle),
                                                                 std::move(otherButtonTitle), titleFieldPlaceholder,
                                                                 secureFieldPlaceholder, false, false));
    return finish(std::move(alert), std::move(delegate));
}

std::shared_ptr<ValuePromptAlert> ValuePromptAlert::create(const std::string& title,
                                                           std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                                           std::optional<std::string> cancelButtonTitle,
                                                           std::optional<std::string> otherButtonTitle,
                                                           const std::string& titleFieldPlaceholder,
                                                           const std::string& secureFieldPlaceholder, bool shouldSecure)
{
    // Unlike the overload above, passes true for the lock flag and lets the caller choose
    // shouldSecure.
    std::shared_ptr<ValuePromptAlert> alert(new ValuePromptAlert(title, std::move(cancelButtonTitle),
                                                                 std::move(otherButtonTitle), titleFieldPlaceholder,
                                                                 secureFieldPlaceholder, true, shouldSecure));
    return finish(std::move(alert), std::move(delegate));
}

std::shared_ptr<ValuePromptAlert>
ValuePromptAlert::createNumberPrompt(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                     const std::string& titleFieldPlaceholder, bool shouldSecure)
{
    // A prompt with no buttons and an empty secure placeholder, built with the lock flag set.
    std::shared_ptr<ValuePromptAlert> alert(
        new ValuePromptAlert(title, std::nullopt, std::nullopt, titleFieldPlaceholder, "", true, shouldSecure));
    return finish(std::move(alert), std::move(delegate));
}

ValuePromptAlert::~ValuePromptAlert()
{
    NotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
    ui::Device::current().endGeneratingDeviceOrientationNotifications();
    // The delegate is cleared before the table's links, so nothing is told after teardown starts.
    setDelegate({});
    m_autoDismiss = false;
    NotificationCenter::defaultCenter().removeObserver(m_backgroundObserver);
    // The table may outlive the alert, so its links to the fields are cut here.
    m_tableView->setDataSource({});
    m_tableView->setDelegate({});
}

void ValuePromptAlert::layoutSubviews()
{
    ui::AlertPanelView::layoutSubviews();
    Rect title = titleLabel().frame();
    // The title is raised 4 points above where the base layout put it.
    titleLabel().setFrame(title.offsetBy(0, -4));
    if (!ui::Device::current().isGeneratingDeviceOrientationNotifications())
        return;
    bool pad = ui::Device::current().isPad();
    bool portrait = ui::isPortrait(ui::Application::shared().statusBarOrientation());
    Rect screen = ui::Screen::main().bounds();
    // The longest screen side picks the landscape phone centre: 568 gives (280, 84), any other
    // phone size gives (240, 74).
    bool wide568 = std::max(screen.width(), screen.height()) == 568;
    Point centre = portrait ? (pad ? Point{350, 418} : Point{160, 134})
                            : (pad           ? Point{512, 317}
                                   : wide568 ? Point{280, 84}
                                             : Point{240, 74});
    setCenter(centre);
    m_tableView->setFrame(portrait ? Rect{12, 51, 260, 56} : Rect{12, 47, 260, 28});
}

// Only marks the layout as stale; the placement is redone in layoutSubviews.
void ValuePromptAlert::orientationDidChange() { setNeedsLayout(); }

void ValuePromptAlert::onButtonPress(ui::Button& button)
{
    // The fields give up the keyboard before the base class handles the press and may dismiss the
    // panel.
    m_fields->resignFields();
    ui::AlertPanelView::onButtonPress(button);
}

void ValuePromptAlert::appGoingToBackground()
{
    if (!m_autoDismiss)
        return;
    // The delegate is cleared before dismissing, so the dismissal with index -1 (no button)
    // reaches no delegate; it is done without animation.
    setHidden(true);
    setDelegate({});
    m_fields->resignFields();
    dismissWithClickedButtonIndex(-1, false);
}
