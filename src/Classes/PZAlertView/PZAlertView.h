#pragma once
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/PZAlertView/PZQueuedAlert.h"

class PZAlertView;

class PZAlertViewDelegate {
public:
    virtual ~PZAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(PZAlertView&, int /*buttonIndex*/) {}
};

// A custom alert drawn from pictures and labels: title, message (cut to what the screen leaves) and buttons,
// side by side for up to two actions, stacked for more, one of them drawn as the active one.
class PZAlertView : public PZQueuedAlert {
public:
    static std::shared_ptr<PZAlertView> create(const std::string& title, const std::string& message,
                                               std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                                               std::vector<PZAlertAction> buttonActions,
                                               std::optional<PZAlertAction> cancelAction, int32_t activeButtonIndex);
    static std::shared_ptr<PZAlertView> create(const std::string& title, const std::string& message,
                                               std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                                               std::optional<std::string> cancelButtonTitle,
                                               const std::vector<std::string>& otherButtonTitles);
    // Made and shown at once; its creator lets it go at the end of the run loop's pass.
    static void showWithTitle(const std::string& title, const std::string& message,
                              std::weak_ptr<PZAlertViewDelegate> delegate, int tag,
                              std::optional<std::string> cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles);

    int32_t activeButton() const { return m_activeButton; }
    ui::Label* messageLabel() override { return m_messageLabel.get(); }
    ui::Label* titleLabel() { return m_titleLabel.get(); }
    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return m_buttons; }
    Rect titleRect() const { return m_titleRect; }
    Rect messageRect() const { return m_messageRect; }
    Rect buttonsRect() const { return m_buttonsRect; }
    Size buttonSize() const { return m_buttonSize; }

    // Waits 0.1 s, then ends the press (the animated flag is not used).
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated) override;

protected:
    void buildControls() override;
    void tellDelegate(int buttonIndex) override;

private:
    PZAlertView(const std::string& title, const std::string& message, int tag, std::vector<PZAlertAction> otherActions,
                std::optional<PZAlertAction> cancelAction, int32_t activeButtonIndex);
    void computeLayout();
    std::shared_ptr<ui::Button> alertButtonWithTitle(const std::string& title, bool active, int index);

    std::weak_ptr<PZAlertViewDelegate> m_delegate;
    int32_t m_activeButton = -1;
    Rect m_titleRect, m_messageRect, m_buttonsRect;
    Size m_totalSize, m_buttonSize;
    std::shared_ptr<ui::ImageView> m_background;
    std::shared_ptr<ui::Label> m_titleLabel;
    std::shared_ptr<ui::Label> m_messageLabel;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
};
