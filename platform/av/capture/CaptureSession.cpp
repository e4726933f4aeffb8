/*
 * Joins device inputs to outputs and preview layers through CaptureConnection objects kept in
 * m_connections, picks the camera format for the current preset, and drives the run state, frames
 * and audio. The lists and m_run are guarded by m_mutex. Device format changes and notifications
 * happen after the lock is released. Each change to inputs, outputs or layers ends in
 * restartFramesIfRunning. The camera's client-format listener, set when a camera is added, turns
 * the preset to InputPriority when a client picks a format directly.
 */
#include "platform/av/capture/CaptureSession.h"

#include <algorithm>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/av/capture/device/CaptureDevice.h"
#include "platform/av/capture/device/CaptureDeviceInput.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace {

// The format a preset runs the camera in, or none when the camera cannot run it.
CaptureDeviceFormatRef formatForPreset(const CaptureDevice& device, SessionPreset preset)
{
    // Widened to 64 bits before multiplying.
    auto area = [](Dimensions d) { return int64_t(d.width) * d.height; };
    // The largest area among a format's supported maximum photo sizes, or 0 when it lists none.
    auto photoArea = [&](const CaptureDeviceFormat& f) {
        int64_t largest = 0;
        for (auto d : f.supportedMaxPhotoDimensions())
            largest = std::max(largest, area(d));
        return largest;
    };
    // The first bi-planar 4:2:0 video-range format of exactly w by h, or null.
    auto exactly = [&](int w, int h) -> CaptureDeviceFormatRef {
        for (const auto& f : device.formats())
            if (f->mediaSubType() == pixelformat::BiPlanar420VideoRange && f->dimensions() == Dimensions{w, h})
                return f;
        return nullptr;
    };
    CaptureDeviceFormatRef best;
    switch (preset) {
    case SessionPreset::Photo:
        // The largest photos, from the smallest frames that give them.
        for (const auto& f : device.formats()) {
            if (f->mediaSubType() != pixelformat::BiPlanar420VideoRange)
                continue;
            // A larger photo area wins. On equal photo area the smaller frame wins, and on a full
            // tie the earlier format is kept. Example: 1920x1080 and 4032x3024 frames both giving
            // 4032x3024 photos leads to 1920x1080.
            if (!best || photoArea(*f) > photoArea(*best)
                || (photoArea(*f) == photoArea(*best) && area(f->dimensions()) < area(best->dimensions())))
                best = f;
        }
        return best;
    case SessionPreset::High:
        // The largest 4:2:0 format no bigger than 1920x1080 that reaches 30 fps. Example: 1280x720
        // at 60 fps and 1920x1080 at 30 fps leads to 1920x1080, and any 3840x2160 format is
        // skipped.
        for (const auto& f : device.formats())
            if (f->mediaSubType() == pixelformat::BiPlanar420VideoRange && f->dimensions().width <= 1920
                && f->dimensions().height <= 1080 && f->highestFrameRate() >= 30
                && (!best || area(f->dimensions()) > area(best->dimensions())))
                best = f;
        return best;
    // Medium and Low both fall through to 640x480.
    case SessionPreset::Medium:
    case SessionPreset::Low:
    case SessionPreset::Preset640x480: return exactly(640, 480);
    case SessionPreset::Preset1280x720: return exactly(1280, 720);
    case SessionPreset::Preset1920x1080: return exactly(1920, 1080);
    case SessionPreset::Preset3840x2160: return exactly(3840, 2160);
    // Keeps whatever the camera runs now, which may be null.
    case SessionPreset::InputPriority: return device.activeFormat();
    }
    return nullptr;
}

}

std::string sessionPresetName(SessionPreset preset)
{
    switch (preset) {
    case SessionPreset::Photo: return "AVCaptureSessionPresetPhoto";
    case SessionPreset::High: return "AVCaptureSessionPresetHigh";
    case SessionPreset::Medium: return "AVCaptureSessionPresetMedium";
    case SessionPreset::Low: return "AVCaptureSessionPresetLow";
    case SessionPreset::Preset640x480: return "AVCaptureSessionPreset640x480";
    case SessionPreset::Preset1280x720: return "AVCaptureSessionPreset1280x720";
    case SessionPreset::Preset1920x1080: return "AVCaptureSessionPreset1920x1080";
    case SessionPreset::Preset3840x2160: return "AVCaptureSessionPreset3840x2160";
    case SessionPreset::InputPriority: return "AVCaptureSessionPresetInputPriority";
    }
    return "";
}

std::shared_ptr<CaptureSession> CaptureSession::create()
{
    // A plain new because the constructor is private; make_shared cannot reach it.
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::CaptureSession() = default;

CaptureSession::~CaptureSession()
{
    // Clears the camera's listener and detaches every output, so the outputs can join another
    // session; canAddOutput refuses an output whose session() is set.
    if (auto device = videoDeviceLocked())
        device->setClientFormatListener({});
    for (const auto& output : m_outputs)
        output->detach();
}

// Presets --------------------------------------------------------------------------------------------------

bool CaptureSession::canSetSessionPreset(SessionPreset preset) const
{
    auto device = videoDevice();
    // With no camera, every preset is accepted; addInput later applies it to a camera that
    // canAddInput let in.
    return !device || preset == SessionPreset::InputPriority || formatForPreset(*device, preset) != nullptr;
}

SessionPreset CaptureSession::sessionPreset() const
{
    std::lock_guard lock(m_mutex);
    return m_preset;
}

void CaptureSession::setSessionPreset(SessionPreset preset)
{
    if (!canSetSessionPreset(preset))
        throw PlatformException(InvalidArgumentException,
                                "Cannot set session preset " + sessionPresetName(preset) + " for the current inputs");
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(m_mutex);
        m_preset = preset;
        device = videoDeviceLocked();
    }
    // Applied outside the session lock because applyFormatForPreset takes the device's mutex and
    // notifies observers.
    applyPreset(preset, device);
    restartFramesIfRunning();
}

void CaptureSession::applyPreset(SessionPreset preset, const std::shared_ptr<CaptureDevice>& device)
{
    // InputPriority leaves the camera's format alone, and a preset the camera lacks changes
    // nothing.
    if (!device || preset == SessionPreset::InputPriority)
        return;
    if (auto format = formatForPreset(*device, preset))
        device->applyFormatForPreset(format);
}

// Inputs and outputs -------------------------------------------------------------------------------------

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const
{
    std::lock_guard lock(m_mutex);
    return m_inputs;
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const
{
    if (!input)
        return false;
    std::lock_guard lock(m_mutex);
    for (const auto& existing : m_inputs)
        if (existing == input || existing->device()->mediaType() == input->device()->mediaType())
            return false;
    // A camera is refused when the current preset has no format on it. InputPriority accepts any
    // camera.
    if (input->device()->mediaType() == MediaType::Video && m_preset != SessionPreset::InputPriority)
        return formatForPreset(*input->device(), m_preset) != nullptr;
    return true;
}

void CaptureSession::addInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    if (!canAddInput(input))
        throw PlatformException(InvalidArgumentException, "Cannot add input to the session");
    SessionPreset preset;
    {
        std::lock_guard lock(m_mutex);
        m_inputs.push_back(input);
        // Each port is joined at once to the existing outputs and, for video, to the preview
        // layers.
        for (const auto& port : input->ports())
            connectPortLocked(port);
        preset = m_preset;
    }
    if (input->device()->mediaType() == MediaType::Video) {
        std::weak_ptr<CaptureSession> weak = weak_from_this();
        // The listener captures a weak pointer, so the camera does not keep the session alive.
        // setActiveFormat calls it, but applyFormatForPreset does not, so only a client's own
        // format choice turns the preset to InputPriority.
        input->device()->setClientFormatListener([weak] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_preset = SessionPreset::InputPriority;
            }
        });
        // Runs after the lock is released, with the preset read while the lock was held.
        applyPreset(preset, input->device());
    }
    restartFramesIfRunning();
}

void CaptureSession::removeInput(const std::shared_ptr<CaptureDeviceInput>& input)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_inputs.begin(), m_inputs.end(), input);
        if (found == m_inputs.end())
            return;
        m_inputs.erase(found);
        // Connections from this input's ports are removed from the outputs, the layers and the
        // session.
        disconnectPortsLocked(input->ports());
    }
    // Once cleared, a later setActiveFormat on this camera no longer changes this session's
    // preset.
    input->device()->setClientFormatListener({});
    restartFramesIfRunning();
}

std::vector<std::shared_ptr<CaptureOutput>> CaptureSession::outputs() const
{
    std::lock_guard lock(m_mutex);
    return m_outputs;
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureOutput>& output) const
{
    // An output belongs to at most one session.
    if (!output || output->session())
        return false;
    std::lock_guard lock(m_mutex);
    const CaptureOutput& added = *output;
    for (const auto& existing : m_outputs) {
        const CaptureOutput& held = *existing;
        // typeid on the dereferenced objects gives their dynamic classes, so two outputs of the
        // same concrete class clash.
        if (existing == output || typeid(held) == typeid(added))
            return false;   // one output of each kind, as a phone's session allows
    }
    return true;
}

void CaptureSession::addOutput(const std::shared_ptr<CaptureOutput>& output)
{
    if (!canAddOutput(output))
        throw PlatformException(InvalidArgumentException, "Cannot add output to the session");
    {
        std::lock_guard lock(m_mutex);
        m_outputs.push_back(output);
        output->attach(weak_from_this());
        // Each accepted port of every input gets its own connection to this output, with no layer
        // and the output's default orientation.
        for (const auto& input : m_inputs)
            for (const auto& port : input->ports())
                if (output->acceptsMediaType(port->mediaType())) {
                    auto connection = std::make_shared<CaptureConnection>(port, output.get(), nullptr,
                                                                          output->defaultVideoOrientation());
                    m_connections.push_back(connection);
                    output->addConnection(connection);
                }
    }
    restartFramesIfRunning();
}

void CaptureSession::removeOutput(const std::shared_ptr<CaptureOutput>& output)
{
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_outputs.begin(), m_outputs.end(), output);
        if (found == m_outputs.end())
            return;
        m_outputs.erase(found);
        // The session drops its connections to this output, and detach clears the output's own
        // list and session link.
        std::erase_if(m_connections, [&](const auto& connection) { return connection->output() == output.get(); });
        output->detach();
    }
    restartFramesIfRunning();
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureSession::connections() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CaptureConnection>> result;
    // Connections without an output, which belong to preview layers, are left out.
    for (const auto& connection : m_connections)
        if (connection->output())
            result.push_back(connection);
    return result;
}

void CaptureSession::connectPortLocked(const std::shared_ptr<CaptureInputPort>& port)
{
    for (const auto& output : m_outputs)
        if (output->acceptsMediaType(port->mediaType())) {
            auto connection =
                std::make_shared<CaptureConnection>(port, output.get(), nullptr, output->defaultVideoOrientation());
            m_connections.push_back(connection);
            output->addConnection(connection);
        }
    // Preview layers take only video ports, each connection starting in Portrait.
    if (port->mediaType() != MediaType::Video)
        return;
    // Layers that have already been destroyed are skipped.
    for (const auto& weak : m_layers)
        if (auto layer = weak.lock()) {
            auto connection =
                std::make_shared<CaptureConnection>(port, nullptr, layer.get(), VideoOrientation::Portrait);
            m_connections.push_back(connection);
            layer->setConnection(connection);
        }
}

void CaptureSession::disconnectPortsLocked(const std::vector<std::shared_ptr<CaptureInputPort>>& ports)
{
    std::vector<std::shared_ptr<CaptureConnection>> gone;
    for (const auto& connection : m_connections)
        if (std::find(ports.begin(), ports.end(), connection->inputPorts().front()) != ports.end())
            gone.push_back(connection);
    // Each output and layer is told before the session erases the connection from its list.
    for (const auto& connection : gone) {
        if (auto* output = connection->output())
            output->removeConnections({connection});
        if (auto* layer = connection->videoPreviewLayer())
            layer->setConnection(nullptr);
    }
    std::erase_if(m_connections, [&](const auto& c) { return std::find(gone.begin(), gone.end(), c) != gone.end(); });
}

void CaptureSession::attachPreviewLayer(const std::shared_ptr<PreviewLayer>& layer)
{
    {
        std::lock_guard lock(m_mutex);
        m_layers.push_back(layer);
        for (const auto& input : m_inputs)
            for (const auto& port : input->ports())
                if (port->mediaType() == MediaType::Video) {
                    auto connection =
                        std::make_shared<CaptureConnection>(port, nullptr, layer.get(), VideoOrientation::Portrait);
                    m_connections.push_back(connection);
                    layer->setConnection(connection);
                }
    }
    restartFramesIfRunning();
}

void CaptureSession::detachPreviewLayer(const PreviewLayer* layer)
{
    std::lock_guard lock(m_mutex);
    // Expired layer pointers are pruned in the same pass.
    std::erase_if(m_layers, [&](const auto& weak) {
        auto locked = weak.lock();
        return !locked || locked.get() == layer;
    });
    std::erase_if(m_connections, [&](const auto& connection) { return connection->videoPreviewLayer() == layer; });
}

std::shared_ptr<CaptureDevice> CaptureSession::videoDeviceLocked() const
{
    for (const auto& input : m_inputs)
        if (input->device()->mediaType() == MediaType::Video)
            return input->device();
    return nullptr;
}

std::shared_ptr<CaptureDevice> CaptureSession::videoDevice() const
{
    std::lock_guard lock(m_mutex);
    return videoDeviceLocked();
}

// Running --------------------------------------------------------------------------------------------------

void CaptureSession::beginConfiguration()
{
    std::lock_guard lock(m_mutex);
    m_run.beginConfiguration();
}

void CaptureSession::commitConfiguration()
{
    {
        std::lock_guard lock(m_mutex);
        // The restart happens only when m_run.commitConfiguration reports true.
        if (!m_run.commitConfiguration())
            return;
    }
    restartFramesIfRunning();
}

void CaptureSession::startRunning()
{
    {
        std::lock_guard lock(m_mutex);
        // When m_run.start refuses, nothing starts and no notification is posted.
        if (!m_run.start())
            return;
        // Frames and audio start under the lock; the notification is posted after it is released.
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::DidStartRunningNotification);
}

void CaptureSession::stopRunning()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_run.stop())
            return;
        // Producers stop under the lock, and the wait for renders in progress happens after it is
        // released.
        stopProducingLocked();
    }
    // Returns once no frame of this run is being rendered.
    m_frames.waitForRenders();
    postNotification(capturesession::DidStopRunningNotification);
}

bool CaptureSession::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_run.isRunning();
}

bool CaptureSession::isInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_run.isInterrupted();
}

void CaptureSession::simulateRuntimeError(const Error& error)
{
    {
        std::lock_guard lock(m_mutex);
        // The error notification is followed by DidStopRunning, in the order the header gives.
        m_run.fail();
        stopProducingLocked();
    }
    plist::Dict details{{"code", error.code}, {"localizedDescription", error.message}};
    zlog::warning("capture session: runtime error ", error.code, " ", error.message);
    postNotification(capturesession::RuntimeErrorNotification, {{capturesession::ErrorKey, details}});
    postNotification(capturesession::DidStopRunningNotification);
}

void CaptureSession::simulateInterruption(int reason)
{
    {
        std::lock_guard lock(m_mutex);
        m_run.interrupt();
        // Producing stops, and only the interruption notification is posted, with its reason.
        stopProducingLocked();
    }
    postNotification(capturesession::WasInterruptedNotification, {{capturesession::InterruptionReasonKey, reason}});
}

void CaptureSession::simulateInterruptionEnded()
{
    {
        std::lock_guard lock(m_mutex);
        // Producing resumes only when m_run.endInterruption reports true.
        if (!m_run.endInterruption())
            return;
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::InterruptionEndedNotification);
}

void CaptureSession::postNotification(const char* name, const plist::Dict& userInfo)
{
    // The session itself is the notification's object.
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

void CaptureSession::startFramesLocked()
{
    // Frames start only while m_run reports producing, so a stopped or interrupted session stays
    // silent.
    if (m_run.isProducing())
        m_frames.startLocked(weak_from_this());
}

bool CaptureSession::hasAudioInputLocked() const
{
    return std::any_of(m_inputs.begin(), m_inputs.end(),
                       [](const auto& input) { return input->device()->mediaType() == MediaType::Audio; });
}

void CaptureSession::startAudioLocked()
{
    // Audio starts only while producing and only with a microphone input.
    if (m_run.isProducing() && hasAudioInputLocked())
        m_audio.startLocked(weak_from_this());
}

void CaptureSession::stopProducingLocked()
{
    m_frames.stopLocked();
    m_audio.stopLocked();
}

void CaptureSession::restartFramesIfRunning()
{
    std::lock_guard lock(m_mutex);
    // Inside begin/commit configuration this does nothing; commitConfiguration calls it again
    // afterwards.
    if (!m_run.isRunning() || m_run.isConfiguring())
        return;
    // Frames always stop and restart, so the producer starts again with the current camera and
    // connection list.
    m_frames.stopLocked();
    startFramesLocked();
    // The microphone goes on hearing through changes that leave it in the session.
    if (hasAudioInputLocked())
        startAudioLocked();
    else
        m_audio.stopLocked();
}

}
