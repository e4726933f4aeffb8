/*
 * Exercises the More screen and the help guide it opens. The tests cover which promotion links
 * open, how the Learn More rows respond, the other-apps row with store reachability, and how
 * presenting and dismissing the guide hands the capture screen's visibility back. They also cover
 * tablet sheet layout, icon styling, language-dependent row heights, and how the guide page's HTML
 * becomes text and bold runs. The fixture owns a window with a root presenter, counts
 * help-dismissed notifications, and records host visibility callbacks in `calls`. open() builds
 * MoreView once with a fake host and presents it inside a fresh navigation controller. Simulated
 * time is advanced after each present, tap and dismissal, so animations and deferred work finish
 * before the next assertion.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/WebView.h"
#include "src/Classes/Keys.h"
#include "src/Classes/MoreView/HelpTextViewController.h"
#include "src/Classes/MoreView/MoreView.h"
#include "tests/support/ViewOnScreen.h"

namespace moreviewtests {

namespace {

class MoreViewTest : public CaptureScreenTest {
protected:
    std::vector<std::string> calls;
    bool reachable = true;
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<MoreView> more;
    std::shared_ptr<ui::NavigationController> navigation;
    int helpDismissed = 0;
    // Kept so TearDown can remove the observer, whose callback captures this, before the fixture
    // goes away.
    NotificationCenter::Token observer = 0;

    void SetUp() override
    {
        CaptureScreenTest::SetUp();
        makeWindow();
        observer =
            NotificationCenter::defaultCenter().addObserver(HelpTextViewController::helpDismissedNotification, nullptr,
                                                            [this](const Notification&) { ++helpDismissed; });
        // Store sheet records are cleared so loadedIdentifiers starts empty in every test.
        StoreProductSheet::clearRecordsForTesting();
    }

    void makeWindow()
    {
        // The window takes the main screen's bounds, so after a device switch a new window matches
        // that device's screen.
        window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
        presenter = std::make_shared<ui::ViewController>();
        window->setRootViewController(presenter);
        window->makeKeyAndVisible();
    }

    // A new More screen on another device, in a window of its screen.
    void openOn(const std::string& machine)
    {
        // The device is switched before the window is made so the window gets the new screen size.
        // `more` is reset so open() builds a More screen for that device.
        usePhone(machine);
        makeWindow();
        more.reset();
        open();
    }

    void TearDown() override
    {
        NotificationCenter::defaultCenter().removeObserver(observer);
        more.reset();
        navigation.reset();
        presenter.reset();
        window.reset();
        CaptureScreenTest::TearDown();
    }

    void open()
    {
        // An existing MoreView is reused and only the navigation is rebuilt, so a test that needs
        // fresh state resets `more` first.
        if (!more) {
            MoreView::Host host;
            host.setCaptureScreenVisible = [this](bool visible) { calls.push_back(visible ? "visible" : "hidden"); };
            // `reachable` is read on each call, so a test can flip it between taps.
            host.isReachable = [this](const std::string&) { return reachable; };
            // A single other app whose identifier "123" is what the store sheet is expected to
            // load.
            host.otherApps = [] { return plist::Array{plist::Dict{{"appname", "Other"}, {"appleid", "123"}}}; };
            more = std::make_shared<MoreView>("MoreView", host);
        }
        navigation.reset();
        navigation = std::make_shared<ui::NavigationController>(more);
        presenter->presentViewController(navigation, false);
        advance(1);
    }

    void tapRow(ui::IndexPath path)
    {
        more->moreTable().layoutIfNeeded();
        // Layout comes first so the cell exists, and the tap goes through event injection so hit
        // testing applies as for a finger.
        ASSERT_TRUE(ui::EventInjector::tap(*more->moreTable().cellForRowAtIndexPath(path)).ok());
        advance(1);
    }
};

}

TEST_F(MoreViewTest, ThePromotionRowOpensOnlyAWebOrStoreLink)
{
    // Only a web link or a store-scheme link opens. Other schemes, a value that is not a string,
    // and a missing key open nothing.
    const std::vector<std::pair<plist::Value, bool>> cases = {
        {std::string("https://www.example.com/offer"), true},
        {std::string("itms-apps://itunes.apple.com/app/id1"), true},
        {std::string("javascript:alert(1)"), false},
        {std::string("file:///etc/passwd"), false},
        {int64_t(7), false},   // not a string
        {plist::Value{}, false},
    };
    // The store scheme is registered as installed so the app is able to open it.
    ui::Application::shared().addInstalledScheme("itms-apps");
    for (const auto& [link, opens] : cases) {
        // Defaults are reset and More is rebuilt for each case, so the row reads only this case's
        // link.
        UserDefaults::resetStandardUserDefaults();
        if (link.isNull())
            defaults().removeObjectForKey(keys::promoURL);
        else
            defaults().setObject(link, keys::promoURL);
        defaults().setString("Try our new app", keys::promoText);
        more.reset();
        open();
        const size_t before = ui::Application::shared().openedURLs().size();
        tapRow({0, 0});
        EXPECT_EQ(ui::Application::shared().openedURLs().size(), before + (opens ? 1 : 0))
            << link.stringOr("(not text)");
        // Dismissed so the next case's open() can present again.
        presenter->dismissViewController(false);
        advance(1);
    }
}

TEST_F(MoreViewTest, LearnMoreRowsActThroughTheirButtonsAndAppsNeedTheStore)
{
    open();
    // The first two Learn More rows refuse selection because they act through their own buttons.
    // The third, the guide, is selectable.
    EXPECT_FALSE(more->tableViewWillSelectRowAtIndexPath(more->moreTable(), {1, 0}));
    EXPECT_FALSE(more->tableViewWillSelectRowAtIndexPath(more->moreTable(), {1, 1}));
    EXPECT_TRUE(more->tableViewWillSelectRowAtIndexPath(more->moreTable(), {1, 2}));
    more->moreTable().layoutIfNeeded();
    ASSERT_TRUE(tapView("more-watch-video"));
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back(), MoreView::demoVideoURL);

    // Offline the row says the store cannot be reached, and nothing opens.
    reachable = false;
    // Offline: no product is loaded, an unreachable alert is shown, and no sheet remains once the
    // alert is dismissed.
    tapRow({2, 0});
    EXPECT_TRUE(StoreProductSheet::loadedIdentifiers().empty());
    ASSERT_TRUE(more->otherAppSheet().unreachableAlert());
    EXPECT_TRUE(more->otherAppSheet().unreachableAlert()->isVisible());
    more->otherAppSheet().unreachableAlert()->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(more->otherAppSheet().sheet());

    // Online the product's sheet is on screen over More, and its own Done closes it.
    reachable = true;
    tapRow({2, 0});
    EXPECT_EQ(StoreProductSheet::loadedIdentifiers(), std::vector<std::string>{"123"});
    auto sheet = more->otherAppSheet().sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->view().window());
    // The store sheet's own Done removes it from the window while More stays on screen.
    ASSERT_TRUE(tapView("store-done"));
    advance(1);
    EXPECT_FALSE(sheet->view().window());
    EXPECT_TRUE(more->view().window());
}

TEST_F(MoreViewTest, TheGuideOverMoreLeavesTheCaptureScreenCovered)
{
    open();
    tapRow({1, 2});
    // The guide is presented over the navigation, not pushed onto it.
    auto* guide = dynamic_cast<HelpTextViewController*>(navigation->presentedViewController());
    ASSERT_NE(guide, nullptr);
    EXPECT_NE(guide->helpTextWebView().pageText().find("REQUEST FEATURES AND ASSISTANCE"), std::string::npos);
    // Presented, the guide shows its own bar, titled "Help", with its close button on it.
    EXPECT_FALSE(guide->item().isHidden());
    EXPECT_EQ(guide->item().titleLabel().text(), "Help");
    EXPECT_EQ(guide->item().frame().y(), 0);
    ASSERT_TRUE(tapView("help-close"));
    advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    // Closing the guide must not give the capture screen back while More still covers it. Only
    // leaving More with its back button does, and only once.
    EXPECT_TRUE(calls.empty());   // the More screen still covers it
    EXPECT_EQ(helpDismissed, 1);

    ASSERT_TRUE(tapView("more-back"));
    advance(1);
    EXPECT_EQ(calls, std::vector<std::string>{"visible"});
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
}

TEST_F(MoreViewTest, AGuidePushedPopsAndOneTheCaptureScreenOpenedGivesItsVisibilityBack)
{
    // The guide is pushed inside another navigation, opened from Settings. Its Back pops it and
    // posts the dismissed notification but leaves the visibility callback alone.
    auto root = std::make_shared<ui::ViewController>();
    auto nav = std::make_shared<ui::NavigationController>(root);
    presenter->presentViewController(nav, false);
    advance(1);
    auto pushed =
        std::make_shared<HelpTextViewController>("HelpTextViewController", HelpTextViewController::Opener::Settings,
                                                 [this](bool) { calls.push_back("visible"); });
    nav->pushViewController(pushed, false);
    advance(1);
    ASSERT_TRUE(tapView("help-back"));   // the navigation's own Back
    advance(1);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(presenter->presentedViewController(), nav.get());   // Settings stays open
    EXPECT_EQ(helpDismissed, 1);
    EXPECT_TRUE(calls.empty());
    presenter->dismissViewController(false);
    advance(1);

    // When opened from the capture screen, the guide calls back with visibility. Calling dismissMe
    // twice must still give one callback and one more notification (2 in all).
    auto own = std::make_shared<HelpTextViewController>("HelpTextViewController",
                                                        HelpTextViewController::Opener::CaptureScreen,
                                                        [this](bool) { calls.push_back("visible"); });
    presenter->presentViewController(own, false);
    advance(1);
    own->dismissMe();
    own->dismissMe();
    advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);
    EXPECT_EQ(calls, std::vector<std::string>{"visible"});
    EXPECT_EQ(helpDismissed, 2);
}

// On a tablet the More screen and the guide over it are sheets narrower and lower than the screen: their rows,
// buttons and text lie inside the sheet and take touches.
TEST_F(MoreViewTest, OnATabletEveryRowAndTheGuideLieInsideTheSheet)
{
    // A view counts as inside when its screen frame intersected with the sheet's screen frame is
    // the whole of its own frame.
    auto inside = [](ui::View& view, ui::View& sheet) {
        const Rect part = view.convertRectTo(view.bounds(), nullptr);
        const Rect whole = sheet.convertRectTo(sheet.bounds(), nullptr);
        return part.intersection(whole) == part;
    };
    for (const char* tablet : {"iPad7,5", "iPad13,8"}) {
        SCOPED_TRACE(tablet);
        openOn(tablet);
        ui::View& sheet = navigation->view();
        // The sheet must be narrower than the screen, so that the inside checks mean something.
        ASSERT_LT(sheet.bounds().width(), ui::Screen::main().bounds().width());
        more->moreTable().layoutIfNeeded();
        EXPECT_TRUE(ui::EventInjector::reaches(more->moreTable()));
        for (int row = 0; row < 3; ++row) {
            ui::TableViewCell* cell = more->moreTable().cellForRowAtIndexPath({1, row});
            ASSERT_NE(cell, nullptr);
            EXPECT_TRUE(inside(cell->textLabel(), sheet)) << "row " << row;
        }
        for (const char* button : {"more-watch-video", "more-learn-more"}) {
            ui::View* view = ui::EventInjector::findView(button);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(ui::EventInjector::reaches(*view)) << button;
            // Each button must lie within its own row, or it runs over the row below.
            EXPECT_TRUE(inside(*view, *view->superview())) << button << " runs over the row below";
        }
        tapRow({1, 2});
        ui::ViewController* guide = navigation->presentedViewController();
        ASSERT_NE(guide, nullptr);
        for (const char* part : {"help-text", "help-close"}) {
            ui::View* view = ui::EventInjector::findView(part);
            ASSERT_NE(view, nullptr);
            EXPECT_TRUE(inside(*view, guide->view())) << part;
            EXPECT_TRUE(ui::EventInjector::reaches(*view)) << part;
        }
        presenter->dismissViewController(false);
        advance(1);
    }
}

TEST_F(MoreViewTest, ThePromotionAndApplicationIconsHaveRoundedCornersAndNoBorder)
{
    open();
    // Sections 0 and 2 hold the promotion and the other app, both with icons.
    for (ui::IndexPath path : {ui::IndexPath{0, 0}, ui::IndexPath{2, 0}}) {
        std::shared_ptr<ui::TableViewCell> cell = more->tableViewCellForRowAtIndexPath(more->moreTable(), path);
        const ui::Layer& icon = cell->imageView().layer();
        EXPECT_EQ(icon.cornerRadius(), 5) << path.section;
        EXPECT_TRUE(icon.masksToBounds()) << path.section;
        EXPECT_EQ(icon.borderWidth(), 0) << path.section;
    }
}

// The Learn More rows' heights follow the application's first preferred language as a start reads it from the
// defaults (Settings stores it there): English computes them, another language gives the accessory's row 110 and,
// on a tablet in French, Chinese or Spanish, the video's row 80.
TEST_F(MoreViewTest, LearnMoreRowHeightsFollowThePreferredLanguageReadAtStart)
{
    // Runs when the test ends, however it ends, and removes the stored languages and re-reads
    // them, so later tests start in the default language.
    struct Restore {
        ~Restore()
        {
            UserDefaults::standardUserDefaults().removeObjectForKey(Bundle::preferredLanguagesKey);
            Bundle::main().readPreferredLanguages(UserDefaults::standardUserDefaults());
        }
    } restore;
    auto heights = [&](const std::string& machine, const std::string& language) {
        // The chosen language goes first with English second, is written to the defaults and read
        // back as at start, then More is rebuilt on the device so heights are computed afresh.
        defaults().setObject(plist::Array{language, std::string("en")}, Bundle::preferredLanguagesKey);
        Bundle::main().readPreferredLanguages(defaults());
        openOn(machine);
        std::vector<double> rows;
        for (int row = 0; row < 3; ++row)
            rows.push_back(more->tableViewHeightForRowAtIndexPath(more->moreTable(), {1, row}).value_or(-1));
        presenter->dismissViewController(false);
        advance(1);
        return rows;
    };
    for (const char* machine : {"iPhone15,2", "iPad13,8"}) {
        SCOPED_TRACE(machine);
        const bool tablet = std::string(machine).starts_with("iPad");
        const std::vector<double> english = heights(machine, "en");
        EXPECT_NE(english[1], 110);
        EXPECT_NE(english[0], 80);
        // Italian changes only the accessory row, to 110. French also sets the video row to 80,
        // but only on a tablet.
        EXPECT_EQ(heights(machine, "it"), (std::vector<double>{english[0], 110, english[2]}));
        EXPECT_EQ(heights(machine, "fr"), (std::vector<double>{tablet ? 80 : english[0], 110, english[2]}));
    }
}

TEST(WebViewTest, ThePageShowsItsTextWithoutMarkupAndItsTitleOnlyAsItsName)
{
    const std::string page = HelpTextViewController::page();
    EXPECT_NE(page.find(R"(body {font-family: "HelveticaNeue"; font-size: 17;})"), std::string::npos);
    // The page's title is read from its HTML.
    EXPECT_EQ(ui::WebView::titleOfHTML(page), "Quick User Guide");
    // The bar above says "Quick User Guide": the page does not say it again.
    ui::WebView view({0, 0, 393, 800});
    view.loadHTMLString(page);
    // The bar above already shows the title, so no label drawn by the view may repeat it.
    for (const auto& subview : view.subviews()) {
        if (auto* label = dynamic_cast<ui::Label*>(subview.get())) {
            EXPECT_EQ(label->text().find("Quick User Guide"), std::string::npos) << label->text();
        }
    }
    const std::string text = ui::WebView::textOfHTML(page);
    EXPECT_EQ(text.find("font-family"), std::string::npos);
    EXPECT_NE(text.find("USING THE REVIEW & PREVIEW SCREENS\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Continuous\u2014 shoots"), std::string::npos);
    // Traced: the line break gives "a\nb", the two empty paragraphs give one blank line, and
    // entities are decoded, giving "a\nb\n\nc <d>".
    EXPECT_EQ(ui::WebView::textOfHTML("<p>a<br/>b</p><p></p><p></p><p>c &lt;d&gt;</p>"), "a\nb\n\nc <d>");
}

// Each heading of the guide is a line of its own, drawn in the bold font; the text under it is not.
TEST(WebViewTest, BoldLinesAreDrawnBold)
{
    using Run = ui::WebView::TextRun;
    // Both b and strong mark a bold run. The plain text after the break runs up to the paragraph
    // end and keeps its newline ("body word\n"), and the empty paragraph adds no run.
    EXPECT_EQ(
        ui::WebView::runsOfHTML("<p><b>HEAD &amp; MORE</b><br/>body <b>word</b></p><p></p><p><strong>NEXT</strong>"
                                "</p>"),
        (std::vector<Run>{{"HEAD & MORE", true}, {"body word\n", false}, {"NEXT", true}}));
    EXPECT_EQ(ui::WebView::runsOfHTML("<p>plain</p>"), (std::vector<Run>{{"plain", false}}));

    ui::WebView view({0, 0, 393, 600});
    view.loadHTMLString(HelpTextViewController::page());
    view.layoutIfNeeded();
    std::string text;
    int headings = 0;
    // The labels joined with newlines must equal pageText. Exactly two headings must be drawn in
    // the bold system font at 17, and the paragraph under them in the regular one.
    for (const auto& label : view.textLabels()) {
        text += (text.empty() ? "" : "\n") + label->text();
        const bool heading = label->text() == "REQUEST FEATURES AND ASSISTANCE" || label->text() == "PICTURE LIMIT";
        if (heading) {
            ++headings;
            EXPECT_EQ(label->font().name(), Font::boldSystemFont(17).name());
        }
        if (label->text().find("We answer every") != std::string::npos) {
            EXPECT_EQ(label->font().name(), Font::systemFont(17).name());
        }
    }
    EXPECT_EQ(headings, 2);
    EXPECT_EQ(text, view.pageText());
}

}
