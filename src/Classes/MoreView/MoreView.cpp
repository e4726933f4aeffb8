/*
 * Drives the More screen as its own table's data source and delegate, with three sections: a
 * promotion row, three fixed "Learn More" rows, and one row per entry of the application list read
 * when the view loads. Everything outside the screen comes through the Host callbacks, and each
 * callback this file calls is tested for emptiness first. The views are made in loadView, then
 * sized and wired in viewDidLoad, and the back button is moved onto the navigation bar each time
 * the screen will appear. Closing shows a dimming overlay first, then after closingDelay seconds
 * restores the capture screen and dismisses.
 */
#include "src/Classes/MoreView/MoreView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/drawing/ImageNamed.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "src/Classes/AppDelegate/OpenableLinks.h"
#include "src/Classes/Capture/CaptureApplication.h"
#include "src/Classes/Capture/CaptureNeighbours.h"
#include "src/Classes/Capture/CaptureVisibility.h"
#include "src/Classes/Device/DeviceIdiom.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/AppIconCorners.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/qxapps/qxapps.h"

#include <algorithm>

namespace {

// Height the text takes when wrapped to the width, capped at maxHeight; e.g. text measuring 130
// with a cap of 100 gives 100.
double textHeight(const std::string& text, const Font& font, double width, double maxHeight)
{
    return std::min(maxHeight, ui::measureText(text, font, width).height);
}

}

// Binds the callbacks to the capture screen and the application through weak references, so a Host
// that outlives either does nothing harmful: visibility changes are dropped and reachability
// answers false. The application list and icon paths come straight from qxapps.
MoreView::Host MoreView::hostFor(const CaptureScreenLinks& links)
{
    Host host;
    host.setCaptureScreenVisible = [visibility = links.visibility](bool visible) {
        if (auto screen = visibility.lock())
            screen->setIsVisible(visible);
    };
    host.isReachable = [application = links.application](const std::string& name) {
        auto app = application.lock();
        return app && app->isReachable(name);
    };
    host.otherApps = qxapps::getApps;
    host.otherAppIcon = qxapps::cachedIconPath;
    return host;
}

// The sheet gets its own copy of m_host.isReachable, which is filled in first because m_host is
// declared before m_otherAppSheet.
MoreView::MoreView(const std::string& nibName, Host host)
    : ui::ViewController(nibName),
      m_host(std::move(host)),
      m_otherAppSheet(std::make_shared<OtherAppSheet>(m_host.isReachable))
{
}

// Portrait only; with shouldAutorotate false the screen never turns.
uint32_t MoreView::supportedInterfaceOrientations() const { return ui::InterfaceOrientationMask::Portrait; }

// Builds a screen-sized root holding the table with the hidden dimming overlay above it; frames
// are set in viewDidLoad from the loaded bounds.
void MoreView::loadView()
{
    auto root = std::make_shared<ui::View>(Rect{{0, 0}, ui::Screen::main().bounds().size});
    root->setBackgroundColor(Color::white(2.0 / 3));
    m_table = std::make_shared<ui::TableView>();
    m_table->setAccessibilityIdentifier("more-table");
    m_table->setBackgroundColor(Color::white(0.2));
    root->addSubview(m_table);
    m_animatorView = std::make_shared<ui::View>();
    m_animatorView->setBackgroundColor(Color::white(0, 0.2));
    m_animatorView->setHidden(true);
    root->addSubview(m_animatorView);
    setView(root);
}

// Reads the promotion text, the promotion link and the application list once; the rows are built
// from these copies, which this file never reads again.
void MoreView::viewDidLoad()
{
    setTitle(localized("More"));
    const UserDefaults& defaults = UserDefaults::standardUserDefaults();
    m_promoText = defaults.stringForKey(keys::promoText);
    m_promoURL = defaults.objectForKey(keys::promoURL).value_or(plist::Value{});
    m_apps = m_host.otherApps ? m_host.otherApps() : plist::Array{};

    m_backButton = ui::Button::create(ui::ButtonType::System);
    m_backButton->setTitle(localized("Back"), ui::ControlState::Normal);
    m_backButton->setAccessibilityIdentifier("more-back");
    // The action holds only a weak reference, so the button this screen owns does not keep the
    // screen alive.
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    m_backButton->addAction(ui::ControlEvent::TouchUpInside, [weak](ui::Control&) {
        if (auto screen = std::static_pointer_cast<MoreView>(weak.lock()))
            screen->dismissAnimated();
    });
    const Rect b = view().bounds();
    // Presented as a sheet, the screen is narrower and lower than the screen it was made for.
    m_table->setFrame({0, ui::NavigationBar::height, b.width(), b.height() - ui::NavigationBar::height});
    // Flexible sizing keeps the table and the overlay matching the root when it is resized.
    m_table->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    m_animatorView->setFrame(b);
    m_animatorView->setAutoresizingMask(ui::Autoresizing::FlexibleWidth | ui::Autoresizing::FlexibleHeight);
    // Data source and delegate are given weakly, since this screen owns the table.
    std::weak_ptr<MoreView> self = std::static_pointer_cast<MoreView>(shared_from_this());
    m_table->setDataSource(self);
    m_table->setDelegate(self);
}

// Sets the bar's title and puts the back button at the bar's left edge; does nothing without a
// navigation controller. The superview check stops repeated appearances from adding the button
// again.
void MoreView::placeBackButton()
{
    ui::NavigationController* navigation = navigationController();
    if (!navigation)
        return;
    ui::NavigationBar& bar = navigation->navigationBar();
    bar.titleLabel().setText(title());
    if (m_backButton->superview() != &bar) {
        m_backButton->removeFromSuperview();
        bar.addSubview(m_backButton);
    }
    m_backButton->setFrame({8, 0, 70, ui::NavigationBar::height});
}

// Hides the overlay again in case it was left showing by an earlier disappearance or close.
void MoreView::viewWillAppear(bool)
{
    setTitle(localized("More"));
    placeBackButton();
    m_animatorView->setHidden(true);
}

// The overlay dims the screen while it leaves and is hidden once it has gone.
void MoreView::viewWillDisappear(bool) { m_animatorView->setHidden(false); }
void MoreView::viewDidDisappear(bool) { m_animatorView->setHidden(true); }

// Shows the overlay at once and closes after closingDelay (0.2 s). The weak capture means a screen
// already released by then is left alone rather than kept alive by the queued block.
void MoreView::dismissAnimated()
{
    m_animatorView->setHidden(false);
    std::weak_ptr<ui::ViewController> weak = shared_from_this();
    dispatch::mainQueue().after(closingDelay, [weak] {
        if (auto screen = std::static_pointer_cast<MoreView>(weak.lock()))
            screen->backButtonClicked();
    });
}

// Makes the capture screen visible again before closing, then dismisses the navigation controller
// holding this screen if there is one, or this screen itself otherwise.
void MoreView::backButtonClicked()
{
    if (m_host.setCaptureScreenVisible)
        m_host.setCaptureScreenVisible(true);
    if (ui::NavigationController* navigation = navigationController())
        navigation->dismissViewController(true);
    else
        dismissViewController(true);
}

// Section 0 has no heading (an empty string); sections 1 and 2 get their localized headings.
std::string MoreView::headerTitle(int section) const
{
    return section == 1 ? localized("Learn More") : section == 2 ? localized("Other Tessaro Apps") : std::string();
}

// The fixed texts serve as localization keys; any row outside 0 to 2 gives an empty string.
std::string MoreView::learnMoreText(int row) const
{
    static const char* texts[] = {
        "Watch Zentrix\nDemo Video on Vimeo.",
        "Steady every burst with the Tessaro grip: a tripod mount and remote shutter for your phone.",
        "Zentrix Quick User Guide"};
    return row >= 0 && row < 3 ? localized(texts[row]) : std::string();
}

// One promotion row, three Learn More rows, then one row per application entry; any other section
// is empty.
int MoreView::tableViewNumberOfRowsInSection(ui::TableView&, int section)
{
    if (section == 0)
        return 1;
    if (section == 1)
        return 3;
    return section == 2 ? int(m_apps.size()) : 0;
}

// The heading is wrapped at 290 points and 15 is added, so section 0's empty heading still gets
// that margin.
std::optional<double> MoreView::tableViewHeightForHeaderInSection(ui::TableView&, int section)
{
    return ui::measureText(headerTitle(section), Font::named("HelveticaNeue-Bold", 17), 290).height + 15;
}

// Uses the same height as the height callback so the label and the header agree; the label is
// indented 44 points on a tablet and 10 elsewhere, and wraps without a line limit.
std::shared_ptr<ui::View> MoreView::tableViewViewForHeaderInSection(ui::TableView& table, int section)
{
    const double height = *tableViewHeightForHeaderInSection(table, section);
    auto header = std::make_shared<ui::View>(Rect{0, 0, 320, height});
    auto label = std::make_shared<ui::Label>(Rect{isPad() ? 44.0 : 10.0, 0, 300, height});
    label->setFont(Font::named("HelveticaNeue-Bold", 17));
    label->setTextColor(Color::white(1));
    label->setNumberOfLines(0);
    label->setText(headerTitle(section));
    header->addSubview(label);
    return header;
}

// Takes the device's text width, but no more than the table width left after the button and its
// margins (133 points). E.g. a 540-point table on a tablet gives min(650, 407) = 407. If the table
// is narrower than 133, the device width is used as it is.
double MoreView::learnMoreTextWidth() const
{
    // A sheet on a tablet is narrower than the tablet's text width: the text then wraps beside its button.
    constexpr double besideButton = 15 + 8 + 110;
    const double width = isPad() ? 650 : 180;
    const double room = m_table->bounds().width() - besideButton;
    return room > 0 ? std::min(width, room) : width;
}

// Rows outside Learn More are 44 points. A Learn More row is 44 plus its wrapped text height
// (capped at 100) minus 15, then raised to clear its button: e.g. row 1 with 40 points of text
// computes 69 and is raised to 76 + 8 = 84.
std::optional<double> MoreView::tableViewHeightForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (indexPath.section != 1)
        return 44;
    const double computed =
        44 + textHeight(learnMoreText(indexPath.row), Font::named("HelveticaNeue", 14), learnMoreTextWidth(), 100) - 15;
    zlog::info("height ", computed);
    // A row never ends above the bottom of its button, which would lie over the row below and take its touches.
    const double least = indexPath.row < 2 ? buttonHeight(indexPath.row) + 8 : 0;
    // Outside English, fixed heights replace the computed one: 80 for the video row on a tablet in
    // French, Chinese or Spanish, and 110 for the accessory row in every non-English language.
    // Each is still no lower than the button floor.
    const std::string language = Bundle::main().language();
    if (language == "en")
        return std::max(computed, least);
    if (indexPath.row == 0 && isPad()
        && (language == "fr" || language == "zh-Hans" || language == "zh-Hant" || language == "es"))
        return std::max(80.0, least);
    if (indexPath.row == 1)
        return std::max(110.0, least);
    return std::max(computed, least);
}

// A new cell is made on every call, so each cell carries exactly one button and never gains a
// second.
std::shared_ptr<ui::TableViewCell> MoreView::tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1);
    cell->setBackgroundColor(Color::white(1));
    if (indexPath.section == 0) {
        cell->setAccessibilityIdentifier("more-promotion");
        roundIconCorners(cell->imageView());
        // The promotion icon is an optional file in the documents folder, read at scale 2; when it
        // is absent or unreadable, the cell shows no image.
        const auto icon = paths::documents() / "PromoIcon@@2x.png";
        if (std::filesystem::exists(icon))
            if (Result<Image> image = Image::withContentsOfFile(icon, 2))
                cell->imageView().setImage(*image);
        cell->textLabel().setText(m_promoText);
    } else if (indexPath.section == 1) {
        cell->textLabel().setNumberOfLines(0);
        cell->textLabel().setText(learnMoreText(indexPath.row));
        // The first two Learn More rows carry a button and cannot be selected; the tag tells the
        // shared handler which link to open.
        if (indexPath.row < 2) {
            cell->textLabel().setFont(Font::named("HelveticaNeue", 16));
            cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
            const int tag = indexPath.row == 0 ? watchVideoTag : learnMoreTag;
            const std::string image = indexPath.row == 0 ? "031-watch-video" : "030-learn-more";
            auto button = ui::Button::create(ui::ButtonType::Custom);
            button->setImage(ui::imageNamed(image + ".png"), ui::ControlState::Normal);
            button->setImage(ui::imageNamed(image + "-active.png"), ui::ControlState::Highlighted);
            button->setTag(tag);
            button->setAccessibilityIdentifier(indexPath.row == 0 ? "more-watch-video" : "more-learn-more");
            const double height = buttonHeight(indexPath.row);
            // The button sits 110 points in from the table's current right edge, a space that
            // learnMoreTextWidth keeps clear of the text.
            const double width = m_table->bounds().width();
            button->setFrame({width - 110, 4, 100, height});
            std::weak_ptr<ui::ViewController> weak = shared_from_this();
            button->addAction(ui::ControlEvent::TouchUpInside, [weak, tag](ui::Control&) {
                if (auto screen = std::static_pointer_cast<MoreView>(weak.lock()))
                    screen->learnMoreButtonTapped(tag);
            });
            cell->addSubview(button);
        } else {
            cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
            cell->setAccessibilityIdentifier("more-guide");
        }
    } else if (indexPath.row < int(m_apps.size())) {
        const plist::Value& entry = m_apps[size_t(indexPath.row)];
        const std::string appleID = entry["appleid"].stringOr("");
        cell->setAccessibilityIdentifier("more-app-" + appleID);
        cell->textLabel().setText(entry["appname"].stringOr(""));
        roundIconCorners(cell->imageView());
        // The host may give no icon path, and an unreadable file just leaves the image empty.
        if (m_host.otherAppIcon)
            if (auto icon = m_host.otherAppIcon(appleID))
                if (Result<Image> image = Image::withContentsOfFile(*icon, 2))
                    cell->imageView().setImage(*image);
    }
    return cell;
}

// Returning no path for the two button rows stops them being selected, so only their buttons act.
std::optional<ui::IndexPath> MoreView::tableViewWillSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    if (indexPath.section == 1 && indexPath.row < 2)
        return std::nullopt;
    return indexPath;
}

// Routes a tap by section: an application row opens its store sheet, and the guide row presents
// the guide. The promotion opens its link only if the link is a string with an http, https or
// store scheme; otherwise it logs. The selection is cleared afterwards in every case.
void MoreView::tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath)
{
    zlog::info("didSelectRowAtIndexPath called...");
    if (indexPath.section == 2 && indexPath.row < int(m_apps.size())) {
        m_otherAppSheet->open(m_apps[size_t(indexPath.row)], *this);
    } else if (indexPath.section == 1 && indexPath.row == 2) {
        openHelpScreen();
    } else if (indexPath.section == 0) {
        if (const std::string* link = m_promoURL.stringPtr()) {
            if (links::isOpenable(*link))
                ui::Application::shared().openURL(*link);
            else
                zlog::warning("A promotion link that is neither a web nor a store address is not opened");
        }
    }
    m_table->selectRow(std::nullopt);
}

// Unknown tags are ignored.
void MoreView::learnMoreButtonTapped(int tag)
{
    if (tag == watchVideoTag)
        ui::Application::shared().openURL(demoVideoURL);
    else if (tag == learnMoreTag)
        ui::Application::shared().openURL(accessoryURL);
}

// A new guide is made each time, marked as opened from More and given the same capture-screen
// callback, then presented modally over this screen.
void MoreView::openHelpScreen()
{
    auto guide = std::make_shared<HelpTextViewController>(
        HelpTextViewController::nibName(), HelpTextViewController::Opener::More, m_host.setCaptureScreenVisible);
    presentViewController(guide, true);
}
