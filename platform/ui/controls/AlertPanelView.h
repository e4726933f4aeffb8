#pragma once
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/views/Label.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace ui {

class AlertPanelView;

// Posted (the alert as its object) once an alert has left the screen: what an alert covered is uncovered, unless
// another is still up.
inline constexpr const char* AlertPanelViewDidDismissNotification = "AlertPanelViewDidDismissNotification";

// What the alert tells its delegate.
class AlertPanelViewDelegate {
public:
    virtual ~AlertPanelViewDelegate() = default;
    virtual void alertPanelViewClickedButtonAtIndex(AlertPanelView&, int /*buttonIndex*/) {}
    virtual void willPresentAlertPanelView(AlertPanelView&) {}
    virtual void didPresentAlertPanelView(AlertPanelView&) {}
    virtual void alertPanelViewWillDismissWithButtonIndex(AlertPanelView&, int /*buttonIndex*/) {}
    virtual void alertPanelViewDidDismissWithButtonIndex(AlertPanelView&, int /*buttonIndex*/) {}
};

enum class AlertButtonLayout { SideBySide, Stacked };

// A modal alert shown in a window of its own over everything else: a title, a message and buttons, the cancel
// button (when given) at index 0 and the others after it in order. A press tells the delegate the button's
// index, then the alert dismisses itself. While shown the alert keeps itself alive. Subclasses may place their
// own views (and move the title label) in `layoutSubviews`, and replace what a press does.
class AlertPanelView : public View {
public:
    static constexpr double width = 270;
    static constexpr double buttonHeight = 44;
    static constexpr double fadeDuration = 0.2;

    AlertPanelView(std::string title, std::string message, std::optional<std::string> cancelButtonTitle = std::nullopt,
                   std::vector<std::string> otherButtonTitles = {});
    ~AlertPanelView() override;

    void setDelegate(std::weak_ptr<AlertPanelViewDelegate> delegate) { m_delegate = std::move(delegate); }
    AlertPanelViewDelegate* delegate() const { return m_delegate.lock().get(); }
    const std::string& title() const { return m_title; }
    void setTitle(std::string title);
    const std::string& message() const { return m_message; }
    void setMessage(std::string message);

    // Appends a button; answers its index.
    int addButtonWithTitle(std::string title);
    int numberOfButtons() const { return int(m_buttons.size()); }
    std::string buttonTitleAtIndex(int index) const;
    int cancelButtonIndex() const { return m_cancelButtonIndex; }
    // Makes the button at `index` the cancel button (bold, and last when stacked); -1 names none.
    void setCancelButtonIndex(int index);
    Button* buttonAtIndex(int index) const;

    // The tallest the alert may grow; its message is cut to fit.
    double maxHeight() const { return m_maxHeight; }
    void setMaxHeight(double height);
    AlertButtonLayout buttonLayout() const { return m_buttonLayout; }
    void setButtonLayout(AlertButtonLayout layout);

    Label& titleLabel() { return *m_titleLabel; }
    Label& messageLabel() { return *m_messageLabel; }

    virtual void show();
    // Takes the alert off the screen as if the button at `index` had been pressed, without telling the delegate
    // of a press; -1 names no button.
    virtual void dismissWithClickedButtonIndex(int index, bool animated);
    bool isVisible() const { return m_visible; }
    Window* alertWindow() const { return m_window.get(); }

    // The alerts on screen, oldest first.
    static std::vector<std::shared_ptr<AlertPanelView>> visibleAlerts();

    void layoutSubviews() override;

protected:
    // A button was pressed: tell the delegate, then dismiss with animation.
    virtual void onButtonPress(Button& button);
    // Height of the subclass's own content between the message and the buttons, and where it was placed.
    virtual double accessoryHeight() const { return 0; }
    Rect accessoryRect() const { return m_accessoryRect; }
    // Text fields an alert asks for sit stacked in the accessory area.
    static double textFieldsHeight(size_t count);
    void layOutTextFields(const std::vector<std::shared_ptr<TextField>>& fields) const;

    // What the delegate hears; the system alert tells its own delegate instead.
    virtual void tellClicked(int index);
    virtual void tellWillPresent();
    virtual void tellDidPresent();
    virtual void tellWillDismiss(int index);
    virtual void tellDidDismiss(int index);

private:
    std::shared_ptr<Button> makeButton(const std::string& title, int index);
    void finishDismissal(int index);

    std::string m_title;
    std::string m_message;
    std::weak_ptr<AlertPanelViewDelegate> m_delegate;
    std::shared_ptr<Label> m_titleLabel;
    std::shared_ptr<Label> m_messageLabel;
    std::vector<std::shared_ptr<Button>> m_buttons;
    std::vector<std::shared_ptr<View>> m_separators;
    int m_cancelButtonIndex = -1;
    double m_maxHeight = 0;   // 0: the screen's height less a margin
    AlertButtonLayout m_buttonLayout = AlertButtonLayout::SideBySide;
    Rect m_accessoryRect;
    std::shared_ptr<Window> m_window;
    Window* m_previousKeyWindow = nullptr;
    bool m_visible = false;
    bool m_dismissing = false;
    bool m_showAfterDismissal = false;
};

}
