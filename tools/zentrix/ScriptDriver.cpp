/*
 * Carries out a script's lines one at a time against the running application, as a person's
 * finger, the system and the phone around it would. run reads lines from a stream or from a line
 * source and stops at the first failing line, naming the source and the line number. runCommand
 * strips comments, splits off the command word and drains the main run loop. It then refuses
 * touches while the application is in the background, dispatches the command and drains the loop
 * again. Commands it does not know fall to runControlCommand, whose `handled` flag says whether
 * any branch took the command. Across lines the driver keeps an open lock-screen capture, a file
 * size limit that it lifts and reapplies around its own file writes, the screenshots taken, and
 * the export and wait helpers.
 */
#include "tools/zentrix/ScriptDriver.h"

#include "platform/services/intents/IntentSystem.h"
#include "tools/zentrix/WidgetExtensionProcess.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/Window.h"
#include "platform/ui/controls/AlertView.h"
#include "platform/ui/controls/Control.h"
#include "platform/ui/controls/PickerView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Slider.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/controls/TextField.h"
#include "platform/ui/drawing/Renderer.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/IndexedCells.h"
#include "platform/ui/views/ScrollView.h"
#include "src/ZTAppShortcuts.h"
#include "tools/zentrix/ScreenReport.h"
#include "tools/zentrix/ScriptFiles.h"
#include "tools/zentrix/StorageReport.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

#include <sys/resource.h>

namespace {

void setUserDefault(const std::string& key, const std::string& value)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    int64_t number = 0;
    // A value that parses wholly as a 64-bit integer is stored as an integer, so "12" becomes 12,
    // while "12px" or "1.5" fall through. Exactly true or false then become a bool, and anything
    // else is stored as a string.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    if (error == std::errc() && end == value.data() + value.size())
        defaults.setInteger(number, key);
    else if (value == "true" || value == "false")
        defaults.setBool(value == "true", key);
    else
        defaults.setString(value, key);
    // A failed synchronize only logs a warning; the command itself still succeeds.
    if (Result<void> saved = defaults.synchronize(); !saved)
        zlog::warning("settings not saved: ", saved.error().message);
}

// The command word and the rest of the line, trimmed.
std::pair<std::string, std::string> split(const std::string& line)
{
    // Leading spaces and tabs are skipped, and an all-blank line gives two empty strings. For "
    // tap  shutter 2 \r" the word is "tap" and the rest is "shutter 2".
    const size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return {};
    const size_t wordEnd = line.find_first_of(" \t", begin);
    std::string word = line.substr(begin, wordEnd - begin);
    std::string rest;
    if (wordEnd != std::string::npos) {
        const size_t restBegin = line.find_first_not_of(" \t", wordEnd);
        // The rest also drops trailing carriage returns, so a line read with a \r\n ending still
        // yields a clean argument.
        const size_t restEnd = line.find_last_not_of(" \t\r");
        // When everything after the word is blanks and carriage returns, restEnd falls before
        // restBegin and the rest stays empty.
        if (restBegin != std::string::npos && restEnd >= restBegin)
            rest = line.substr(restBegin, restEnd - restBegin + 1);
    }
    return {word, rest};
}

// The commands a finger carries out on the application's screen; `type` types on its keyboard, and `mail send`
// presses the mail composer's Send.
bool touchesTheScreen(const std::string& command, const std::string& argument)
{
    // applicationInReach is checked for exactly these commands before they run, so a new touching
    // command must be listed here to be refused in the background.
    static const std::set<std::string, std::less<>> touching = {"tap",     "longpress", "scroll", "tapcell",
                                                                "segment", "pick",      "press",  "tapat",
                                                                "drag",    "slide",     "switch", "type"};
    return touching.count(command) > 0 || (command == "mail" && argument == "send");
}

// A wait for what only a finger's reach makes: a view shown where a finger reaches it, or the camera with a finger
// reaching its shutter.
bool waitsForAFingersReach(const std::string& command, const std::string& argument)
{
    // Only the first word of the argument is looked at. "waitfor view ..." and "waitfor camera
    // ..." are therefore refused in the background, while every other waitfor state goes ahead.
    const std::string state = split(argument).first;
    return command == "waitfor" && (state == "view" || state == "camera");
}

// No finger reaches the screen of an application in the background, nor does anything bring it forward while a script
// waits there: a touch, or a wait for what a finger's reach makes, is refused at once rather than carried out unseen
// or waited for in vain. The application's work goes on there (a run's photos stored, a save, an upload): a wait for
// it is carried out.
Result<void> applicationInReach(const std::string& command)
{
    // Only the Background state refuses; every other application state lets the command through.
    if (ui::Application::shared().applicationState() != ui::ApplicationState::Background)
        return {};
    return makeError(command + ": the application is in the background, where no finger reaches its screen "
                     + "(foreground, open or a shortcut brings it forward)");
}

// How many times a finger may tap in one command.
constexpr double mostTaps = 20;
// How far a scroll, drag or touch may reach, in points.
constexpr double farthestPoints = 1e6;

// The argument itself is returned when it is not empty, so the caller gets the value and the error
// check from one Result.
Result<std::string> required(const std::string& argument, const std::string& command, const char* what)
{
    if (argument.empty())
        return makeError(command + " needs " + what);
    return argument;
}

// The identifier, and an optional number from `least` to `most` after it.
Result<std::pair<std::string, double>> viewAndNumber(const std::string& command, const std::string& argument,
                                                     double fallback, const char* what, double least, double most)
{
    // Everything after the identifier is taken as the number text. "tap shutter 2" taps twice, and
    // "tap shutter" uses the fallback. The bounds are handed on to scriptwaits::number.
    auto [identifier, number] = split(argument);
    if (identifier.empty())
        return makeError(command + " needs an accessibility identifier");
    if (number.empty())
        return std::pair{identifier, fallback};
    Result<double> value = scriptwaits::number(number, what, least, most);
    if (!value)
        return value.error();
    return std::pair{identifier, *value};
}

Result<ui::View*> visibleView(const std::string& identifier)
{
    // EventInjector::findView decides what counts as on screen; a miss becomes an error that names
    // the identifier.
    if (ui::View* view = ui::EventInjector::findView(identifier))
        return view;
    return makeError("no view \"" + identifier + "\" on screen");
}

// The view itself or the nearest view around it of the wanted kind.
template<typename Kind>
Kind* enclosing(ui::View* view)
{
    // The walk starts at the view itself and climbs the superview chain, stopping at the first
    // match or at the top.
    for (; view; view = view->superview())
        if (auto* kind = dynamic_cast<Kind*>(view))
            return kind;
    return nullptr;
}

Result<void> scrollBy(ui::View& view, double points)
{
    auto* scroll = enclosing<ui::ScrollView>(&view);
    if (!scroll)
        return makeError("\"" + view.accessibilityIdentifier() + "\" does not scroll");
    Point offset = scroll->contentOffset();
    Point minimum = scroll->minimumContentOffset(), maximum = scroll->maximumContentOffset();
    // Only y changes, clamped between the scroll view's minimum and maximum, so scrolling past an
    // end stops there instead of failing. For example, at y 100 with a maximum of 300, scroll 500
    // lands at 300.
    offset.y = std::clamp(offset.y + points, minimum.y, maximum.y);
    scroll->setContentOffset(offset);
    return {};
}

Result<void> tapCell(ui::View& view, double index)
{
    auto* cells = enclosing<ui::IndexedCells>(&view);
    if (!cells)
        return makeError("\"" + view.accessibilityIdentifier() + "\" has no numbered cells");
    ui::View* cell =
        index >= 0 && index < cells->numberOfIndexedCells() ? cells->revealCellAtIndex(int(index)) : nullptr;
    if (!cell)
        return makeError("no cell " + std::to_string(int64_t(index)) + " in \"" + view.accessibilityIdentifier()
                         + "\"");
    // The drain lets the newly revealed rows lay out before the tap is aimed at the cell.
    dispatch::RunLoop::main().drain();   // the rows that came into view are laid out
    return ui::EventInjector::tap(*cell);
}

// A person taps segment `index` of a segmented control.
Result<void> tapSegment(ui::View& view, double index)
{
    auto* segments = dynamic_cast<ui::SegmentedControl*>(&view);
    if (!segments)
        return makeError("\"" + view.accessibilityIdentifier() + "\" is not a segmented control");
    // Only the upper bound is checked here; the lower bound of 0 comes from the range runCommand
    // passes to viewAndNumber.
    if (index >= double(segments->numberOfSegments()))
        return makeError("no segment " + std::to_string(int64_t(index)) + " in \"" + view.accessibilityIdentifier()
                         + "\"");
    // The segment's own centre is converted to window coordinates (a null target) and then to
    // screen coordinates when the view has a window. The touch therefore lands on that segment
    // rather than on the control's centre.
    const Point inWindow = view.convertPointTo(segments->segmentRect(size_t(index)).center(), nullptr);
    ui::Window* window = view.window();
    // A touch down followed at once by a touch up makes the tap, sent through event injection like
    // a real finger.
    const int finger = ui::EventInjector::touchDown(window ? window->pointToScreen(inWindow) : inWindow);
    ui::EventInjector::touchUp(finger);
    return {};
}

// A person turns a picker's wheel until row `index` stops in the middle.
Result<void> pickRow(ui::View& view, double index)
{
    auto* picker = dynamic_cast<ui::PickerView*>(&view);
    if (!picker)
        return makeError("\"" + view.accessibilityIdentifier() + "\" is not a picker");
    if (index >= double(picker->numberOfRows()))
        return makeError("no row " + std::to_string(int64_t(index)) + " in \"" + view.accessibilityIdentifier() + "\"");
    // The picker is moved by its own spin call rather than by injected touches.
    picker->spinToRow(int(index));
    return {};
}

Result<ui::DeviceOrientation> orientationNamed(const std::string& name)
{
    // These are the names a script may give after rotate; any other name is an error.
    static const std::map<std::string, ui::DeviceOrientation> names = {
        {"portrait", ui::DeviceOrientation::Portrait},
        {"upside-down", ui::DeviceOrientation::PortraitUpsideDown},
        {"landscape-left", ui::DeviceOrientation::LandscapeLeft},
        {"landscape-right", ui::DeviceOrientation::LandscapeRight},
        {"face-up", ui::DeviceOrientation::FaceUp},
        {"face-down", ui::DeviceOrientation::FaceDown},
    };
    auto found = names.find(name);
    if (found == names.end())
        return makeError("unknown orientation \"" + name + "\"");
    return found->second;
}

}

// Takes three forms, each needing a simulated social network. login waits for its login interface
// and answers it through the login callback URL. "waitfor ..." waits until enough photos are
// uploaded. Anything else sets one named answer to true or false.
Result<void> ScriptDriver::setSocialNetworkAnswer(const std::string& argument)
{
    if (!m_socialNetwork)
        return makeError("socialnetwork: no simulated social network here");
    if (argument == "login") {
        // The shared pointer is copied into the wait lambdas so the network stays alive for as
        // long as they may run.
        auto network = m_socialNetwork;
        Result<void> shown =
            scriptwaits::waitUntil([network] { return network->isShowingLoginInterface(); },
                                   scriptwaits::defaultLimitSeconds, [] { return "no login interface came up"; });
        if (!shown)
            return shown;
        ui::Application::shared().openURLFromSystem(SimulatedSocialNetwork::loginCallbackURL());
        return {};
    }
    if (argument.rfind("waitfor ", 0) == 0) {
        // The eight characters of "waitfor " are dropped before the rest is parsed as a wait
        // request.
        Result<scriptwaits::Request> request = scriptwaits::parse(argument.substr(8), {}, {{"uploads", "photos"}});
        if (!request)
            return request.error();
        // The requested count becomes the number of uploads to reach, and the failure message
        // reports how many arrived.
        const size_t wanted = size_t(request->count);
        auto network = m_socialNetwork;
        return scriptwaits::waitUntil(
            [network, wanted] { return network->uploadCount() >= wanted; }, request->limit,
            [network] { return std::to_string(network->uploadCount()) + " photos uploaded"; });
    }
    const size_t space = argument.find(' ');
    const std::string name = argument.substr(0, space);
    // A missing value gives an empty string, which then fails the true/false check.
    const std::string value = space == std::string::npos ? std::string() : argument.substr(space + 1);
    if (value != "true" && value != "false")
        return makeError("socialnetwork needs an answer and true or false");
    // The answers are copied out, changed in one field and written back whole, so every other
    // answer keeps its value.
    SimulatedSocialNetwork::Answers answers = m_socialNetwork->answers();
    // Each script name maps to the address of one bool in the local copy, so writing through the
    // pointer changes that copy.
    const std::map<std::string, bool*> fields{
        {"reachable", &answers.reachable},       {"loggedin", &answers.loggedIn},
        {"cancels", &answers.userCancels},       {"granted", &answers.permissionGranted},
        {"profilefails", &answers.profileFails}, {"uploadfails", &answers.uploadFails}};
    auto field = fields.find(name);
    if (field == fields.end())
        return makeError("unknown social network answer \"" + name + "\"");
    *field->second = value == "true";
    m_socialNetwork->setAnswers(answers);
    return {};
}

namespace {

// A file size limit of the process's own, as `ulimit -f` sets it (the hard limit stays, so it can be lifted).
Result<void> setFileSizeLimit(rlim_t bytes)
{
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0)
        return makeError("the file size limit cannot be read");
    // Only the soft limit changes, capped at the hard limit. A larger request becomes the hard
    // limit, and RLIM_INFINITY lifts the soft limit as far as the hard one allows.
    limit.rlim_cur = std::min(bytes, limit.rlim_max);
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0)
        return makeError("the file size limit cannot be set");
    return {};
}

}

// When the script has set no limit, `write` just runs; otherwise the limit is lifted for the write
// and then set again.
Result<void> ScriptDriver::writeOwnFile(const std::function<Result<void>()>& write)
{
    if (!m_fileSizeLimit)
        return write();
    // The script's own pictures are not the application's data: the limit the script set for the application's
    // writes is lifted while one is written (the application is idle between two commands).
    if (Result<void> lifted = setFileSizeLimit(RLIM_INFINITY); !lifted)
        return lifted;
    Result<void> written = write();
    // An error from restoring the limit is returned in place of the write's own result; otherwise
    // the write's result is returned.
    if (Result<void> restored = setFileSizeLimit(*m_fileSizeLimit); !restored)
        return restored;
    return written;
}

// A stream is adapted to a line source; getline strips only the newline.
Result<void> ScriptDriver::run(std::istream& script, const std::string& sourceName)
{
    return run(
        [&script]() -> std::optional<std::string> {
            std::string line;
            if (!std::getline(script, line))
                return std::nullopt;
            return line;
        },
        sourceName);
}

Result<void> ScriptDriver::run(const LineSource& nextLine, const std::string& sourceName)
{
    // Lines count from 1, and every line advances the count, blank or comment, so errors point at
    // the right place. For example, a failure on the third line of run.txt reads "run.txt:3: ...".
    int number = 1;
    for (std::optional<std::string> line = nextLine(); line; line = nextLine(), ++number) {
        if (Result<void> done = runCommand(*line); !done)
            return makeError(sourceName + ":" + std::to_string(number) + ": " + done.error().message);
    }
    return {};
}

Result<void> ScriptDriver::lockScreen(const std::string& argument)
{
    // open refuses a second capture, and every other request needs a capture that is already open.
    if (argument == "open") {
        if (m_lockScreen)
            return makeError("the lock-screen capture is open already");
        Result<std::unique_ptr<LockScreenExtension>> opened = LockScreenExtension::open();
        if (!opened)
            return makeError("the lock-screen capture did not open: " + opened.error().message);
        m_lockScreen = std::move(*opened);
        return {};
    }
    if (!m_lockScreen)
        return makeError("the lock-screen capture is not open");
    if (argument == "close") {
        closeLockScreen();
        return {};
    }
    // The rfind with position 0 is a prefix test. The text after "waitfor" is passed on with its
    // leading space.
    if (argument.rfind("waitfor", 0) == 0)
        return m_lockScreen->waitFor(argument.substr(7));
    if (argument == "camerabutton")
        return ui::EventInjector::pressCameraButton();
    // A person's finger on the screen's own button.
    if (ui::View* button = m_lockScreen->control(argument)) {
        // A disabled button takes the touch and does nothing: said at once, not found out by a wait for what it would
        // have done.
        if (const auto* control = dynamic_cast<const ui::Control*>(button); control && !control->isEnabled())
            return makeError(
                "the lock screen's " + argument + " button is disabled"
                + (m_lockScreen->runGoesOn() ? " while its run goes on (lockscreen shutter stops the run)" : ""));
        // Only library and settings hand over to the application; any other button stays on the
        // lock screen and returns at once.
        if (Result<void> tapped = ui::EventInjector::tap(*button); !tapped)
            return tapped;
        if (argument != "library" && argument != "settings")
            return {};
        // The button opens the application, which the phone brings up in place of the lock-screen capture.
        const LockScreenExtension& extension = *m_lockScreen;
        if (Result<void> handedOver = scriptwaits::waitUntil(
                [&extension] { return extension.isClosed(); }, scriptwaits::defaultLimitSeconds,
                [] { return std::string("the lock screen's button did not open the application"); });
            !handedOver)
            return handedOver;
        closeLockScreen();
        return {};
    }
    return makeError(
        "lockscreen needs open, shutter, switch, torch, lens, library, settings, camerabutton, waitfor or close");
}

// m_lockScreen must be open on entry. It is reset only after its shot count has been printed.
void ScriptDriver::closeLockScreen()
{
    // Every shot has landed, and the folders are read before the application may take them away.
    const std::string shots = m_lockScreen->close();
    std::printf("lock-screen shots: %d\n%s", m_lockScreen->shotCount(), shots.c_str());
    m_lockScreen.reset();
}

// Called before each command that brings the application forward: open, shortcut and foreground.
void ScriptDriver::openApplication()
{
    // The phone is unlocked for the application: the capture on the locked phone goes.
    if (m_lockScreen)
        closeLockScreen();
}

Result<void> ScriptDriver::runShortcut(const std::string& shortTitle)
{
    // Shortcuts are matched by exact short title, and the first match runs.
    for (const AppShortcut& shortcut : ShortcutsProvider::appShortcuts())
        if (shortcut.shortTitle == shortTitle) {
            openApplication();
            if (Result<void> ran = intentsystem::run(*shortcut.intent); !ran)
                return ran;
            // The intent opens its URL on the main queue.
            dispatch::RunLoop::main().drain();
            return {};
        }
    return makeError("no shortcut titled \"" + shortTitle + "\"");
}

Result<void> ScriptDriver::widget(const std::string& argument)
{
    auto [request, file] = split(argument);
    // A control request names the widget with a different kind string, and bundle passes no kind
    // at all.
    const std::string kind = request == "control" ? "com.Tessaro.zentrix.ZTWidget" : "ZTWidget";
    std::vector<std::string> arguments = {request};
    if (request != "bundle")
        arguments.push_back(kind);
    if (request == "placeholder" || request == "snapshot") {
        if (file.empty())
            return makeError("widget " + request + " needs a picture file");
        // A relative picture path is resolved against the current folder, and its folder is
        // created before the extension runs.
        const std::filesystem::path path = std::filesystem::absolute(file);
        std::error_code error;
        std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return makeError("cannot make the folder of " + file + ": " + error.message());
        arguments.push_back(path.string());
    } else if (request != "bundle" && request != "timeline" && request != "control") {
        return makeError("widget needs bundle, timeline, placeholder, snapshot or control");
    }
    Result<std::string> answer = runWidgetExtension(arguments);
    if (!answer)
        return answer.error();
    std::printf("%s", answer->c_str());
    // Only the control request goes further. Its intent must have asked the system for a capture,
    // and the lock-screen capture is opened unless one is already open.
    if (request != "control")
        return {};
    // The system opens the lock-screen capture for the intent the control ran.
    Result<std::vector<std::string>> requests = intentsystem::takeCaptureExtensionRequests();
    if (!requests)
        return requests.error();
    if (requests->empty())
        return makeError("the widget's control asked the system for nothing");
    if (m_lockScreen)
        return {};
    return lockScreen("open");
}

Result<void> ScriptDriver::runCommand(const std::string& line)
{
    // Everything from the first # onward is dropped, even inside an argument.
    const std::string uncommented = line.substr(0, line.find('#'));
    auto [command, argument] = split(uncommented);
    if (command.empty())
        return {};
    // The drain first lets work queued since the last command settle before the background check
    // and the command.
    dispatch::RunLoop::main().drain();
    if (touchesTheScreen(command, argument) || waitsForAFingersReach(command, argument))
        if (Result<void> inReach = applicationInReach(command); !inReach)
            return inReach;

    Result<void> done;
    if (command == "tap") {
        auto target = viewAndNumber(command, argument, 1, "taps", 1, mostTaps);
        if (!target)
            return target.error();
        auto view = visibleView(target->first);
        if (!view)
            return view.error();
        // The tap count comes through as a double from 1 to 20 and is truncated to int.
        done = ui::EventInjector::tap(**view, int(target->second));
    } else if (command == "untouchable") {
        auto view = visibleView(argument);
        if (!view)
            return view.error();
        // untouchable passes when the topmost view at the view's centre is nothing, or some view
        // that is neither it nor inside it.
        ui::View* hit = ui::EventInjector::viewAtScreenPoint(ui::EventInjector::screenCenter(**view));
        if (hit && (hit == *view || hit->isDescendantOf(**view)))
            return makeError("\"" + argument + "\" takes touches");
    } else if (command == "longpress") {
        auto target = viewAndNumber(command, argument, 1, "seconds", 0, scriptwaits::longestSeconds);
        if (!target)
            return target.error();
        auto view = visibleView(target->first);
        if (!view)
            return view.error();
        done = ui::EventInjector::longPress(**view, target->second);
    } else if (command == "scroll" || command == "tapcell") {
        bool scroll = command == "scroll";   // scrolling goes both ways
        // NaN as the fallback marks a missing number, since any real default would be a valid
        // amount. scroll allows negative distances, and tapcell counts cells from 0.
        auto target = scroll ? viewAndNumber(command, argument, std::nan(""), "points", -farthestPoints, farthestPoints)
                             : viewAndNumber(command, argument, std::nan(""), "cells", 0, scriptwaits::largestCount);
        if (!target)
            return target.error();
        if (std::isnan(target->second))
            return makeError(command + " needs a number after the identifier");
        auto view = visibleView(target->first);
        if (!view)
            return view.error();
        done = command == "scroll" ? scrollBy(**view, target->second) : tapCell(**view, target->second);
    } else if (command == "segment" || command == "pick") {
        // NaN again marks a missing index; segments and rows are counted from 0.
        auto target = viewAndNumber(command, argument, std::nan(""), command == "segment" ? "segments" : "rows", 0,
                                    scriptwaits::largestCount);
        if (!target)
            return target.error();
        if (std::isnan(target->second))
            return makeError(command + " needs a number after the identifier");
        auto view = visibleView(target->first);
        if (!view)
            return view.error();
        done = command == "segment" ? tapSegment(**view, target->second) : pickRow(**view, target->second);
    } else if (command == "press") {
        auto title = required(argument, command, "a button title");
        if (!title)
            return title.error();
        // press looks a button up by its title, which is also how controlLines names a button that
        // has no identifier.
        done = ui::EventInjector::pressButton(*title);
    } else if (command == "open") {
        auto url = required(argument, command, "a URL");
        if (!url)
            return url.error();
        // Any open lock-screen capture is closed before the URL brings the application forward.
        openApplication();
        if (!ui::Application::shared().openURLFromSystem(*url))
            return makeError("the application did not open " + *url);
    } else if (command == "shortcut") {
        done = runShortcut(argument);
    } else if (command == "background" || command == "foreground") {
        if (!argument.empty())
            return makeError(command + " takes no argument");
        if (command == "background") {
            ui::Application::shared().sendToBackground();
        } else {
            openApplication();
            ui::Application::shared().returnToForeground();
        }
    } else if (command == "wait") {
        auto seconds = required(argument, command, "a number of seconds");
        if (!seconds)
            return seconds.error();
        auto value = scriptwaits::number(*seconds, "seconds");
        if (!value)
            return value.error();
        ui::EventInjector::wait(*value);
    } else if (command == "waitfor") {
        // The export helper is asked first. Only when it returns no result do the generic waits
        // handle the argument.
        std::optional<Result<void>> exported = m_export.waitFor(argument);
        done = exported ? *exported : scriptwaits::waitFor(m_waits, argument);
    } else if (command == "mail") {
        done = m_export.mail(argument);
    } else if (command == "rotate") {
        auto name = required(argument, command, "an orientation");
        if (!name)
            return name.error();
        auto orientation = orientationNamed(*name);
        if (!orientation)
            return orientation.error();
        ui::EventInjector::rotateDevice(*orientation);
    } else if (command == "screenshot") {
        auto file = required(argument, command, "a file name");
        if (!file)
            return file.error();
        const std::filesystem::path path = *file;
        std::error_code error;
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path(), error);
        if (error)
            return makeError("cannot make the folder of " + *file + ": " + error.message());
        // The picture is written with the file size limit lifted, and it is listed only once the
        // write has succeeded.
        done = writeOwnFile([&] { return ui::Renderer::writePNG(ui::Renderer::renderScreen(), path); });
        if (done)
            m_screenshots.push_back(*file);
    } else if (command == "filesizelimit") {
        auto kilobytes = required(argument, command, "a number of kilobytes");
        if (!kilobytes)
            return kilobytes.error();
        auto value = scriptwaits::count(*kilobytes, "kilobytes");
        if (!value)
            return value.error();
        if (*value < 1)
            return makeError("filesizelimit needs at least 1 kilobyte");
        // Kilobytes become bytes, so 64 gives 65536. The value is kept so that writeOwnFile can
        // put it back after its own writes.
        m_fileSizeLimit = uint64_t(*value) * 1024;
        done = setFileSizeLimit(*m_fileSizeLimit);
    } else if (command == "file") {
        done = scriptfiles::change(argument);
    } else if (command == "set") {
        // The key is the first word, and the value is everything after the first space, spaces
        // included.
        const size_t space = argument.find(' ');
        if (space == std::string::npos)
            return makeError("set needs a settings key and a value");
        setUserDefault(argument.substr(0, space), argument.substr(space + 1));
    } else if (command == "install") {
        auto scheme = required(argument, command, "a URL scheme");
        if (!scheme)
            return scheme.error();
        ui::Application::shared().addInstalledScheme(*scheme);
    } else if (command == "socialnetwork") {
        done = setSocialNetworkAnswer(argument);
    } else if (command == "lockscreen") {
        done = lockScreen(argument);
    } else if (command == "widget") {
        done = widget(argument);
    } else if (command == "report") {
        if (!argument.empty())
            return makeError("report takes no argument");
        // Stored photos go to the store on their own queue: wait until the last one is there.
        dispatch::RunLoop::main().runUntil([] { return false; }, 0.5);
        std::printf("%s", m_export.report().c_str());
        // The turbo line is printed only when its callback exists and returns some text.
        if (const std::string turbo = m_waits.turboRecording ? m_waits.turboRecording() : std::string(); !turbo.empty())
            std::printf("%s\n", turbo.c_str());
        if (m_socialNetwork && m_socialNetwork->uploadCount() > 0)
            std::printf("social network photos: %zu\n", m_socialNetwork->uploadCount());
        std::printf("%s", screenreport::alertLines().c_str());
        // The photo library's line ends the report.
        std::printf("%s", storageReport().c_str());
        // Whoever feeds the script through a pipe reads the report as the sign that the commands before it are done.
        std::fflush(stdout);
    } else if (command == "controls") {
        if (!argument.empty())
            return makeError("controls takes no argument");
        std::printf("%s", screenreport::controlLines().c_str());
        std::fflush(stdout);
    } else {
        bool handled = false;
        // Unknown commands go to runControlCommand, and only a false `handled` makes them an
        // error.
        done = runControlCommand(command, argument, handled);
        if (!handled)
            return makeError("unknown command \"" + command + "\"");
    }
    if (!done)
        return done.error();
    // A final drain lets work queued by the command run before the next line is read.
    dispatch::RunLoop::main().drain();
    return {};
}

// The camera controls -----------------------------------------------------------------------------------------

namespace {

// Numbers after the command's identifier, signed.
Result<std::vector<double>> numbers(const std::string& text, size_t least, size_t most, const std::string& command)
{
    // Each word must be a signed number within a million points. The count error names only the
    // least count, so tapat with one number says it needs 2 numbers.
    std::vector<double> values;
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        Result<double> value = scriptwaits::number(word, "points", -farthestPoints, farthestPoints);
        if (!value)
            return value.error();
        values.push_back(*value);
    }
    if (values.size() < least || values.size() > most)
        return makeError(command + " needs " + std::to_string(least) + " numbers");
    return values;
}

Result<void> tapAt(ui::View& view, Point point, int taps)
{
    const Point centre = ui::EventInjector::screenCenter(view);
    const Rect bounds = view.bounds();
    // The point is measured from the view's top-left corner, found as its screen centre minus half
    // its bounds. For example, a 100x50 view centred at (200, 300) tapped at (10, 5) is touched at
    // (160, 280).
    const Point screen{centre.x - bounds.width() / 2 + point.x, centre.y - bounds.height() / 2 + point.y};
    if (ui::EventInjector::viewAtScreenPoint(screen) == nullptr)
        return makeError("nothing to touch there");
    for (int i = 0; i < taps; ++i) {
        // Each tap is a down followed at once by an up, with 0.05 seconds before the next.
        ui::EventInjector::touchUp(ui::EventInjector::touchDown(screen));
        ui::EventInjector::wait(0.05);
    }
    // The shorter taps wait for the longer ones to fail.
    ui::EventInjector::wait(0.5);
    return {};
}

Result<void> typeIntoAlert(const std::string& text)
{
    auto alerts = ui::AlertPanelView::visibleAlerts();
    // The alerts are searched from the last listed backwards, taking the first whose text field at
    // index 0 exists.
    for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert) {
        auto* withField = dynamic_cast<ui::AlertView*>(alert->get());
        ui::TextField* field = withField ? withField->textFieldAtIndex(0) : nullptr;
        if (!field)
            continue;
        // The field takes focus first so that the typed text goes into it.
        field->becomeFirstResponder();
        return ui::EventInjector::typeText(text);
    }
    return makeError("no alert with a text field on screen");
}

}

Result<void> ScriptDriver::runControlCommand(const std::string& command, const std::string& argument, bool& handled)
{
    // handled starts true and becomes false only for commands this function does not take.
    handled = true;
    if (command == "type") {
        auto text = required(argument, command, "text");
        if (!text)
            return text.error();
        return typeIntoAlert(*text);
    }
    if (command != "tapat" && command != "drag" && command != "slide" && command != "switch") {
        handled = false;
        return {};
    }
    auto [identifier, rest] = split(argument);
    if (identifier.empty())
        return makeError(command + " needs an accessibility identifier");
    auto view = visibleView(identifier);
    if (!view)
        return view.error();
    if (command == "switch") {
        auto* toggle = dynamic_cast<ui::Switch*>(*view);
        if (!toggle)
            return makeError("\"" + identifier + "\" is not a switch");
        if (rest != "on" && rest != "off")
            return makeError("switch needs on or off");
        // The switch is set animated, and its value-changed actions are then sent explicitly, not
        // through injected touches.
        toggle->setOn(rest == "on", true);
        toggle->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
        return {};
    }
    if (command == "tapat") {
        auto values = numbers(rest, 2, 3, command);
        if (!values)
            return values.error();
        // A third number is the tap count, from 1 to 3, truncated to int, so 2.5 taps twice.
        if (values->size() == 3 && ((*values)[2] < 1 || (*values)[2] > 3))
            return makeError("tapat taps once, twice or three times");
        return tapAt(**view, {(*values)[0], (*values)[1]}, values->size() == 3 ? int((*values)[2]) : 1);
    }
    if (command == "drag") {
        auto values = numbers(rest, 2, 2, command);
        if (!values)
            return values.error();
        // The finger's path is fixed on the screen, so a view that follows the finger ends `offset` away.
        const Point start = ui::EventInjector::screenCenter(**view);
        if (ui::EventInjector::viewAtScreenPoint(start) == nullptr)
            return makeError("nothing to touch there");
        const int finger = ui::EventInjector::touchDown(start);
        // The move is split into five equal steps 0.01 seconds apart, so a drag by (50, 0) moves
        // the finger 10 points each step.
        constexpr int steps = 5;
        for (int i = 1; i <= steps; ++i) {
            ui::EventInjector::wait(0.01);
            ui::EventInjector::touchMove(finger,
                                         {start.x + (*values)[0] * i / steps, start.y + (*values)[1] * i / steps});
        }
        ui::EventInjector::touchUp(finger);
        return {};
    }
    // Only slide remains at this point.
    auto* slider = dynamic_cast<ui::Slider*>(*view);
    if (!slider)
        return makeError("\"" + identifier + "\" is not a slider");
    auto values = numbers(rest, 1, 1, command);
    if (!values)
        return values.error();
    // The slider is set directly and its value-changed actions sent, without any touches.
    slider->setValue((*values)[0]);
    slider->sendActionsForControlEvents(ui::ControlEvent::ValueChanged);
    return {};
}
