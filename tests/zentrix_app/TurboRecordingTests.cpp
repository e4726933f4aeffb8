#include "tests/zentrix_app/RecordedMovie.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/services/LockedCameraCapture.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Keys.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/TurboRecorder/TurboFormat.h"
#include "src/Classes/TurboRecorder/TurboRecordingFiles.h"
#include "src/Classes/TurboRecorder/ZTCaptureManager.h"
#include "tests/support/ClockWaits.h"
#include "tools/zentrix/ScriptWaits.h"
#include "tools/zentrix/ZentrixLauncher.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace turborecordingtests {

namespace {

// A phone at its default settings and the rate its Turbo recording runs at there: 4032 x 3024 at 30 frames a second
// on the iPhone 14 Pro, the photo format's own; 1280 x 720 at 240 on the two later ones, whose photo format is
// another, and on the wide camera of the 2021 iPad Pros, whose ultra-wide camera has no format of that size and rate.
struct Phone {
    const char* machine;
    int64_t fps;
    bool lockScreen;   // system 18
};

const Phone iPhone15_2{"iPhone15,2", 30, false};
const Phone iPhone16_1{"iPhone16,1", 240, true};
const Phone iPhone17_1{"iPhone17,1", 240, true};
const Phone iPadPro11{"iPad13,4", 240, false};
const Phone iPadPro12{"iPad13,8", 240, false};

// When, against the recording, the person does what the case is about.
enum class Moment { BeforeTheRecording, DuringIt, DuringItsCountDown };

const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::BeforeTheRecording: return "BeforeTheRecording";
    case Moment::DuringIt: return "DuringIt";
    case Moment::DuringItsCountDown: return "DuringItsCountDown";
    }
    return "";
}

struct Case {
    Phone phone;
    Moment moment;
    bool lockScreenOnTheFront = false;   // the lock-screen capture opens on the front camera
    int64_t resolution = -1;             // "RESOLUTIONSCALE", -1 for the phone's default
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << nameOf(c.moment) << (c.lockScreenOnTheFront ? ", the lock screen on the front," : "") << " on "
         << c.phone.machine;
    if (c.resolution >= 0)
        *out << " at resolution setting " << c.resolution;
}

std::string caseName(const testing::TestParamInfo<Case>& info)
{
    std::string name = std::string(nameOf(info.param.moment))
        + (info.param.lockScreenOnTheFront ? "_LockScreenOnTheFront" : "") + "_On_" + info.param.phone.machine
        + (info.param.resolution >= 0 ? "_Resolution" + std::to_string(info.param.resolution) : "");
    std::erase(name, ',');
    return name;
}

std::string phoneName(const testing::TestParamInfo<Case>& info)
{
    std::string name = info.param.phone.machine;
    std::erase(name, ',');
    return name;
}

ZentrixViewController& capture()
{
    return dynamic_cast<ZentrixViewController&>(*ZentrixAppDelegate::current()->viewController());
}

const ScriptWaits& waits()
{
    static const ScriptWaits made = launcher::applicationWaits();
    return made;
}

// The size and rate a Turbo movie asks for on this phone at its resolution setting.
TurboExportSize exportSize()
{
    return turboExportSize(ZTCaptureManager::getDeviceType(),
                           UserDefaults::standardUserDefaults().integerForKey(keys::resolutionScale));
}

// The format a lens records a Turbo movie in, and the rate it reaches there.
TurboFormatChoice turboFormatOf(const av::CaptureDevice& lens)
{
    const TurboExportSize size = exportSize();
    return chooseTurboFormat(lens.formats(), lens.activeFormat(), size.width, size.fps);
}

// The field of view a lens at `magnification` shows in the movie: its frames, turned portrait, fill the movie's
// proportions, cut at their sides where they are wider (a lens without a format of the movie's size).
double shownMagnification(const av::CaptureDevice& lens, double magnification)
{
    const TurboFormatChoice format = turboFormatOf(lens);
    const TurboExportSize size = exportSize();
    const av::Dimensions sensor = format.format->dimensions();
    const double frameProportion = double(sensor.height) / sensor.width,
                 movieProportion = double(size.height) / size.width;
    return magnification * std::max(1.0, frameProportion / movieProportion);
}

// The fields of view the back lenses show, the wide camera's digital 2x among them.
std::vector<double> backMagnifications()
{
    std::vector<double> magnifications;
    for (const auto& camera : av::CaptureDevice::devicesWithMediaType(av::MediaType::Video))
        if (camera->position() == av::DevicePosition::Back) {
            magnifications.push_back(shownMagnification(*camera, camera->description().magnification));
            if (camera->description().type == av::DeviceType::BuiltInWideAngleCamera)
                magnifications.push_back(shownMagnification(*camera, 2));
        }
    return magnifications;
}

// The rate of a stretch of the movie: its first or last frames, or all.
struct Pace {
    size_t frames;
    bool last;
    int64_t fps;
};

// The lock screen's shots of its open session, as files.
size_t lockScreenShots()
{
    size_t shots = 0;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(LockedCameraCaptureManager::shared().contentRoot(), error))
        shots += entry.path().filename() == "p.im";
    return shots;
}

// The pixel size of every photo in the store, as exiftool reads it ("4032x3024").
std::multiset<std::string> storedPhotoSizes(const std::filesystem::path& scratch)
{
    const std::filesystem::path list = scratch / "photos.txt";
    {
        std::ofstream names(list);
        for (const auto& photo : PhotoManager::instance().allPhotos())
            names << photo->photoFullPath().string() << "\n";
    }
    std::multiset<std::string> sizes;
    if (FILE* pipe = popen(("exiftool -q -T -ImageSize -@ '" + list.string() + "'").c_str(), "r")) {
        for (char line[64]; std::fgets(line, sizeof line, pipe);)
            sizes.insert(std::string(line, std::strcspn(line, "\r\n")));
        pclose(pipe);
    }
    return sizes;
}

class TurboRecording : public WholeApplicationTest, public testing::WithParamInterface<Case> {
protected:
    std::string machine() const override { return GetParam().phone.machine; }
    const Phone& phone() const { return GetParam().phone; }
    Moment moment() const { return GetParam().moment; }

    // Launched in Turbo mode at the phone's default settings (the case's resolution setting, where it has one), with
    // these settings stored.
    bool launch(const std::vector<std::string>& settings = {})
    {
        screenroutes::ScreenRoute route{.setup = {"Key_IsTurboModeOn true"}};
        if (GetParam().resolution >= 0)
            route.setup.push_back("RESOLUTIONSCALE " + std::to_string(GetParam().resolution));
        route.setup.insert(route.setup.end(), settings.begin(), settings.end());
        return launchFor(route);
    }

    // Once the recording holds `frames` frames, or (false) its run has ended short of them.
    bool framesRecorded(int64_t frames)
    {
        EXPECT_TRUE(runClockUntil([&] { return waits().turboFrames() >= frames || waits().runEnded(); }));
        EXPECT_GE(waits().turboFrames(), frames) << "the run ended short of them";
        return waits().turboFrames() >= frames;
    }

    // Once the run has ended and the recording's movie is finished with every frame it counted, or (false) the
    // recording plainly goes on with the run over (paused under a screen).
    bool recorded()
    {
        if (!waitFor("run-ended"))
            return false;
        EXPECT_TRUE(runClockUntil([] { return waits().turboRecorded() || capture().session().turboRecording(); }));
        EXPECT_FALSE(capture().session().turboRecording()) << "the recording goes on with its run over";
        return waits().turboRecorded();
    }

    // The recording's movie holds every frame counted, each of one size, at the rate of each stretch given (the
    // phone's recording rate throughout, unless given), of the back camera's scene in its own proportions (its
    // ground's tiles square, and its horizon where one of the magnifications given puts it): none squeezed from a
    // picture of other proportions.
    void expectWholeMovie(const std::vector<double>& magnifications, std::vector<Pace> paces = {})
    {
        const RecordedMovie movie = RecordedMovie::read(TurboRecordingFiles::inHome().current);
        ASSERT_FALSE(movie.frames.empty());
        EXPECT_EQ(int64_t(movie.frames.size()), waits().turboFrames());
        const RecordedMovie::Frame& first = movie.frames.front();
        if (paces.empty())
            paces.push_back({movie.frames.size(), false, phone().fps});
        for (const Pace& pace : paces) {
            const size_t count = std::min(pace.frames, movie.frames.size());
            const size_t from = pace.last ? movie.frames.size() - count : 0;
            // A movie the lock screen's camera ended after its first frame has no gap to measure.
            if (count > 1) {
                EXPECT_NEAR(movie.usualFrameGap(from, from + count), 1.0 / double(pace.fps), 0.1 / double(pace.fps))
                    << "frames " << from << " to " << from + count;
            }
        }
        EXPECT_EQ(movie.cameras(), std::string(movie.frames.size(), 'B'));
        size_t squeezed = 0, unsquare = 0, tilesMeasured = 0;
        std::ostringstream rows, tiles;
        for (const RecordedMovie::Frame& frame : movie.frames) {
            EXPECT_EQ(frame.width, first.width);
            EXPECT_EQ(frame.height, first.height);
            bool proportioned = false;
            for (double magnification : magnifications)
                proportioned = proportioned
                    || std::abs(frame.horizonRow
                                - RecordedMovie::horizonRowOf(frame.width, frame.height, magnification))
                        <= 2;
            if (!proportioned) {
                ++squeezed;
                rows << " " << frame.horizonRow;
            }
            // A lens that far in shows too few tiles to measure one whole both ways.
            if (frame.tileWidth < 0 || frame.tileHeight < 0)
                continue;
            ++tilesMeasured;
            if (std::abs(frame.tileWidth / frame.tileHeight - 1) > 0.08) {
                ++unsquare;
                tiles << " " << frame.tileWidth << "x" << frame.tileHeight;
            }
        }
        if (*std::max_element(magnifications.begin(), magnifications.end()) <= 2) {
            EXPECT_EQ(tilesMeasured, movie.frames.size());
        }
        EXPECT_EQ(squeezed, 0u) << "of " << movie.frames.size() << " frames; horizon at" << rows.str();
        EXPECT_EQ(unsquare, 0u) << "of " << movie.frames.size() << " frames; tiles of" << tiles.str();
    }
};

// The magnification of the lens in use, its zoom included.
double lensInUse() { return capture().session().currentCaptureDevice()->currentExposure().magnification; }

}

// A counted Turbo run (one photo, runs of 5 and 25, and a run of 10 behind the self-timer) records its count of frames
// and stores no still photo; a run of 10 that meets the photo limit records up to the limit, which counts every frame
// of the recording; the movie holds them all, each whole.
class TurboCountedRun : public TurboRecording {};

TEST_P(TurboCountedRun, RecordsItsCountOfFramesAndNoStillPhoto)
{
    ASSERT_TRUE(launch());
    struct Run {
        int64_t mode, timer, frames;
    };
    int64_t frames = 0;
    for (const Run& run : {Run{2, 0, 1}, Run{3, 0, 5}, Run{5, 0, 25}, Run{4, 1, 10}}) {
        SCOPED_TRACE("mode " + std::to_string(run.mode) + ", timer " + std::to_string(run.timer));
        ASSERT_TRUE(act({"set SHOOTING_MODE " + std::to_string(run.mode), ""}));
        ASSERT_TRUE(act({"set TIMERKEY " + std::to_string(run.timer), ""}));
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(recorded());
        frames += run.frames;
        EXPECT_EQ(waits().turboFrames(), frames);
        EXPECT_EQ(waits().storedPhotos(), 0);
    }

    ASSERT_TRUE(act({"set TIMERKEY 0", ""}));
    ASSERT_TRUE(act({"set PHOTOS_LIMIT " + std::to_string(frames + 3), ""}));
    ASSERT_TRUE(act({"tap captureButton", ""}));
    ASSERT_TRUE(recorded());
    EXPECT_EQ(waits().turboFrames(), frames + 3);
    EXPECT_EQ(waits().storedPhotos(), 0);
    ASSERT_TRUE(waitFor("view alert.Review"));
    expectWholeMovie({1});
}

INSTANTIATE_TEST_SUITE_P(Phones, TurboCountedRun,
                         testing::Values(Case{iPhone15_2, Moment::DuringIt}, Case{iPhone16_1, Moment::DuringIt},
                                         Case{iPhone17_1, Moment::DuringIt}),
                         phoneName);

// A back lens chosen before the recording, during it or during its count-down records at the recording's size and at
// the rate the lens reaches there: every frame of the movie is a picture of a back lens in its own proportions, none a
// picture of other proportions squeezed into it (the iPad Pro's ultra-wide camera has no format of 1280 x 720 at 240
// a second: its frames are cut to the movie's proportions, at its own rate). A lens stepped to during the recording
// never ends it: it goes on with that lens, without a word, until the shutter ends it.
class TurboLens : public TurboRecording {};

TEST_P(TurboLens, EveryFrameHasTheRecordingsSizeAndTheLenssRate)
{
    ASSERT_TRUE(launch({"TIMERKEY " + std::string(moment() == Moment::DuringItsCountDown ? "2" : "0")}));
    // The first step zooms the wide camera to 2x, the second goes on to the next lens.
    const auto stepLens = [&] { return act({"tap teleWideButton", "camera"}); };
    switch (moment()) {
    case Moment::BeforeTheRecording:
        ASSERT_TRUE(stepLens() && stepLens());
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(framesRecorded(30));
        break;
    case Moment::DuringIt:
        ASSERT_TRUE(stepLens());
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(framesRecorded(20));
        ASSERT_TRUE(stepLens());
        ASSERT_TRUE(framesRecorded(waits().turboFrames() + 20));
        EXPECT_TRUE(capture().sessionRunning());
        EXPECT_TRUE(capture().session().turboRecording());
        EXPECT_TRUE(ui::AlertPanelView::visibleAlerts().empty());
        break;
    case Moment::DuringItsCountDown:
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(capture().shooting().run().isCountingDown());
        ASSERT_TRUE(stepLens() && stepLens());
        ASSERT_TRUE(capture().shooting().run().isCountingDown()) << "the count-down ended before the lens changed";
        ASSERT_TRUE(framesRecorded(30));
        break;
    }
    const double lens = lensInUse();
    EXPECT_NE(lens, 1) << "still the wide camera";
    const av::CaptureDevice& camera = *capture().session().currentCaptureDevice();
    const int64_t lensFps = turboFormatOf(camera).fps;
    ASSERT_TRUE(act({"tap captureButton", ""}));
    ASSERT_TRUE(recorded());
    if (moment() == Moment::DuringIt) {
        // The wide camera's first frames, the lens stepped to for the last.
        expectWholeMovie(backMagnifications(), {{20, false, phone().fps}, {20, true, lensFps}});
    } else {
        expectWholeMovie({shownMagnification(camera, lens)}, {{SIZE_MAX, false, lensFps}});
    }
}

INSTANTIATE_TEST_SUITE_P(
    Phones, TurboLens, testing::ValuesIn([] {
        std::vector<Case> all;
        for (const Phone& phone : {iPhone15_2, iPhone16_1, iPhone17_1})
            for (Moment moment : {Moment::BeforeTheRecording, Moment::DuringIt, Moment::DuringItsCountDown})
                all.push_back({phone, moment});
        // The resolution settings 0 and 3 ask the same of the iPad Pros, 1280 x 720 at 240; 1 and 2 find a format of
        // their size and rate on either lens.
        all.push_back({iPadPro11, Moment::BeforeTheRecording, false, 0});
        all.push_back({iPadPro11, Moment::DuringIt, false, 3});
        all.push_back({iPadPro12, Moment::BeforeTheRecording, false, 3});
        all.push_back({iPadPro12, Moment::DuringIt, false, 0});
        return all;
    }()),
    caseName);

// Settings asked for from the lock screen during a Turbo recording or its count-down never opens over the recording,
// which is never begun again over itself: with the lock screen's camera on the front the recording goes on beside it
// and Settings waits for the shutter to end it; on the back, the lock screen's own format ends the recording as it
// opens, and Settings opens; over the count-down it opens at once, and the count-down starts again whole on Done. The
// movie keeps every frame counted, each whole, and nothing records after Done.
class TurboSettingsFromTheLockScreen : public TurboRecording {
protected:
    // The lock screen, opened over the application, stops the run it starts by itself and opens Settings.
    bool askForSettings()
    {
        return act({"lockscreen open", ""}) && act({"lockscreen waitfor camera", ""}) && act({"lockscreen shutter", ""})
            && act({"lockscreen waitfor run-ended", ""}) && act({"lockscreen settings", ""});
    }
    static bool settingsShown() { return ui::EventInjector::findView("settings-done") != nullptr; }
    // Once Settings is up where a finger reaches it, or (false) it plainly never comes: nothing is asked for any more
    // and nothing covers the camera.
    bool settingsOpens()
    {
        EXPECT_TRUE(runClockUntil([] {
            return settingsShown()
                || (!capture().outsideRequests().anythingAsked() && !capture().presentedViewController());
        }));
        EXPECT_TRUE(settingsShown()) << "Settings asked for never opens";
        return settingsShown() && waitFor("view settings-done");
    }
};

TEST_P(TurboSettingsFromTheLockScreen, NeverRestartsTheRecordingOverItself)
{
    // The lock screen's own run starts as it opens and shoots at the delay set; on the test's clock a camera asked
    // for photo after photo with no delay answers faster than any sensor, and beside a recording on the other side
    // keeps the run loop from ever being idle.
    ASSERT_TRUE(launch({"DELAY_STRING 1/4 seconds"}));
    if (GetParam().lockScreenOnTheFront) {
        ASSERT_TRUE(act({"set DEFAULT_CAMERA 1", ""}));
    }
    // The lock screen is handed its settings as the capture screen appears.
    ASSERT_TRUE(act({"tap settingsButton", "view settings-done"}));
    ASSERT_TRUE(act({"tap settings-done", "camera"}));
    ASSERT_TRUE(capture().isBackCamera());
    if (moment() == Moment::DuringItsCountDown) {
        ASSERT_TRUE(act({"set TIMERKEY 3", ""}));
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(askForSettings());
        ASSERT_TRUE(settingsOpens());
        EXPECT_FALSE(capture().shooting().run().isCountingDown());
        EXPECT_EQ(waits().turboFrames(), 0);
        ASSERT_TRUE(act({"tap settings-done", "camera"}));
        EXPECT_TRUE(capture().shooting().run().isCountingDown());
        ASSERT_TRUE(framesRecorded(30));
        ASSERT_TRUE(act({"tap captureButton", ""}));
    } else {
        ASSERT_TRUE(act({"tap captureButton", ""}));
        ASSERT_TRUE(framesRecorded(20));
        ASSERT_TRUE(askForSettings());
        settle(1);
        if (GetParam().lockScreenOnTheFront) {
            ASSERT_FALSE(settingsShown()) << "Settings opened over the recording";
            ASSERT_TRUE(framesRecorded(waits().turboFrames() + 30));
            ASSERT_TRUE(act({"tap captureButton", ""}));
        } else {
            ASSERT_FALSE(capture().session().turboRecording())
                << "the recording goes on beside the lock screen's camera";
        }
    }
    ASSERT_TRUE(recorded());
    const int64_t frames = waits().turboFrames();
    if (moment() == Moment::DuringIt) {
        ASSERT_TRUE(settingsOpens());
        ASSERT_TRUE(act({"tap settings-done", "camera"}));
    }
    settle(2);
    EXPECT_FALSE(capture().sessionRunning()) << "a recording began again after Settings";
    EXPECT_EQ(waits().turboFrames(), frames);
    expectWholeMovie({1});
}

INSTANTIATE_TEST_SUITE_P(Phones, TurboSettingsFromTheLockScreen, testing::ValuesIn([] {
                             std::vector<Case> all;
                             for (const Phone& phone : {iPhone16_1, iPhone17_1}) {
                                 all.push_back({phone, Moment::DuringIt, true});
                                 all.push_back({phone, Moment::DuringIt, false});
                                 all.push_back({phone, Moment::DuringItsCountDown, false});
                             }
                             return all;
                         }()),
                         caseName);

// The lock screen's camera opened during a Turbo recording, or during its count-down, never changes the recording's
// frames: its own format ends the recording as it opens (a frame of it never squeezed into the movie), and a
// recording that its count-down began under the lock screen ends as the lock screen takes its camera back for its
// next shot, every one of which has the size its settings ask for.
class TurboLockScreenCamera : public TurboRecording {};

TEST_P(TurboLockScreenCamera, NeverChangesTheRecordingsFrames)
{
    // The lock screen starts no run by itself, handed that by Settings' Done: its shots are asked for, where a burst
    // left to run while the clock goes on takes thousands of 12 MP photos on a slow machine.
    ASSERT_TRUE(launch({"TIMERKEY " + std::string(moment() == Moment::DuringItsCountDown ? "2" : "0"),
                        "isAutoOnFromControlCenter false"}));
    ASSERT_TRUE(act({"tap settingsButton", "view settings-done"}));
    ASSERT_TRUE(act({"tap settings-done", "camera"}));
    ASSERT_TRUE(act({"tap captureButton", ""}));
    if (moment() == Moment::DuringIt) {
        ASSERT_TRUE(framesRecorded(20));
    }
    ASSERT_TRUE(act({"lockscreen open", ""}));
    ASSERT_TRUE(act({"lockscreen waitfor camera", ""}));
    // Opened during the recording, its camera's format ends it; during the count-down, the recording begins beside it.
    ASSERT_TRUE(runClockUntil([] {
        return !capture().shooting().run().isCountingDown() && (waits().runEnded() || waits().turboFrames() >= 1);
    }));
    ASSERT_TRUE(act({"lockscreen shutter", ""}));
    ASSERT_TRUE(act({"lockscreen waitfor shots 3", ""}));
    // Its shots take the camera back: the recording has ended, or plainly goes on beside them.
    ASSERT_TRUE(runClockUntil([] { return waits().runEnded() || waits().turboFrames() >= 300; }));
    EXPECT_TRUE(waits().runEnded()) << "the recording goes on beside the lock screen's camera";
    ASSERT_TRUE(act({"lockscreen shutter", ""}));
    ASSERT_TRUE(act({"lockscreen waitfor run-ended", ""}));
    settle(1);
    const size_t shots = lockScreenShots();
    ASSERT_TRUE(act({"lockscreen close", ""}));
    if (!waits().runEnded()) {
        ASSERT_TRUE(act({"tap captureButton", ""}));
    }
    ASSERT_TRUE(waitFor("photos " + std::to_string(shots)));
    const std::multiset<std::string> sizes = storedPhotoSizes(home());
    EXPECT_EQ(sizes.size(), shots);
    EXPECT_EQ(sizes.count("4032x3024"), shots);
    ASSERT_TRUE(waitFor("run-ended"));
    if (waits().turboFrames() > 0) {
        ASSERT_TRUE(recorded());
        expectWholeMovie({1});
    }
}

INSTANTIATE_TEST_SUITE_P(Phones, TurboLockScreenCamera, testing::ValuesIn([] {
                             std::vector<Case> all;
                             for (const Phone& phone : {iPhone16_1, iPhone17_1})
                                 for (Moment moment : {Moment::DuringIt, Moment::DuringItsCountDown})
                                     all.push_back({phone, moment});
                             return all;
                         }()),
                         caseName);

}
