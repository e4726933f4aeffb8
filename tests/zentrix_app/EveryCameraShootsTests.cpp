#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/simulation/DeviceCatalogue.h"
#include "platform/foundation/FileUtil.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Image.h"
#include "platform/ui/app/Application.h"
#include "platform/ui/app/DeviceModel.h"
#include "platform/ui/controls/AlertPanelView.h"
#include "platform/ui/controls/SegmentedControl.h"
#include "platform/ui/events/EventInjector.h"
#include "platform/ui/views/Label.h"
#include "src/Classes/AppDelegate/ZentrixAppDelegate.h"
#include "src/Classes/Capture/Session/CaptureSessionManager.h"
#include "src/Classes/Capture/Shooting/CaptureShooting.h"
#include "src/Classes/Capture/ZentrixViewController.h"
#include "src/Classes/Device/DeviceClass.h"
#include "src/Classes/PhotoManager/PhotoItem.h"
#include "src/Classes/PhotoManager/PhotoManager.h"
#include "src/Classes/SettingsView/SettingsModelName.h"
#include "src/Classes/SettingsView/SettingsRows.h"
#include "src/Classes/SettingsView/SettingsTableSource.h"
#include "tests/support/ClockWaits.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestRawPhotos.h"
#include "tests/zentrix_app/WholeApplicationTest.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <sstream>

namespace everycamerashootstests {

namespace {

enum class Mode { Single, Live, Raw, FortyEight };

std::string modeName(Mode mode)
{
    switch (mode) {
    case Mode::Single: return "single";
    case Mode::Live: return "live";
    case Mode::Raw: return "RAW";
    case Mode::FortyEight: return "48 MP";
    }
    return "";
}

std::string text(av::Dimensions d) { return std::to_string(d.width) + "x" + std::to_string(d.height); }

// One photo of the table: how it was asked for, on which camera, and what that camera can shoot for it.
struct Shot {
    Mode mode;
    int64_t scale;        // "RESOLUTIONSCALE"
    std::string option;   // what Settings shows for it
    std::string camera;
    std::vector<av::Dimensions> sizes;   // the sizes the camera takes in that mode
    std::filesystem::path photo;

    // The width the option names: the older phones' options name their sizes; the current ones, from "1.2MP" to
    // "48MP", stand for the widths of their places.
    int32_t askedWidth() const
    {
        static const std::map<std::string, int32_t> named = {{"VGA", 640},  {".7MP", 960}, {"1.2", 1280},
                                                             {"2MP", 1600}, {"3MP", 2048}, {"5MP", 2592}};
        static const int32_t widths[] = {1440, 2016, 3264, 4032, 8064};
        const auto found = named.find(option);
        return found != named.end() ? found->second : widths[scale];
    }
    std::string name() const
    {
        return modeName(mode) + " at setting " + std::to_string(scale) + " (\"" + option + "\") on the " + camera;
    }
};

// Every photo size the camera's formats take.
std::vector<av::Dimensions> cameraSizes(const av::CaptureDevice& camera)
{
    std::vector<av::Dimensions> sizes;
    for (const av::CaptureDeviceFormatRef& format : camera.formats())
        sizes.insert(sizes.end(), format->supportedMaxPhotoDimensions().begin(),
                     format->supportedMaxPhotoDimensions().end());
    return sizes;
}

// Of the camera's sizes, the one of the width asked where it has one, else one no other is nearer to in scale.
bool askedOrNearest(av::Dimensions got, const Shot& shot)
{
    const int32_t asked = shot.askedWidth();
    if (std::find(shot.sizes.begin(), shot.sizes.end(), got) == shot.sizes.end())
        return false;
    bool has = false;
    for (const av::Dimensions& size : shot.sizes)
        has = has || size.width == asked;
    if (has)
        return got.width == asked;
    auto distance = [&](int32_t width) { return std::abs(std::log(double(width) / asked)); };
    for (const av::Dimensions& size : shot.sizes)
        if (distance(size.width) < distance(got.width) - 1e-9)
            return false;
    return true;
}

// The pixel size a reader gets from the whole photo: libjpeg-turbo or libheif, and libtiff for a DNG, every row
// read. None when it cannot be read.
std::optional<av::Dimensions> decodedSize(const std::filesystem::path& photo, const std::string& fileType)
{
    if (fileType != "DNG") {
        Result<Image> image = Image::withContentsOfFile(photo);
        if (!image)
            return std::nullopt;
        // A HEIC reads back turned by its container's rotation: the camera's size is the sensor's, wider than high.
        const int32_t width = int32_t(image->pixelWidth()), height = int32_t(image->pixelHeight());
        return av::Dimensions{std::max(width, height), std::min(width, height)};
    }
    TIFF* tiff = TIFFOpen(photo.c_str(), "r");
    if (!tiff)
        return std::nullopt;
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    std::vector<uint8_t> row(size_t(TIFFScanlineSize(tiff)));
    bool read = width > 0 && height > 0;
    for (uint32_t y = 0; read && y < height; ++y)
        read = TIFFReadScanline(tiff, row.data(), y, 0) >= 0;
    TIFFClose(tiff);
    return read ? std::optional(av::Dimensions{int32_t(width), int32_t(height)}) : std::nullopt;
}

// The devices a person can run the application on; the sanitizer build shoots on the smallest phone and a tablet,
// whose front cameras lack the back cameras' sizes and whose back cameras lack 12 MP, which keeps its run within
// CI's time.
std::vector<std::string> devices()
{
#ifdef __SANITIZE_ADDRESS__
    return {"iPhone4,1", "iPad7,5"};
#else
    std::vector<std::string> machines;
    for (const ui::DeviceModel& model : ui::DeviceModel::catalogue())
        if (std::find(machines.begin(), machines.end(), model.machineIdentifier) == machines.end())
            machines.push_back(model.machineIdentifier);
    return machines;
#endif
}

// What decides a device's shots: its cameras with their formats and what its photos can be, and the rows and rear
// sizes Settings offers on it.
struct Shooting {
    std::string cameras;
    std::set<std::string> rows;
    std::vector<std::string> sizes;
    bool proRAW = false;
};

Shooting shootingOf(const std::string& machine)
{
    const av::PhoneModel model = av::DeviceCatalogue::model(machine);
    std::ostringstream cameras;
    for (const av::CameraDescription& camera : model.cameras) {
        cameras << int(camera.type) << '/' << int(camera.position) << '/' << camera.hasFlash << ':';
        for (const av::CaptureDeviceFormatRef& format : camera.formats) {
            cameras << format->mediaSubType() << ' ' << text(format->dimensions()) << ' '
                    << format->supportedDepthDataFormats().size();
            for (const av::Dimensions& size : format->supportedMaxPhotoDimensions())
                cameras << ' ' << text(size);
            cameras << ';';
        }
    }
    const av::PhotoCapabilities& photo = model.photo;
    cameras << photo.hevc << photo.livePhoto << photo.bayerRAW << photo.appleProRAW << photo.zeroShutterLag
            << photo.responsiveCapture;
    Shooting shooting{cameras.str(), {}, {}, false};
    const int deviceClass = deviceClassForMachine(machine);
    const std::optional<std::string> name = settingsModelName(machine);
    for (const settingsrows::Section& section :
         settingsrows::settingsSections({deviceClass, name, true}, UserDefaults::standardUserDefaults()))
        for (const settingsrows::Row& row : section.rows)
            shooting.rows.insert(row.titleKey);
    shooting.sizes = settingsrows::rearCameraOptions(name, true).options;
    shooting.proRAW = deviceclass::takesProRAW(deviceClass);
    return shooting;
}

// Whether `other` shoots every photo `device` would, by the same code: the same cameras and sizes, and every row of
// Settings `device` offers (models that differ only in screen or telephoto reach, or one without RAW beside its
// twin with it).
bool shootsAllOf(const Shooting& other, const Shooting& device)
{
    return other.cameras == device.cameras && other.sizes == device.sizes && other.proRAW == device.proRAW
        && std::includes(other.rows.begin(), other.rows.end(), device.rows.begin(), device.rows.end());
}

class EveryCameraShoots : public WholeApplicationTest, public testing::WithParamInterface<std::string> {
protected:
    std::string machine() const override { return GetParam(); }

    static ZentrixViewController& screen()
    {
        auto* application = dynamic_cast<ZentrixAppDelegate*>(ui::Application::shared().delegate());
        return dynamic_cast<ZentrixViewController&>(*application->viewController());
    }
    static UserDefaults& defaults() { return UserDefaults::standardUserDefaults(); }

    // The rear resolutions Settings offers, and whether it offers live and RAW photos.
    struct Offer {
        std::vector<std::string> sizes;
        bool live = false, raw = false;
    };
    Offer settingsOffer()
    {
        Offer offer;
        if (!act({"tap settingsButton", "view settings-table"}))
            return offer;
        if (auto* segments = dynamic_cast<ui::SegmentedControl*>(
                ui::EventInjector::findView(SettingsTableSource::controlIdentifier("Rear Cam"))))
            for (size_t i = 0; i < segments->numberOfSegments(); ++i)
                offer.sizes.push_back(segments->titleForSegment(i));
        offer.live = ui::EventInjector::findView(SettingsTableSource::controlIdentifier("Live Photos")) != nullptr;
        offer.raw = ui::EventInjector::findView(SettingsTableSource::controlIdentifier("RAW Photos")) != nullptr;
        act({"tap settings-done", "camera"});
        return offer;
    }

    // The settings of a mode and size, taken up as Settings' close has the capture screen take them.
    bool apply(Mode mode, int64_t scale)
    {
        defaults().setInteger(scale, "RESOLUTIONSCALE");
        defaults().setInteger(1, "RESOLUTIONCHANGED");
        defaults().setBool(mode == Mode::Live, "Key_IsLivePhotosOn");
        defaults().setBool(mode == Mode::Raw || mode == Mode::FortyEight, "Key_IsRawPhotosOn");
        defaults().setBool(false, "Key_IsPortraitModeOn");
        return act({"tap settingsButton", "view settings-table"}) && act({"tap settings-done", "camera"});
    }

    // Steps the lens button until this camera is the one in use.
    bool selectLens(const std::shared_ptr<av::CaptureDevice>& lens)
    {
        CaptureSessionManager& session = screen().session();
        for (size_t taps = 0; session.currentCaptureDevice() != lens; ++taps) {
            // A tap zooms the wide-angle camera to 2x first, or steps to the next camera.
            if (taps > 2 * session.availableDevices().size() + 1 || !act({"tap teleWideButton", ""}))
                return false;
        }
        return waitFor("camera");
    }

    // One photo with the camera in use, stored.
    std::optional<Shot> shoot(Mode mode, int64_t scale, const std::string& option)
    {
        ZentrixViewController& capture = screen();
        const std::shared_ptr<av::CaptureDevice> camera = capture.session().currentCaptureDevice();
        Shot shot{mode, scale, option, camera->localizedName(), {}, {}};
        if (mode == Mode::Live) {
            // A live photo comes from the format the photo preset runs the camera in: its largest photos.
            int64_t largest = 0;
            for (const av::Dimensions& size : cameraSizes(*camera))
                largest = std::max(largest, int64_t(size.width) * size.height);
            for (const av::CaptureDeviceFormatRef& format : camera->formats()) {
                const std::vector<av::Dimensions>& sizes = format->supportedMaxPhotoDimensions();
                if (std::any_of(sizes.begin(), sizes.end(),
                                [&](av::Dimensions d) { return int64_t(d.width) * d.height == largest; }))
                    shot.sizes.insert(shot.sizes.end(), sizes.begin(), sizes.end());
            }
        } else {
            shot.sizes = cameraSizes(*camera);
        }
        const size_t before = PhotoManager::instance().allPhotos().size();
        // The blur of a change of lens lets the shutter be touched again once it has gone.
        if (!waitFor("view captureButton") || !act({"tap captureButton", ""}))
            return std::nullopt;
        // Until the shot has settled either way: stored, or refused with an alert.
        EXPECT_TRUE(runClockUntil([&] { return capture.shooting().isIdle(); }));
        for (const auto& alert : ui::AlertPanelView::visibleAlerts())
            ADD_FAILURE() << shot.name() << ": " << alert->title() << ": " << alert->message();
        const auto photos = PhotoManager::instance().allPhotos();
        if (photos.size() != before + 1) {
            ADD_FAILURE() << shot.name() << ": no photo stored";
            return std::nullopt;
        }
        shot.photo = photos.back()->photoFullPath();
        return shot;
    }
};

}

// Every camera of the device (each back lens, the front) at every size Settings offers, and in each further mode
// the device offers (live, RAW, 48 MP): each shot is stored, reads back whole (a RAW photo's preview as LibRaw's tool
// extracts it too), is of the size asked (the size the option names) or the camera's nearest, and is tagged as the
// phone was held. The last size offered is one the back
// camera shoots: no two offered sizes at the end take the same photo.
TEST_P(EveryCameraShoots, AtEverySizeSettingsOffersInEveryMode)
{
    const std::vector<std::string> all = devices();
    for (const std::string& other : all) {
        if (other == GetParam())
            break;
        if (shootsAllOf(shootingOf(other), shootingOf(GetParam())))
            GTEST_SKIP() << "its cameras and what Settings offers on it are " << other << "'s, whose case shoots them";
    }
    screenroutes::ScreenRoute capture = screenroutes::route("Capture");
    capture.setup = {"SHOOTING_MODE 2", "RESOLUTIONCHANGED 1"};
    ASSERT_TRUE(launchFor(capture));
    const Offer offer = settingsOffer();
    ASSERT_FALSE(offer.sizes.empty()) << "Settings offers no rear resolution";
    std::vector<std::pair<Mode, std::vector<int64_t>>> modes = {{Mode::Single, {}}};
    if (offer.live)
        modes.push_back({Mode::Live, {}});
    if (offer.raw)
        modes.push_back({Mode::Raw, {}});
    // One photo at every size; live and RAW photos, where the size is not what is tested, at the smallest (a live
    // photo comes from the camera's full-size format whatever the setting), so that the camera's frames stay small.
    for (auto& [mode, scales] : modes)
        for (size_t i = 0; i < offer.sizes.size(); ++i)
            if (offer.sizes[i] != "48MP" && (mode == Mode::Single || i == 0))
                scales.push_back(int64_t(i));
    if (offer.sizes.back() == "48MP")
        modes.push_back({Mode::FortyEight, {int64_t(offer.sizes.size() - 1)}});

    std::vector<av::DevicePosition> positions;
    if (CaptureSessionManager::getCameraWithPosition(av::DevicePosition::Back))
        positions.push_back(av::DevicePosition::Back);
    if (CaptureSessionManager::getCameraWithPosition(av::DevicePosition::Front))
        positions.push_back(av::DevicePosition::Front);

    std::vector<Shot> shots;
    for (av::DevicePosition position : positions) {
        for (const auto& [mode, scales] : modes) {
            for (int64_t scale : scales) {
                ASSERT_TRUE(apply(mode, scale));
                const bool back = position == av::DevicePosition::Back;
                if (screen().isBackCamera() != back) {
                    ASSERT_TRUE(act({"tap switchCameraButton", "camera"}));
                    settle(1);
                    ASSERT_TRUE(waitFor("camera"));
                }
                const auto lenses = screen().session().availableDevices();
                ASSERT_FALSE(lenses.empty());
                for (const auto& lens : lenses) {
                    ASSERT_TRUE(selectLens(lens)) << lens->localizedName();
                    std::optional<Shot> shot = shoot(mode, scale, offer.sizes[size_t(scale)]);
                    ASSERT_TRUE(shot);
                    shots.push_back(*shot);
                }
            }
        }
    }

    // What a person's tools read of each photo.
    const std::filesystem::path listing = home() / "listing.txt";
    std::string command = "exiftool -q -T -n -FileType -Orientation";
    for (const Shot& shot : shots)
        command += " '" + shot.photo.string() + "'";
    ASSERT_EQ(std::system((command + " > '" + listing.string() + "'").c_str()), 0);
    const plist::Data read = files::readFile(listing, kTestFileBytes).valueOr({});
    std::istringstream lines(std::string(read.begin(), read.end()));
    for (const Shot& shot : shots) {
        SCOPED_TRACE(shot.name());
        std::string fileType, orientation;
        ASSERT_TRUE(lines >> fileType >> orientation);
        EXPECT_EQ(fileType == "DNG", shot.mode == Mode::Raw || shot.mode == Mode::FortyEight) << fileType;
        EXPECT_EQ(orientation, "6") << "held upright";
        const std::optional<av::Dimensions> size = decodedSize(shot.photo, fileType);
        ASSERT_TRUE(size) << "the photo does not read back";
        std::string sizes;
        for (const av::Dimensions& d : shot.sizes)
            sizes += " " + text(d);
        EXPECT_TRUE(askedOrNearest(*size, shot))
            << text(*size) << " asked " << shot.askedWidth() << ", the camera has" << sizes;
        // A RAW photo's preview is what LibRaw-based viewers extract rather than develop the mosaic.
        if (fileType == "DNG") {
            EXPECT_EQ(testrawphotos::previewExtractionFault(shot.photo, home()), "");
        }
    }

    // The back camera's one photos at the last two sizes offered differ.
    const Shot* last = nullptr;
    const Shot* beforeLast = nullptr;
    const int64_t lastSize = int64_t(offer.sizes.size()) - 1 - (offer.sizes.back() == "48MP" ? 1 : 0);
    for (const Shot& shot : shots) {
        if (shot.mode != Mode::Single || shot.camera != shots.front().camera)
            continue;
        if (shot.scale == lastSize)
            last = &shot;
        if (shot.scale == lastSize - 1)
            beforeLast = &shot;
    }
    if (last && beforeLast) {
        EXPECT_NE(decodedSize(last->photo, "JPEG"), decodedSize(beforeLast->photo, "JPEG"))
            << "Settings offers a size the camera does not shoot";
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, EveryCameraShoots, testing::ValuesIn(devices()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             std::erase(name, ',');
                             return name;
                         });

}
