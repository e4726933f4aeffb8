#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/events/EventInjector.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/Session/CameraSwitch.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TestFiles.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace captureshortcutstests {

namespace {

// A photo as a person's tools read it: its type and size.
struct Photo {
    std::string type;
    int width = 0, height = 0;
    bool operator==(const Photo&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Photo& photo)
{
    return out << photo.type << " " << photo.width << "x" << photo.height;
}

class CaptureShortcuts : public WholeApplicationTest {
protected:
    static ZentrixViewController& screen()
    {
        auto* application = dynamic_cast<ZentrixAppDelegate*>(ui::Application::shared().delegate());
        return dynamic_cast<ZentrixViewController&>(*application->viewController());
    }

    bool launchForSingleShots()
    {
        screenroutes::ScreenRoute capture = screenroutes::route("Capture");
        capture.setup = {"SHOOTING_MODE 2", "RESOLUTIONCHANGED 1"};
        return launchFor(capture);
    }

    // The alerts on screen, as "title: message".
    static std::vector<std::string> alerts()
    {
        std::vector<std::string> shown;
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            shown.push_back(alert->title() + ": " + alert->message());
        return shown;
    }

    // One photo with the shutter, once the shutter is in reach: what exiftool reads of it, or nothing when the shot
    // settled without a photo.
    std::optional<Photo> shootOne()
    {
        const size_t before = PhotoManager::instance().allPhotos().size();
        // An alert up would keep the shutter out of reach for good.
        if (!alerts().empty() || !waitFor("view captureButton") || !act({"tap captureButton", ""}))
            return std::nullopt;
        // Until the shot has settled either way: stored, or refused with an alert.
        EXPECT_TRUE(runClockUntil([] { return screen().shooting().isIdle(); }));
        const auto photos = PhotoManager::instance().allPhotos();
        if (photos.size() != before + 1)
            return std::nullopt;
        const std::filesystem::path listing = home() / "photo.txt";
        const std::string command = "exiftool -q -T -n -FileType -ImageWidth -ImageHeight '"
            + photos.back()->photoFullPath().string() + "' > '" + listing.string() + "'";
        if (std::system(command.c_str()) != 0)
            return std::nullopt;
        const plist::Data read = files::readFile(listing, kTestFileBytes).valueOr({});
        std::istringstream line(std::string(read.begin(), read.end()));
        Photo photo;
        line >> photo.type >> photo.width >> photo.height;
        return photo;
    }

    // Once a camera switch asked for has ended (none left waiting for a shot): whether the back camera is the one
    // in use.
    std::optional<bool> backCameraAfterTheSwitch()
    {
        // A shortcut's switch is held until the camera runs again after the last one, then carried out.
        const CameraSwitch& cameras = screen().cameraSwitch();
        if (!runClockUntil([&] {
                return !screen().outsideRequests().cameraAsked() && !cameras.switchingCam()
                    && !cameras.switchingCamFlag();
            }))
            return std::nullopt;
        settle(1);
        return screen().isBackCamera();
    }
};

// A device and what the 48MP Mode shortcut shoots on it, at the back and then at the front.
struct Without48MP {
    std::string machine;
    Photo back, front;
    std::vector<std::string> frontAlerts;   // what the switch to the front camera says
};

class FortyEightMPShortcut : public CaptureShortcuts, public testing::WithParamInterface<Without48MP> {
protected:
    std::string machine() const override { return GetParam().machine; }
};

// Where no 48 MP is offered, the 48MP Mode shortcut shoots the device's largest photos, at the back and at the
// front, in the mode Settings offers there: RAW only where Settings offers RAW photos, and the front camera's
// RAW alert only there.
TEST_P(FortyEightMPShortcut, ShootsTheLargestPhotosOfADeviceWithout48MP)
{
    ASSERT_TRUE(launchForSingleShots());
    ASSERT_TRUE(act({"shortcut 48MP Mode", "camera"}));
    EXPECT_EQ(shootOne(), GetParam().back);
    EXPECT_EQ(alerts(), std::vector<std::string>{});

    ASSERT_TRUE(act({"tap switchCameraButton", ""}));
    ASSERT_EQ(backCameraAfterTheSwitch(), false);
    // An alert not answered would hold the camera out of reach for good.
    ASSERT_EQ(alerts(), GetParam().frontAlerts);
    if (!GetParam().frontAlerts.empty()) {
        ASSERT_TRUE(act({"press OK", ""}));
    }
    ASSERT_TRUE(waitFor("camera"));
    EXPECT_EQ(shootOne(), GetParam().front);
    EXPECT_EQ(alerts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FortyEightMPShortcut,
                         testing::Values(Without48MP{"iPhone4,1", {"JPEG", 3264, 2448}, {"JPEG", 640, 480}, {}},
                                         Without48MP{"iPad7,5", {"JPEG", 3264, 2448}, {"JPEG", 1280, 960}, {}},
                                         // Its camera takes RAW, but Settings offers none.
                                         Without48MP{"iPad13,8", {"JPEG", 4032, 3024}, {"JPEG", 4032, 3024}, {}},
                                         Without48MP{
                                             "iPhone12,1",
                                             {"DNG", 4032, 3024},
                                             {"DNG", 4032, 3024},
                                             {"RAW Mode: Front camera only supports RAW photo capture at 12MP."}}),
                         [](const testing::TestParamInfo<Without48MP>& info) {
                             std::string name = info.param.machine;
                             std::erase(name, ',');
                             return name;
                         });

class FortyEightMPOverSettings : public CaptureShortcuts {
protected:
    std::string machine() const override { return "iPhone15,2"; }
};

// The 48MP Mode shortcut taken while Settings is open shows there at once, as when Settings opens after it, and
// the first photo after Done is 48 MP.
TEST_F(FortyEightMPOverSettings, TheShortcutShowsInSettingsAndTheNextPhotoIs48MP)
{
    ASSERT_TRUE(launchForSingleShots());
    ASSERT_TRUE(act({"tap settingsButton", "view settings-table"}));
    ASSERT_TRUE(act({"shortcut 48MP Mode", "view settings-table"}));
    auto* rearCam = dynamic_cast<ui::SegmentedControl*>(
        ui::EventInjector::findView(SettingsTableSource::controlIdentifier("Rear Cam")));
    auto* raw =
        dynamic_cast<ui::Switch*>(ui::EventInjector::findView(SettingsTableSource::controlIdentifier("RAW Photos")));
    ASSERT_TRUE(rearCam && raw);
    EXPECT_EQ(rearCam->titleForSegment(size_t(rearCam->selectedSegmentIndex())), "48MP");
    EXPECT_TRUE(raw->isOn());

    ASSERT_TRUE(act({"tap settings-done", "camera"}));
    EXPECT_EQ(shootOne(), (Photo{"DNG", 8064, 6048}));
}

// A device and the kind of photo its cameras shoot with RAW Photos stored on.
struct StoredRaw {
    std::string machine;
    std::string type;
};

std::ostream& operator<<(std::ostream& out, const StoredRaw& device) { return out << device.machine; }

class StoredRawSetting : public CaptureShortcuts, public testing::WithParamInterface<StoredRaw> {
protected:
    std::string machine() const override { return GetParam().machine; }
};

// RAW Photos stored on counts only where Settings offers RAW photos, as the 48MP Mode shortcut's RAW does: there
// each shot at the back and at the front is a DNG; elsewhere, whether or not the camera takes RAW, a processed
// photo, never a press that stores nothing.
TEST_P(StoredRawSetting, ShootsRawOnlyWhereSettingsOffersIt)
{
    UserDefaults::standardUserDefaults().setInteger(1, "Key_IsRawPhotosOn");   // stored before the launch
    ASSERT_TRUE(launchForSingleShots());
    for (const bool back : {true, false}) {
        SCOPED_TRACE(back ? "back" : "front");
        if (screen().isBackCamera() != back) {
            ASSERT_TRUE(act({"tap switchCameraButton", ""}));
            ASSERT_EQ(backCameraAfterTheSwitch(), back);
            ASSERT_TRUE(waitFor("camera"));
        }
        const std::optional<Photo> photo = shootOne();
        ASSERT_TRUE(photo) << "no photo stored";
        EXPECT_EQ(photo->type, GetParam().type);
        EXPECT_EQ(alerts(), std::vector<std::string>{});
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, StoredRawSetting,
                         testing::Values(StoredRaw{"iPhone4,1", "JPEG"}, StoredRaw{"iPad7,5", "JPEG"},
                                         // Their cameras take RAW, but Settings offers none.
                                         StoredRaw{"iPhone10,4", "JPEG"}, StoredRaw{"iPad13,8", "JPEG"},
                                         StoredRaw{"iPhone12,1", "DNG"}, StoredRaw{"iPhone16,1", "DNG"}),
                         [](const testing::TestParamInfo<StoredRaw>& info) {
                             std::string name = info.param.machine;
                             std::erase(name, ',');
                             return name;
                         });

class FrontCameraShortcut : public CaptureShortcuts, public testing::WithParamInterface<std::string> {
protected:
    std::string machine() const override { return GetParam(); }
};

// Each Front Camera shortcut switches to the other camera, so the second goes back to where the first began; a
// phone with a camera on one side only stays on it, through the shortcut and a return from the background, and
// shoots.
TEST_P(FrontCameraShortcut, TakenTwiceGoesBackToWhereItWas)
{
    ASSERT_TRUE(launchForSingleShots());
    const bool bothSides = GetParam() != "FrontOnly1,1";
    const bool startedAtTheBack = screen().isBackCamera();
    ASSERT_TRUE(act({"shortcut Front Camera", ""}));
    EXPECT_EQ(backCameraAfterTheSwitch(), bothSides ? !startedAtTheBack : startedAtTheBack);
    ASSERT_TRUE(act({"shortcut Front Camera", ""}));
    EXPECT_EQ(backCameraAfterTheSwitch(), startedAtTheBack);

    ASSERT_TRUE(act({"background", ""}));
    ASSERT_TRUE(act({"foreground", ""}));
    EXPECT_EQ(backCameraAfterTheSwitch(), startedAtTheBack);
    EXPECT_TRUE(shootOne());
    EXPECT_EQ(alerts(), std::vector<std::string>{});
}

class FrontCameraShortcutDuringARun : public CaptureShortcuts {
protected:
    std::string machine() const override { return "iPhone15,2"; }
};

// With Turbo mode off, the Front Camera shortcut taken during a run on the back camera switches between two of its
// photos and the run goes on, on the front camera, to its count: only a Turbo recording keeps to its camera.
TEST_F(FrontCameraShortcutDuringARun, SwitchesWhileTheRunGoesOn)
{
    screenroutes::ScreenRoute capture = screenroutes::route("Capture");
    capture.setup = {"SHOOTING_MODE 5", "RESOLUTIONCHANGED 1", "RESOLUTIONSCALE 0", "DELAY_STRING 1/4 seconds"};
    ASSERT_TRUE(launchFor(capture));
    ASSERT_TRUE(screen().isBackCamera());
    ASSERT_TRUE(act({"tap captureButton", "photos 2"}));
    ASSERT_TRUE(act({"shortcut Front Camera", "shown captureButton"}));
    // Switched during the run, or (plainly never) the run has ended first.
    ASSERT_TRUE(runClockUntil([] { return !screen().isBackCamera() || !screen().sessionRunning(); }));
    EXPECT_FALSE(screen().isBackCamera());
    EXPECT_TRUE(screen().sessionRunning()) << "switched only once the run had ended";
    ASSERT_TRUE(waitFor("run-ended"));
    EXPECT_EQ(screen().shooting().run().savedImagesCount(), 25);
}

INSTANTIATE_TEST_SUITE_P(Catalogue, FrontCameraShortcut,
                         testing::Values("iPhone4,1", "iPad7,5", "iPhone15,2", "iPhone16,1", "iPad13,8",
                                         "FrontOnly1,1"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, ',');
                             return name;
                         });

}

}
