// Building the simulated phones' cameras and formats from the rows of the phone table (DeviceCatalogueTable.h).

#include "platform/av/simulation/DeviceCatalogue.h"

#include <algorithm>

#include "platform/av/simulation/DeviceCatalogueTable.h"

namespace av {

namespace catalogue {

namespace {

// What formatsFor adds to every format of a camera: depth data formats on the sizes that allow
// them, the matte flag only alongside depth, and a field of view and zoom limit copied unchanged.
struct FormatOptions {
    bool depth = false;
    bool matte = false;
    float fieldOfView = 69.4f;
    double maxZoom = 16;
};

// A depth format of the given size, running at 2 to 30 frames per second; formatsFor attaches the
// 320x240 and 640x480 ones.
CaptureDeviceFormatRef depthFormat(Dimensions dimensions)
{
    CaptureDeviceFormat::Fields fields;
    fields.mediaSubType = pixelformat::DepthFloat16;
    fields.dimensions = dimensions;
    fields.frameRateRanges = {{2, 30}};
    return std::make_shared<CaptureDeviceFormat>(fields);
}

// The formats of a sensor, small to large, each size first as '420v' then as '420f'.
std::vector<CaptureDeviceFormatRef> formatsFor(const SensorSpec& sensor, const FormatOptions& options)
{
    // One video size: its dimensions, top frame rate, the photo sizes it allows and whether depth
    // may attach to it.
    struct Size {
        Dimensions video;
        int maxRate;
        std::vector<Dimensions> photo;
        bool depth;
    };
    const Dimensions full = sensor.photo;
    const bool largeSensor = full.width >= 3264;
    std::vector<Dimensions> fullPhoto = {full};
    if (sensor.maxISO > 6000)   // the 48-megapixel sensor also gives its whole resolution
        fullPhoto.push_back({8064, 6048});

    // Sizes go in rising order. The unknown model's 4032x3024 sensor, with 60 at both 720 and
    // 1080, gives 640x480, 1280x720, 1440x1080, 1920x1080, 2016x1512, 1920x1440, 3264x2448 and
    // 4032x3024: eight sizes and sixteen formats.
    std::vector<Size> sizes;
    sizes.push_back({{640, 480}, 30, {{640, 480}}, true});
    if (sensor.max720 > 0)
        sizes.push_back({{1280, 720}, sensor.max720, {{1280, 720}}, false});
    if (full.width >= 2592)
        sizes.push_back({{1440, 1080}, 60, {{1440, 1080}}, false});
    if (sensor.max1080 > 0)
        sizes.push_back({{1920, 1080}, sensor.max1080, {{1920, 1080}}, false});
    if (largeSensor) {
        sizes.push_back({{2016, 1512}, 30, {{2016, 1512}}, false});
        sizes.push_back({{1920, 1440}, 30, fullPhoto, true});
        sizes.push_back({{3264, 2448}, 30, {{3264, 2448}}, false});
        if (full.width >= 4032)
            sizes.push_back({{4032, 3024}, 30, fullPhoto, true});
    } else if (full.width > 640) {
        // A smaller sensor adds only its full size, at 15 frames per second when wider than 1920
        // and at 30 otherwise; one exactly 640 wide adds nothing here.
        sizes.push_back({full, full.width > 1920 ? 15 : 30, {full}, true});
    }

    std::vector<CaptureDeviceFormatRef> formats;
    for (const Size& size : sizes) {
        for (uint32_t subtype : {pixelformat::BiPlanar420VideoRange, pixelformat::BiPlanar420FullRange}) {
            CaptureDeviceFormat::Fields fields;
            fields.mediaSubType = subtype;
            fields.dimensions = size.video;
            // Sizes above 60 frames per second start their range at 3, the others at 1.
            fields.frameRateRanges = {{size.maxRate > 60 ? 3.0 : 1.0, double(size.maxRate)}};
            fields.supportedMaxPhotoDimensions = size.photo;
            // Depth needs both the camera's option and the size's flag, so only the 640x480 size
            // and the ones offering the full photo get it.
            if (options.depth && size.depth) {
                fields.supportedDepthDataFormats = {depthFormat({320, 240}), depthFormat({640, 480})};
                fields.portraitEffectsMatteStillImageDeliverySupported = options.matte;
            }
            fields.minISO = sensor.minISO;
            fields.maxISO = sensor.maxISO;
            fields.minExposureDuration = MediaTime::make(14, 1000000);
            // The longest exposure shortens as the top rate rises: 1 s up to 30 frames per second,
            // 1/2 s up to 60, and 1/30 s beyond.
            fields.maxExposureDuration = size.maxRate <= 30 ? MediaTime::make(1, 1)
                : size.maxRate <= 60                        ? MediaTime::make(1, 2)
                                                            : MediaTime::make(1, 30);
            fields.videoMaxZoomFactor = options.maxZoom;
            fields.videoFieldOfView = options.fieldOfView;
            formats.push_back(std::make_shared<CaptureDeviceFormat>(fields));
        }
    }
    return formats;
}

// The format a camera starts in: the largest whose frames still run at 30 per second, as a session's high
// preset would choose.
size_t defaultFormatIndex(const std::vector<CaptureDeviceFormatRef>& formats)
{
    // Index 0 when nothing qualifies. The scan keeps the last 420v format at most 1080 high whose
    // highest rate is 30 or more; for the unknown model's list that is 1920x1080 at 60, index 6.
    size_t chosen = 0;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i]->mediaSubType() == pixelformat::BiPlanar420VideoRange && formats[i]->dimensions().height <= 1080
            && formats[i]->highestFrameRate() >= 30)
            chosen = i;
    return chosen;
}

// The suffix is the camera's position in model.cameras, so identifiers follow the order in which
// cameras are added.
std::string videoID(size_t index)
{
    return "com.apple.avfoundation.avcapturedevice.built-in_video:" + std::to_string(index);
}

PhoneModel build(const std::string& identifier, const Row& row)
{
    // Cameras are added as wide, ultra-wide, telephoto, the combined back camera, a triple phone's
    // two pairs, then the front ones; that order fixes every unique ID and constituent index.
    PhoneModel model;
    model.machineIdentifier = identifier;
    model.marketingName = row.name;
    model.known = true;
    const unsigned f = row.features;
    model.photo = {bool(f & Hevc),   bool(f & Live),    bool(f & Raw),
                   bool(f & ProRaw), bool(f & ZeroLag), bool(f & Responsive)};
    const SensorSpec sensor = sensorSpec(row.sensor);
    const bool manual = f & Manual;

    // Returns the new camera's index, which later cameras name as constituents.
    auto addCamera = [&](CameraDescription camera) {
        camera.uniqueID = videoID(model.cameras.size());
        camera.defaultFormatIndex = defaultFormatIndex(camera.formats);
        model.cameras.push_back(std::move(camera));
        return model.cameras.size() - 1;
    };

    if (row.back != Back::None) {
        const bool ultra = row.back == Back::DualWide || row.back == Back::Triple;
        const bool tele = row.tele > 0;
        const bool depth = row.back != Back::Wide;
        // 48-megapixel rows zoom to 30 and the others to 16; the combined camera multiplies this
        // by the telephoto's magnification.
        const double maxZoom = row.sensor == Sensor::P48 ? 15 * 2 : 16;

        CameraDescription wide;
        wide.type = DeviceType::BuiltInWideAngleCamera;
        wide.localizedName = "Back Camera";
        wide.formats = formatsFor(sensor, {false, false, 69.4f, maxZoom});
        wide.focalLength = 4.2f;
        wide.fNumber = row.wideFNumber > 0 ? row.wideFNumber : row.sensor == Sensor::P48 ? 1.78f : 1.8f;
        wide.hasFlash = f & Flash;
        wide.autofocus = row.sensor != Sensor::P2 && row.sensor != Sensor::P07;
        wide.whiteBalanceLock = row.sensor != Sensor::P2 && row.sensor != Sensor::P3;
        wide.manualControls = manual;
        size_t wideIndex = addCamera(wide);

        size_t ultraIndex = 0, teleIndex = 0;
        if (ultra) {
            // Starting from the wide description carries over flash, manual controls and
            // white-balance lock, so only the fields set below differ.
            CameraDescription camera = wide;
            camera.type = DeviceType::BuiltInUltraWideCamera;
            camera.localizedName = "Back Ultra Wide Camera";
            camera.formats = formatsFor(sensorSpec(row.ultra), {false, false, 108.0f, 16});
            camera.magnification = 0.5;
            camera.focalLength = 1.54f;
            camera.fNumber = 2.4f;
            camera.autofocus = f & UltraAF;
            ultraIndex = addCamera(camera);
        }
        if (tele) {
            CameraDescription camera = wide;
            camera.type = DeviceType::BuiltInTelephotoCamera;
            camera.localizedName = "Back Telephoto Camera";
            // The telephoto always uses the 12-megapixel limits. A magnification of 2 gives a 34.7
            // degree field of view and a focal length of 8.4.
            camera.formats = formatsFor(sensorSpec(Sensor::P12), {false, false, float(69.4 / row.tele), 16});
            camera.magnification = row.tele;
            camera.focalLength = float(4.2 * row.tele);
            camera.fNumber = 2.8f;
            teleIndex = addCamera(camera);
        }
        if (depth) {
            CameraDescription camera = wide;
            // The combined camera copies the wide one but with depth formats; with a zoom limit of
            // 16 and a 2x telephoto, its limit becomes 32.
            camera.formats = formatsFor(sensor, {true, bool(f & Matte), 69.4f, maxZoom * (tele ? row.tele : 1)});
            if (row.back == Back::Dual) {
                camera.type = DeviceType::BuiltInDualCamera;
                camera.localizedName = "Back Dual Camera";
                camera.constituents = {wideIndex, teleIndex};
                camera.switchOverZoomFactors = {row.tele};
            } else if (row.back == Back::DualWide) {
                camera.type = DeviceType::BuiltInDualWideCamera;
                camera.localizedName = "Back Dual Wide Camera";
                camera.constituents = {ultraIndex, wideIndex};
                camera.switchOverZoomFactors = {2};
                camera.magnification = 0.5;
            } else {
                camera.type = DeviceType::BuiltInTripleCamera;
                camera.localizedName = "Back Triple Camera";
                camera.constituents = {ultraIndex, wideIndex, teleIndex};
                // Zoom factors count from the ultra-wide view (magnification 0.5): the wide takes
                // over at 2 and the telephoto at twice its magnification, so a 3x telephoto
                // switches at 6.
                camera.switchOverZoomFactors = {2, 2 * row.tele};
                camera.magnification = 0.5;
            }
            addCamera(camera);
            if (row.back == Back::Triple) {
                // A triple-camera phone also offers its two pairs.
                CameraDescription dual = model.cameras.back();
                dual.type = DeviceType::BuiltInDualWideCamera;
                dual.localizedName = "Back Dual Wide Camera";
                dual.constituents = {ultraIndex, wideIndex};
                dual.switchOverZoomFactors = {2};
                // addCamera takes its argument by value, so dual can be edited again for the
                // second pair.
                addCamera(dual);
                dual.type = DeviceType::BuiltInDualCamera;
                dual.localizedName = "Back Dual Camera";
                dual.constituents = {wideIndex, teleIndex};
                dual.switchOverZoomFactors = {row.tele};
                dual.magnification = 1;
                addCamera(dual);
            }
        }
    }

    if (row.front != Front::None) {
        const bool ultraWide = row.front == Front::TrueDepth12Wide;
        // Only the three TrueDepth kinds get depth formats and the TrueDepth type; the ultra-wide
        // kind also gets a 110 degree view and a 1.54 focal length at f/2.4.
        const bool trueDepth = ultraWide || row.front == Front::TrueDepth7 || row.front == Front::TrueDepth12;
        const float fieldOfView = ultraWide ? 110.0f : 65.0f;
        CameraDescription front;
        front.type = trueDepth ? DeviceType::BuiltInTrueDepthCamera : DeviceType::BuiltInWideAngleCamera;
        front.position = DevicePosition::Front;
        front.localizedName = trueDepth ? "Front TrueDepth Camera" : "Front Camera";
        front.formats = formatsFor(frontSensor(row.front), {trueDepth, trueDepth && (f & Matte), fieldOfView, 10});
        front.focalLength = ultraWide ? 1.54f : 2.7f;
        front.fNumber = ultraWide ? 2.4f : 2.2f;
        front.autofocus = f & FrontAF;
        // A VGA front camera offers neither an exposure point of interest nor a white-balance
        // lock.
        front.exposurePointOfInterest = row.front != Front::VGA;
        front.whiteBalanceLock = row.front != Front::VGA;
        front.manualControls = manual;
        // The plain wide camera is added before the TrueDepth one, so it is listed first, and it
        // carries the same sensor's formats without depth or matte.
        if (trueDepth) {
            // The platform lists the TrueDepth camera's colour camera on its own as the front wide-angle camera.
            CameraDescription wide = front;
            wide.type = DeviceType::BuiltInWideAngleCamera;
            wide.localizedName = "Front Camera";
            wide.formats = formatsFor(frontSensor(row.front), {false, false, fieldOfView, 10});
            addCamera(wide);
        }
        addCamera(front);
    }
    // Each catalogued phone gets a microphone, whatever cameras it has.
    model.hasMicrophone = true;
    return model;
}

// The fallback is one back wide camera with autofocus and manual controls on a 4032x3024 sensor,
// with no front camera, named "Unknown".
PhoneModel unknownModel(const std::string& identifier)
{
    PhoneModel model;
    model.machineIdentifier = identifier;
    model.marketingName = "Unknown";
    model.photo = {true, true, true, false, false, false};
    CameraDescription camera;
    camera.type = DeviceType::BuiltInWideAngleCamera;
    camera.uniqueID = videoID(0);
    camera.localizedName = "Back Camera";
    // Default options give no depth or matte, a 69.4 degree view and a zoom limit of 16.
    camera.formats = formatsFor({{4032, 3024}, 60, 60, 32, 3200}, {});
    camera.defaultFormatIndex = defaultFormatIndex(camera.formats);
    camera.autofocus = true;
    camera.manualControls = true;
    model.cameras.push_back(camera);
    return model;
}

}

}

PhoneModel DeviceCatalogue::model(const std::string& machineIdentifier)
{
    // The first row listing the identifier wins, and each call builds a fresh model.
    for (const catalogue::Row& row : catalogue::rows())
        if (std::find(row.identifiers.begin(), row.identifiers.end(), machineIdentifier) != row.identifiers.end())
            return catalogue::build(machineIdentifier, row);
    return catalogue::unknownModel(machineIdentifier);
}

std::vector<std::string> DeviceCatalogue::knownMachineIdentifiers()
{
    // The identifiers of all rows in row order, with any duplicates kept.
    std::vector<std::string> identifiers;
    for (const catalogue::Row& row : catalogue::rows())
        identifiers.insert(identifiers.end(), row.identifiers.begin(), row.identifiers.end());
    return identifiers;
}

}
