#include "platform/av/simulation/DeviceCatalogue.h"

#include <algorithm>

namespace av {

namespace {

// The main (back wide) sensor of a generation.
enum class Sensor { VGA, P07, P2, P3, P5, P8, P8Slow120, P8Slow240, P12, P48 };
// What sits at the front.
enum class Front { None, VGA, P12HD, P5, P7, TrueDepth7, TrueDepth12 };
// The back cameras beyond the wide one.
enum class Back { None, Wide, Dual, DualWide, Triple };

enum Feature : unsigned {
    Flash = 1 << 0,
    Manual = 1 << 1,   // custom exposure, lens position and gains
    Hevc = 1 << 2,
    Live = 1 << 3,
    Raw = 1 << 4,
    ProRaw = 1 << 5,
    Matte = 1 << 6,
    ZeroLag = 1 << 7,
    Responsive = 1 << 8,
    UltraAF = 1 << 9,   // the ultra-wide camera focuses (macro)
    FrontAF = 1 << 10,
};

struct SensorSpec {
    Dimensions photo;
    int max720;   // highest rate at 1280x720, 0 when the sensor records no such video
    int max1080;
    float minISO;
    float maxISO;
};

SensorSpec sensorSpec(Sensor sensor)
{
    switch (sensor) {
    case Sensor::VGA: return {{640, 480}, 0, 0, 50, 800};
    case Sensor::P07: return {{960, 720}, 30, 0, 50, 800};
    case Sensor::P2: return {{1600, 1200}, 0, 0, 50, 800};
    case Sensor::P3: return {{2048, 1536}, 0, 0, 50, 800};
    case Sensor::P5: return {{2592, 1936}, 30, 0, 50, 800};
    case Sensor::P8: return {{3264, 2448}, 30, 30, 32, 1600};
    case Sensor::P8Slow120: return {{3264, 2448}, 120, 30, 32, 1600};
    case Sensor::P8Slow240: return {{3264, 2448}, 240, 60, 32, 1600};
    case Sensor::P12: return {{4032, 3024}, 240, 240, 25, 2400};
    case Sensor::P48: return {{4032, 3024}, 240, 240, 32, 6144};
    }
    return {};
}

struct Row {
    std::vector<std::string> identifiers;
    std::string name;
    Sensor sensor;
    Back back;
    double tele;   // magnification of the telephoto camera, 0 without one
    Front front;
    unsigned features;
};

// In the device-class table's order.
const std::vector<Row>& rows()
{
    static const std::vector<Row> table = {
        {{"iPhone1,2"}, "iPhone 3G", Sensor::P2, Back::Wide, 0, Front::None, 0},
        {{"iPhone2,1"}, "iPhone 3GS", Sensor::P3, Back::Wide, 0, Front::None, 0},
        {{"iPhone3,1", "iPhone3,2", "iPhone3,3"}, "iPhone 4", Sensor::P5, Back::Wide, 0, Front::VGA, Flash},
        {{"iPhone4,1"}, "iPhone 4S", Sensor::P8, Back::Wide, 0, Front::VGA, Flash},
        {{"iPhone5,1", "iPhone5,2"}, "iPhone 5", Sensor::P8, Back::Wide, 0, Front::P12HD, Flash},
        {{"iPhone6,1", "iPhone6,2"}, "iPhone 5s", Sensor::P8Slow120, Back::Wide, 0, Front::P12HD, Flash | Manual},
        {{"iPhone7,2"}, "iPhone 6", Sensor::P8Slow240, Back::Wide, 0, Front::P12HD, Flash | Manual},
        {{"iPhone7,1"}, "iPhone 6 Plus", Sensor::P8Slow240, Back::Wide, 0, Front::P12HD, Flash | Manual},
        {{"iPhone8,1"}, "iPhone 6s", Sensor::P12, Back::Wide, 0, Front::P5, Flash | Manual | Live | Raw},
        {{"iPhone8,4"}, "iPhone SE", Sensor::P12, Back::Wide, 0, Front::P12HD, Flash | Manual | Live | Raw},
        {{"iPhone8,2"}, "iPhone 6s Plus", Sensor::P12, Back::Wide, 0, Front::P5, Flash | Manual | Live | Raw},
        {{"iPhone5,3", "iPhone5,4"}, "iPhone 5c", Sensor::P8, Back::Wide, 0, Front::P12HD, Flash},
        {{"iPod1,1"}, "iPod touch", Sensor::VGA, Back::None, 0, Front::None, 0},
        {{"iPod2,1", "iPod2,2"}, "iPod touch (2nd generation)", Sensor::VGA, Back::None, 0, Front::None, 0},
        {{"iPod3,1"}, "iPod touch (3rd generation)", Sensor::VGA, Back::None, 0, Front::None, 0},
        {{"iPod4,1"}, "iPod touch (4th generation)", Sensor::P07, Back::Wide, 0, Front::VGA, 0},
        {{"iPod5,1"}, "iPod touch (5th generation)", Sensor::P5, Back::Wide, 0, Front::P12HD, Flash},
        {{"iPod7,1"}, "iPod touch (6th generation)", Sensor::P8Slow120, Back::Wide, 0, Front::P12HD, Flash | Manual},
        {{"iPad1,1"}, "iPad", Sensor::VGA, Back::None, 0, Front::None, 0},
        {{"iPad2,1"}, "iPad 2", Sensor::P07, Back::Wide, 0, Front::VGA, 0},
        {{"iPad2,5", "iPad2,6", "iPad2,7", "iPad4,4", "iPad4,5"},
         "iPad mini",
         Sensor::P5,
         Back::Wide,
         0,
         Front::P12HD,
         0},
        {{"iPad3,1"}, "iPad (3rd generation)", Sensor::P5, Back::Wide, 0, Front::VGA, 0},
        {{"iPad3,5", "iPad3,6"}, "iPad (4th generation)", Sensor::P5, Back::Wide, 0, Front::P12HD, 0},
        {{"iPad4,1", "iPad4,2"}, "iPad Air", Sensor::P5, Back::Wide, 0, Front::P12HD, 0},
        {{"iPad5,3", "iPad5,4"}, "iPad Air 2", Sensor::P8Slow120, Back::Wide, 0, Front::P12HD, Manual},
        {{"iPad6,3", "iPad6,4"},
         "iPad Pro (9.7-inch)",
         Sensor::P12,
         Back::Wide,
         0,
         Front::P5,
         Flash | Manual | Live | Raw},
        {{"iPhone9,1", "iPhone9,3"},
         "iPhone 7",
         Sensor::P12,
         Back::Wide,
         0,
         Front::P7,
         Flash | Manual | Hevc | Live | Raw},
        {{"iPhone9,2", "iPhone9,4"},
         "iPhone 7 Plus",
         Sensor::P12,
         Back::Dual,
         2,
         Front::P7,
         Flash | Manual | Hevc | Live | Raw},
        {{"iPhone10,1", "iPhone10,4"},
         "iPhone 8",
         Sensor::P12,
         Back::Wide,
         0,
         Front::P7,
         Flash | Manual | Hevc | Live | Raw},
        {{"iPhone10,2", "iPhone10,5"},
         "iPhone 8 Plus",
         Sensor::P12,
         Back::Dual,
         2,
         Front::P7,
         Flash | Manual | Hevc | Live | Raw},
        {{"iPhone10,3", "iPhone10,6"},
         "iPhone X",
         Sensor::P12,
         Back::Dual,
         2,
         Front::TrueDepth7,
         Flash | Manual | Hevc | Live | Raw},
        {{"iPhone11,2"},
         "iPhone XS",
         Sensor::P12,
         Back::Dual,
         2,
         Front::TrueDepth7,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone11,4", "iPhone11,6"},
         "iPhone XS Max",
         Sensor::P12,
         Back::Dual,
         2,
         Front::TrueDepth7,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone11,8"},
         "iPhone XR",
         Sensor::P12,
         Back::Wide,
         0,
         Front::TrueDepth7,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone12,1"},
         "iPhone 11",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone12,3"},
         "iPhone 11 Pro",
         Sensor::P12,
         Back::Triple,
         2,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone12,5"},
         "iPhone 11 Pro Max",
         Sensor::P12,
         Back::Triple,
         2,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone13,1"},
         "iPhone 12 mini",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone13,2"},
         "iPhone 12",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag},
        {{"iPhone13,3"},
         "iPhone 12 Pro",
         Sensor::P12,
         Back::Triple,
         2,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag},
        {{"iPhone13,4"},
         "iPhone 12 Pro Max",
         Sensor::P12,
         Back::Triple,
         2.5,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag},
        {{"iPhone14,4"},
         "iPhone 13 mini",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive},
        {{"iPhone14,5"},
         "iPhone 13",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive},
        {{"iPhone14,2"},
         "iPhone 13 Pro",
         Sensor::P12,
         Back::Triple,
         3,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF},
        {{"iPhone14,3"},
         "iPhone 13 Pro Max",
         Sensor::P12,
         Back::Triple,
         3,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF},
        {{"iPhone14,7"},
         "iPhone 14",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | FrontAF},
        {{"iPhone14,8"},
         "iPhone 14 Plus",
         Sensor::P12,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | FrontAF},
        {{"iPhone15,2"},
         "iPhone 14 Pro",
         Sensor::P48,
         Back::Triple,
         3,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone15,3"},
         "iPhone 14 Pro Max",
         Sensor::P48,
         Back::Triple,
         3,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone15,4"},
         "iPhone 15",
         Sensor::P48,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | FrontAF},
        {{"iPhone15,5"},
         "iPhone 15 Plus",
         Sensor::P48,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | FrontAF},
        {{"iPhone16,1"},
         "iPhone 15 Pro",
         Sensor::P48,
         Back::Triple,
         3,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone16,2"},
         "iPhone 15 Pro Max",
         Sensor::P48,
         Back::Triple,
         5,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone17,3"},
         "iPhone 16",
         Sensor::P48,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone17,4"},
         "iPhone 16 Plus",
         Sensor::P48,
         Back::DualWide,
         0,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone17,1"},
         "iPhone 16 Pro",
         Sensor::P48,
         Back::Triple,
         5,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
        {{"iPhone17,2"},
         "iPhone 16 Pro Max",
         Sensor::P48,
         Back::Triple,
         5,
         Front::TrueDepth12,
         Flash | Manual | Hevc | Live | Raw | ProRaw | Matte | ZeroLag | Responsive | UltraAF | FrontAF},
    };
    return table;
}

struct FormatOptions {
    bool depth = false;
    bool matte = false;
    float fieldOfView = 69.4f;
    double maxZoom = 16;
};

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
        sizes.push_back({full, full.width > 1920 ? 15 : 30, {full}, true});
    }

    std::vector<CaptureDeviceFormatRef> formats;
    for (const Size& size : sizes) {
        for (uint32_t subtype : {pixelformat::BiPlanar420VideoRange, pixelformat::BiPlanar420FullRange}) {
            CaptureDeviceFormat::Fields fields;
            fields.mediaSubType = subtype;
            fields.dimensions = size.video;
            fields.frameRateRanges = {{size.maxRate > 60 ? 3.0 : 1.0, double(size.maxRate)}};
            fields.supportedMaxPhotoDimensions = size.photo;
            if (options.depth && size.depth) {
                fields.supportedDepthDataFormats = {depthFormat({320, 240}), depthFormat({640, 480})};
                fields.portraitEffectsMatteStillImageDeliverySupported = options.matte;
            }
            fields.minISO = sensor.minISO;
            fields.maxISO = sensor.maxISO;
            fields.minExposureDuration = MediaTime::make(14, 1000000);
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
    size_t chosen = 0;
    for (size_t i = 0; i < formats.size(); ++i)
        if (formats[i]->mediaSubType() == pixelformat::BiPlanar420VideoRange && formats[i]->dimensions().height <= 1080
            && formats[i]->highestFrameRate() >= 30)
            chosen = i;
    return chosen;
}

SensorSpec frontSensor(Front front)
{
    switch (front) {
    case Front::VGA: return {{640, 480}, 0, 0, 50, 800};
    case Front::P12HD: return {{1280, 960}, 30, 0, 34, 1000};
    case Front::P5: return {{2576, 1932}, 30, 30, 34, 1500};
    case Front::P7:
    case Front::TrueDepth7: return {{3088, 2320}, 30, 60, 34, 2000};
    case Front::TrueDepth12: return {{4032, 3024}, 120, 120, 25, 2000};
    case Front::None: break;
    }
    return {};
}

std::string videoID(size_t index)
{
    return "com.apple.avfoundation.avcapturedevice.built-in_video:" + std::to_string(index);
}

PhoneModel build(const std::string& identifier, const Row& row)
{
    PhoneModel model;
    model.machineIdentifier = identifier;
    model.marketingName = row.name;
    model.known = true;
    const unsigned f = row.features;
    model.photo = {bool(f & Hevc),   bool(f & Live),    bool(f & Raw),
                   bool(f & ProRaw), bool(f & ZeroLag), bool(f & Responsive)};
    const SensorSpec sensor = sensorSpec(row.sensor);
    const bool manual = f & Manual;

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
        const double maxZoom = row.sensor == Sensor::P48 ? 15 * 2 : 16;

        CameraDescription wide;
        wide.type = DeviceType::BuiltInWideAngleCamera;
        wide.localizedName = "Back Camera";
        wide.formats = formatsFor(sensor, {false, false, 69.4f, maxZoom});
        wide.focalLength = 4.2f;
        wide.fNumber = row.sensor == Sensor::P48 ? 1.78f : 1.8f;
        wide.hasFlash = f & Flash;
        wide.autofocus = row.sensor != Sensor::P2 && row.sensor != Sensor::P07;
        wide.whiteBalanceLock = row.sensor != Sensor::P2 && row.sensor != Sensor::P3;
        wide.manualControls = manual;
        size_t wideIndex = addCamera(wide);

        size_t ultraIndex = 0, teleIndex = 0;
        if (ultra) {
            CameraDescription camera = wide;
            camera.type = DeviceType::BuiltInUltraWideCamera;
            camera.localizedName = "Back Ultra Wide Camera";
            camera.formats = formatsFor(sensorSpec(Sensor::P12), {false, false, 108.0f, 16});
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
            camera.formats = formatsFor(sensorSpec(Sensor::P12), {false, false, float(69.4 / row.tele), 16});
            camera.magnification = row.tele;
            camera.focalLength = float(4.2 * row.tele);
            camera.fNumber = 2.8f;
            teleIndex = addCamera(camera);
        }
        if (depth) {
            CameraDescription camera = wide;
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
        const bool trueDepth = row.front == Front::TrueDepth7 || row.front == Front::TrueDepth12;
        CameraDescription front;
        front.type = trueDepth ? DeviceType::BuiltInTrueDepthCamera : DeviceType::BuiltInWideAngleCamera;
        front.position = DevicePosition::Front;
        front.localizedName = trueDepth ? "Front TrueDepth Camera" : "Front Camera";
        front.formats = formatsFor(frontSensor(row.front), {trueDepth, trueDepth && (f & Matte), 65.0f, 10});
        front.focalLength = 2.7f;
        front.fNumber = 2.2f;
        front.autofocus = f & FrontAF;
        front.exposurePointOfInterest = row.front != Front::VGA;
        front.whiteBalanceLock = row.front != Front::VGA;
        front.manualControls = manual;
        if (trueDepth) {
            // The platform lists the TrueDepth camera's colour camera on its own as the front wide-angle camera.
            CameraDescription wide = front;
            wide.type = DeviceType::BuiltInWideAngleCamera;
            wide.localizedName = "Front Camera";
            wide.formats = formatsFor(frontSensor(row.front), {false, false, 65.0f, 10});
            addCamera(wide);
        }
        addCamera(front);
    }
    model.hasMicrophone = true;
    return model;
}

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
    camera.formats = formatsFor({{4032, 3024}, 60, 60, 32, 3200}, {});
    camera.defaultFormatIndex = defaultFormatIndex(camera.formats);
    camera.autofocus = true;
    camera.manualControls = true;
    model.cameras.push_back(camera);
    return model;
}

}

PhoneModel DeviceCatalogue::model(const std::string& machineIdentifier)
{
    for (const Row& row : rows())
        if (std::find(row.identifiers.begin(), row.identifiers.end(), machineIdentifier) != row.identifiers.end())
            return build(machineIdentifier, row);
    return unknownModel(machineIdentifier);
}

std::vector<std::string> DeviceCatalogue::knownMachineIdentifiers()
{
    std::vector<std::string> identifiers;
    for (const Row& row : rows())
        identifiers.insert(identifiers.end(), row.identifiers.begin(), row.identifiers.end());
    return identifiers;
}

}
