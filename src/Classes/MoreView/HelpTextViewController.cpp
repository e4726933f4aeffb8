/*
 * Shows the quick user guide as an HTML page in a web view, either pushed onto a navigation or
 * presented as a sheet. loadView builds the root view, the controller's own bar and a close
 * button. viewDidLoad fills them in, and whether a navigation controller holds this one decides
 * which Back button shows. dismissMe and viewDidDisappear share the m_closing and m_announced
 * flags, so the capture screen is made visible at most once and helpDismissedNotification is
 * posted at most once per controller. The guide's text is built once for the process.
 */
#include "src/Classes/MoreView/HelpTextViewController.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/views/WebView.h"

#include <utility>
#include <vector>

// The opener decides whether closing hands visibility back to the capture screen.
HelpTextViewController::HelpTextViewController(const std::string& nibName, Opener opener,
                                               std::function<void(bool)> setCaptureScreenVisible)
    : ui::ViewController(nibName), m_opener(opener), m_setCaptureScreenVisible(std::move(setCaptureScreenVisible))
{
}

uint32_t HelpTextViewController::supportedInterfaceOrientations() const
{
    // Portrait only, whichever way the device is held.
    return ui::InterfaceOrientationMask::Portrait;
}

std::string HelpTextViewController::nibName()
{
    // The nib name itself goes through localized, after the iPad or phone variant is picked.
    return localized(ui::Device::current().isPad() ? "HelpTextViewController-iPad" : "HelpTextViewController");
}

std::string HelpTextViewController::page()
{
    // The whole built guide goes to localized as a single string, while the title is localized on
    // its own.
    return "<html><head><title>" + localized("Quick User Guide")
        + "</title><style type=\"text/css\">body {font-family: \"HelveticaNeue\"; font-size: 17;}</style></head><body>"
        + localized(englishGuide()) + "</body></html>";
}

void HelpTextViewController::loadView()
{
    // The root takes the main screen's size; its subviews get their frames in viewDidLoad.
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    root->setBackgroundColor(Color::white(1));
    m_webView = std::make_shared<ui::WebView>();
    m_webView->setAccessibilityIdentifier("help-text");
    root->addSubview(m_webView);
    m_item = std::make_shared<ui::NavigationBar>();
    m_item->setAccessibilityIdentifier("help-bar");
    root->addSubview(m_item);
    // Presented without a navigation, the guide closes through its own button.
    m_closeButton = ui::Button::create(ui::ButtonType::System);
    m_closeButton->setAccessibilityIdentifier("help-close");
    root->addSubview(m_closeButton);
    setView(root);
}

void HelpTextViewController::viewDidLoad()
{
    m_item->titleLabel().setText(localized("Help"));
    setTitle(localized("Quick User Guide"));
    m_webView->loadHTMLString(page());
    // The close action holds a weak reference and casts it back, so the button does not keep the
    // controller alive.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    auto close = [weak](ui::Control&) {
        if (auto guide = std::static_pointer_cast<HelpTextViewController>(weak.lock()))
            guide->dismissMe();
    };
    m_closeButton->setTitle(localized("Back"), ui::ControlState::Normal);
    m_closeButton->addAction(ui::ControlEvent::TouchUpInside, close);

    const Rect b = view().bounds();
    // Pushed, the navigation's back button is used and the controller's own bar and Back button
    // are hidden. Presented, those two are shown instead.
    const bool pushed = navigationController() != nullptr;
    if (pushed) {
        ui::NavigationBar& bar = navigationController()->navigationBar();
        bar.setBarStyle(ui::BarStyle::Black);
        // The guide's only way back, white on its black bar.
        bar.backButton().setTitle(localized("Back"), ui::ControlState::Normal);
        bar.backButton().setTitleColor(Color::white(1), ui::ControlState::Normal);
        bar.backButton().setAccessibilityIdentifier("help-back");
    }
    m_item->setHidden(pushed);
    m_item->setBarStyle(ui::BarStyle::Black);
    // Presented as a sheet, the guide is narrower and lower than the screen it was made for.
    m_item->setFrame({0, 0, b.width(), ui::NavigationBar::height});
    m_item->setAutoresizingMask(ui::Autoresizing::FlexibleWidth);
    m_closeButton->setHidden(pushed);
    m_closeButton->setFrame({8, 0, 80, ui::NavigationBar::height});
    const double top = ui::NavigationBar::height;
    // The web view starts below the bar's height whether or not that bar is hidden.
    m_webView->setFrame({0, top, b.width(), b.height() - top});
    m_webView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
}

void HelpTextViewController::dismissMe()
{
    // A second close, such as a tap during the dismiss animation, returns here before anything
    // repeats.
    if (m_closing)
        return;
    m_closing = true;
    // Only the capture screen's own guide gives it back its visibility: over Settings or More it stays covered.
    if (m_opener == Opener::CaptureScreen && m_setCaptureScreenVisible)
        m_setCaptureScreenVisible(true);
    ui::NavigationController* navigation = navigationController();
    // Pops only when this controller is on top of a navigation with something below it. Otherwise,
    // including when it is the navigation's root, it dismisses as a presented controller.
    if (navigation && navigation->viewControllers().size() > 1 && navigation->topViewController() == this)
        navigation->popViewController(true);
    else
        dismissViewController(true);
}

void HelpTextViewController::viewDidDisappear(bool)
{
    // Closed by its Back button or by the navigation's: either way once.
    if (m_announced)
        return;
    ui::NavigationController* navigation = navigationController();
    // Still on top of its navigation, or still presented, means it only went under something else,
    // unless dismissMe has begun a close.
    const bool stillShown = (navigation && navigation->topViewController() == this) || presentingViewController();
    if (stillShown && !m_closing)
        return;
    // Set before posting, so the notification goes out at most once.
    m_announced = true;
    NotificationCenter::defaultCenter().post(helpDismissedNotification, nullptr);
}

const std::string& HelpTextViewController::englishGuide()
{
    // Built on the first call and kept for the process. Each section pairs a heading with HTML
    // text that already escapes its entities.
    static const std::string guide = [] {
        const std::vector<std::pair<const char*, const char*>> sections = {
            {"REQUEST FEATURES AND ASSISTANCE",
             "Write to us from Settings, Email Comments, with the subject line \"ZENTRIX HELP\". We answer every "
             "mail."},
            {"REVIEWS MAKE US SMILE", "If Zentrix helps you, a review in the store helps us keep improving it."},
            {"RANDOM FILTERS",
             "In the review screen a tap on the filter button gives your photos and videos a random look."},
            {"REAR AND FRONT CAMERA RESOLUTION",
             "Smaller photos are taken faster and take less room; 48MP needs RAW Photos."},
            {"DEFAULT CAMERA", "The camera Zentrix starts with."},
            {"MANUAL CONTROLS", "Shows the focus, exposure and white balance boxes on the capture screen."},
            {"AUTO FOCUS", "The camera keeps focusing while you shoot."},
            {"AUTO SAVE MODE", "Every photo also goes to your photo library as it is taken."},
            {"AUTO-ON", "Capture at Launch starts shooting as soon as Zentrix opens."},
            {"SAVE GPS LOCATION", "Stores where each photo was taken; shooting is slightly slower."},
            {"LOCK ORIENTATION", "Keeps the controls upright however you hold the phone."},
            {"CREATE FOLDERS", "Every run of shots goes into a folder of its own."},
            {"AUTO FOLDER GROUPS", "Runs taken close together share a folder."},
            {"DELAY BETWEEN PICS", "The pause between two shots, from none to five minutes."},
            {"TIMER", "A count-down of 3, 5, 10 or 30 seconds before shooting starts."},
            {"DATE AND TIMESTAMP", "Prints the date and time onto each photo."},
            {"LAUNCH REMINDER", "A notice at the time you choose reminds you to shoot."},
            {"THUMBNAIL SIZE", "Small or large pictures in the review screen."},
            {"PICTURE LIMIT", "Shooting stops when this many photos are stored."},
            {"SHOOTING MODE",
             "Continuous&mdash; shoots until you tap stop.<br/>Burst&mdash; shoots while you hold the button.<br/>"
             "Manual&mdash; one photo a tap.<br/>Manual 1, 5, 10, 25&mdash; that many photos a tap."},
            {"USING THE REVIEW &amp; PREVIEW SCREENS", "Swipe through your shots, select them and save or share them."},
            {"EXPORT OPTIONS", "Save to the photo library, mail, or share with other applications."},
            {"TROUBLESHOOTING SECTION", "If something goes wrong, the sections below usually help."},
            {"MUTE SHUTTER SOUND", "Turn the ring/silent switch to silent."},
            {"PRIVACY PERMISSION", "Zentrix needs the camera and, to save photos, the photo library."},
            {"AVAILABLE DISK SPACE", "Free some room when the device is nearly full."},
            {"AVAILABLE MEMORY", "Close other applications when shooting long runs."},
            {"HARD RESET", "Hold the side and home buttons until the logo appears."},
            {"PROBLEMS SAVING IMAGES", "Check the photo library permission in the system settings."},
        };
        std::string html;
        // Each section becomes a bold heading, a line break and its text, followed by an empty
        // paragraph as spacing; the closing thanks comes after every section.
        for (const auto& [heading, text] : sections)
            html += std::string("<p><b>") + heading + "</b><br/>" + text + "</p><p></p>";
        return html + "<p>Thank you for using Zentrix!</p>";
    }();
    return guide;
}
