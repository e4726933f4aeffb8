/*
 * Builds the value prompt as an alert panel that is also its own table data source, table delegate
 * and field delegate. Each create overload builds the object through the private constructor and
 * hands it to finish. finish wires up the table, adds it as a subview and registers for
 * orientation and background notifications; the destructor undoes these. The table's one cell
 * creates the fields lazily. layoutSubviews places the alert and the table by device and
 * orientation, and a button press or going to the background with autoDismiss set takes the
 * keyboard from the fields.
 */
#include "src/Classes/ValuePromptAlert.h"

#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Screen.h"

#include <algorithm>

ValuePromptAlert::ValuePromptAlert(const std::string& title, std::optional<std::string> cancelButtonTitle,
                                   std::optional<std::string> otherButtonTitle, std::string titlePlaceholder,
                                   std::string securePlaceholder, bool forLock, bool shouldSecure)
    : ui::AlertPanelView(title, "\n", std::move(cancelButtonTitle),
                         otherButtonTitle ? std::vector<std::string>{*otherButtonTitle} : std::vector<std::string>{}),
      m_tableView(std::make_shared<ui::TableView>(Rect{}, ui::TableViewStyle::Plain)),
      m_titlePlaceholder(std::move(titlePlaceholder)),
      m_securePlaceholder(std::move(securePlaceholder)),
      m_shouldSecure(shouldSecure),
      m_forLock(forLock)
{
}

// Needs the alert already owned by a shared_ptr: the table takes it as data source and delegate
// through pointer casts. Both observers capture only a weak pointer, so a notification that
// arrives after the alert is freed does nothing.
std::shared_ptr<ValuePromptAlert> ValuePromptAlert::finish(std::shared_ptr<ValuePromptAlert> alert,
                                                           std::weak_ptr<ui::AlertPanelViewDelegate> delegate)
{
    alert->setDelegate(std::move(delegate));
    ui::TableView& table = *alert->m_tableView;
    table.setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(alert));
    table.setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(alert));
    table.setScrollEnabled(false);
    table.layer().setCornerRadius(3);
    table.setEditing(true);
    // Matches the 28-point height of the fields and margin strips.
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
    // Balanced by the end call in the destructor. layoutSubviews skips its repositioning whenever
    // the device is not generating these notifications.
    device.beginGeneratingDeviceOrientationNotifications();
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
    return create(title, std::move(delegate), std::move(cancelButtonTitle), std::move(otherButtonTitle), "Title",
                  "Subtitle");
}

std::shared_ptr<ValuePromptAlert>
ValuePromptAlert::create(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                         std::optional<std::string> cancelButtonTitle, std::optional<std::string> otherButtonTitle,
                         const std::string& titleFieldPlaceholder, const std::string& secureFieldPlaceholder)
{
    // Plain new is used because the constructor is private and make_shared could not reach it.
    // forLock and shouldSecure are both false here.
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
    std::shared_ptr<ValuePromptAlert> alert(new ValuePromptAlert(title, std::move(cancelButtonTitle),
                                                                 std::move(otherButtonTitle), titleFieldPlaceholder,
                                                                 secureFieldPlaceholder, true, shouldSecure));
    return finish(std::move(alert), std::move(delegate));
}

std::shared_ptr<ValuePromptAlert>
ValuePromptAlert::createNumberPrompt(const std::string& title, std::weak_ptr<ui::AlertPanelViewDelegate> delegate,
                                     const std::string& titleFieldPlaceholder, bool shouldSecure)
{
    std::shared_ptr<ValuePromptAlert> alert(
        new ValuePromptAlert(title, std::nullopt, std::nullopt, titleFieldPlaceholder, "", true, shouldSecure));
    return finish(std::move(alert), std::move(delegate));
}

// Undoes what finish set up: removes both observers, balances the orientation-notification begin
// call, and clears the alert's delegate and the table's data source and delegate.
ValuePromptAlert::~ValuePromptAlert()
{
    NotificationCenter::defaultCenter().removeObserver(m_orientationObserver);
    ui::Device::current().endGeneratingDeviceOrientationNotifications();
    setDelegate({});
    m_autoDismiss = false;
    NotificationCenter::defaultCenter().removeObserver(m_backgroundObserver);
    m_tableView->setDataSource({});
    m_tableView->setDelegate({});
}

std::shared_ptr<ui::TextField> ValuePromptAlert::makeField(const Rect& frame, const std::string& placeholder)
{
    auto field = std::make_shared<ui::TextField>(frame);
    field->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    field->setClearButtonMode(ui::TextFieldViewMode::WhileEditing);
    field->setPlaceholder(placeholder);
    field->setFont(Font::named("TradeGothicLTCom-BdCn20", 15));
    // shared_from_this requires the alert to be owned by a shared_ptr, which every create overload
    // ensures before any field exists.
    field->setDelegate(std::dynamic_pointer_cast<ui::TextFieldDelegate>(shared_from_this()));
    field->setBackgroundColor(Color::white(1));
    field->setSecureTextEntry(m_shouldSecure);
    return field;
}

// On every access: white placeholders over a black prompt, and no autocorrection.
void ValuePromptAlert::touchField(ui::TextField& field)
{
    // Comparing the optional to black is false while no colour is set.
    if (m_bgColor == Color::black())
        field.setPlaceholderColor(Color::white(1));
    field.setAutocorrectionType(ui::AutocorrectionType::No);
}

ui::TextField& ValuePromptAlert::plainTextField()
{
    if (!m_plainTextField)
        m_plainTextField = makeField({6, 0, 118, 28}, m_titlePlaceholder);
    touchField(*m_plainTextField);
    return *m_plainTextField;
}

ui::TextField& ValuePromptAlert::secretTextField()
{
    if (!m_secretTextField)
        m_secretTextField = makeField({142, 0, 118, 28}, m_securePlaceholder);
    touchField(*m_secretTextField);
    return *m_secretTextField;
}

std::shared_ptr<ui::TableViewCell> ValuePromptAlert::tableViewCellForRowAtIndexPath(ui::TableView& table, ui::IndexPath)
{
    auto cell = table.dequeueReusableCell(cellIdentifier);
    if (!cell)
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, cellIdentifier);
    cell->setBackgroundColor(Color::clear());
    ui::View& content = cell->contentView();
    if (!content.subviews().empty())
        return cell;
    // Lock-screen prompts always get white strips; other prompts use bgColor, or clear when it is
    // unset.
    Color strip = m_forLock ? Color::white(1) : m_bgColor.value_or(Color::clear());
    for (Rect frame : {Rect{0, 0, 6, 28}, Rect{136, 0, 6, 28}}) {
        auto margin = std::make_shared<ui::View>(frame);
        margin->setBackgroundColor(strip);
        content.addSubview(margin);
    }
    plainTextField();
    content.addSubview(m_plainTextField);
    // Only the secure case with an empty placeholder, as in number mode, leaves the second field
    // out.
    if (!m_shouldSecure || !m_securePlaceholder.empty()) {
        secretTextField();
        content.addSubview(m_secretTextField);
    }
    return cell;
}

bool ValuePromptAlert::textFieldShouldChangeCharactersInRange(ui::TextField& field, ui::TextRange range,
                                                              const std::string& replacement)
{
    if (m_shouldSecure)
        return true;
    // Example: 34 units of text plus a 1-unit insertion over an empty range gives 35, which is
    // allowed; a 36th unit is refused.
    return ui::utf16Length(field.text()) + ui::utf16Length(replacement) - range.length <= maximumLength;
}

void ValuePromptAlert::layoutSubviews()
{
    // Runs the base layout first, then moves the title up 4 points from where the base layout put
    // it.
    ui::AlertPanelView::layoutSubviews();
    Rect title = titleLabel().frame();
    titleLabel().setFrame(title.offsetBy(0, -4));
    if (!ui::Device::current().isGeneratingDeviceOrientationNotifications())
        return;
    bool pad = ui::Device::current().isPad();
    bool portrait = ui::isPortrait(ui::Application::shared().statusBarOrientation());
    Rect screen = ui::Screen::main().bounds();
    // True only when the screen's longer side is exactly 568 points. It is used only for landscape
    // on a non-pad device.
    bool wide568 = std::max(screen.width(), screen.height()) == 568;
    // Example: a non-pad device in landscape with bounds 568 by 320 centres at (280, 84). Other
    // non-pad landscape screens use (240, 74), and a pad in portrait uses (350, 418).
    Point centre = portrait ? (pad ? Point{350, 418} : Point{160, 134})
                            : (pad           ? Point{512, 317}
                                   : wide568 ? Point{280, 84}
                                             : Point{240, 74});
    setCenter(centre);
    // Portrait gives 56 points of height, twice the row height, while landscape gives exactly one
    // row. The 260-point width matches where the row's content ends.
    m_tableView->setFrame(portrait ? Rect{12, 51, 260, 56} : Rect{12, 47, 260, 28});
}

// Only marks the view dirty; the repositioning happens in layoutSubviews.
void ValuePromptAlert::orientationDidChange() { setNeedsLayout(); }

void ValuePromptAlert::resignFields()
{
    if (m_plainTextField)
        m_plainTextField->resignFirstResponder();
    if (m_secretTextField)
        m_secretTextField->resignFirstResponder();
}

void ValuePromptAlert::onButtonPress(ui::Button& button)
{
    // The fields give up the keyboard before the base class handles the press.
    resignFields();
    ui::AlertPanelView::onButtonPress(button);
}

void ValuePromptAlert::appGoingToBackground()
{
    if (!m_autoDismiss)
        return;
    // The alert is hidden and its delegate cleared first, so the non-animated dismissal with index
    // -1 is not reported to any delegate.
    setHidden(true);
    setDelegate({});
    resignFields();
    dismissWithClickedButtonIndex(-1, false);
}
