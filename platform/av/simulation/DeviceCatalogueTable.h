#pragma once
#include <string>
#include <vector>

#include "platform/av/capture/device/CameraDescription.h"

// The simulated phones as data: one row per model of the device-class table, naming its sensors, cameras and
// features, and the sensors' limits. Apart from the catalogue's builder (DeviceCatalogue.cpp), which turns a row
// into cameras and formats, so that adding a phone is a row here and never touches how cameras are made.
namespace av::catalogue {

// The main (back wide) sensor of a generation; P10 is the tablets' 10-megapixel ultra-wide sensor.
enum class Sensor { VGA, P07, P2, P3, P5, P8, P8Slow120, P8Slow240, P10, P12, P48 };
// What sits at the front. TrueDepth12Wide: the tablets' ultra-wide TrueDepth camera, which films at 60 frames a
// second at most.
enum class Front { None, VGA, P12HD, P5, P7, TrueDepth7, TrueDepth12, TrueDepth12Wide };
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

// The limits of a back sensor, and of the sensor of a front camera.
SensorSpec sensorSpec(Sensor sensor);
SensorSpec frontSensor(Front front);

struct Row {
    std::vector<std::string> identifiers;
    std::string name;
    Sensor sensor;
    Back back;
    double tele;   // magnification of the telephoto camera, 0 without one
    Front front;
    unsigned features;
    // What differs from the phones of the same generation: the back wide lens's aperture (0: f/1.8, f/1.78 for
    // 48 MP) and the ultra-wide camera's sensor.
    float wideFNumber = 0;
    Sensor ultra = Sensor::P12;
};

// In the device-class table's order, then the tablets of the screen-size table that the device-class table
// does not know.
const std::vector<Row>& rows();

}
