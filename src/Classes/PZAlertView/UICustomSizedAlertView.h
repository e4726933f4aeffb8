#pragma once
#include "platform/foundation/Bundle.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ImageView.h"
#include "src/Classes/PZAlertView/PZQueuedAlert.h"

class UICustomSizedAlertView;

class UICustomSizedAlertViewDelegate {
public:
    virtual ~UICustomSizedAlertViewDelegate() = default;
    virtual void alertViewClickedButtonAtIndex(UICustomSizedAlertView&, int /*buttonIndex*/) {}
};

// A custom alert made only of pictures: the background picture named by its title (shown at half its height in
// points) and picture buttons named by their titles, stacked upwards from the bottom edge. The pictures are
// read from the bundle when the alert is made.
class UICustomSizedAlertView : public PZQueuedAlert {
public:
    static constexpr double width = 288;

    static std::shared_ptr<UICustomSizedAlertView>
    create(const std::string& title, const std::string& message, std::weak_ptr<UICustomSizedAlertViewDelegate> delegate,
           int tag, std::vector<PZAlertAction> buttonActions, std::optional<PZAlertAction> cancelAction,
           int32_t activeButtonIndex, const Bundle& bundle = Bundle::main());
    static std::shared_ptr<UICustomSizedAlertView> create(const std::string& title, const std::string& message,
                                                          std::weak_ptr<UICustomSizedAlertViewDelegate> delegate,
                                                          int tag, std::optional<std::string> cancelButtonTitle,
                                                          const std::vector<std::string>& otherButtonTitles,
                                                          const Bundle& bundle = Bundle::main());
    static void showWithTitle(const std::string& title, const std::string& message,
                              std::weak_ptr<UICustomSizedAlertViewDelegate> delegate, int tag,
                              std::optional<std::string> cancelButtonTitle,
                              const std::vector<std::string>& otherButtonTitles);

    const std::vector<std::shared_ptr<ui::Button>>& buttons() const { return m_buttons; }
    // Ends the press at once.
    void dismissWithClickedButtonIndex(int buttonIndex, bool animated) override;

protected:
    void buildControls() override;
    void tellDelegate(int buttonIndex) override;

private:
    UICustomSizedAlertView(const std::string& title, const std::string& message, int tag,
                           std::vector<PZAlertAction> otherActions, std::optional<PZAlertAction> cancelAction,
                           const Bundle& bundle);

    std::weak_ptr<UICustomSizedAlertViewDelegate> m_delegate;
    Image m_picture;
    std::vector<Image> m_buttonPictures;   // by action
    std::shared_ptr<ui::ImageView> m_background;
    std::vector<std::shared_ptr<ui::Button>> m_buttons;
};
