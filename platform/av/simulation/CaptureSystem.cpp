/*
 * Serves the process's simulated capture hardware: a phone model, its cameras and microphone, and
 * the scene they see. Each device accessor takes m_mutex and calls loadLocked, which builds the
 * devices from the model once. The model comes from the machine identifier unless usePhoneModel
 * chose one first. setScene hands a fresh sensor to the cameras, and the render and sound calls
 * pass straight through to the renderer and microphone functions.
 */
#include "platform/av/simulation/CaptureSystem.h"

#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/simulation/SceneRenderer.h"
#include "platform/av/simulation/SimulatedMicrophone.h"
#include "platform/av/simulation/SimulatedSensor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/MachineIdentifier.h"

namespace av {

CaptureSystem& CaptureSystem::instance()
{
    // Made once, on first call; the language makes that initialisation thread-safe.
    static CaptureSystem system;
    return system;
}

namespace {
// The simulated phone is this process's capture hardware before anything asks for a camera (zav links this
// library whole, so the installation is never left out).
[[maybe_unused]] const bool s_installed = (CaptureHardware::install(CaptureSystem::instance()), true);
}

void CaptureSystem::loadLocked()
{
    if (m_loaded)
        return;
    // An empty identifier means no model was chosen yet, so the machine's own is used; one set by
    // usePhoneModel is kept.
    if (m_model.machineIdentifier.empty())
        m_model = DeviceCatalogue::model(machineIdentifier());
    m_cameras.clear();
    const auto sensor = std::make_shared<const SimulatedSensor>(m_scene);
    for (const CameraDescription& camera : m_model.cameras)
        m_cameras.push_back(CaptureDevice::makeCamera(camera, sensor));
    // Constituents are linked in a second pass, once every camera exists, as weak pointers found
    // by catalogue index; at() throws on an index past the list.
    for (size_t i = 0; i < m_cameras.size(); ++i) {
        std::vector<std::weak_ptr<CaptureDevice>> constituents;
        for (size_t index : m_model.cameras[i].constituents)
            constituents.push_back(m_cameras.at(index));
        m_cameras[i]->setConstituents(std::move(constituents));
    }
    // The marketing name up to its first space, so "Phone 12" gives "Phone Microphone"; a name
    // with no space is kept whole, and an unknown model says "Built-In".
    std::string microphoneName =
        m_model.known ? m_model.marketingName.substr(0, m_model.marketingName.find(' ')) : "Built-In";
    m_microphone =
        m_model.hasMicrophone ? CaptureDevice::makeMicrophone(microphoneName + " Microphone", sensor) : nullptr;
    m_loaded = true;
    zlog::debug("capture: simulated ", m_model.marketingName, " (", m_model.machineIdentifier, ") with ",
                m_cameras.size(), " cameras");
}

void CaptureSystem::usePhoneModel(const std::string& machineIdentifier)
{
    std::lock_guard lock(m_mutex);
    m_model = DeviceCatalogue::model(machineIdentifier);
    // Clearing the flag forces loadLocked to rebuild; the old devices live on only where callers
    // still hold them.
    m_loaded = false;
    loadLocked();
}

PhoneModel CaptureSystem::model()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_model;
}

std::vector<std::shared_ptr<CaptureDevice>> CaptureSystem::videoDevices()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_cameras;
}

std::shared_ptr<CaptureDevice> CaptureSystem::microphone()
{
    std::lock_guard lock(m_mutex);
    loadLocked();
    return m_microphone;
}

SceneConditions CaptureSystem::scene()
{
    std::lock_guard lock(m_mutex);
    return m_scene;
}

void CaptureSystem::setScene(const SceneConditions& scene)
{
    // The camera list is copied under the lock and the cameras are told after it is released, so
    // no camera code runs while m_mutex is held.
    std::vector<std::shared_ptr<CaptureDevice>> cameras;
    {
        std::lock_guard lock(m_mutex);
        loadLocked();
        m_scene = scene;
        cameras = m_cameras;
    }
    const auto sensor = std::make_shared<const SimulatedSensor>(scene);
    for (const auto& camera : cameras)
        camera->sensorChanged(sensor);
}

std::shared_ptr<const CameraSensor> CaptureSystem::sensor()
{
    std::lock_guard lock(m_mutex);
    return std::make_shared<const SimulatedSensor>(m_scene);
}

void CaptureSystem::renderScene(PixelBuffer& target, const SceneFrame& frame) { av::renderScene(target, frame); }

void CaptureSystem::renderScene(PixelBuffer& target, const SceneFrame& frame, ImageOrientation shownAs)
{
    av::renderScene(target, frame, shownAs);
}

std::vector<float> CaptureSystem::renderSceneDepth(int width, int height, const SceneFrame& frame)
{
    return av::renderSceneDepth(width, height, frame);
}

std::vector<uint8_t> CaptureSystem::renderSceneMatte(int width, int height, const SceneFrame& frame)
{
    return av::renderSceneMatte(width, height, frame);
}

std::shared_ptr<AudioBuffer> CaptureSystem::microphoneSound(int64_t first, size_t count, double rate)
{
    return microphone::sound(first, count, rate);
}

}
