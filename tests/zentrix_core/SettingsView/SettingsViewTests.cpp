/*
 * Drives the Settings screen as a person would and checks what each action leaves behind: stored
 * defaults, visible alerts, the host callbacks it made, and what the rows draw. The fixture's host
 * answers from fixed values and records every callback as a word in `calls`, so no camera, store
 * or location service is needed. `open` makes the screen once and then wraps it in a new
 * navigation controller at each opening, so later openings exercise the same screen again. Rows
 * exist as cells only once scrolled into view and laid out, so every helper does that before
 * finding a control. Each action advances the clock so alerts, presentations and animations
 * settle.
 */
#include "tests/zentrix_core/Capture/CaptureScreenFixtures.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/services/Analytics.h"
#include "platform/services/MailComposeViewController.h"
#include "platform/services/StoreProductSheet.h"
#include "platform/services/StoreProductViewController.h"
#include "platform/ui/app/NavigationController.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertController.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/DatePicker.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/drawing/TextMetrics.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/ShapeLayer.h"
#include "src/Classes/Keys.h"
#include "src/Classes/SettingsView/SettingsCellCorners.h"
#include "src/Classes/SettingsView/SettingsConflicts.h"
#include "src/Classes/SettingsView/SettingsSizes.h"
#include "src/Classes/SettingsView/SettingsSupport.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"
#include "src/Classes/SettingsView/SettingsView.h"
#include "tests/support/ViewOnScreen.h"

#include <algorithm>
#include <chrono>
#include <fstream>

namespace settingsviewtests {

namespace {

namespace tag = settingsconflicts::tag;

// Builds on the capture screen fixture, which supplies the phone model, the clock (`advance`,
// `waitFor`), the defaults, the home directory, `tapView` and `localized` used by every test here.
class SettingsViewTest : public CaptureScreenTest {
protected:
    // The host's callbacks append here in the order they come, so a test can compare the whole
    // sequence; closing with Done gives "visible", "no48MP", "refresh".
    std::vector<std::string> calls;
    // Read at each `isReachable` call, so a test can change it between two tries and see the
    // second one succeed.
    bool reachable = false;   // the store
    std::shared_ptr<ui::Window> window;
    std::shared_ptr<ui::ViewController> presenter;
    std::shared_ptr<SettingsView> settings;
    std::shared_ptr<ui::NavigationController> navigation;

    // Any alert still up is dismissed without animation and given a second to go, so none is left
    // over for the next test. The screen is released before its navigation, presenter and window,
    // all before the base fixture tears down.
    void TearDown() override
    {
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            alert->dismissWithClickedButtonIndex(-1, false);
        advance(1);
        settings.reset();
        navigation.reset();
        presenter.reset();
        window.reset();
        CaptureScreenTest::TearDown();
    }

    // A host that answers with fixed values and records the rest. The machine string is captured
    // by value so the callback still has it after `open` returns. The one other app it lists has
    // identifier "123", the same dictionary the store sheet test passes to `goToApp`.
    SettingsView::Host host(const std::string& machine)
    {
        SettingsView::Host h;
        h.machine = [machine] { return machine; };
        h.frontCameraAvailable = [] { return true; };
        h.setCaptureScreenVisible = [this](bool visible) { calls.push_back(visible ? "visible" : "hidden"); };
        h.setLaunchIn48MP = [this](bool launch) { calls.push_back(launch ? "48MP" : "no48MP"); };
        h.captureSessionNeedsRefresh = [this] { calls.push_back("refresh"); };
        h.startLocationUpdates = [this] { calls.push_back("gps"); };
        // The address asked about is ignored; the answer is `reachable` as it stands at the time
        // of the call, not at the time the host was made.
        h.isReachable = [this](const std::string&) { return reachable; };
        h.otherApps = [] { return plist::Array{plist::Dict{{"appname", "Other"}, {"appleid", "123"}}}; };
        h.registerForNotifications = [this] { calls.push_back("register"); };
        return h;
    }

    // Presented at once, or sliding in as the capture screen presents it.
    void open(const std::string& machine = "iPhone15,2", bool proRaw = true, bool animated = false)
    {
        // A screen kept from an earlier opening keeps the host, and so the machine, it was made
        // with; tests that switch device reset `settings` before opening again.
        usePhone(machine);
        if (!settings) {
            settings = SettingsView::create("SettingsView", host(machine));
            window = std::make_shared<ui::Window>(ui::Screen::main().bounds());
            presenter = std::make_shared<ui::ViewController>();
            window->setRootViewController(presenter);
            window->makeKeyAndVisible();
        }
        // Set on every opening, before the screen is presented, so a reused screen takes the new
        // value as well.
        settings->setIsProRawSupported(proRaw);
        navigation.reset();   // the last opening's navigation lets go of the screen
        navigation = std::make_shared<ui::NavigationController>(settings);
        navigation->setModalPresentationStyle(ui::ModalPresentationStyle::FullScreen);
        // An animated opening gets only a tenth of a second, so a test's next action lands while
        // Settings is still sliding in; an unanimated one gets a full second to finish presenting.
        presenter->presentViewController(navigation, animated);
        advance(animated ? 0.1 : 1);
    }
    // What a size row shows: its detail, laid out where it can be seen.
    std::string sizeShown(const std::string& title)
    {
        // The table is laid out first so that a row on screen has a cell; a row outside the view
        // has none and is reported rather than failing. The cell is then laid out so its detail
        // label has a frame: a zero width means the figure would not be seen, and the text is
        // wrapped so the comparison fails and shows what was hidden.
        settings->tableView().layoutIfNeeded();
        ui::TableViewCell* cell = settings->tableView().cellForRowAtIndexPath(*settings->indexPathOfRow(title));
        if (!cell)
            return "(not in view)";
        cell->layoutIfNeeded();
        const ui::Label& detail = cell->detailTextLabel();
        return detail.frame().width() > 0 ? detail.text() : "(no room for \"" + detail.text() + "\")";
    }
    bool reached(const std::string& identifier)
    {
        // False when no view carries the identifier, as well as when one does but a touch would
        // not reach it.
        ui::View* view = ui::EventInjector::findView(identifier);
        return view && ui::EventInjector::reaches(*view);
    }

    ui::View* reveal(const std::string& title)
    {
        // Returns null when the table has no such row, which lets a test skip titles a device does
        // not show. Otherwise the row is scrolled to the middle without animation and laid out, so
        // its control exists and can be found by the identifier the screen derives from the title.
        auto path = settings->indexPathOfRow(title);
        if (!path)
            return nullptr;
        settings->tableView().scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
        settings->tableView().layoutIfNeeded();
        return ui::EventInjector::findView(SettingsView::controlIdentifier(title));
    }
    ui::Switch& switchOf(const std::string& title)
    {
        // Throws rather than asserting, because an assertion cannot return from a function that
        // hands back a reference.
        auto* control = dynamic_cast<ui::Switch*>(reveal(title));
        if (!control)
            throw std::runtime_error("no switch " + title);
        return *control;
    }
    void flip(const std::string& title)
    {
        // A real tap rather than setting the switch, so the screen's own action runs; the half
        // second lets any question it raises appear.
        ASSERT_TRUE(ui::EventInjector::tap(switchOf(title)).ok()) << title;
        advance(0.5);
    }
    void chooseSegment(const std::string& title, int index)
    {
        auto* segments = dynamic_cast<ui::SegmentedControl*>(reveal(title));
        ASSERT_NE(segments, nullptr) << title;
        // The value-changed event is sent by hand after setting the index, so the screen's handler
        // runs as it would for a touch.
        segments->setSelectedSegmentIndex(index);
        segments->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
        advance(0.5);
    }
    void tapRow(const std::string& title)
    {
        auto path = settings->indexPathOfRow(title);
        ASSERT_TRUE(path) << title;
        settings->tableView().scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
        settings->tableView().layoutIfNeeded();
        // Taps the whole cell, which selects the row; the row must exist, and is scrolled into
        // view first so the cell can be found.
        ASSERT_TRUE(ui::EventInjector::tap(*settings->tableView().cellForRowAtIndexPath(*path)).ok()) << title;
        advance(0.5);
    }
    std::vector<int> alertTags()
    {
        // Tags of every visible alert panel, in order; an empty list means no question is up.
        std::vector<int> tags;
        for (auto& alert : ui::AlertPanelView::visibleAlerts())
            tags.push_back(alert->tag());
        return tags;
    }
    void answer(const std::string& button)
    {
        // Presses the button with this title on whatever is showing, then gives the alert a second
        // to go away and its handler to act.
        ASSERT_TRUE(ui::EventInjector::pressButton(button).ok()) << button;
        advance(1);
    }
    // A key never written reads as 0, which the tests rely on for modes that start off.
    int64_t stored(const char* key) { return defaults().integerForKey(key); }
};

}

// The guide pushed over Settings darkens the bar for itself; back on Settings the bar is the screen's own again.
TEST_F(SettingsViewTest, BackFromTheGuideTheBarIsTheScreensOwn)
{
    // The guide is pushed onto the same navigation controller, so popping it returns to Settings,
    // whose bar style and title must then be its own again.
    open();
    tapRow("Zentrix Quick User Guide");
    advance(1);
    EXPECT_EQ(navigation->navigationBar().barStyle(), ui::BarStyle::Black);
    navigation->popViewController(true);
    advance(1);
    EXPECT_EQ(navigation->topViewController(), settings.get());
    EXPECT_EQ(navigation->navigationBar().barStyle(), ui::BarStyle::Default);
    EXPECT_EQ(navigation->navigationBar().titleLabel().text(), "Settings");
}

// A quick finger opens the guide while Settings still slides in: the guide shows only its own Back, white on its
// black bar, not Settings' Done; back on Settings, Done closes it, and Settings opens again taking touches.
TEST_F(SettingsViewTest, TheGuideShowsOnlyItsOwnBackAndSettingsOpensAgainUsable)
{
    // Opened with animation, so the tap on the guide row comes before Settings has finished
    // sliding in.
    open("iPhone15,2", true, true);
    tapRow("Zentrix Quick User Guide");
    advance(1);
    EXPECT_FALSE(reached("settings-done"));
    auto* back = dynamic_cast<ui::Button*>(ui::EventInjector::findView("help-back"));
    ASSERT_NE(back, nullptr);
    // The guide's Back must be white to be seen on its black bar.
    EXPECT_EQ(back->titleColorForState(ui::ControlState::Normal), Color::white(1));
    ASSERT_TRUE(ui::EventInjector::tap(*back).ok());
    advance(1);
    ASSERT_TRUE(reached("settings-done"));
    ASSERT_TRUE(tapView("settings-done"));
    advance(1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // The same screen object, now under a new navigation controller, must take touches both on its
    // table and on Done.
    open("iPhone15,2", true, true);
    advance(1);
    EXPECT_TRUE(reached("settings-table"));
    EXPECT_TRUE(reached("settings-done"));
}

// The Support rows that lead out of the application carry their pictures; the plain "Support" row none.
TEST_F(SettingsViewTest, TheSupportRowsThatActCarryTheirPictures)
{
    open();
    for (const auto& [title, pictured] :
         {std::pair{"Support", false}, std::pair{"Email Comments", true}, std::pair{"Review Zentrix", true}}) {
        SCOPED_TRACE(title);
        auto path = settings->indexPathOfRow(title);
        ASSERT_TRUE(path);
        settings->tableView().scrollToRowAtIndexPath(*path, ui::TableViewScrollPosition::Middle, false);
        settings->tableView().layoutIfNeeded();
        auto* cell = settings->tableView().cellForRowAtIndexPath(*path);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(!cell->imageView().image().isNull(), pictured);
    }
}

TEST_F(SettingsViewTest, RowsAreBuiltOnceAndTheSizesRefreshAtEachOpening)
{
    open();
    // Five options because `open` defaults to a device with Pro RAW; index 3 is "12MP" and index 4
    // is "48MP".
    EXPECT_EQ(settings->resolutionOptions(), (std::vector<std::string>{"1.2MP", "2.1MP", "8MP", "12MP", "48MP"}));
    EXPECT_EQ(stored(keys::resolutionScale), 3);   // the first load's default
    // Six sections, the last holding one row per other app; the host lists one app.
    EXPECT_EQ(settings->tableView().numberOfSections(), 6);
    EXPECT_EQ(settings->tableView().numberOfRowsInSection(5), 1);
    EXPECT_FALSE(settings->deviceString());   // newer than the model table

    // The size rows cannot be selected; the guide row can.
    auto sizeRow = *settings->indexPathOfRow("Session Size");
    // The guide is the first row, so index path {0, 0} must be selectable while a size row is not.
    EXPECT_FALSE(settings->tableSource().tableViewWillSelectRowAtIndexPath(settings->tableView(), sizeRow));
    EXPECT_TRUE(settings->tableSource().tableViewWillSelectRowAtIndexPath(settings->tableView(), {0, 0}));

    // The files are made after the first opening, so only the count started by the second opening
    // can see them: a 5,000,000-byte photo file and a 3,000,000-byte recording, expected to show
    // as "5MB" and "3MB".
    std::filesystem::create_directories(home() / "Library/photos/0001");
    std::ofstream(home() / "Library/photos/0001/p.im").close();
    std::filesystem::resize_file(home() / "Library/photos/0001/p.im", 5'000'000);
    // A Turbo recording, where the recorder keeps it.
    std::filesystem::create_directories(paths::documents());
    std::ofstream(paths::documents() / "HighResRecordedFile.mov").close();
    std::filesystem::resize_file(paths::documents() / "HighResRecordedFile.mov", 3'000'000);
    ASSERT_TRUE(tapView("settings-done"));
    advance(1);
    // On closing, the host is told the capture screen is visible again, launching in 48 MP is off
    // with the stored scale at 3 ("12MP"), and the capture session needs refreshing, in that
    // order.
    EXPECT_EQ(calls, (std::vector<std::string>{"visible", "no48MP", "refresh"}));
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    // Writing 0 between openings shows whether the second opening writes the default again; it
    // must not, because the rows are kept.
    defaults().setInteger(0, keys::resolutionScale);
    open();
    EXPECT_EQ(stored(keys::resolutionScale), 0);   // not written again: the rows are kept
    // The count runs away from the main thread, so the figures are read only once it has ended.
    ASSERT_TRUE(waitFor([&] { return !settings->sizes().counting(); }));
    EXPECT_EQ(sizeShown("Session Size"), "5MB");
    EXPECT_EQ(sizeShown("Turbo Mode Session Size"), "3MB");
}

// A link put in the photo store (a sync tool's, a person's) to a big tree outside the home is not walked: the store's
// size is its own files', and the screen never waits for the count.
TEST_F(SettingsViewTest, TheStoreSizeFollowsNoLinkOutOfTheStore)
{
    namespace fs = std::filesystem;
    // The store holds a 2,000,000-byte file and a link to a directory holding a 7,000,000,000-byte
    // one; following the link would raise the figure by thousands of megabytes, so "2MB" shows it
    // was not walked.
    const fs::path photos = home() / "Library/photos";
    const fs::path person = home() / "person";
    fs::create_directories(photos / "0001/0001");
    fs::create_directories(person);
    std::ofstream(photos / "0001/0001/p.im").close();
    fs::resize_file(photos / "0001/0001/p.im", 2'000'000);
    std::ofstream(person / "film.mov").close();
    fs::resize_file(person / "film.mov", 7'000'000'000);
    fs::create_directory_symlink(person, photos / "0001/films");
    open();
    ASSERT_TRUE(waitFor([&] { return !settings->sizes().counting(); }));
    EXPECT_EQ(sizeShown("Session Size"), "2MB");
}

TEST_F(SettingsViewTest, ADeviceWithoutProRawOffersNo48MPAndKeepsAChosenResolution)
{
    // A resolution marked as chosen must survive a device that cannot offer 48 MP: four options
    // are shown and scale 1 stays stored, while the RAW row is still listed.
    defaults().setInteger(1, keys::resolutionChanged);
    defaults().setInteger(1, keys::resolutionScale);
    open("iPhone12,1", false);
    EXPECT_EQ(settings->resolutionOptions().size(), 4u);
    EXPECT_EQ(stored(keys::resolutionScale), 1);
    EXPECT_TRUE(settings->indexPathOfRow("RAW Photos"));
}

TEST_F(SettingsViewTest, RowTitlesShowWholeAndControlsStayClearOfThem)
{
    // Two machines with different screen widths; the screen is made again for each so it gets that
    // machine's host.
    for (const std::string machine : {"iPhone15,2", "iPhone8,4"}) {
        SCOPED_TRACE(machine);
        settings.reset();
        open(machine);
        for (const std::string title : {"Rear Cam", "Default Camera", "Preview Aspect", "Timer", "Thumbnails Size"}) {
            auto* segments = dynamic_cast<ui::SegmentedControl*>(reveal(title));
            if (!segments)
                continue;
            auto* cell = dynamic_cast<ui::TableViewCell*>(segments->superview());
            ASSERT_NE(cell, nullptr) << title;
            const ui::Label& label = cell->textLabel();
            // Titles start 15 points in, and a segmented control must begin at least 8 points past
            // the title's measured end; a title measuring 100 wide puts the control at 123 or
            // further right, and its right edge must stay inside the table.
            const double titleEnd = 15 + ui::measureText(label.text(), label.font()).width;
            EXPECT_GE(segments->frame().x(), titleEnd + 8) << title;
            EXPECT_LE(segments->frame().maxX(), settings->tableView().bounds().width()) << title;
        }
        // Long titles beside a value or a switch show whole.
        for (const std::string title :
             {"Turbo Mode Session Size", "Capture at Launch From Widget", "Save GPS Information"}) {
            reveal(title);
            auto path = settings->indexPathOfRow(title);
            ASSERT_TRUE(path) << title;
            auto cell = settings->tableView().cellForRowAtIndexPath(*path);
            ASSERT_TRUE(cell) << title;
            const ui::Label& label = cell->textLabel();
            // The label must be as wide as its text in the font it is drawn with, and that font
            // may shrink only down to the screen's minimum scale.
            EXPECT_GE(label.frame().width(), ui::measureText(label.text(), label.drawnFont()).width) << title;
            EXPECT_GE(label.drawnFont().pointSize(), label.font().pointSize() * SettingsView::titleMinimumScale)
                << title;
            // Every view of the cell other than its content view, such as the switch or value,
            // must start past the title's end plus the cell's indentation.
            for (const auto& control : cell->subviews()) {
                if (control.get() == &cell->contentView())
                    continue;
                EXPECT_GE(control->frame().x(), label.frame().maxX() + cell->indentation()) << title;
            }
        }
        presenter->dismissViewController(false);
        advance(1);
    }
}

TEST_F(SettingsViewTest, TurboAgainstSeveralModesIsOneDecision)
{
    // Folders and Live Photos are both on, yet turning Turbo on asks a single question, tagged
    // turboWithFolders, and stores nothing until it is answered.
    defaults().setBool(true, keys::createFoldersIsOn);
    defaults().setInteger(1, keys::isLivePhotosOn);
    open();
    flip("Turbo Mode");
    EXPECT_EQ(alertTags(), std::vector<int>{tag::turboWithFolders});
    EXPECT_EQ(stored(keys::isTurboModeOn), 0);
    // Cancel leaves all three settings as they were and puts the switch back off.
    answer("Cancel");
    EXPECT_FALSE(switchOf("Turbo Mode").isOn());
    EXPECT_EQ(stored(keys::isTurboModeOn), 0);
    EXPECT_EQ(stored(keys::isLivePhotosOn), 1);
    EXPECT_TRUE(defaults().boolForKey(keys::createFoldersIsOn));

    flip("Turbo Mode");
    // OK stores Turbo on and turns both other modes off; the table is reloaded, so the Live Photos
    // switch shows off too.
    answer("OK");
    EXPECT_EQ(stored(keys::isTurboModeOn), 1);
    EXPECT_EQ(stored(keys::isLivePhotosOn), 0);
    EXPECT_FALSE(defaults().boolForKey(keys::createFoldersIsOn));
    EXPECT_FALSE(switchOf("Live Photos").isOn());   // the reload redrew it
    EXPECT_TRUE(alertTags().empty());

    // Switching a mode off is never questioned.
    flip("Turbo Mode");
    EXPECT_TRUE(alertTags().empty());
    EXPECT_EQ(stored(keys::isTurboModeOn), 0);
}

TEST_F(SettingsViewTest, FortyEightMegapixelsIsStoredOnlyOnceRawIsAccepted)
{
    // Live Photos is on so that accepting RAW is seen to turn it off.
    defaults().setInteger(1, keys::isLivePhotosOn);
    open();
    // Choosing 48 MP asks about RAW first; the RAW switch shows on while the question is up, but
    // the stored scale stays 3.
    chooseSegment("Rear Cam", 4);
    EXPECT_EQ(alertTags(), std::vector<int>{tag::raw});
    EXPECT_EQ(stored(keys::resolutionScale), 3);
    EXPECT_TRUE(switchOf("RAW Photos").isOn());
    // Cancel puts the RAW switch and the Rear Cam segment back to 12 MP, and nothing is stored.
    answer("Cancel");
    EXPECT_EQ(stored(keys::resolutionScale), 3);
    EXPECT_EQ(stored(keys::isRawPhotosOn), 0);
    EXPECT_FALSE(switchOf("RAW Photos").isOn());
    EXPECT_EQ(dynamic_cast<ui::SegmentedControl*>(reveal("Rear Cam"))->selectedSegmentIndex(), 3);

    chooseSegment("Rear Cam", 4);
    // OK stores 48 MP, marks the resolution as chosen, turns RAW on and Live Photos off.
    answer("OK");
    EXPECT_EQ(stored(keys::resolutionScale), 4);
    EXPECT_EQ(stored(keys::resolutionChanged), 1);
    EXPECT_EQ(stored(keys::isRawPhotosOn), 1);
    EXPECT_EQ(stored(keys::isLivePhotosOn), 0);

    // RAW off takes 48 MP with it; Portrait accepted over RAW does too.
    flip("RAW Photos");
    EXPECT_EQ(stored(keys::resolutionScale), 3);
    chooseSegment("Rear Cam", 4);   // RAW comes on without a question now
    EXPECT_EQ(stored(keys::resolutionScale), 4);
    flip("Portrait Depth");
    answer("OK");
    EXPECT_EQ(stored(keys::isPortraitModeOn), 1);
    EXPECT_EQ(stored(keys::isRawPhotosOn), 0);
    EXPECT_EQ(stored(keys::resolutionScale), 3);
}

TEST_F(SettingsViewTest, FoldersUnderTurboAndTheFrontCameraAreRefused)
{
    // With Turbo on, Create Folders is refused: nothing is stored, and after OK the switch shows
    // off again.
    defaults().setInteger(1, keys::isTurboModeOn);
    open();
    flip("Create Folders");
    EXPECT_FALSE(defaults().boolForKey(keys::createFoldersIsOn));
    answer("OK");
    EXPECT_FALSE(switchOf("Create Folders").isOn());

    // Choosing the front camera asks the frontCamera question; Cancel restores the back camera's
    // segment, while OK stores the front camera and turns Turbo off.
    chooseSegment("Default Camera", 1);
    EXPECT_EQ(alertTags(), std::vector<int>{tag::frontCamera});
    answer("Cancel");
    EXPECT_EQ(stored(keys::defaultCamera), 0);
    EXPECT_EQ(dynamic_cast<ui::SegmentedControl*>(reveal("Default Camera"))->selectedSegmentIndex(), 0);
    chooseSegment("Default Camera", 1);
    answer("OK");
    EXPECT_EQ(stored(keys::defaultCamera), 1);
    EXPECT_EQ(stored(keys::isTurboModeOn), 0);
}

TEST_F(SettingsViewTest, PlainControlsWriteTheirKeysAndGpsAsksForLocation)
{
    open();
    EXPECT_TRUE(switchOf("Capture at Launch From Widget").isOn());   // on while absent
    flip("Capture at Launch From Widget");
    EXPECT_FALSE(defaults().boolForKey(keys::isAutoOnFromControlCenter));
    flip("Grid");
    // Grid is stored under the plain key "Grid".
    EXPECT_TRUE(defaults().boolForKey("Grid"));
    flip("Auto Save Mode");
    EXPECT_TRUE(defaults().boolForKey(keys::autoSave));
    chooseSegment("Timer", 2);
    EXPECT_EQ(stored(keys::timer), 2);

    // The GPS choice is stored at once, and a location question is then pending; answering OK
    // makes the host start location updates, the last call recorded, and the pending state clears
    // after the screen's delay.
    flip("Save GPS Information");
    EXPECT_TRUE(defaults().boolForKey(keys::isGPSOn));
    EXPECT_TRUE(settings->locationPermissionPending());
    answer(localized("OK"));
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "gps");
    advance(SettingsView::locationPermissionDelay);
    EXPECT_FALSE(settings->locationPermissionPending());
}

TEST_F(SettingsViewTest, PickersStoreEachStopAndBurstCanBeTakenBack)
{
    // Stealth mode starts on so that choosing burst is seen to turn it off.
    defaults().setBool(true, keys::stealthModeIsOn);
    open();
    tapRow("Delay Between Pics");
    EXPECT_FALSE(settings->picker().isHidden());
    EXPECT_EQ(settings->picker().selectedRow(), 0);   // "None" while nothing is stored
    // Each stop of the picker is stored as it is reached, without Done; row 1 of the delay picker
    // is "1/10 seconds".
    settings->picker().spinToRow(1);
    EXPECT_EQ(defaults().stringForKey(keys::delayString), "1/10 seconds");
    settings->doneClicked();

    tapRow("Picture Limit");
    settings->picker().spinToRow(15);
    EXPECT_EQ(stored(keys::photosLimit), 8000);
    settings->doneClicked();

    // The shooting mode is stored at once, before the burst question is answered; Cancel puts it
    // back to 0, hides the picker and shows the row's detail as "Continuous".
    tapRow("Shooting Mode");
    settings->picker().spinToRow(1);
    EXPECT_EQ(stored(keys::shootingMode), 1);   // at once, before the answer
    EXPECT_FALSE(defaults().boolForKey(keys::stealthModeIsOn));
    EXPECT_EQ(alertTags(), std::vector<int>{SettingsView::burstAlertTag});
    answer(localized("Cancel"));
    EXPECT_EQ(stored(keys::shootingMode), 0);
    EXPECT_TRUE(settings->picker().isHidden());
    EXPECT_EQ(settings->sections()[2].rows[3].detail, "Continuous");
}

// On every device, the tablets' narrower panel included, the reminder's contents lie within its panel and its
// Select is in a finger's reach; a time already past is refused, one ahead scheduled once.
TEST_F(SettingsViewTest, AReminderMustLieAheadAndIsScheduledOnceOnEveryDevice)
{
    // The application's scheduled notifications are not cleared between machines, so this counts
    // those expected so far and each machine must add exactly one.
    size_t scheduled = 0;
    for (const char* machine : {"iPhone15,2", "iPhone4,1", "iPad13,8", "iPad7,5"}) {
        SCOPED_TRACE(machine);
        // Each machine after the first closes the last screen and makes a new one, so the panel is
        // laid out for that device.
        if (settings) {
            presenter->dismissViewController(false);
            advance(1);
            settings.reset();
        }
        open(machine);
        tapRow("Launch Reminder");
        ui::View& panel = settings->reminderPanel();
        ASSERT_FALSE(panel.isHidden());
        for (const auto& part : panel.subviews()) {
            const Rect frame = part->frame();
            // A part lies wholly within the panel exactly when its overlap with the panel's bounds
            // is its whole frame.
            EXPECT_EQ(frame.intersection(panel.bounds()), frame)
                << part->accessibilityIdentifier() << " reaches past the panel";
        }
        const double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
        // A time a minute past is refused: nothing is scheduled, and after the notice is dismissed
        // the panel stays open.
        settings->reminderDatePicker().setDate(now - 60);
        ASSERT_TRUE(tapView("settings-reminder-select"));
        advance(0.5);
        EXPECT_EQ(ui::Application::shared().scheduledLocalNotifications().size(), scheduled);
        answer(localized("OK"));
        EXPECT_FALSE(panel.isHidden());

        // A time one preset ahead is scheduled once with that fire date, and the panel closes.
        settings->reminderDatePicker().setDate(now + SettingsView::reminderPreset);
        ASSERT_TRUE(tapView("settings-reminder-select"));
        advance(0.5);
        ASSERT_EQ(ui::Application::shared().scheduledLocalNotifications().size(), ++scheduled);
        EXPECT_DOUBLE_EQ(ui::Application::shared().scheduledLocalNotifications().back().fireDate,
                         now + SettingsView::reminderPreset);
        EXPECT_TRUE(panel.isHidden());
    }
}

// Leaving the application closes Settings, unless the guide or the location question it opened is what is up;
// `back` is disabled while the reminder panel is open and enabled again by every close.
TEST_F(SettingsViewTest, WillResignActiveClosesTheScreenUnlessTheGuideOrTheLocationQuestionIsUp)
{
    std::vector<std::string> lines;
    // Collects every log line so the test can count the one written when Settings closes on
    // resigning; the previous sink is put back at the end.
    auto previous = zlog::setSink([&](zlog::Level, std::string_view line) { lines.emplace_back(line); });
    auto resigned = [&] { return std::count(lines.begin(), lines.end(), "settings will resign active"); };
    open();
    tapRow("Zentrix Quick User Guide");
    advance(1);
    // With the guide up, resigning leaves both the guide and Settings in place.
    settings->willResignActive();
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    navigation->popViewController(false);
    advance(1);
    EXPECT_FALSE(settings->helpShown());

    flip("Save GPS Information");
    ASSERT_TRUE(settings->locationPermissionPending());
    // With the location question pending, resigning does not close Settings: nothing is logged,
    // the screen stays presented and the host is never told the capture screen is visible.
    settings->willResignActive();
    answer(localized("OK"));
    advance(SettingsView::locationPermissionDelay);
    EXPECT_EQ(resigned(), 0);
    EXPECT_EQ(presenter->presentedViewController(), navigation.get());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "visible"), 0);

    // The reminder panel disables Back, and its Cancel enables it again.
    tapRow("Launch Reminder");
    EXPECT_FALSE(settings->backItem().isEnabled());
    ASSERT_TRUE(tapView("settings-reminder-cancel"));
    EXPECT_TRUE(settings->backItem().isEnabled());
    tapRow("Launch Reminder");
    ASSERT_FALSE(settings->reminderPanel().isHidden());
    // Resigning with the panel open closes everything: one log line, the panel hidden, Back and
    // the table enabled, the host told once that the capture screen is visible, and the screen
    // dismissed.
    settings->willResignActive();
    advance(1);
    EXPECT_EQ(resigned(), 1);
    EXPECT_TRUE(settings->reminderPanel().isHidden());
    EXPECT_TRUE(settings->backItem().isEnabled());
    EXPECT_TRUE(settings->tableView().isUserInteractionEnabled());
    EXPECT_FALSE(settings->isVisible());
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "visible"), 1);
    EXPECT_EQ(presenter->presentedViewController(), nullptr);

    settings->willResignActive();   // closed already
    EXPECT_EQ(resigned(), 1);
    zlog::setSink(previous);
}

TEST_F(SettingsViewTest, LanguagesAreStoredByTheirStandardTags)
{
    open();
    // Each pair is the sheet's button title and the tag that must be stored; English stays second,
    // so Italian stores ["it", "en"].
    const std::vector<std::pair<std::string, std::string>> choices = {{"English", "en"},
                                                                      {"Italian", "it"},
                                                                      {"French", "fr"},
                                                                      {"Spanish", "es"},
                                                                      {"Chinese Tranditional", "zh-Hant"},
                                                                      {"Chinese Simplified", "zh-Hans"}};
    for (const auto& [title, code] : choices) {
        tapRow("Choose Language");
        auto* sheet = dynamic_cast<ui::AlertController*>(navigation->presentedViewController());
        ASSERT_NE(sheet, nullptr);
        auto pressed = ui::EventInjector::pressButton(localized(title));
        ASSERT_TRUE(pressed.ok()) << title << ": " << pressed.error().message;
        advance(1);
        EXPECT_EQ(defaults().arrayForKey("AppleLanguages"), (plist::Array{code, std::string("en")}));
        // Dismisses the notice shown after the choice so the next round can open the sheet again.
        ASSERT_TRUE(ui::EventInjector::pressButton(localized("Ok")).ok());
        advance(1);
    }
}

// A device the model table does not name (every current one) is named in the mail by its machine identifier.
class SupportMailModel : public SettingsViewTest,
                         public testing::WithParamInterface<std::pair<const char*, const char*>> {};

TEST_P(SupportMailModel, TheSupportMailNamesTheDevice)
{
    // Each case pairs a machine identifier with the name the mail must give it: "iPhone10,3" is
    // named "iPhone X" by the model table, while "iPhone15,2" appears as its identifier.
    const auto [machine, model] = GetParam();
    MailComposer::setCanSendMail(true);
    open(machine, false);
    tapRow("Email Comments");
    auto* sheet = dynamic_cast<MailComposeViewController*>(navigation->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    const std::string& body = sheet->composer().messageBody();
    EXPECT_NE(body.find(std::string("Model: ") + model + " <br/>"), std::string::npos) << body;
}

INSTANTIATE_TEST_SUITE_P(Models, SupportMailModel,
                         testing::Values(std::pair{"iPhone10,3", "iPhone X"}, std::pair{"iPhone15,2", "iPhone15,2"}));

TEST_F(SettingsViewTest, TheSupportMailCarriesTheStoreCount)
{
    // Mail can be sent, so the row presents a compose sheet over Settings rather than opening a
    // link.
    MailComposer::setCanSendMail(true);
    open("iPhone10,3", false);
    tapRow("Email Comments");
    auto* sheet = dynamic_cast<MailComposeViewController*>(navigation->presentedViewController());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->composer().subject(), "Zentrix Comments");
    const std::string& body = sheet->composer().messageBody();
    // No photos are made in this test, so the store count in the body is 0.
    EXPECT_NE(body.find("Photos in Library: 0 <br/>"), std::string::npos) << body;
    EXPECT_NE(body.find("GB free of "), std::string::npos) << body;
    // The composer's delegate is cleared so the finish is reported only through the screen's
    // support object; Cancelled must close the mail sheet but leave Settings presented.
    sheet->composer().setMailComposeDelegate({});
    settings->support().mailComposeControllerDidFinish(sheet->composer(), MailComposeResult::Cancelled, std::nullopt);
    advance(1);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    EXPECT_EQ(presenter->presentedViewController(), navigation.get());

    // Without mail but with the mailto scheme installed, the same row opens a link; a reverse
    // search from position 0 finding 0 means the last opened URL begins with "mailto:".
    MailComposer::setCanSendMail(false);
    ui::Application::shared().addInstalledScheme("mailto");
    tapRow("Email Comments");
    ASSERT_FALSE(ui::Application::shared().openedURLs().empty());
    EXPECT_EQ(ui::Application::shared().openedURLs().back().rfind("mailto:", 0), 0u);
    MailComposer::setCanSendMail(true);
}

TEST_F(SettingsViewTest, AnotherAppsStoreSheetNeedsTheStore)
{
    open();
    // Records of earlier sheets are cleared so only this test's loads are counted.
    StoreProductSheet::clearRecordsForTesting();
    const plist::Value app = plist::Dict{{"appname", "Other"}, {"appleid", "123"}};
    // With the store unreachable nothing is loaded and a notice is shown instead; dismissing it
    // leaves no sheet behind.
    settings->support().goToApp(app);
    EXPECT_TRUE(StoreProductSheet::loadedIdentifiers().empty());
    ASSERT_TRUE(settings->support().otherAppSheet().unreachableAlert());
    EXPECT_TRUE(settings->support().otherAppSheet().unreachableAlert()->isVisible());
    settings->support().otherAppSheet().unreachableAlert()->dismissWithClickedButtonIndex(0, false);
    EXPECT_FALSE(settings->support().otherAppSheet().sheet());
    // Once the store is reachable the sheet loads the app's identifier, shows in a window after a
    // second, and leaves it when its Done is tapped.
    reachable = true;
    settings->support().goToApp(app);
    EXPECT_EQ(StoreProductSheet::loadedIdentifiers(), std::vector<std::string>{"123"});
    auto sheet = settings->support().otherAppSheet().sheet();
    ASSERT_NE(sheet, nullptr);
    advance(1);
    EXPECT_TRUE(sheet->view().window());
    ASSERT_TRUE(tapView("store-done"));
    advance(1);
    EXPECT_FALSE(sheet->view().window());
    StoreProductSheet::clearRecordsForTesting();
}

TEST_F(SettingsViewTest, AnalyticsCountRealResolutionChangesAndTheWidgetToggleState)
{
    // Analytics is pointed at an events file under the test's home, so every recorded event can be
    // read back as one line.
    const auto configuration = home() / "AnalyticsService.plist";
    ASSERT_TRUE(
        plist::writeFile(configuration, plist::Dict{{"EVENTS_FILE", "Library/events.jsonl"}}, plist::Format::Xml));
    ASSERT_TRUE(Analytics::shared().configure(configuration));
    open();
    // Drawing rows again and choosing the resolution already stored (3) must record nothing; only
    // the change to 2 and the widget switch count, so exactly two lines are expected.
    settings->tableView().reloadData();   // drawing the row again records nothing
    chooseSegment("Rear Cam", 3);         // no change
    chooseSegment("Rear Cam", 2);
    flip("Capture at Launch From Widget");
    std::ifstream in(home() / "Library/events.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find(R"("event":"change_camera_resolution","parameters":{"resolution":2})"), std::string::npos)
        << lines[0];
    // The widget switch was on while its key was absent, so flipping it records false.
    EXPECT_NE(lines[1].find(R"("parameters":{"toggle_state":false})"), std::string::npos) << lines[1];
}

TEST_F(SettingsViewTest, EachSectionIsARoundedCardAndIconsHaveRoundedCorners)
{
    using ui::RectCorner::AllCorners, ui::RectCorner::TopLeft, ui::RectCorner::TopRight, ui::RectCorner::BottomLeft,
        ui::RectCorner::BottomRight;
    // Each case gives a row, the number of rows in its section, and the corners that row rounds: a
    // lone row all four, the first of three the top pair, a middle one none, the last the bottom
    // pair.
    struct Case {
        int row, rows;
        unsigned corners;
    };
    for (auto [row, rows, corners] : std::initializer_list<Case>{
             {0, 1, AllCorners}, {0, 3, TopLeft | TopRight}, {1, 3, 0}, {2, 3, BottomLeft | BottomRight}})
        EXPECT_EQ(SettingsCellCorners::roundedCornersOfRow(row, rows), corners) << row << " of " << rows;

    open();
    ui::TableView& table = settings->tableView();
    const int rows = table.numberOfRowsInSection(0);
    ASSERT_GE(rows, 3);
    // The first, second and last rows of the first section are drawn and their corner pixels read:
    // a corner is transparent only where the row rounds it, and the centre is always drawn.
    for (int row : {0, 1, rows - 1}) {
        SCOPED_TRACE(row);
        table.scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        table.layoutIfNeeded();
        ui::TableViewCell* cell = table.cellForRowAtIndexPath({0, row});
        ASSERT_NE(cell, nullptr);
        const Image picture = ui::Renderer::renderView(*cell, 1);
        const Bitmap& pixels = **picture.bitmap();
        auto shown = [&](int x, int y) { return pixels.pixel(x, y)[3] != 0; };
        const int right = pixels.width - 1, bottom = pixels.height - 1;
        EXPECT_EQ(shown(0, 0), row != 0);
        EXPECT_EQ(shown(right, 0), row != 0);
        EXPECT_EQ(shown(0, bottom), row != rows - 1);
        EXPECT_EQ(shown(right, bottom), row != rows - 1);
        EXPECT_TRUE(shown(pixels.width / 2, pixels.height / 2));
    }

    // The last section holds the other apps; its first icon must have a corner radius of 5 and be
    // clipped to it.
    const int apps = table.numberOfSections() - 1;
    table.scrollToRowAtIndexPath({apps, 0}, ui::TableViewScrollPosition::Middle, false);
    table.layoutIfNeeded();
    ui::TableViewCell* app = table.cellForRowAtIndexPath({apps, 0});
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(app->imageView().layer().cornerRadius(), 5);
    EXPECT_TRUE(app->imageView().layer().masksToBounds());
}

}
