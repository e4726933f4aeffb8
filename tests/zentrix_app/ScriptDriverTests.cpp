/*
 * Tests of the script driver, which carries out a test script's commands against the application's
 * user interface. A fixture puts a white button named "captureButton" in the test window and runs
 * each script from a string stream under the name "demo.zts", so failure messages start with that
 * name and the line number. Waits read the application's state through the ScriptWaits callbacks
 * given to a driver built inside a case; the fixture's own driver has none. LeastWaitLimit and
 * WaitsMeantToGiveUp set the environment's least wait limit for one case's length and put back
 * what it held, so a limit a script names can give up when meant.
 */
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/Paths.h"
#include "tests/support/FileSizeLimit.h"
#include "tools/zentrix/ScriptDriver.h"

#include "platform/ui/views/TableView.h"

#include "platform/ui/app/Application.h"
#include "platform/ui/app/Device.h"
#include "platform/ui/app/Screen.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Button.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/events/TapGestureRecognizer.h"
#include "platform/ui/views/Label.h"
#include "tests/support/UiTest.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace scriptdrivertests {

namespace {

// Records each system call the application delegate receives, in order, so a test can compare it
// with the commands a script ran.
class RecordingDelegate : public ui::ApplicationDelegate {
public:
    // Entries are "open <url>", "background" or "active", in the order they came.
    std::vector<std::string> events;
    bool applicationOpenURL(ui::Application&, const std::string& url, const plist::Dict&) override
    {
        events.push_back("open " + url);
        // Accepts only URLs that start with "zentrix:"; a test below expects opening any other URL
        // to fail.
        return url.starts_with("zentrix:");
    }
    void applicationDidEnterBackground(ui::Application&) override { events.push_back("background"); }
    void applicationDidBecomeActive(ui::Application&) override { events.push_back("active"); }
};

// Each case starts with one button in the window and a driver that has no social network and no
// waits.
class ScriptDriverTest : public UiTest {
protected:
    ScriptDriver driver;
    std::shared_ptr<ui::Button> shutter = ui::Button::create(ui::ButtonType::Custom, {100, 700, 70, 70});
    // Counts each lift of a finger inside the shutter, so a case can tell how many of its touches
    // reached the button.
    int taps = 0;

    void SetUp() override
    {
        // The base set-up runs first, because the shutter goes into the window it provides.
        UiTest::SetUp();
        shutter->setAccessibilityIdentifier("captureButton");
        shutter->setBackgroundColor(Color::white(1));
        shutter->addAction(ui::ControlEvent::TouchUpInside, [this](ui::Control&) { ++taps; });
        window->addSubview(shutter);
    }

    // Every script runs under the name "demo.zts", so failure messages read "demo.zts:<line>:
    // ...".
    Result<void> run(const std::string& script)
    {
        std::istringstream input(script);
        return driver.run(input, "demo.zts");
    }
};

// The least limit of every wait ($ZENTRIX_WAIT_LIMIT, which the test runs of the scripts set) for a while, none when
// `seconds` is null; what the environment held comes back afterwards.
class LeastWaitLimit {
public:
    // Keeps the variable's earlier value, if it was set, before replacing it, so the destructor
    // can put it back.
    explicit LeastWaitLimit(const char* seconds)
    {
        if (const char* held = std::getenv(scriptwaits::leastLimitVariable))
            m_held = held;
        set(seconds);
    }
    // Puts back the earlier value, or unsets the variable if it was not set before.
    ~LeastWaitLimit() { set(m_held ? m_held->c_str() : nullptr); }
    // Copying is deleted so that only one object puts the variable back.
    LeastWaitLimit(const LeastWaitLimit&) = delete;
    LeastWaitLimit& operator=(const LeastWaitLimit&) = delete;

private:
    // A null value unsets the variable; any other value overwrites what it held.
    static void set(const char* seconds)
    {
        if (seconds)
            setenv(scriptwaits::leastLimitVariable, seconds, 1);
        else
            unsetenv(scriptwaits::leastLimitVariable);
    }

    // Empty when the variable was not set before the object was made.
    std::optional<std::string> m_held;
};

// For a case whose waits are meant to give up at the limits it names: a least limit the whole run sets (ten minutes in
// the test runs) would stretch each of them to that.
class WaitsMeantToGiveUp : public LeastWaitLimit {
public:
    // Passing null removes any least limit, so a limit the script names, such as 0.1 s, is the one
    // the wait uses.
    WaitsMeantToGiveUp() : LeastWaitLimit(nullptr) {}
};

}

TEST_F(ScriptDriverTest, TapsAndLongPressesReachViewsByIdentifier)
{
    // Blank lines and "#" comments are skipped, and the trailing comment on the second tap line is
    // ignored too. Taps: 1, then 2, then 1 from the long press, which makes 4.
    ASSERT_TRUE(
        run("# a comment\n\ntap captureButton\ntap captureButton 2   # twice\nlongpress captureButton 0.4\n").ok());
    EXPECT_EQ(taps, 4);   // a long press lifts inside the button too
}

TEST_F(ScriptDriverTest, UntouchableHoldsOnlyWhileAFingerCannotReachTheView)
{
    // While the button takes touches, "untouchable" fails. Once interaction is off it holds, and a
    // tap then fails without counting.
    EXPECT_FALSE(run("untouchable captureButton\n"));
    shutter->setUserInteractionEnabled(false);
    ASSERT_TRUE(run("untouchable captureButton\n").ok());
    EXPECT_FALSE(run("tap captureButton\n"));
    EXPECT_EQ(taps, 0);
}

TEST_F(ScriptDriverTest, WaitLetsTimePassOnTheRunLoopsClock)
{
    bool fired = false;
    // The timer is due 2 s on the run loop's clock: 1.5 s of waiting leaves it unfired, and 0.5 s
    // more reaches 2.0 s and fires it.
    dispatch::mainQueue().after(2, [&] { fired = true; });
    ASSERT_TRUE(run("wait 1.5").ok());
    EXPECT_FALSE(fired);
    ASSERT_TRUE(run("wait 0.5").ok());
    EXPECT_TRUE(fired);
}

// On the run loop's manual clock, as a test runs the application, a wait lets the clock run as `wait` does: a state
// that comes on that clock (a Turbo recording's frames, at the camera's beat) comes, and no sooner than its time.
TEST_F(ScriptDriverTest, WaitForLetsTheManualClockRunUntilTheStateComes)
{
    int64_t frames = 0;
    // A repeating beat every 1/240 s. 480 frames need 480 / 240 = 2 s of the clock, so the check
    // below proves the wait did not finish before that time (1e-9 allows for rounding in the
    // summed steps).
    const std::shared_ptr<dispatch::Timer> beat =
        dispatch::Timer::scheduled(1.0 / 240, true, [&](dispatch::Timer&) { ++frames; });
    ScriptWaits waits;
    waits.turboFrames = [&] { return frames; };
    // Built without a social network; only the frame count is given to wait on.
    ScriptDriver waiting(nullptr, waits);
    // Waits for 480 frames, with a limit of 60 s.
    std::istringstream input("waitfor turbo-frames 480 60");
    const double start = dispatch::RunLoop::main().now();
    const Result<void> done = waiting.run(input, "demo.zts");
    // The timer is stopped before the assertion, because a failed ASSERT returns early and the
    // timer must not keep counting into the local `frames` afterwards.
    beat->invalidate();
    ASSERT_TRUE(done.ok()) << done.error().message;
    EXPECT_GE(dispatch::RunLoop::main().now() - start, 2.0 - 1e-9);
}

TEST_F(ScriptDriverTest, WaitForRunsUntilTheStateHoldsOrFailsAtItsLimit)
{
    // Removes the run's least limit so the 0.1 s and 0.2 s limits below give up at those times.
    const WaitsMeantToGiveUp givingUp;
    int64_t stored = 0;
    bool running = true;
    bool recordingWhole = true;
    // Fixed answers for every state. The live-photo count is one less than the stored count, the
    // Turbo frame count is always 2, and only two identifiers count as shown.
    ScriptDriver waiting(nullptr,
                         ScriptWaits{
                             .cameraRunning = [] { return true; },
                             .runEnded = [&] { return !running; },
                             .storedPhotos = [&] { return stored; },
                             .livePhotos = [&] { return stored - 1; },
                             .libraryPhotos = [] { return int64_t(0); },
                             .turboFrames = [] { return int64_t(2); },
                             .turboPreview = [] { return false; },
                             .turboRecorded = [&] { return recordingWhole; },
                             .turboRecording = [] { return std::string("2 frames counted, 1 in its movie"); },
                             .viewShown =
                                 [](const std::string& identifier) {
                                     // An identifier may hold spaces: in "waitfor view alert.Save
                                     // to Camera Roll 2" the last word, 2, is read as the limit in
                                     // seconds.
                                     return identifier == "more-table" || identifier == "alert.Save to Camera Roll";
                                 },
                             .thumbnailsShown = [](const std::string& grid) { return grid == "review-photos"; },
                             .screenNow = [] { return std::string("alert: Saving Failed: the disk is full\n"); },
                         });
    auto script = [&](const std::string& text) {
        std::istringstream input(text);
        return waiting.run(input, "demo.zts");
    };
    // The store fills and the run ends on other queues, later than the command starts waiting.
    dispatch::globalQueue(dispatch::Priority::Default).async([&] {
        dispatch::mainQueue().async([&] { stored = 3; });
        dispatch::mainQueue().async([&] { running = false; });
    });
    // After the store fills, stored is 3, so the live-photo count is 3 - 1 = 2 and "waitfor
    // live-photos 2" holds at once.
    ASSERT_TRUE(script("waitfor camera\nwaitfor photos 3 120\nwaitfor run-ended 120\nwaitfor live-photos 2\n"
                       "waitfor turbo-recorded\nwaitfor view more-table\n"
                       "waitfor view alert.Save to Camera Roll\nwaitfor view alert.Save to Camera Roll 2\n"
                       "waitfor thumbnails review-photos\nwaitfor thumbnails review-photos 5")
                    .ok());

    // From here the Turbo recording counts as unfinished, so "waitfor turbo-recorded" can give up.
    recordingWhole = false;
    struct Case {
        const char* script;
        const char* message;
    };
    // Each case must fail, and the message is compared only by its start. A failed view wait goes
    // on to show the screen as `screenNow` describes it.
    for (auto c : std::initializer_list<Case>{
             {"waitfor turbo-recorded 0.1",
              "demo.zts:1: gave up after 0.1 s: the Turbo recording is not finished "
              "whole: 2 frames counted, 1 in its movie"},
             {"waitfor photos 4 0.2", "demo.zts:1: gave up after 0.2 s: 3 of 4 photos in the photo store"},
             {"waitfor library 1 0.1", "demo.zts:1: gave up after 0.1 s: 0 of 1 photos in the photo library"},
             {"waitfor turbo-frames 5 0.1", "demo.zts:1: gave up after 0.1 s: 2 of 5 frames in the Turbo recording"},
             {"waitfor turbo-preview 0.1", "demo.zts:1: gave up after 0.1 s: the Turbo preview is not showing"},
             {"waitfor live-photos 3 0.1",
              "demo.zts:1: gave up after 0.1 s: 2 of 3 photos in the photo store with their movie"},
             {"waitfor photos", "demo.zts:1: waitfor photos needs a number of photos"},
             {"waitfor photos many", "demo.zts:1: \"many\" is not a number of photos"},
             {"waitfor run-ended soon", "demo.zts:1: \"soon\" is not a number of seconds"},
             {"waitfor sunset", "demo.zts:1: unknown state \"sunset\" to wait for"},
             {"waitfor view settings-table 0.1",
              "demo.zts:1: gave up after 0.1 s: no view \"settings-table\" on the screen; it shows:\n"
              "alert: Saving Failed: the disk is full\n"},
             {"waitfor view", "demo.zts:1: waitfor view needs an accessibility identifier"},
             {"waitfor view more-table 1e300", "demo.zts:1: \"1e300\" is out of range: from 0 to 86400 seconds"},
             {"waitfor thumbnails library-grid 0.1",
              "demo.zts:1: gave up after 0.1 s: the grid \"library-grid\" does not show all its thumbnails"},
             {"waitfor thumbnails", "demo.zts:1: waitfor thumbnails needs a grid's accessibility identifier"},
             {"waitfor", "demo.zts:1: waitfor needs a state"},
         }) {
        Result<void> done = script(c.script);
        ASSERT_FALSE(done.ok()) << c.script;
        EXPECT_TRUE(done.error().message.starts_with(c.message)) << done.error().message;
    }
    // The fixture's driver was given no waits, so a wait for the run's end fails.
    EXPECT_FALSE(run("waitfor run-ended 0.1").ok());   // a driver that cannot see the application says so
}

// The environment's least limit lengthens a wait's limit, named or not, and never shortens one; a value that is no
// number of seconds fails the wait with its name.
TEST_F(ScriptDriverTest, TheEnvironmentsLeastLimitLengthensEveryWaitAndNeverShortensOne)
{
    // With no least limit from the run, the limits set in the blocks below are the only ones.
    const WaitsMeantToGiveUp givingUp;
    ScriptWaits waits;
    waits.storedPhotos = [] { return int64_t(3); };
    waits.viewShown = [](const std::string&) { return false; };
    ScriptDriver waiting(nullptr, waits);
    auto script = [&](const std::string& text) {
        std::istringstream input(text);
        Result<void> done = waiting.run(input, "demo.zts");
        // Returns an empty string on success, else the failure's message.
        return done ? std::string() : done.error().message;
    };
    {
        // With a least limit of 0.3 s, a limit of 0.1 s stretches to 0.3 s, while 0.4 s stays at
        // 0.4 s: the longer of the two is used.
        LeastWaitLimit least("0.3");
        EXPECT_EQ(script("waitfor photos 4 0.1"), "demo.zts:1: gave up after 0.3 s: 3 of 4 photos in the photo store");
        EXPECT_EQ(script("waitfor view more-table 0.1"),
                  "demo.zts:1: gave up after 0.3 s: no view \"more-table\" on the screen");
        EXPECT_EQ(script("waitfor photos 4 0.4"), "demo.zts:1: gave up after 0.4 s: 3 of 4 photos in the photo store");
    }
    {
        // A value that is not a number fails the wait and names the variable.
        LeastWaitLimit least("soon");
        EXPECT_EQ(script("waitfor photos 4 0.1"),
                  "demo.zts:1: ZENTRIX_WAIT_LIMIT: \"soon\" is not a number of seconds");
    }
    // Once both blocks have ended the variable is unset again, so the script's 0.1 s stands.
    EXPECT_EQ(script("waitfor photos 4 0.1"), "demo.zts:1: gave up after 0.1 s: 3 of 4 photos in the photo store");
}

TEST_F(ScriptDriverTest, TheFirstCommandThatCannotBeCarriedOutStopsTheScriptNamingItsLine)
{
    struct Case {
        const char* script;
        const char* message;
    };
    // Each script must fail at the line named, and the message is compared by its start.
    for (auto c : std::initializer_list<Case>{
             {"tap captureButton\nfly away\ntap captureButton", "demo.zts:2: unknown command \"fly\""},
             {"tap settingsButton", "demo.zts:1: no view \"settingsButton\" on screen"},
             {"tap", "demo.zts:1: tap needs an accessibility identifier"},
             {"wait soon", "demo.zts:1: \"soon\" is not a number of seconds"},
             {"wait -1", "demo.zts:1: \"-1\" is not a number of seconds"},
             {"tap captureButton x", "demo.zts:1: \"x\" is not a number of taps"},
             // Numbers out of range would wait forever, tap forever or overflow.
             {"wait inf", "demo.zts:1: \"inf\" is out of range: from 0 to 86400 seconds"},
             {"wait 1e300", "demo.zts:1: \"1e300\" is out of range: from 0 to 86400 seconds"},
             {"wait nan", "demo.zts:1: \"nan\" is not a number of seconds"},
             {"tap captureButton 1e9", "demo.zts:1: \"1e9\" is out of range: from 1 to 20 taps"},
             {"longpress captureButton inf", "demo.zts:1: \"inf\" is out of range"},
             {"tapat captureButton 1 1 5", "demo.zts:1: tapat taps once, twice or three times"},
             {"tapat captureButton 1e9 1", "demo.zts:1: \"1e9\" is out of range"},
             {"drag captureButton 1e300 0", "demo.zts:1: \"1e300\" is out of range"},
             {"waitfor photos 1e300", "demo.zts:1: \"1e300\" is out of range: from 0 to 1e+09 photos"},
             {"waitfor photos 2.5", "demo.zts:1: \"2.5\" is not a whole number of photos"},
             {"waitfor run-ended inf", "demo.zts:1: \"inf\" is out of range"},
             {"waitfor mail -inf", "demo.zts:1: \"-inf\" is not a number of seconds"},
             {"rotate sideways", "demo.zts:1: unknown orientation \"sideways\""},
             {"press Nothing", "demo.zts:1:"},
             {"background now", "demo.zts:1: background takes no argument"},
             {"screenshot", "demo.zts:1: screenshot needs a file name"},
         }) {
        // Reset for every case, so a tap made by an earlier case is not counted again.
        taps = 0;
        Result<void> done = run(c.script);
        ASSERT_FALSE(done.ok()) << c.script;
        EXPECT_TRUE(done.error().message.starts_with(c.message)) << done.error().message;
        // Only the first case taps before its failing line, and only once.
        EXPECT_LE(taps, 1) << c.script;   // nothing after the failing line ran
    }
    shutter->setHidden(true);
    // A hidden button takes no taps either.
    EXPECT_FALSE(run("tap captureButton").ok());   // a hidden view cannot be tapped
}

TEST_F(ScriptDriverTest, PressAnswersAnAlertByTitle)
{
    // Stays -1 until the alert reports a button.
    int pressed = -1;
    class Answer : public ui::AlertViewDelegate {
    public:
        explicit Answer(int& pressed) : m_pressed(pressed) {}
        void alertViewClickedButtonAtIndex(ui::AlertView&, int index) override { m_pressed = index; }
        int& m_pressed;
    };
    auto answer = std::make_shared<Answer>(pressed);
    // No cancel button, so "Settings" has index 0 and "Review" index 1.
    auto alert = std::make_shared<ui::AlertView>("Picture Limit Reached", "", answer, std::nullopt,
                                                 std::vector<std::string>{"Settings", "Review"});
    alert->show();
    ASSERT_TRUE(run("press Review").ok());
    EXPECT_EQ(pressed, 1);
}

TEST_F(ScriptDriverTest, UrlsLifeCycleAndRotationGoThroughTheSystem)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    ui::Application::shared().setDelegate(delegate);
    // Opening the URL, going to the background and coming forward each reach the delegate;
    // rotating sets the device's orientation.
    ASSERT_TRUE(run("open zentrix://open48MP\nbackground\nforeground\nrotate landscape-left").ok());
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"open zentrix://open48MP", "background", "active"}));
    EXPECT_EQ(ui::Device::current().orientation(), ui::DeviceOrientation::LandscapeLeft);
    EXPECT_FALSE(run("open https://elsewhere.example").ok());
    // Turns the device upright again so later cases start in portrait.
    ui::Device::current().setOrientation(ui::DeviceOrientation::Portrait);
}

// No finger reaches an application in the background: every touch there is refused, saying why, and reaches nothing;
// so is a wait for what a finger's reach makes (a view, the camera's shutter), as nothing brings the application
// forward while the script waits. A wait for the application's work, which goes on there, is carried out.
TEST_F(ScriptDriverTest, TouchesAreRefusedWhileTheApplicationIsInTheBackground)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    ui::Application::shared().setDelegate(delegate);
    int64_t stored = 0;
    ScriptWaits waits;
    waits.cameraRunning = [] { return true; };
    waits.viewShown = [](const std::string&) { return true; };
    waits.storedPhotos = [&] { return stored; };
    // Every wait this driver could need would hold, so any refusal below comes only from the
    // application being in the background.
    ScriptDriver waiting(nullptr, waits);
    ASSERT_TRUE(run("background").ok());
    for (const char* line :
         {"tap captureButton", "longpress captureButton", "tapat captureButton 1 1", "drag captureButton 5 5",
          "slide captureButton 1", "switch captureButton on", "segment captureButton 0", "pick captureButton 0",
          "scroll captureButton 10", "tapcell captureButton 0", "press Review", "type 400", "mail send",
          "waitfor view captureButton 600", "waitfor camera 600"}) {
        SCOPED_TRACE(line);
        // One command, run without a script name, so the message has no "demo.zts:" prefix.
        const Result<void> refused = waiting.runCommand(line);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.error().message.find("in the background"), std::string::npos) << refused.error().message;
    }
    EXPECT_EQ(taps, 0);

    // The store fills on the main queue while the application stays in the background; the wait
    // for photos still runs the queue and passes.
    dispatch::mainQueue().async([&] { stored = 1; });
    const Result<void> waited = waiting.runCommand("waitfor photos 1 600");
    EXPECT_TRUE(waited) << waited.error().message;
    // Once forward again, a tap reaches the button.
    ASSERT_TRUE(run("foreground\ntap captureButton").ok());
    EXPECT_EQ(taps, 1);
}

// A shortcut runs its intent, which has the application open its own URL.
TEST_F(ScriptDriverTest, ShortcutsRunTheirIntentsByShortTitle)
{
    auto delegate = std::make_shared<RecordingDelegate>();
    ui::Application::shared().setDelegate(delegate);
    // Gives the application its own URL scheme, which the shortcuts' intents open.
    ui::Application::shared().setOwnURLScheme("zentrix", "com.example.zentrix");
    ASSERT_TRUE(run("shortcut Capture at Launch\nshortcut 48MP Mode").ok());
    EXPECT_EQ(delegate->events,
              (std::vector<std::string>{"open zentrix://openCaptureAtLaunch", "open zentrix://open48MP"}));
    // An unknown shortcut title fails.
    EXPECT_FALSE(run("shortcut Open Camera").ok());
}

TEST_F(ScriptDriverTest, ScreenshotSavesTheScreenAsPng)
{
    // Named by process id so that parallel runs do not share a folder. The "nested" folder is
    // never created here, so the screenshot must create it.
    const auto folder = std::filesystem::temp_directory_path() / ("zentrix-shots-" + std::to_string(getpid()));
    const auto file = folder / "nested" / "screen.png";
    ASSERT_TRUE(run("screenshot " + file.string()).ok());
    auto picture = Image::withContentsOfFile(file);
    ASSERT_TRUE(picture.ok());
    // The picture is 393 points wide times the main screen's scale, in pixels.
    EXPECT_EQ(picture->pixelWidth(), int(393 * ui::Screen::main().scale()));
    // The driver keeps the path of each screenshot it saved.
    EXPECT_EQ(driver.screenshots(), (std::vector<std::string>{file.string()}));
    std::filesystem::remove_all(folder);
}

// A script sets up a disk that fills up itself: the application's files stop at the limit, the script's own
// screenshots do not.
TEST_F(ScriptDriverTest, AFileSizeLimitHoldsTheApplicationsFilesButNotTheScreenshots)
{
    FileSizeLimit unlimitedAfterwards(RLIM_INFINITY);
    const auto folder = std::filesystem::temp_directory_path() / ("zentrix-limit-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // With a limit of 4 the 8 KiB write fails and the 2 KiB one succeeds, while the screenshot
    // goes over 4 KiB and is still written.
    ASSERT_TRUE(run("filesizelimit 4").ok());
    EXPECT_FALSE(files::writeAtomically(folder / "photo.jpg", plist::Data(8 * 1024, 7)).ok());
    EXPECT_TRUE(files::writeAtomically(folder / "small.jpg", plist::Data(2 * 1024, 7)).ok());
    ASSERT_TRUE(run("screenshot " + (folder / "screen.png").string()).ok());
    EXPECT_GT(std::filesystem::file_size(folder / "screen.png"), 4u * 1024);
    // After the screenshot, the limit holds for the application's files again.
    EXPECT_FALSE(files::writeAtomically(folder / "photo.jpg", plist::Data(8 * 1024, 7)).ok());   // held again
    // A limit of zero is refused.
    EXPECT_FALSE(run("filesizelimit 0").ok());
    std::filesystem::remove_all(folder);
}

// A script changes a file of the home or the photo library as a disk fault, a sync tool or a person would, and no
// file above them.
TEST_F(ScriptDriverTest, AScriptChangesFilesOfTheHomeAndTheLibraryOnly)
{
    namespace fs = std::filesystem;
    const auto folder = fs::temp_directory_path() / ("zentrix-files-" + std::to_string(getpid()));
    // Points the home and the photo library at this case's own folder; both are cleared at the
    // end.
    paths::setHome(folder / "home");
    paths::setPhotoLibrary(folder / "library");
    fs::create_directories(folder / "home");
    fs::create_directories(folder / "library");
    const std::string lines = "first\nsecond line\n";
    ASSERT_TRUE(files::writeAtomically(folder / "library" / "lines", plist::Data(lines.begin(), lines.end())));

    // After the cut, the copy holds only "first\nsecon", the first 11 of the file's 18 bytes.
    ASSERT_TRUE(run("file cut library/lines\nfile copy library/lines home/copied\n").ok());
    const std::string cut = "first\nsecon";
    EXPECT_EQ(files::readFile(folder / "home" / "copied", 1024).valueOr({}), plist::Data(cut.begin(), cut.end()));
    // "folder" puts a directory in place of the file; "empty" leaves a file of zero bytes.
    ASSERT_TRUE(run("file folder library/lines\nfile empty home/copied\n").ok());
    EXPECT_TRUE(fs::is_directory(folder / "library" / "lines"));
    EXPECT_EQ(fs::file_size(folder / "home" / "copied"), 0u);
    ASSERT_TRUE(run("file remove home/copied\n").ok());
    EXPECT_FALSE(fs::exists(folder / "home" / "copied"));
    // Refused: a path that climbs out with "..", an absolute path, the library folder itself, an
    // unknown action, and a copy with no destination.
    for (const char* refused : {"file remove library/../home", "file remove /etc/hosts", "file remove library",
                                "file squash library/lines", "file copy library/lines"})
        EXPECT_FALSE(run(refused).ok()) << refused;
    // The home was not removed by the refused "library/../home".
    EXPECT_TRUE(fs::exists(folder / "home"));
    paths::setHome({});
    paths::setPhotoLibrary({});
    fs::remove_all(folder);
}

TEST_F(ScriptDriverTest, TheSimulatedSocialNetworkAnswersAsTheScriptSays)
{
    auto network = std::make_shared<SimulatedSocialNetwork>();
    ScriptDriver withNetwork(network);
    // Each line sets one of the simulated network's answers to a true or false value.
    std::istringstream script(
        "socialnetwork reachable false\nsocialnetwork loggedin true\nsocialnetwork cancels true\n");
    ASSERT_TRUE(withNetwork.run(script, "social.zts"));
    EXPECT_FALSE(network->isReachable());
    EXPECT_TRUE(network->answers().loggedIn);
    EXPECT_TRUE(network->answers().userCancels);
    // The script did not set this answer, and it still reads true.
    EXPECT_TRUE(network->answers().permissionGranted);

    // Refused: an unknown answer, a value that is not true or false, and no answer at all.
    for (const char* bad : {"socialnetwork friends true", "socialnetwork granted maybe", "socialnetwork"})
        EXPECT_FALSE(withNetwork.runCommand(bad)) << bad;
    // The fixture's driver has no simulated network, so it refuses.
    EXPECT_FALSE(driver.runCommand("socialnetwork reachable true"));   // a driver without one
}

namespace {

// A table data source and delegate with 100 rows of plain cells; it records each row selected, in
// order.
struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
    std::vector<int> selected;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 100; }
    std::shared_ptr<ui::TableViewCell> tableViewCellForRowAtIndexPath(ui::TableView&, ui::IndexPath) override
    {
        return std::make_shared<ui::TableViewCell>();
    }
    void tableViewDidSelectRowAtIndexPath(ui::TableView&, ui::IndexPath indexPath) override
    {
        selected.push_back(indexPath.row);
    }
};

}

TEST_F(ScriptDriverTest, ScrollAndTapCellReachRowsByNumber)
{
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<ui::TableView>(Rect{0, 0, 393, 440});
    table->setAccessibilityIdentifier("list");
    table->setDelegate(rows);
    table->setDataSource(rows);
    window->addSubview(table);
    // Row 50 lies below the table's 440-point height and is still selected, so tapcell reaches
    // rows that are not on the screen.
    ASSERT_TRUE(run("tapcell list 50\ntapcell list 0").ok());
    EXPECT_EQ(rows->selected, (std::vector<int>{50, 0}));
    ASSERT_TRUE(run("scroll list 400").ok());
    EXPECT_EQ(table->contentOffset().y, 400);
    ASSERT_TRUE(run("scroll list 100000").ok());
    // Scrolling stops at the end: 100 rows of 44 points, less the 440-point height, gives 4400 -
    // 440 = 3960.
    EXPECT_EQ(table->contentOffset().y, 100 * 44 - 440);
    ASSERT_TRUE(run("scroll list -1000").ok());
    // A negative number scrolls back by that much, from 3960 to 2960.
    EXPECT_EQ(table->contentOffset().y, 100 * 44 - 440 - 1000);
    ASSERT_TRUE(run("scroll list -100000").ok());
    // Scrolling back stops at the top, at 0.
    EXPECT_EQ(table->contentOffset().y, 0);
    struct Case {
        const char* script;
        const char* message;
    };
    for (auto [script, message] :
         std::initializer_list<Case>{{"tapcell list 100", "demo.zts:1: no cell 100 in \"list\""},
                                     {"tapcell captureButton 1", "demo.zts:1: \"captureButton\" has no numbered cells"},
                                     {"tapcell list -1", "demo.zts:1: \"-1\" is not a number of cells"},
                                     {"scroll captureButton 10", "demo.zts:1: \"captureButton\" does not scroll"},
                                     {"scroll list", "demo.zts:1: scroll needs a number after the identifier"}}) {
        auto done = run(script);
        ASSERT_FALSE(done.ok()) << script;
        EXPECT_EQ(done.error().message, message);
    }
}

TEST_F(ScriptDriverTest, TheCameraControlsCommandsTapDragSlideSwitchAndType)
{
    // A view that recognises a double tap and records where it was touched, in its own
    // coordinates, with the number of taps.
    auto target = std::make_shared<ui::View>(Rect{20, 200, 200, 200});
    target->setAccessibilityIdentifier("preview");
    std::vector<std::pair<Point, int>> seen;
    auto tap = std::make_shared<ui::TapGestureRecognizer>([&](ui::GestureRecognizer& recognizer) {
        seen.emplace_back(recognizer.locationInView(target.get()),
                          static_cast<ui::TapGestureRecognizer&>(recognizer).numberOfTapsRequired());
    });
    tap->setNumberOfTapsRequired(2);
    target->addGestureRecognizer(tap);
    window->addSubview(target);
    auto slider = std::make_shared<ui::Slider>(Rect{20, 450, 200, 30});
    slider->setAccessibilityIdentifier("isoSlider");
    double slid = 0;
    slider->addAction(ui::ControlEvent::ValueChanged,
                      [&](ui::Control& control) { slid = static_cast<ui::Slider&>(control).value(); });
    window->addSubview(slider);
    auto toggle = std::make_shared<ui::Switch>(Rect{20, 500, 51, 31});
    toggle->setAccessibilityIdentifier("tapLockSwitch");
    int flips = 0;
    toggle->addAction(ui::ControlEvent::ValueChanged, [&](ui::Control&) { ++flips; });
    window->addSubview(toggle);

    // "tapat preview 30 40 2" double-taps at (30, 40) in the view; the slider is set to 0.25;
    // switching on flips the switch once.
    ASSERT_TRUE(run("tapat preview 30 40 2\nslide isoSlider 0.25\nswitch tapLockSwitch on"));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, (Point{30, 40}));
    EXPECT_DOUBLE_EQ(slid, 0.25);
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(flips, 1);

    ASSERT_TRUE(run("drag preview 50 -20"));
    // Refused: sliding a view that is not a slider, a switch value other than on or off, and tapat
    // without both coordinates.
    EXPECT_FALSE(run("slide preview 1"));
    EXPECT_FALSE(run("switch tapLockSwitch maybe"));
    EXPECT_FALSE(run("tapat preview 1"));

    // An alert with one text field; "type" fills its field at index 0.
    auto alert = std::make_shared<ui::AlertView>("ISO Value", "", std::weak_ptr<ui::AlertViewDelegate>(), "Cancel",
                                                 std::vector<std::string>{"Ok"});
    alert->setAlertViewStyle(ui::AlertViewStyle::PlainTextInput);
    alert->show();
    ASSERT_TRUE(run("type 400"));
    EXPECT_EQ(alert->textFieldAtIndex(0)->text(), "400");
    alert->dismissWithClickedButtonIndex(0, false);
    // Once the alert is gone, there is no field to type into.
    EXPECT_FALSE(run("type 400"));
}

TEST_F(ScriptDriverTest, MailCommandsRefuseWhatCannotBeDone)
{
    // Removes the run's least limit so the 0.1 s mail wait gives up at 0.1 s.
    const WaitsMeantToGiveUp givingUp;
    for (const char* bad : {"mail", "mail sent", "mail send", "waitfor mail soon", "waitfor mail 1e300"})
        EXPECT_FALSE(driver.runCommand(bad)) << bad;
    Result<void> waited = driver.runCommand("waitfor mail 0.1");
    ASSERT_FALSE(waited);
    // Run by runCommand, so the message has no script name or line before it.
    EXPECT_EQ(waited.error().message, "gave up after 0.1 s: no mail composer opened");
}

}
