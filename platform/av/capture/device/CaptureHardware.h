#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/av/capture/device/CameraDescription.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/media/codec/AudioBuffer.h"
#include "platform/av/media/codec/PixelBuffer.h"
#include "platform/graphics/ImageOrientation.h"

namespace av {

class CameraSensor;

// What one picture shows: the scene at a time, through a camera's exposure, white balance and zoom.
struct SceneFrame {
    double time = 0;           // seconds on the run loop's clock: moves the shapes and sets the clock
    int64_t frameNumber = 0;   // shown under the clock
    DevicePosition position = DevicePosition::Back;   // the front camera looks at a warmer room
    CaptureDevice::Exposure exposure;
    bool overlay = true;   // the clock and the frame counter
};

// The phone's capture hardware as the capture classes see it: the cameras and the microphone, what the phone
// can do with photos, the sensor under the light now, and the pictures the sensor reads out. The capture
// classes know only this interface; the simulated phones (av/simulation, CaptureSystem) are the hardware this
// process has, installed before main runs.
class CaptureHardware {
public:
    virtual ~CaptureHardware() = default;

    // The installed hardware; none installed is a fault of the build (the simulation not linked) and aborts.
    static CaptureHardware& current();
    static void install(CaptureHardware& hardware);

    virtual PhoneModel model() = 0;
    // Cameras in the phone's order (back cameras first), and the microphone (none on some iPods).
    virtual std::vector<std::shared_ptr<CaptureDevice>> videoDevices() = 0;
    virtual std::shared_ptr<CaptureDevice> microphone() = 0;
    // The sensor under the light now, for a camera made outside the phone's list.
    virtual std::shared_ptr<const CameraSensor> sensor() = 0;

    // A sensor buffer of the frame, as a phone held upright sees it (see SceneRenderer.h), or as it is shown
    // under `shownAs`, drawn straight into a target of that shape.
    virtual void renderScene(PixelBuffer& target, const SceneFrame& frame) = 0;
    virtual void renderScene(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs) = 0;
    // The frame's distances from the camera in metres and its portrait subject's matte, laid out as the picture.
    virtual std::vector<float> renderSceneDepth(int width, int height, const SceneFrame& frame) = 0;
    virtual std::vector<uint8_t> renderSceneMatte(int width, int height, const SceneFrame& frame) = 0;
    // What the microphone hears: `count` samples of 16-bit mono at `rate` from sample `first`, sample n heard at
    // n / rate seconds on the run loop's clock.
    virtual std::shared_ptr<AudioBuffer> microphoneSound(int64_t first, size_t count, double rate) = 0;
};

// The microphone's rate: the audio hardware's (the shared audio session's).
double microphoneSampleRate();
// The number of the first microphone sample at or after `seconds` on the run loop's clock.
int64_t microphoneSampleAt(double seconds, double rate);

}
