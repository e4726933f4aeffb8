/*
 * Checks the simulated device catalogue through the discovery and capture-device interfaces. For
 * each machine identifier it checks the camera types found for the still, portrait and front
 * lists, and the optical zoom the lens button would compute. It also checks the triple camera's
 * constituents, the formats of every known model, and the photo widths and frame rates that the
 * capture code looks for. usePhone switches the simulated machine before each case, so every check
 * runs against that machine's cameras.
 */
#include "platform/av/capture/device/DiscoverySession.h"
#include "platform/av/simulation/DeviceCatalogue.h"
#include "tests/av/capture/CaptureFixtures.h"

#include <gtest/gtest.h>

#include <set>

namespace devicecataloguetests {

using namespace av;

namespace {

class DeviceCatalogueTest : public capturefixtures::CaptureTest {};

// Keeps the discovery order, so the comparisons check order as well as membership.
std::vector<DeviceType> typesOf(const std::vector<std::shared_ptr<CaptureDevice>>& devices)
{
    std::vector<DeviceType> types;
    for (const auto& device : devices)
        types.push_back(device->deviceType());
    return types;
}

// The lists the capture screen asks for: still modes, and portrait (depth) mode.
const std::vector<DeviceType> stillTypes = {DeviceType::BuiltInWideAngleCamera, DeviceType::BuiltInTelephotoCamera,
                                            DeviceType::BuiltInUltraWideCamera};
const std::vector<DeviceType> portraitBackTypes = {DeviceType::BuiltInDualWideCamera, DeviceType::BuiltInDualCamera};

// The wide camera's zoom relative to the triple camera's last switch-over, as the lens button computes it.
double maxOpticalZoom()
{
    auto triple = CaptureDevice::defaultDevice(DeviceType::BuiltInTripleCamera, MediaType::Video, DevicePosition::Back);
    if (!triple)
        return 1;
    // factors[i] is the zoom at which constituent i takes over: 1 for the first, then each
    // switch-over. With switch-overs {2, 10} and constituents ultra-wide, wide, telephoto, factors
    // is {1, 2, 10}; the wide camera is index 1, giving 10 / 2 = 5.
    std::vector<double> factors{1.0};
    for (double f : triple->virtualDeviceSwitchOverVideoZoomFactors())
        factors.push_back(f);
    auto constituents = triple->constituentDevices();
    for (size_t i = 0; i < constituents.size(); ++i)
        if (constituents[i]->deviceType() == DeviceType::BuiltInWideAngleCamera)
            return factors.back() / factors.at(i);
    // No triple camera, or no wide constituent, gives a zoom of 1.
    return 1;
}

}

TEST_F(DeviceCatalogueTest, LensesOfPhonesTabletsAndAnUnknownMachine)
{
    using T = DeviceType;
    struct Case {
        std::string machine;
        std::vector<T> still, portraitBack, portraitFront, front;
        double zoom;
    };
    // Each row gives the machine identifier and, in discovery order, the back still types, back
    // portrait types, front TrueDepth types and front still types, then the expected zoom.
    for (const Case& c : std::vector<Case>{
             {"iPhone15,2",
              {T::BuiltInWideAngleCamera, T::BuiltInTelephotoCamera, T::BuiltInUltraWideCamera},
              {T::BuiltInDualWideCamera, T::BuiltInDualCamera},
              {T::BuiltInTrueDepthCamera},
              {T::BuiltInWideAngleCamera},
              3},
             {"iPhone13,4",
              {T::BuiltInWideAngleCamera, T::BuiltInTelephotoCamera, T::BuiltInUltraWideCamera},
              {T::BuiltInDualWideCamera, T::BuiltInDualCamera},
              {T::BuiltInTrueDepthCamera},
              {T::BuiltInWideAngleCamera},
              2.5},
             {"iPhone12,1",
              {T::BuiltInWideAngleCamera, T::BuiltInUltraWideCamera},
              {T::BuiltInDualWideCamera},
              {T::BuiltInTrueDepthCamera},
              {T::BuiltInWideAngleCamera},
              1},
             {"iPhone9,1", {T::BuiltInWideAngleCamera}, {}, {}, {T::BuiltInWideAngleCamera}, 1},
             // The tablets: the 2021 iPad Pro's wide and ultra-wide pair and TrueDepth front, the 2018 iPad's
             // one camera each side.
             {"iPad13,8",
              {T::BuiltInWideAngleCamera, T::BuiltInUltraWideCamera},
              {T::BuiltInDualWideCamera},
              {T::BuiltInTrueDepthCamera},
              {T::BuiltInWideAngleCamera},
              1},
             {"iPad7,5", {T::BuiltInWideAngleCamera}, {}, {}, {T::BuiltInWideAngleCamera}, 1},
             {"x86_64", {T::BuiltInWideAngleCamera}, {}, {}, {}, 1},
         }) {
        SCOPED_TRACE(c.machine);
        usePhone(c.machine);
        EXPECT_EQ(
            typesOf(DiscoverySession::discoverySession(stillTypes, MediaType::Video, DevicePosition::Back).devices()),
            c.still);
        EXPECT_EQ(typesOf(DiscoverySession::discoverySession(portraitBackTypes, MediaType::Video, DevicePosition::Back)
                              .devices()),
                  c.portraitBack);
        EXPECT_EQ(typesOf(DiscoverySession::discoverySession({T::BuiltInTrueDepthCamera}, MediaType::Video,
                                                             DevicePosition::Front)
                              .devices()),
                  c.portraitFront);
        EXPECT_EQ(
            typesOf(DiscoverySession::discoverySession(stillTypes, MediaType::Video, DevicePosition::Front).devices()),
            c.front);
        EXPECT_DOUBLE_EQ(maxOpticalZoom(), c.zoom);
        // The first camera of the legacy list at each position is the one the capture screen falls back on.
        auto all = CaptureDevice::devicesWithMediaType(MediaType::Video);
        ASSERT_FALSE(all.empty());
        EXPECT_EQ(all.front()->deviceType(), T::BuiltInWideAngleCamera);
        EXPECT_EQ(all.front()->position(), DevicePosition::Back);
    }
}

TEST_F(DeviceCatalogueTest, TripleCameraIsMadeOfItsPhysicalCameras)
{
    usePhone("iPhone16,2");
    auto triple = capturefixtures::camera(DeviceType::BuiltInTripleCamera);
    ASSERT_TRUE(triple);
    EXPECT_TRUE(triple->isVirtualDevice());
    // Switch-overs at 2 and 10 mean the wide camera takes over at 2× and the telephoto at 10×.
    EXPECT_EQ(triple->virtualDeviceSwitchOverVideoZoomFactors(), (std::vector<double>{2, 10}));
    auto constituents = triple->constituentDevices();
    EXPECT_EQ(typesOf(constituents),
              (std::vector<DeviceType>{DeviceType::BuiltInUltraWideCamera, DeviceType::BuiltInWideAngleCamera,
                                       DeviceType::BuiltInTelephotoCamera}));
    // The constituents are the very devices discovery hands out.
    EXPECT_EQ(constituents[1], capturefixtures::camera(DeviceType::BuiltInWideAngleCamera));
}

// Every identifier of the device-class table is a phone whose formats the capture code can rely on: each has
// frame rates and photo sizes, both pixel ranges, unique device IDs, and the photo widths of the resolution
// setting where its sensor is large enough.
TEST_F(DeviceCatalogueTest, EveryKnownPhoneHasWellFormedCameras)
{
    for (const std::string& machine : DeviceCatalogue::knownMachineIdentifiers()) {
        SCOPED_TRACE(machine);
        PhoneModel model = DeviceCatalogue::model(machine);
        EXPECT_TRUE(model.known);
        std::set<std::string> ids;
        for (const CameraDescription& camera : model.cameras) {
            // insert reports false for a duplicate, so a repeated uniqueID within a model fails.
            EXPECT_TRUE(ids.insert(camera.uniqueID).second);
            ASSERT_FALSE(camera.formats.empty());
            // The default format index must point into the format list.
            EXPECT_LT(camera.defaultFormatIndex, camera.formats.size());
            for (const auto& format : camera.formats) {
                EXPECT_FALSE(format->videoSupportedFrameRateRanges().empty());
                EXPECT_FALSE(format->supportedMaxPhotoDimensions().empty());
                EXPECT_LT(format->minISO(), format->maxISO());
                // The description must contain the media subtype's four-character code in single
                // quotes.
                EXPECT_NE(format->description().find("'" + fourCCString(format->mediaSubType()) + "'"),
                          std::string::npos);
            }
            // Constituents are indices into the same model's camera list.
            for (size_t index : camera.constituents)
                EXPECT_LT(index, model.cameras.size());
        }
    }
    // An identifier absent from the table gives a model marked unknown.
    EXPECT_FALSE(DeviceCatalogue::model("x86_64").known);
}

TEST_F(DeviceCatalogueTest, FormatsServeTheResolutionSettingAndTurboRates)
{
    usePhone("iPhone15,2");
    auto wide = capturefixtures::camera(DeviceType::BuiltInWideAngleCamera);
    // Collects the distinct widths of every maximum photo size over all the wide camera's formats.
    auto photoWidths = [&] {
        std::set<int> widths;
        for (const auto& format : wide->formats())
            for (auto d : format->supportedMaxPhotoDimensions())
                widths.insert(d.width);
        return widths;
    }();
    for (int width : {1440, 2016, 3264, 4032, 8064})
        EXPECT_TRUE(photoWidths.count(width)) << width;

    // The Turbo recorder looks for a '420v' format of its export width fast enough for its rate.
    auto fastest = [&](int width) {
        double best = 0;
        for (const auto& format : wide->formats())
            if (format->dimensions().width == width && format->description().find("420v") != std::string::npos)
                best = std::max(best, format->highestFrameRate());
        return best;
    };
    EXPECT_GE(fastest(1280), 240);
    EXPECT_GE(fastest(1920), 120);
    EXPECT_GE(fastest(3264), 30);
    EXPECT_GE(fastest(4032), 30);

    // Only the 48-megapixel sensors give 8064-wide photos.
    usePhone("iPhone14,5");
    for (const auto& format : capturefixtures::camera(DeviceType::BuiltInWideAngleCamera)->formats())
        for (auto d : format->supportedMaxPhotoDimensions())
            EXPECT_NE(d.width, 8064);
}

}
