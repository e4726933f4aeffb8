#pragma once
#include <cstdint>

#include "platform/av/CaptureDevice.h"
#include "platform/av/PixelBuffer.h"

namespace av {

// What one synthetic picture shows: the scene at a time, through a camera's exposure, white balance and zoom.
struct SceneFrame {
    double time = 0;                 // seconds on the run loop's clock: moves the shapes and sets the clock
    int64_t frameNumber = 0;         // shown under the clock
    DevicePosition position = DevicePosition::Back;   // the front camera looks at a warmer room
    CaptureDevice::Exposure exposure;
    bool overlay = true;             // the clock and the frame counter
};

// Draws the synthetic scene into a BGRA buffer, in the sensor's landscape orientation: a sky over a checked
// ground, a disc gliding across, a square bouncing, and in the top left a clock (hh:mm:ss.cc of the time)
// above the frame number. Brightness follows the exposure (2 is a stop over) and each channel the colour cast
// the white balance leaves; the clock and counter are drawn over the result as they are.
void renderScene(PixelBuffer& target, const SceneFrame& frame);

}
