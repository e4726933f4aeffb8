#include "platform/av/capture/CaptureSession.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/AudioDataOutput.h"
#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureDeviceInput.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/av/capture/CaptureOutput.h"
#include "platform/av/capture/FrameClock.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/media/FrameScaler.h"
#include "platform/av/media/PixelBuffer.h"
#include "platform/av/media/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PlatformException.h"

namespace av {

namespace {

// The format a preset runs the camera in, or none when the camera cannot run it.
CaptureDeviceFormatRef formatForPreset(const CaptureDevice& device, SessionPreset preset)
{
    auto area = [](Dimensions d) { return int64_t(d.width) * d.height; };
    auto photoArea = [&](const CaptureDeviceFormat& f) {
        int64_t largest = 0;
        for (auto d : f.supportedMaxPhotoDimensions())
            largest = std::max(largest, area(d));
        return largest;
    };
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
            if (!best || photoArea(*f) > photoArea(*best)
                || (photoArea(*f) == photoArea(*best) && area(f->dimensions()) < area(best->dimensions())))
                best = f;
        }
        return best;
    case SessionPreset::High:
        for (const auto& f : device.formats())
            if (f->mediaSubType() == pixelformat::BiPlanar420VideoRange && f->dimensions().width <= 1920
                && f->dimensions().height <= 1080 && f->highestFrameRate() >= 30
                && (!best || area(f->dimensions()) > area(best->dimensions())))
                best = f;
        return best;
    case SessionPreset::Medium:
    case SessionPreset::Low:
    case SessionPreset::Preset640x480: return exactly(640, 480);
    case SessionPreset::Preset1280x720: return exactly(1280, 720);
    case SessionPreset::Preset1920x1080: return exactly(1920, 1080);
    case SessionPreset::Preset3840x2160: return exactly(3840, 2160);
    case SessionPreset::InputPriority: return device.activeFormat();
    }
    return nullptr;
}

// Preview-only frames are rendered at most this long on their longer side.
constexpr int previewLongSide = 1280;
// Frames drawn for the preview alone beside a video-data output, at most this many a second (a screen's rate).
constexpr double previewRate = 60;
// How far the sensor's read-out may fall behind (its thread waiting for a core) and still catch up, drawing the
// frames of that time late rather than losing them: this long, and at least three frames. Further behind, frames
// are lost.
constexpr double catchUpSeconds = 0.05;
int maximumRendersPending(const MediaTime& frameDuration)
{
    return std::max(3, int(std::ceil(catchUpSeconds / frameDuration.seconds())));
}
// One frame of the sensor: its number, presentation time and the scene's time in it.
struct SensorFrame {
    int64_t number;
    MediaTime time;
    double sceneTime;
};
// What the sensor's frame buffers may hold at once; a frame that would need more is lost.
constexpr size_t maximumFrameMemory = size_t(400) << 20;
// The microphone's sound is handed out in buffers of this many samples.
constexpr int64_t audioBufferFrames = 1024;

PixelFormat pixelFormatOf(uint32_t fourCC)
{
    switch (fourCC) {
    case pixelformat::BiPlanar420FullRange: return PixelFormat::BiPlanar420FullRange;
    case pixelformat::BiPlanar420VideoRange: return PixelFormat::BiPlanar420VideoRange;
    default: return PixelFormat::BGRA32;
    }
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

struct CaptureSession::Consumers {
    std::vector<std::pair<std::shared_ptr<VideoDataOutput>, std::shared_ptr<CaptureConnection>>> outputs;
    std::vector<std::shared_ptr<PreviewLayer>> layers;
    bool empty() const { return outputs.empty() && layers.empty(); }
};

std::shared_ptr<CaptureSession> CaptureSession::create()
{
    return std::shared_ptr<CaptureSession>(new CaptureSession());
}

CaptureSession::CaptureSession()
    : m_captureQueue(dispatch::SerialQueue::create("com.zentrix.av.capture")),
      m_planarConverter(std::make_unique<FrameScaler>())
{
}

CaptureSession::~CaptureSession()
{
    if (m_frameTimer)
        m_frameTimer->invalidate();
    if (m_audioTimer)
        m_audioTimer->invalidate();
    if (auto device = videoDeviceLocked())
        device->setClientFormatListener({});
    for (const auto& output : m_outputs)
        output->detach();
}

// Presets --------------------------------------------------------------------------------------------------

bool CaptureSession::canSetSessionPreset(SessionPreset preset) const
{
    auto device = videoDevice();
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
    applyPreset(preset, device);
    restartFramesIfRunning();
}

void CaptureSession::applyPreset(SessionPreset preset, const std::shared_ptr<CaptureDevice>& device)
{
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
        for (const auto& port : input->ports())
            connectPortLocked(port);
        preset = m_preset;
    }
    if (input->device()->mediaType() == MediaType::Video) {
        std::weak_ptr<CaptureSession> weak = weak_from_this();
        input->device()->setClientFormatListener([weak] {
            if (auto self = weak.lock()) {
                std::lock_guard lock(self->m_mutex);
                self->m_preset = SessionPreset::InputPriority;
            }
        });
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
        disconnectPortsLocked(input->ports());
    }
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
    if (!output || output->session())
        return false;
    std::lock_guard lock(m_mutex);
    for (const auto& existing : m_outputs)
        if (existing == output || typeid(*existing) == typeid(*output))
            return false;   // one output of each kind, as a phone's session allows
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
        std::erase_if(m_connections, [&](const auto& connection) { return connection->output() == output.get(); });
        output->detach();
    }
    restartFramesIfRunning();
}

std::vector<std::shared_ptr<CaptureConnection>> CaptureSession::connections() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::shared_ptr<CaptureConnection>> result;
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
    if (port->mediaType() != MediaType::Video)
        return;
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

// Configuration and running ------------------------------------------------------------------------------

void CaptureSession::beginConfiguration()
{
    std::lock_guard lock(m_mutex);
    ++m_configurationDepth;
}

void CaptureSession::commitConfiguration()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_configurationDepth == 0) {
            zlog::warning("capture session: commitConfiguration without beginConfiguration");
            return;
        }
        --m_configurationDepth;
    }
    restartFramesIfRunning();
}

void CaptureSession::startRunning()
{
    {
        std::lock_guard lock(m_mutex);
        if (m_configurationDepth > 0)
            throw PlatformException(
                GenericException,
                "startRunning may not be called between calls to beginConfiguration and commitConfiguration");
        if (m_running)
            return;
        m_running = true;
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::DidStartRunningNotification);
}

void CaptureSession::stopRunning()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_running)
            return;
        m_running = false;
        stopFramesLocked();
        stopAudioLocked();
    }
    // Returns once no frame of this run is being rendered.
    if (!m_captureQueue->isCurrent())
        m_captureQueue->sync([] {});
    postNotification(capturesession::DidStopRunningNotification);
}

bool CaptureSession::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running;
}

bool CaptureSession::isInterrupted() const
{
    std::lock_guard lock(m_mutex);
    return m_interrupted;
}

void CaptureSession::simulateRuntimeError(const Error& error)
{
    {
        std::lock_guard lock(m_mutex);
        m_running = false;
        stopFramesLocked();
        stopAudioLocked();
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
        m_interrupted = true;
        stopFramesLocked();
        stopAudioLocked();
    }
    postNotification(capturesession::WasInterruptedNotification, {{capturesession::InterruptionReasonKey, reason}});
}

void CaptureSession::simulateInterruptionEnded()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_interrupted)
            return;
        m_interrupted = false;
        startFramesLocked();
        startAudioLocked();
    }
    postNotification(capturesession::InterruptionEndedNotification);
}

void CaptureSession::postNotification(const char* name, const plist::Dict& userInfo)
{
    NotificationCenter::defaultCenter().post(name, this, userInfo);
}

// Frames -------------------------------------------------------------------------------------------------

void CaptureSession::restartFramesIfRunning()
{
    std::lock_guard lock(m_mutex);
    if (!m_running || m_configurationDepth > 0)
        return;
    stopFramesLocked();
    startFramesLocked();
    // The microphone goes on hearing through changes that leave it in the session.
    if (hasAudioInputLocked())
        startAudioLocked();
    else
        stopAudioLocked();
}

// The microphone --------------------------------------------------------------------------------------

bool CaptureSession::hasAudioInputLocked() const
{
    return std::any_of(m_inputs.begin(), m_inputs.end(),
                       [](const auto& input) { return input->device()->mediaType() == MediaType::Audio; });
}

void CaptureSession::startAudioLocked()
{
    if (!m_running || m_interrupted || m_audioTimer || !hasAudioInputLocked())
        return;
    m_audioRate = microphoneSampleRate();
    m_nextAudioSample = microphoneSampleAt(dispatch::RunLoop::main().now(), m_audioRate);
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_audioTimer = dispatch::Timer::scheduled(double(audioBufferFrames) / m_audioRate, true, [weak](dispatch::Timer&) {
        if (auto self = weak.lock())
            self->audioTick();
    });
}

void CaptureSession::stopAudioLocked()
{
    if (!m_audioTimer)
        return;
    m_audioTimer->invalidate();
    m_audioTimer.reset();
}

void CaptureSession::audioTick()
{
    std::vector<std::pair<std::shared_ptr<AudioDataOutput>, std::shared_ptr<CaptureConnection>>> consumers;
    int64_t first, buffers;
    double rate;
    {
        std::lock_guard lock(m_mutex);
        if (!m_audioTimer)
            return;
        rate = m_audioRate;
        // Every whole buffer heard by now, however late the timer fires: the microphone does not wait for the
        // main thread.
        const int64_t heard = microphoneSampleAt(dispatch::RunLoop::main().now(), rate);
        buffers = (heard - m_nextAudioSample) / audioBufferFrames;
        if (buffers <= 0)
            return;
        first = m_nextAudioSample;
        m_nextAudioSample += buffers * audioBufferFrames;
        for (const auto& connection : m_connections)
            if (connection->isEnabled() && connection->mediaType() == MediaType::Audio)
                if (auto* output = dynamic_cast<AudioDataOutput*>(connection->output()))
                    consumers.emplace_back(std::static_pointer_cast<AudioDataOutput>(output->shared_from_this()),
                                           connection);
    }
    if (consumers.empty())
        return;
    const auto timescale = int32_t(std::lround(rate));
    for (int64_t i = 0; i < buffers; ++i) {
        const int64_t start = first + i * audioBufferFrames;
        auto sample =
            SampleBuffer::makeAudio(CaptureHardware::current().microphoneSound(start, size_t(audioBufferFrames), rate),
                                    MediaTime::make(start, timescale));
        for (const auto& [output, connection] : consumers)
            output->deliverAudio(sample, connection);
    }
}

void CaptureSession::startFramesLocked()
{
    if (!m_running || m_interrupted || m_frameTimer)
        return;
    m_frameDevice = videoDeviceLocked();
    if (!m_frameDevice)
        return;
    m_frameDuration = m_frameDevice->activeVideoMinFrameDuration();
    m_frameStart = dispatch::RunLoop::main().now();
    m_lastFrameIndex = -1;
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_frameTimer = FrameClock::start(m_frameDuration.seconds(), [weak] {
        if (auto self = weak.lock())
            self->frameTick();
    });
}

void CaptureSession::stopFramesLocked()
{
    if (m_frameTimer) {
        m_frameTimer->invalidate();
        m_frameTimer.reset();
    }
    m_frameDevice.reset();
    ++m_frameGeneration;
}

void CaptureSession::frameTick()
{
    std::shared_ptr<CaptureDevice> device;
    Consumers consumers;
    MediaTime duration;
    uint64_t generation;
    std::vector<MediaTime> missedTimes;
    std::vector<SensorFrame> frames;
    {
        std::lock_guard lock(m_mutex);
        if (!m_frameTimer || !m_frameDevice)
            return;
        // A new frame rate takes effect from the next frame.
        if (m_frameDevice->activeVideoMinFrameDuration() != m_frameDuration) {
            stopFramesLocked();
            startFramesLocked();
            return;
        }
        device = m_frameDevice;
        const double now = dispatch::RunLoop::main().now();
        const int64_t index = std::llround((now - m_frameStart) / m_frameDuration.seconds());
        // A firing that comes early after a late one finds the frame of its time already made: the sensor makes
        // each frame once, so no two frames share a time.
        if (index <= m_lastFrameIndex)
            return;
        const MediaTime start =
            MediaTime::makeWithSeconds(m_frameStart, 1000000000).convertScale(m_frameDuration.timescale);
        // The sensor made the frames of the firings that came late too: the last few are read out now, at their
        // own times; those of a longer stall are frames nobody took: dropped.
        for (int64_t missed = m_lastFrameIndex + 1; m_lastFrameIndex >= 0 && missed < index; ++missed) {
            const MediaTime time = start + m_frameDuration.multiply(int32_t(missed));
            if (index - missed > maximumRendersPending(m_frameDuration))
                missedTimes.push_back(time);
            else
                frames.push_back({m_frameCount++, time, m_frameStart + double(missed) * m_frameDuration.seconds()});
        }
        frames.push_back({m_frameCount++, start + m_frameDuration.multiply(int32_t(index)), now});
        m_lastFrameIndex = index;
        duration = m_frameDuration;
        generation = m_frameGeneration;
        for (const auto& connection : m_connections) {
            if (!connection->isEnabled() || connection->mediaType() != MediaType::Video)
                continue;
            if (auto* layer = connection->videoPreviewLayer()) {
                for (const auto& weak : m_layers)
                    if (auto locked = weak.lock(); locked.get() == layer)
                        consumers.layers.push_back(locked);
            } else if (auto* output = dynamic_cast<VideoDataOutput*>(connection->output())) {
                consumers.outputs.emplace_back(std::static_pointer_cast<VideoDataOutput>(output->shared_from_this()),
                                               connection);
            }
        }
    }
    if (consumers.empty())
        return;
    for (const MediaTime& missed : missedTimes)
        for (const auto& [output, connection] : consumers.outputs)
            output->dropFrame(missed, duration, connection);
    for (const SensorFrame& frame : frames) {
        if (dispatch::RunLoop::main().usesManualClock()) {
            produceFrame(device, consumers, frame.number, frame.time, duration, frame.sceneTime);
            continue;
        }
        if (++m_rendersPending > maximumRendersPending(duration)) {
            // The sensor's read-out is that far behind: this frame is lost.
            --m_rendersPending;
            for (const auto& [output, connection] : consumers.outputs)
                output->dropFrame(frame.time, duration, connection);
            continue;
        }
        std::weak_ptr<CaptureSession> weak = weak_from_this();
        m_captureQueue->async([weak, device, consumers, frame, duration, generation] {
            auto self = weak.lock();
            if (!self)
                return;
            bool current;
            {
                std::lock_guard lock(self->m_mutex);
                current = generation == self->m_frameGeneration;
            }
            if (current)
                self->produceFrame(device, consumers, frame.number, frame.time, duration, frame.sceneTime);
            --self->m_rendersPending;
        });
    }
}

std::shared_ptr<PixelBuffer> CaptureSession::takeFrameBuffer(int width, int height, PixelFormat format, bool forPreview)
{
    // The sensor's buffers: enough for the consumers' queues, bounded in memory.
    const size_t buffers = std::clamp<size_t>(maximumFrameMemory / (size_t(width) * size_t(height) * 4), 4, 24);
    std::lock_guard lock(m_mutex);
    std::shared_ptr<PixelBufferPool>& pool = forPreview ? m_previewPool
        : format == PixelFormat::BGRA32                 ? m_framePool
                                                        : m_planarPool;
    if (!pool || pool->width() != width || pool->height() != height || pool->pixelFormat() != format)
        pool = PixelBufferPool::create(width, height, format, buffers);
    return pool ? pool->createPixelBufferWithThreshold(buffers) : nullptr;
}

void CaptureSession::produceFrame(const std::shared_ptr<CaptureDevice>& device, const Consumers& consumers,
                                  int64_t number, MediaTime presentationTime, MediaTime duration, double sceneTime)
{
    auto format = device->activeFormat();
    if (!format)
        return;
    const Dimensions sensor = format->dimensions();
    const SceneFrame scene{sceneTime, number, device->position(), device->currentExposure(), true};
    std::shared_ptr<const PixelBuffer> sensorFrame;
    for (const auto& [output, connection] : consumers.outputs) {
        // A frame the output would drop is reported as dropped without being drawn.
        if (!output->wantsFrame()) {
            output->dropFrame(presentationTime, duration, connection);
            continue;
        }
        const ImageOrientation shownAs = connection->frameOrientation();
        const bool swaps = orientationSwapsAxes(shownAs);
        const int width = swaps ? sensor.height : sensor.width, height = swaps ? sensor.width : sensor.height;
        auto frame = takeFrameBuffer(width, height, PixelFormat::BGRA32, false);
        const PixelFormat wanted = pixelFormatOf(output->videoPixelFormat());
        auto planar = wanted == PixelFormat::BGRA32 || !frame ? frame : takeFrameBuffer(width, height, wanted, false);
        if (!frame || !planar) {
            // Every buffer of the sensor is still held downstream: the frame is lost.
            output->dropFrame(presentationTime, duration, connection);
            continue;
        }
        CaptureHardware::current().renderScene(*frame, scene, shownAs);
        // The preview shares a frame it can show as it is; a larger one would make every redraw turn and copy
        // more pixels than a screen has.
        if (shownAs == ImageOrientation::Up && std::max(frame->width(), frame->height()) <= previewLongSide)
            sensorFrame = frame;
        if (planar != frame) {
            if (auto converted = m_planarConverter->convert(*frame, *planar); !converted) {
                zlog::error("capture session: a frame could not be converted: ", converted.error().message);
                output->dropFrame(presentationTime, duration, connection);
                continue;
            }
        }
        output->deliverFrame(planar, presentationTime, duration, connection);
    }
    if (consumers.layers.empty())
        return;
    if (!sensorFrame) {
        // A preview of its own, in the sensor's layout; next to a fast output, at most at the screen's rate.
        if (!consumers.outputs.empty() && sceneTime - m_lastPreviewTime < 1.0 / previewRate - 1e-6)
            return;
        m_lastPreviewTime = sceneTime;
        const double scale = std::min(1.0, double(previewLongSide) / std::max(sensor.width, sensor.height));
        auto preview = takeFrameBuffer(std::max(2, int(sensor.width * scale)), std::max(2, int(sensor.height * scale)),
                                       PixelFormat::BGRA32, true);
        if (!preview)
            return;
        CaptureHardware::current().renderScene(*preview, scene);
        sensorFrame = preview;
    }
    for (const auto& layer : consumers.layers)
        layer->showFrame(sensorFrame, presentationTime);
}

}
