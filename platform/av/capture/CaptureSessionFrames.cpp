// The capture session's frames: a timer at the camera's frame rate renders the synthetic scene once per firing
// into the sensor's buffers and hands it to the video-data outputs and the preview layers, telling outputs of the
// frames they missed. Apart from the graph and the run state because this is the session's one hot path, and
// the only part that works off the main thread (on the capture queue, on the real clock).

#include "platform/av/capture/CaptureSession.h"

#include <algorithm>
#include <cmath>

#include "platform/av/capture/CaptureConnection.h"
#include "platform/av/capture/CaptureDevice.h"
#include "platform/av/capture/CaptureHardware.h"
#include "platform/av/capture/PreviewLayer.h"
#include "platform/av/capture/VideoDataOutput.h"
#include "platform/av/media/FrameScaler.h"
#include "platform/av/media/PixelBuffer.h"
#include "platform/av/media/PixelBufferPool.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Log.h"

namespace av {

namespace {

// Preview-only frames are rendered at most this long on their longer side.
constexpr int previewLongSide = 1280;
// Frames drawn for the preview alone beside a video-data output, at most this many a second (a screen's rate).
constexpr double previewRate = 60;
// What the sensor's frame buffers may hold at once; a frame that would need more is lost.
constexpr size_t maximumFrameMemory = size_t(400) << 20;

PixelFormat pixelFormatOf(uint32_t fourCC)
{
    switch (fourCC) {
    case pixelformat::BiPlanar420FullRange: return PixelFormat::BiPlanar420FullRange;
    case pixelformat::BiPlanar420VideoRange: return PixelFormat::BiPlanar420VideoRange;
    default: return PixelFormat::BGRA32;
    }
}

}

struct CaptureSession::Consumers {
    std::vector<std::pair<std::shared_ptr<VideoDataOutput>, std::shared_ptr<CaptureConnection>>> outputs;
    std::vector<std::shared_ptr<PreviewLayer>> layers;
    bool empty() const { return outputs.empty() && layers.empty(); }
};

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
    m_frameTimer = dispatch::Timer::scheduled(m_frameDuration.seconds(), true, [weak](dispatch::Timer&) {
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
    int64_t number;
    MediaTime presentationTime, duration;
    double sceneTime;
    uint64_t generation;
    std::vector<MediaTime> missedTimes;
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
        const MediaTime start =
            MediaTime::makeWithSeconds(m_frameStart, 1000000000).convertScale(m_frameDuration.timescale);
        presentationTime = start + m_frameDuration.multiply(int32_t(index));
        // Firings the run loop could not keep to are frames the sensor made and nobody took: dropped.
        for (int64_t missed = m_lastFrameIndex + 1; m_lastFrameIndex >= 0 && missed < index; ++missed)
            missedTimes.push_back(start + m_frameDuration.multiply(int32_t(missed)));
        m_lastFrameIndex = std::max(m_lastFrameIndex, index);
        duration = m_frameDuration;
        sceneTime = now;
        number = m_frameCount++;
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
    if (dispatch::RunLoop::main().usesManualClock()) {
        produceFrame(device, consumers, number, presentationTime, duration, sceneTime);
        return;
    }
    if (m_renderPending.exchange(true)) {
        // The sensor cannot start a frame while the last one is still being read out: this one is lost.
        for (const auto& [output, connection] : consumers.outputs)
            output->dropFrame(presentationTime, duration, connection);
        return;
    }
    std::weak_ptr<CaptureSession> weak = weak_from_this();
    m_captureQueue->async([weak, device, consumers, number, presentationTime, duration, sceneTime, generation] {
        auto self = weak.lock();
        if (!self)
            return;
        bool current;
        {
            std::lock_guard lock(self->m_mutex);
            current = generation == self->m_frameGeneration;
        }
        if (current)
            self->produceFrame(device, consumers, number, presentationTime, duration, sceneTime);
        self->m_renderPending = false;
    });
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
