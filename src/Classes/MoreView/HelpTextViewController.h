#pragma once
#include "platform/ui/app/ViewController.h"

#include <functional>
#include <memory>
#include <string>

namespace ui {
class Button;
class NavigationBar;
class WebView;
}

// The Quick User Guide: the translated guide page in a web view. Made anew at each opening; pushed by the
// Settings screen, presented by the More screen and by the capture screen. Main thread.
class HelpTextViewController : public ui::ViewController {
public:
    enum class Opener { CaptureScreen, Settings, More };
    static constexpr char helpDismissedNotification[] = "HelpDismissed";

    // `setCaptureScreenVisible` is told when a guide the capture screen opened closes.
    HelpTextViewController(const std::string& nibName, Opener opener,
                           std::function<void(bool)> setCaptureScreenVisible);

    // The guide's nib for this device, through the string table.
    static std::string nibName();
    // The page the guide loads: the guide text in its document, with its style rule.
    static std::string page();
    // The guide in English, the key of its translations.
    static const std::string& englishGuide();

    void loadView() override;
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override;

    // Closes the guide: back off the navigation that it was pushed on, or away from the screen that presented it.
    void dismissMe();
    ui::WebView& helpTextWebView() { return *m_webView; }
    // The guide's own bar, titled "Help", with the close button: shown when the guide is presented.
    ui::NavigationBar& item() { return *m_item; }

private:
    Opener m_opener;
    std::function<void(bool)> m_setCaptureScreenVisible;
    std::shared_ptr<ui::WebView> m_webView;
    std::shared_ptr<ui::NavigationBar> m_item;
    std::shared_ptr<ui::Button> m_closeButton;
    bool m_closing = false;
    bool m_announced = false;
};
