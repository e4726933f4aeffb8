#pragma once
#include "platform/ui/app/ViewController.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/ActivityIndicatorView.h"
#include "platform/ui/views/Label.h"

#include <memory>

// The progress popup: a small panel with an activity indicator, a title, a message and a Cancel button (hidden
// until asked for), laid over a screen while a long operation runs. Its view is the interface "ScreenPopup".
class ScreenPopup : public ui::ViewController {
public:
    static constexpr const char* interfaceName = "ScreenPopup";
    ScreenPopup();

    // The interface's four outlets (the view is loaded on first use).
    ui::ActivityIndicatorView& indicator();
    ui::Label& lblTitle();
    ui::Label& lblMessage();
    ui::Button& btnCancel();

    // Hides (YES) or shows (NO) the Cancel button; the choice holds until changed again.
    void HideButton(bool hide);
    // The Cancel button's action: the review screen's export, through the application delegate.
    void Click_Cancel();

    void loadView() override;
    void viewDidLoad() override;

private:
    std::shared_ptr<ui::ActivityIndicatorView> m_indicator;
    std::shared_ptr<ui::Label> m_title;
    std::shared_ptr<ui::Label> m_message;
    std::shared_ptr<ui::Button> m_cancel;
};
