#pragma once
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/av/capture/device/CaptureHardware.h"
#include "platform/av/simulation/DeviceCatalogue.h"
#include "platform/av/simulation/SceneConditions.h"

namespace av {

class CaptureDevice;

// The simulated phone's capture hardware for the whole process: the model chosen from the machine
// identifier, its cameras and microphone (made once per model), and the scene they look at. It is the
// process's CaptureHardware from before main runs.
class CaptureSystem final : public CaptureHardware {
public:
    static CaptureSystem& instance();

    // Tests choose another phone; devices handed out before stay usable but are no longer listed.
    void usePhoneModel(const std::string& machineIdentifier);
    PhoneModel model() override;

    // Cameras in the catalogue's order (back cameras first), and the microphone.
    std::vector<std::shared_ptr<CaptureDevice>> videoDevices() override;
    std::shared_ptr<CaptureDevice> microphone() override;

    SceneConditions scene();
    // Every camera's automatic modes follow the new scene.
    void setScene(const SceneConditions& scene);
    std::shared_ptr<const CameraSensor> sensor() override;

    void renderScene(PixelBuffer& target, const SceneFrame& frame) override;
    void renderScene(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs) override;
    std::vector<float> renderSceneDepth(int width, int height, const SceneFrame& frame) override;
    std::vector<uint8_t> renderSceneMatte(int width, int height, const SceneFrame& frame) override;
    std::shared_ptr<AudioBuffer> microphoneSound(int64_t first, size_t count, double rate) override;

private:
    CaptureSystem() = default;
    void loadLocked();

    std::mutex m_mutex;   // guards everything below
    bool m_loaded = false;
    PhoneModel m_model;
    std::vector<std::shared_ptr<CaptureDevice>> m_cameras;
    std::shared_ptr<CaptureDevice> m_microphone;
    SceneConditions m_scene;
};

}
